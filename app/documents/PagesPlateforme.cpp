/*
 * Builds the address of a portal page for a dossier or one of its records, and opens it.
 * TAdressesPlateformeVey obtains the base address from a session that carries the record's id,
 * PagesPlateforme::Adresse appends the parameters of the page, and Ouvrir passes the result to a
 * handler. An empty base address becomes an exception, while an empty result of Adresse means
 * there is nothing to open.
 */
#include "app/documents/PagesPlateforme.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"

using namespace Qt::StringLiterals;

QString TAdressesPlateformeVey::Session(const QString &CodeDossier, const QString &Variable,
                                        const QString &Id)
{
    // No connection object, or a connection that fails, gives an empty address, which Adresse
    // turns into its exception.
    TVeyClientSuperviseur::TCorvane *corvane = FVey.ConnexionCorvane();
    if (!corvane || !FVey.ConnecterCorvane())
        return {};
    // Variables stay on the shared connection object between calls, so they are removed before and
    // after: an ETA_ID left behind would go into the session of the next page. If adding fails,
    // the next call's removal does the cleaning.
    corvane->SupprimeVariablesSession();
    if (!Variable.isEmpty() && !corvane->AjouteVariableSession(Variable, Id))
        return {};
    const QString adresse = corvane->GenereSessionDossier(CodeDossier);
    corvane->SupprimeVariablesSession();
    return adresse;
}

QString TAdressesPlateformeVey::GetURLDossier(const QString &CodeDossier)
{
    return Session(CodeDossier, {}, {});
}

QString TAdressesPlateformeVey::GetURLEtablissement(const QString &CodeDossier, const QString &Id)
{
    return Session(CodeDossier, u"ETA_ID"_s, Id);
}

QString TAdressesPlateformeVey::GetURLSalarie(const QString &CodeDossier, const QString &Id)
{
    return Session(CodeDossier, u"SAL_ID"_s, Id);
}

QString TAdressesPlateformeVey::GetURLContrat(const QString &CodeDossier, const QString &Id)
{
    return Session(CodeDossier, u"CTT_ID"_s, Id);
}

QString TAdressesPlateformeVey::GetUrlVariablesContrat(const QString &CodeDossier, const QString &Id)
{
    // Same session variable as GetURLContrat; the two pages differ by the NIVEAU that Adresse
    // appends.
    return Session(CodeDossier, u"CTT_ID"_s, Id);
}

namespace PagesPlateforme {

QString Adresse(IAdressesPlateforme &Adresses, TPagePlateforme Page, const QString &CodeDossier,
                const TLigneSalarie &Ligne)
{
    const QString eta = QString::number(Ligne.EtaId);
    const QString sal = QString::number(Ligne.SalId);
    const QString ctt = QString::number(Ligne.CttId);
    QString base;
    QString suite;
    switch (Page) {
    case ppAccesSorbell:
        base = Adresses.GetURLDossier(CodeDossier);
        break;
    case ppFicheEtablissement:
        base = Adresses.GetURLEtablissement(CodeDossier, eta);
        // The suffix starts with "&", so it continues a query the base address must already have
        // opened. EtaId 7 gives "&IDETABLISSEMENT=7&NIVEAU=FICHE-ETAB".
        suite = u"&IDETABLISSEMENT="_s + eta + u"&NIVEAU="_s + u"FICHE-ETAB"_s;
        break;
    case ppFicheSalarie:
        base = Adresses.GetURLSalarie(CodeDossier, sal);
        suite = u"&IDSALARIE="_s + sal + u"&NIVEAU="_s + u"FICHE-SALARIE"_s;
        break;
    case ppFicheContrat:
        base = Adresses.GetURLContrat(CodeDossier, ctt);
        suite = u"&IDSALARIE="_s + sal + u"&IDCONTRAT="_s + ctt + u"&NIVEAU="_s + u"FICHE-CONTRAT"_s;
        break;
    case ppVariablesContrat:
        // Tested before an address is asked for: a row without contract opens no session and
        // raises nothing, even when the portal's address is not set.
        if (Ligne.CttId <= 0)
            return {};
        base = Adresses.GetUrlVariablesContrat(CodeDossier, ctt);
        suite = u"&IDCONTRAT="_s + ctt + u"&NIVEAU="_s + u"VAR-CTT"_s;
        break;
    }
    // Without the portal's address only the query would be left: no page to open.
    if (base.isEmpty())
        throw Exception(
            u"L'url Corvane n'est pas renseignée dans la base gestion, la renseigner dans le menu "
            "suivant : Administration / Outils Corvane Expert / Configuration / Paramètres"_s);
    return base + suite;
}

void Ouvrir(IAdressesPlateforme &Adresses, TPagePlateforme Page, const QString &CodeDossier,
            const TLigneSalarie &Ligne, const std::function<bool(const QString &)> &Ouvrir)
{
    const QString adresse = Adresse(Adresses, Page, CodeDossier, Ligne);
    if (adresse.isEmpty())
        return;
    // Inside this function, Ouvrir is the parameter, which hides the function's own name; an empty
    // one selects the system's handler.
    const bool ouvert = Ouvrir ? Ouvrir(adresse) : TVeyClientSuperviseur::OuvrirAdresse(adresse);
    if (!ouvert)
        throw Exception(u"Adresse non ouverte : seules les adresses http et https s'ouvrent."_s);
}

} // namespace PagesPlateforme
