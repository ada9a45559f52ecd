/*
 * Builds the DSN data that tests need and connects a facade to it. Creer stores a declaration
 * through the service and keeps its ids, Configurer gives the facade the same server and schema,
 * and the remaining methods read stored state back through that service. Creer therefore comes
 * before any of those reads.
 */
#include "tests/app/dsn/ModuleDsnEssai.h"

#include "app/dsn/GestionDsnCom.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"
#include "tests/support/CheminsEssai.h"

ModuleDsnEssai::ModuleDsnEssai() = default;
ModuleDsnEssai::~ModuleDsnEssai() = default;

void ModuleDsnEssai::Creer(int NbSalaries)
{
    // The schema is read when the service is first made, so DefinirSchema has to precede the first
    // Creer.
    if (!FService)
        FService = TDeclarationEssai::Service(FBase.Parametres(), Schema());
    const TDeclarationEssai d = TDeclarationEssai::Creer(*FService, NbSalaries);
    FDsnId = d.DsnId;
    FPremierSalarieId = d.PremierSalarieId;
}

void ModuleDsnEssai::Configurer(TGestionDsnCom &Com) const
{
    const TMariaDBParametres p = FBase.Parametres();
    TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
    // Copies, not references: the facade may call this later, and a schema set meanwhile does not
    // reach it.
    Com.Parametres = [p, schema = Schema()] {
        TParametresModuleDsn r;
        r.Serveur = p.Hote + u':' + QString::number(p.Port);
        r.Utilisateur = p.Utilisateur;
        r.MotDePasse = p.MotDePasse;
        r.SchemaCommun = schema;
        r.CodeCollaborateur = QStringLiteral("JD");
        return r;
    };
}

void ModuleDsnEssai::EnregistrerOuvertures(TGestionDsnCom &Com, QStringList &Noms, QList<int> &Etats)
{
    // Noms and Etats are held by reference and must outlive the facade's use of this window.
    Com.FenetreDsn = [&Noms, &Etats](TCacheQelPaie &, TDsnDossier &D, const QString &Nom) {
        Noms << Nom;
        Etats << D.Etat();
    };
}

int ModuleDsnEssai::Etat(qint64 DsnId) const
{
    return FService->RecupDsnDossier(DsnId)->Etat();
}

bool ModuleDsnEssai::Presente(qint64 DsnId) const
{
    return FService->PresenceDsn(DsnId);
}
