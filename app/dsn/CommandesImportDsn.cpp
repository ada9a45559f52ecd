/*
 * Installs the dashboard callbacks for the identity import and partial activity, and works out the
 * company identifiers the import window needs. The callbacks run later and read the dossier,
 * address and period from the view at that time. For an import, the payroll base is asked for the
 * head office's NIC and a SIREN, and the dossier's SIRET stands in for one that is blank. The
 * window receives both before it opens.
 */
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
    // Once the spaces are gone, a SIRET is nine SIREN digits followed by five NIC digits: "123 456
    // 789 00012" gives "00012". A value that is not 14 digits gives an empty NIC.
    const QString siret = QString(SiretDossier).remove(u' ');
    static const QRegularExpression chiffres(u"^\\d{14}$"_s);
    return chiffres.match(siret).hasMatch() ? siret.mid(9, 5) : QString();
}

QString SirenImport(const QString &SirenBase, const QString &SiretDossier)
{
    if (!SirenBase.trimmed().isEmpty())
        return SirenBase.trimmed();
    const QString siret = QString(SiretDossier).remove(u' ');
    static const QRegularExpression chiffres(u"^\\d{14}$"_s);
    return chiffres.match(siret).hasMatch() ? siret.left(9) : QString();
}

QString SirenDossier(const QString &CodeDossier, const QString &SiretDossier)
{
    // Blank SIRENs are filtered out by the query itself, so a head office without one gives way to
    // the next establishment that has one.
    const auto q =
        GetServeurQELPaie()
            ->GetDossier(CodeDossier)
            ->CreerQuery(
                u"SELECT ETAB_SIREN FROM ETABLISSEMENT WHERE COALESCE(ETAB_SIREN, '') <> '' ORDER BY "
                "ETAB_B_ENTREPRISE DESC, ETAB_ID"_s);
    return SirenImport(q->IsEmpty() ? QString() : q->FieldByName(u"ETAB_SIREN"_s)->AsString(), SiretDossier);
}

void PreparerImport(TFormImportDSN &Form, TFrameSuperviseurDossier &Vue)
{
    const QString code = Vue.CodeDossier();
    Form.DefinirSiren(SirenDossier(code, Vue.Dossier().Siret));
    Form.Preparer(Vue.AdresseId(), GetServeurQELPaie()->GetDossier(code), Vue.Dossier().Nom, code,
                  NicSiegeImport(NicSiege(code), Vue.Dossier().Siret), Vue.PeriodeAffichee());
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    // The guarded pointer becomes null when the view is destroyed, so a callback still held after
    // that does nothing.
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    Vue.ImportSignaletiqueAutorise = [vue] { return vue && ImportAutorise(vue->AdresseId()); };
    Vue.SurImportSignaletique = [vue] {
        if (!vue)
            return;
        TFormImportDSN form(vue);
        PreparerImport(form, *vue);
        if (form.exec() == 1 && vue)
            vue->Rafraichir();
    };
    Vue.SurActivitePartielle = [vue] {
        if (!vue)
            return;
        // The period is read once, so that the text and the year passed on agree: "202403" gives
        // 2024.
        const QString periode = vue->PeriodeAffichee();
        TFormExportActivitePartielle form(vue);
        form.AfficherFeuille(vue->CodeDossier(), periode, periode.left(4).toInt(), vue->AdresseId());
    };
}

} // namespace CommandesImportDsn
