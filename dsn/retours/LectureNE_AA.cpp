/*
 * Reads an envelope and the detailed reports embedded in it, then renders them as text.
 * TLectureNE_AA loads a file and walks its envelopes; for each report of type "CRE" it passes the
 * embedded text to a TLectureNE_AA_CRE, which parses it as a separate document. That nested reader
 * fills its lists of contracts, payments and "editiques" while being constructed. Serialize on the
 * envelope joins the texts of the nested readers in document order.
 */
#include "dsn/retours/LectureNE_AA.h"

#include "base/Conversions.h"
#include "base/QELChaine.h"

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

// A missing element raises through TexteRequis before any conversion, so absence is never taken
// for a number.
int Entier(const TNoeudXml &Parent, const QString &Nom)
{
    return QELChaine::ConvertirEnEntier(TLectureNE::TexteRequis(Parent, Nom), true);
}

Currency Montant(const TNoeudXml &Parent, const QString &Nom)
{
    return QELChaine::ConvertirChaineEnCurr(TLectureNE::TexteRequis(Parent, Nom));
}

} // namespace

TLectureNE_AA_CRE::TLectureNE_AA_CRE(const QString &ContenuFichier)
    : TLectureNE(u"TLectureNE_AA_CRE"_s)
{
    // Called from the body, when the lists already exist and the virtual InterpreterXML resolves
    // to this class.
    ChargerTexte(ContenuFichier);
}

void TLectureNE_AA_CRE::InterpreterXML()
{
    const TNoeudXml &racine = Racine();
    const QList<const TNoeudXml *> creDsn = racine.Descendants(u"creDsn"_s);
    // The block is optional, and exactly one is needed: with none or several, the flag stays false
    // and the totals and headcount keep their initial values. Once the block is accepted, its
    // three elements become mandatory.
    if (creDsn.size() == 1) {
        FPresenceInfosDSN = true;
        FMontantTotalAgirc = Montant(*creDsn.first(), u"mtTotalAgirc"_s);
        FMontantTotalArrco = Montant(*creDsn.first(), u"mtTotalArrco"_s);
        FNbSalariesDeclares = Entier(*creDsn.first(), u"nombreIndividusDeclares"_s);
    }
    // The "contrats" wrapper must exist even when it holds no "contrat"; an empty wrapper gives an
    // empty list, a missing one ends the reading. The same holds for the two wrappers below. The
    // braces fill the fields by position, so they must follow the declaration order in
    // TNoeudContrat.
    for (const TNoeudXml *c : Requis(racine, u"contrats"_s).EnfantsNommes(u"contrat"_s))
        FListeContrats << TNoeudContrat{TexteRequis(*c, u"codeStatutCategoriel"_s),
                                        TexteRequis(*c, u"libelleStatutCategoriel"_s),
                                        Entier(*c, u"nombreContratTravail"_s)};
    for (const TNoeudXml *p : Requis(racine, u"paiementsDeclare"_s).EnfantsNommes(u"paiementDeclare"_s)) {
        TNoeudPaiement paiement;
        paiement.FIdEntite = TexteRequis(*p, u"identifiantEntiteAffectationOperation"_s);
        paiement.FLibelleIBAN = TexteRequis(*p, u"libelleIBAN"_s);
        paiement.FLibelleGPS = TexteRequis(*p, u"libelleGPS"_s);
        paiement.FSIRETPayeur = TexteRequis(*p, u"siretPayer"_s);
        paiement.FIdOrganisme = TexteRequis(*p, u"idOrganismeProtectionSociale"_s);
        paiement.FLibelleBIC = TexteRequis(*p, u"libelleBIC"_s);
        paiement.FModePaiement = TexteRequis(*p, u"modePaiement"_s);
        // Dates stay as the text received: neither this walk nor Serialize checks or reformats
        // them.
        paiement.FDatePaiement = TexteRequis(*p, u"datePaiement"_s);
        paiement.FMontantVersement = Montant(*p, u"montantVersement"_s);
        paiement.FDateFinPeriodeRattachement = TexteRequis(*p, u"dateFinPeriodeRattachement"_s);
        paiement.FDateDebutPeriodeRattachement = TexteRequis(*p, u"dateDebutPeriodeRattachement"_s);
        FListePaiements << paiement;
    }
    for (const TNoeudXml *e : Requis(racine, u"editiquesGPS"_s).EnfantsNommes(u"editiqueGPS"_s))
        FListeEditiques << TNoeudEditique{TexteRequis(*e, u"adresseMail"_s),
                                          TexteRequis(*e, u"adresseTelephonique"_s),
                                          TexteRequis(*e, u"codeGPS"_s), TexteRequis(*e, u"libelleFPS"_s),
                                          TexteRequis(*e, u"siteInternet"_s)};
}

// Writes contracts, then payments, then "editiques", whatever their order in the XML. Code "01",
// label "Cadre" and 3 contracts give "-Contrat: 01 : Cadre. Nombre de contrats : 3". The totals
// and the headcount are left out and must be read through their accessors.
QString TLectureNE_AA_CRE::Serialize() const
{
    QString texte;
    for (const TNoeudContrat &c : FListeContrats)
        texte += Conversions::Format(
            u"-Contrat: %s : %s. Nombre de contrats : %d%s"_s,
            {c.FCodeStatutCategoriel, c.FLibelleStatutCategoriel, c.FNombreContrat, CRLF});
    // The 15 values must match the 15 placeholders in order, the line breaks included; each
    // payment takes four lines.
    for (const TNoeudPaiement &p : FListePaiements)
        texte += Conversions::Format(
            u"-Paiement de %s€ du %s (période du %s au %s)%sPour %s - %s - %s (%s, %s)%sPar %s%sDe %s%s"_s,
            {p.FMontantVersement.ToString(), p.FDatePaiement, p.FDateDebutPeriodeRattachement,
             p.FDateFinPeriodeRattachement, CRLF, p.FIdOrganisme, p.FLibelleGPS, p.FIdEntite, p.FLibelleBIC,
             p.FLibelleIBAN, CRLF, p.FModePaiement, CRLF, p.FSIRETPayeur, CRLF});
    for (const TNoeudEditique &e : FListeEditiques)
        texte += Conversions::Format(
            u"-Editique : %s - %s - %s - %s - %s%s"_s,
            {e.FAdresseMail, e.FAdresseTelephone, e.FCodeGPS, e.FLibelleGPS, e.FAdresseWeb, CRLF});
    return texte;
}

TLectureNE_AA::TLectureNE_AA(const QString &Chemin)
    : TLectureNE(u"TLectureNE_AA"_s)
{
    ChargerFichier(Chemin);
}

TLectureNE_AA::~TLectureNE_AA() = default;

void TLectureNE_AA::InterpreterXML()
{
    const TNoeudXml &racine = Racine();
    QList<const TNoeudXml *> enveloppes;
    // The root is tested by itself, so a file whose root is the envelope is read as well as one
    // that wraps envelopes in another element.
    if (racine.Nom == u"enveloppe"_s)
        enveloppes << &racine;
    enveloppes << racine.Descendants(u"enveloppe"_s);
    for (const TNoeudXml *enveloppe : enveloppes) {
        for (const TNoeudXml *crm : Requis(*enveloppe, u"enveloppeContenu"_s).Descendants(u"crm"_s)) {
            const QString type = TexteRequis(Requis(*crm, u"crmMetaDonnees"_s), u"codeTypeCRM"_s);
            // The nested reader parses at once, so one embedded report that cannot be read aborts
            // the whole envelope. "NOT" leaves just a flag, and other types are skipped without
            // error.
            if (type == u"CRE"_s)
                FListeCRM.push_back(std::make_unique<TLectureNE_AA_CRE>(
                    TexteRequis(Requis(*crm, u"crmContenu"_s), u"contenu"_s)));
            else if (type == u"NOT"_s)
                FPresenceRetourNOT = true;
        }
    }
}

QString TLectureNE_AA::Serialize() const
{
    QString texte;
    for (const auto &cre : FListeCRM)
        texte += cre->Serialize();
    return texte;
}
