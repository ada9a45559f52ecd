#include "app/dsn/CommandesImportDsn.h"

#include "app/dsn/FormExportActivitePartielle.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "dsn/import/FormImportDSN.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace CommandesImportDsn {

bool ImportAutorise(int AdresseId)
{
    const auto q = GetServeurQELPaie()->BaseCSuperviseur()->CreerQuery(
        u"SELECT AD_ID FROM avancement_dossier WHERE ADR_ID = :ADR AND AD_B_EN_COURS = 0"_s,
        {{u"ADR"_s, AdresseId}});
    return q->IsEmpty();
}

QString NicSiege(const QString &CodeDossier)
{
    const auto q =
        GetServeurQELPaie()
            ->GetDossier(CodeDossier)
            ->CreerQuery(
                u"SELECT ETAB_NIC FROM ETABLISSEMENT WHERE ETAB_B_ENTREPRISE = TRUE ORDER BY ETAB_ID"_s);
    return q->IsEmpty() ? QString() : q->FieldByName(u"ETAB_NIC"_s)->AsString();
}

QString NicSiegeImport(const QString &NicBase, const QString &SiretDossier)
{
    if (!NicBase.trimmed().isEmpty())
        return NicBase;
    const QString siret = QString(SiretDossier).remove(u' ');
    static const QRegularExpression chiffres(u"^\\d{14}$"_s);
    return chiffres.match(siret).hasMatch() ? siret.mid(9, 5) : QString();
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    Vue.ImportSignaletiqueAutorise = [vue] { return vue && ImportAutorise(vue->AdresseId()); };
    Vue.SurImportSignaletique = [vue] {
        if (!vue)
            return;
        const QString code = vue->CodeDossier();
        TFormImportDSN form(vue);
        if (form.AfficherFeuille(vue->AdresseId(), GetServeurQELPaie()->GetDossier(code), vue->Dossier().Nom,
                                 code, NicSiegeImport(NicSiege(code), vue->Dossier().Siret),
                                 vue->PeriodeAffichee()) == 1 &&
            vue)
            vue->Rafraichir();
    };
    Vue.SurActivitePartielle = [vue] {
        if (!vue)
            return;
        const QString periode = vue->PeriodeAffichee();
        TFormExportActivitePartielle form(vue);
        form.AfficherFeuille(vue->CodeDossier(), periode, periode.left(4).toInt(), vue->AdresseId());
    };
}

} // namespace CommandesImportDsn
