/*
 * Loads an XML return report, hands it to the derived reader and turns a failed walk into one
 * reading error; it also answers lookups on natures and send states from two fixed tables. A
 * derived constructor calls ChargerFichier or ChargerTexte, which fill FModeleXML and then run
 * Interpreter, and that calls the derived InterpreterXML. The walk reaches the document through
 * Racine, which dereferences FModeleXML, so it must not be called before a load has succeeded.
 * Mandatory parts are fetched with Requis and TexteRequis, whose exception ends the walk at the
 * first missing element. The table and date functions need no loaded report.
 */
#include "dsn/retours/LectureNE.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELException.h"
#include "base/QELFichier.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Raised by the walk when an element it must read is missing; turned into the reading error.
QEL_DECLARE_EXCEPTION(EElementAbsent, Exception);

// Scans the table for an exact, case-sensitive key and returns a pointer into it, which stays
// valid because the table is a constant static. Null means the nature has no row, as for "75",
// which falls between "74" and "76"; callers must choose their own fallback.
const TNatureDeclaration *TrouverNature(const QString &Nature)
{
    for (const TNatureDeclaration &n : TLectureNE::Natures())
        if (n.Cle == Nature)
            return &n;
    return nullptr;
}

} // namespace

// The name serves as the prefix of the function given to the exceptions: "TLectureNE_AA" becomes
// "TLectureNE_AA.Create()". Loading cannot start here, because a virtual call made from this
// constructor would not reach the derived InterpreterXML.
TLectureNE::TLectureNE(QString NomClasse)
    : FNomClasse(std::move(NomClasse))
{}

TLectureNE::~TLectureNE() = default;

// Built at the first call and shared afterwards, so references to its rows remain valid. The first
// six rows leave LibOPS empty, which is not the same as an unknown nature.
const QList<TNatureDeclaration> &TLectureNE::Natures()
{
    static const QList<TNatureDeclaration> table = {
        {u"10"_s, {}, u"Accusé d'enregistrement / Avis de rejet"_s, tcrDSN},
        {u"11"_s, {}, u"Certificat de conformité / Bilan d'anomalies"_s, tcrDSN},
        {u"20"_s, {}, u"Bilan d'identification des salariés"_s, tcrDSN},
        {u"21"_s, {}, u"Contrôles inter-déclarations / signalement FCT/AT/RT"_s, tcrDSN},
        {u"22"_s, {}, u"Contrôles A6M (arrêt de plus de 6 mois) sur DSN mensuelle"_s, tcrDSN},
        {u"23"_s, {}, u"Contrôles temps partiel thérapeutique"_s, tcrDSN},
        {u"30"_s, u"CNAM ou MSA"_s, u"Accusé de réception"_s, tcrAucun},
        {u"31"_s, u"CNAM ou MSA"_s, u"CR métier AT/RT et bilan de traitement des AT du RA"_s, tcrDSN},
        {u"32"_s, u"CNAM"_s, u"Accusé de réception A6M"_s, tcrAucun},
        {u"33"_s, u"CNAM"_s, u"Compte-rendu métier A6M"_s, tcrDSN},
        {u"34"_s, u"CNAM"_s, u"Compte-rendu métier AT"_s, tcrDSN},
        {u"35"_s, u"CNAM"_s, u"Accusé de réception TPT CNAM"_s, tcrAucun},
        {u"36"_s, u"CNAM"_s, u"Compte-rendu métier TPT CNAM"_s, tcrDSN},
        {u"37"_s, u"MSA"_s, u"Accusé de réception TPT MSA"_s, tcrAucun},
        {u"38"_s, u"MSA"_s, u"Compte-rendu métier TPT MSA"_s, tcrDSN},
        {u"40"_s, u"Pôle Emploi"_s, u"Accusé de réception"_s, tcrAucun},
        {u"41"_s, u"Pôle Emploi"_s, u"AER ou compte-rendu métier"_s, tcrDSN},
        {u"42"_s, u"Pôle Emploi"_s, u"Compte-rendu métier CDDU-D"_s, tcrDSN},
        {u"43"_s, u"Pôle Emploi"_s, u"AERs CDDU-D"_s, tcrPDF},
        {u"44"_s, u"Pôle Emploi"_s, u"Compte-rendu métier FCTU"_s, tcrDSN},
        {u"45"_s, u"Pôle Emploi"_s, u"Compte-rendu métier \"cinéma, spectacle, expatriés\""_s, tcrDSN},
        {u"46"_s, u"Pôle Emploi"_s, u"AERs \"cinéma, spectacle, expatriés\""_s, tcrPDF},
        {u"50"_s, u"OC"_s, u"CR de distribution"_s, tcrAucun},
        {u"51"_s, u"OC"_s, u"CR métier"_s, tcrOC},
        {u"60"_s, u"URSSAF"_s, u"Accusé de réception"_s, tcrAucun},
        {u"61"_s, u"URSSAF"_s, u"Compte-rendu métier - Données agrégées"_s, tcrDSN},
        {u"62"_s, u"URSSAF"_s, u"Compte-rendu métier - Données nominatives"_s, tcrDSN},
        {u"70"_s, u"AGIRC-ARRCO"_s, u"Accusé de réception"_s, tcrAucun},
        {u"71"_s, u"AGIRC-ARRCO"_s, u"Compte-rendu métier"_s, tcrAA},
        {u"72"_s, u"CAMIEG"_s, u"Accusé de réception"_s, tcrAucun},
        {u"73"_s, u"CAMIEG"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"74"_s, u"CNIEG"_s, u"Accusé de réception"_s, tcrAucun},
        {u"76"_s, u"CRPCEN"_s, u"Accusé de réception"_s, tcrAucun},
        {u"77"_s, u"CRPCEN"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"78"_s, u"CPF"_s, u"Accusé de réception"_s, tcrAucun},
        {u"79"_s, u"CPF"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"80"_s, u"MSA"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"82"_s, u"IRCANTEC"_s, u"Accusé de réception"_s, tcrAucun},
        {u"83"_s, u"IRCANTEC"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"84"_s, u"CPRP SNCF"_s, u"Accusé de réception"_s, tcrAucun},
        {u"86"_s, u"CRPNPAC"_s, u"Accusé de réception"_s, tcrAucun},
        {u"87"_s, u"CRPNPAC"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"90"_s, u"OC / URSSAF"_s, u"Compte-rendu mandat à acquitter"_s, tcrAucun},
        {u"92"_s, u"OC / URSSAF"_s, u"Accusé de réception"_s, tcrAucun},
        {u"93"_s, u"OC / URSSAF"_s, u"CR métier DGFIP données agrégées"_s, tcrDSN},
        {u"94"_s, u"OC / URSSAF"_s, u"CR métier DGFIP données nominatives (taux du PAS)"_s, tcrDSN},
        {u"100"_s, u"RAFP"_s, u"Accusé de réception"_s, tcrAucun},
        {u"101"_s, u"RAFP"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"102"_s, u"FSPOEIE"_s, u"Accusé de réception"_s, tcrAucun},
        {u"104"_s, u"CNRACL"_s, u"Accusé de réception"_s, tcrAucun},
        {u"105"_s, u"CNRACL"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"106"_s, u"ENIM"_s, u"Accusé de réception"_s, tcrAucun},
        {u"107"_s, u"ENIM"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"110"_s, u"CNBF"_s, u"Accusé de réception"_s, tcrAucun},
        {u"111"_s, u"CNBF"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"114"_s, u"SI DSN"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"115"_s, u"CIBTP"_s, u"Accusé de réception"_s, tcrAucun},
        {u"116"_s, u"CIBTP"_s, u"Compte-rendu métier"_s, tcrDSN},
        {u"117"_s, u"ACOSS / MSA"_s, u"Compte-rendu métier BM taux contribution chômage"_s, tcrDSN},
    };
    return table;
}

// Keys must be written in upper case: RecupererEtatEnvoi upper-cases what it is given before
// comparing, so a lower-case key here would never match.
const QList<TEtatEnvoiDeclaration> &TLectureNE::EtatsEnvoi()
{
    static const QList<TEtatEnvoiDeclaration> table = {
        {u"OK"_s, u"OK"_s, clLime, Ok},
        {u"KO"_s, u"KO"_s, clRed, Ko},
        {u"ANO"_s, u"Anomalie"_s, clYellow, Ano},
    };
    return table;
}

QString TLectureNE::RecupererLibelleNature(const QString &Nature)
{
    const TNatureDeclaration *n = TrouverNature(Nature);
    return n ? n->Libelle : u"Nature inconnue."_s;
}

// A known nature may give an empty text: "10" returns an empty LibOPS, while "75" returns "Nature
// inconnue", here without the final full stop that RecupererLibelleNature adds.
QString TLectureNE::RecupererLibOPSSelonNature(const QString &Nature)
{
    const TNatureDeclaration *n = TrouverNature(Nature);
    return n ? n->LibOPS : u"Nature inconnue"_s;
}

// An unknown nature and a row marked tcrAucun give the same answer, so this result alone does not
// tell whether the nature exists.
TTypeCR TLectureNE::RecupererTypeCRNature(const QString &Nature)
{
    const TNatureDeclaration *n = TrouverNature(Nature);
    return n ? n->TypeCR : tcrAucun;
}

TEtatEnvoiDeclaration TLectureNE::RecupererEtatEnvoi(const QString &Cle)
{
    // Compared with the key and not the label: "ano" becomes "ANO" and matches, while "Anomalie"
    // becomes "ANOMALIE" and falls through to the default row.
    const QString cle = Cle.toUpper();
    for (const TEtatEnvoiDeclaration &e : EtatsEnvoi())
        if (e.Cle == cle)
            return e;
    return {};
}

QString TLectureNE::FormatterDateDSN(const QString &DateStr)
{
    // The fixed offsets below rely on exactly 14 characters, so a date without its time, such as
    // "20240315", gives an empty text.
    if (DateStr.size() != 14)
        return {};
    int parties[6];
    // Cuts "20240315093005" into 2024, 03, 15, 09, 30 and 05.
    const int debuts[6] = {0, 4, 6, 8, 10, 12};
    const int longueurs[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const QStringView partie = QStringView(DateStr).mid(debuts[i], longueurs[i]);
        // isDigit also accepts digits of other scripts, whose codes lie above '9'; the second test
        // leaves just 0 to 9, so toInt below cannot fail on a sign, a space or a foreign digit.
        for (QChar c : partie)
            if (!c.isDigit() || c.unicode() > '9')
                return {};
        parties[i] = partie.toInt();
    }
    // Six groups of digits may still not form a real date or time, so a refusal by either encoder
    // also ends in an empty text instead of an exception.
    TDateTime date = 0, heure = 0;
    if (!DateSerial::TryEncodeDate(parties[0], parties[1], parties[2], date) ||
        !DateSerial::TryEncodeTime(parties[3], parties[4], parties[5], 0, heure))
        return {};
    return Conversions::DateTimeToStr(DateSerial::Compose(date, heure));
}

QString TLectureNE::LireAttribut(const TNoeudXml &Element, const QString &Nom)
{
    return Element.Attribut(Nom);
}

// Turns a null child into an exception, so callers can chain on the reference without testing it.
// The reference points into the parent's tree and must not outlive it. During a walk, Interpreter
// replaces the message naming the child and parent with its general one.
const TNoeudXml &TLectureNE::Requis(const TNoeudXml &Parent, const QString &Nom)
{
    const TNoeudXml *e = Parent.Enfant(Nom);
    if (!e)
        throw EElementAbsent(u"Elément \"%1\" absent sous \"%2\""_s.arg(Nom, Parent.Nom));
    return *e;
}

// Checks that the element is present, not that it has content: an element without text is no error
// here.
QString TLectureNE::TexteRequis(const TNoeudXml &Parent, const QString &Nom)
{
    return Requis(Parent, Nom).TexteComplet();
}

// Runs in a fixed order: existence, bounded read, parsing, then the walk. Each failing step raises
// before the next, so Interpreter always finds a document in FModeleXML.
void TLectureNE::ChargerFichier(const QString &Chemin)
{
    const QString fonction = FNomClasse + u".Create()"_s;
    if (!QELFichier::Existe(Chemin))
        throw EQELException(
            fonction, Conversions::Format(u"Le chemin du fichier de compte rendu \"%s\" est incorrect !"_s,
                                          {Chemin.left(128)}));
    FModeleXML = ModeleXml::Charger(LireFichierBorne(Chemin, fonction));
    if (!FModeleXML)
        throw EQELException(fonction, u"Le fichier XML n'est pas lisible ou est mal formaté !"_s);
    Interpreter();
}

// Shows the file name without its folders, cut to 128 characters so that a very long name cannot
// swamp the message.
QString TLectureNE::MessageTropGrand(const QString &Chemin)
{
    return u"Le fichier de compte rendu \"%1\" dépasse la taille admise (%2 octets)."_s
        .arg(QFileInfo(Chemin).fileName().left(128))
        .arg(TailleMaxFichier);
}

QByteArray TLectureNE::LireFichierBorne(const QString &Chemin, const QString &Fonction)
{
    // A file that cannot be opened gives the same empty bytes as an empty file; the caller cannot
    // tell the two apart from this result.
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    // The size is checked again on what was read: the file may grow in between.
    if (fichier.size() > TailleMaxFichier)
        throw EQELException(Fonction, MessageTropGrand(Chemin));
    // Asks for one byte more than the bound: a file of exactly 33554432 bytes is returned whole,
    // while a longer one yields 33554433 and is refused, without reading the rest.
    QByteArray octets = fichier.read(TailleMaxFichier + 1);
    if (octets.size() > TailleMaxFichier)
        throw EQELException(Fonction, MessageTropGrand(Chemin));
    return octets;
}

// Takes text that is already decoded, for a report carried inside another one, and shares the
// parsing error and the walk with ChargerFichier.
void TLectureNE::ChargerTexte(const QString &Contenu)
{
    FModeleXML = ModeleXml::Charger(Contenu);
    if (!FModeleXML)
        throw EQELException(FNomClasse + u".Create()"_s,
                            u"Le fichier XML n'est pas lisible ou est mal formaté !"_s);
    Interpreter();
}

// Gives callers one exception type and message whatever stopped the walk. Since loading runs in
// the derived constructor, the exception leaves that constructor and no half-read report remains.
void TLectureNE::Interpreter()
{
    try {
        InterpreterXML();
    } catch (const std::exception &) {
        throw EQELException(FNomClasse + u".InterpreterXML()"_s,
                            u"Erreur de lecture du fichier XML de retour !"_s);
    }
}
