/*
 * Turns an extended AFB160 remittance, a text file of fixed-width records, into SEPA XML: one
 * credit transfer message, or up to two direct debit messages split by sequence type.
 * GenerationFichierSEPA drives the work: LireFichierAFB160 parses and checks the records into a
 * TFichierAFB160, Convertir picks DocumentVirement or DocumentPrelevement, and the files are
 * written only once all documents are built. Identifiers are kept distinct by numbers taken from a
 * counter file guarded by a lock, unless the options supply their own numbering. Bad input is
 * reported by exceptions, which Convertir rewords for the kind of message being built.
 */
#include "paytools/Sepa.h"

#include "paytools/Etebac.h"

#include "base/Champ.h"
#include "base/CodePages.h"
#include "base/NumeroSecu.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "base/Rognage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

// DocumentVirement refuses a format missing from this list, so a new variant has to be added here
// as well as to the flags that choose its elements.
const QStringList &VariantesSEPA::Toutes()
{
    static const QStringList toutes{FR_001_001_02, FR_001_001_03, DE_001_002_03, GB_001_001_02,
                                    FP_001_001_03};
    return toutes;
}

namespace TSEPA {

// Also opens the message for a file that exists but cannot be opened; the system's reason then
// follows it.
const QString MsgFichierAbsent = u"Le fichier n'existe pas !"_s;
const QString MsgPasAFB160 = u"Le fichier n'est pas au format AFB160 !"_s;
const QString MsgFormat = u"Erreur de format au niveau du fichier !"_s;

namespace {

const QString Classe = u"TSEPA."_s;
const QString XsiNs = u"http://www.w3.org/2001/XMLSchema-instance"_s;
const QString XsdNs = u"http://www.w3.org/2001/XMLSchema"_s;

// The layouts of the extended AFB160 records: header, then detail.
const TChamp ChampsEnTeteAFB160[] = {
    {u"CODE_ENREG_OPE"_s, {}, 4}, {u"RESER1"_s, {}, 8},      {u"EMETTEUR"_s, {}, 6},
    {u"CODE_CCD"_s, {}, 1},       {u"RESER2"_s, {}, 6},      {u"DATE_VIR"_s, {}, 5},
    {u"RAISON_SOC"_s, {}, 24},    {u"REFERENCE"_s, {}, 7},   {u"RESER3"_s, {}, 17},
    {u"RESER4"_s, {}, 2},         {u"MONNAIE"_s, {}, 1},     {u"RESER5"_s, {}, 5},
    {u"CODE_GUICHET"_s, {}, 5},   {u"NUM_COMPTE"_s, {}, 11}, {u"IDENT_MTTOTAL"_s, {}, 16},
    {u"RESER6"_s, {}, 31},        {u"CODE_ETAB"_s, {}, 5},   {u"RESER7"_s, {}, 6},
    {u"IBAN_DOS"_s, {}, 50},      {u"SWIFT_DOS"_s, {}, 16},  {u"SIRET_DOS"_s, {}, 14},
    {u"ICS_PRE"_s, {}, 35},       {u"RUM_PRE"_s, {}, 35},    {u"DATE_RUM_PRE"_s, {}, 10},
    {u"TYPE_PRE"_s, {}, 4},       {u"EMET_VOIE"_s, {}, 70},  {u"EMET_CP"_s, {}, 16},
    {u"EMET_VILLE"_s, {}, 35},    {u"EMET_PAYS"_s, {}, 2},
};
// Both layouts start with the same 4-character code and have 102 characters before their
// 16-character amount, IDENT_MTTOTAL or MONTANT. The fields up to RESER7 add up to 160 characters;
// the IBAN, BIC, mandate and address fields extend the record after that. A changed width shifts
// every field behind it.
const TChamp ChampsDetailAFB160[] = {
    {u"CODE_ENREG_OPE"_s, {}, 4}, {u"RESER1"_s, {}, 8},       {u"EMETTEUR"_s, {}, 6},
    {u"REFERENCE"_s, {}, 12},     {u"RAISON_SOC"_s, {}, 24},  {u"DOMICILIATION"_s, {}, 24},
    {u"BAL_PAIE"_s, {}, 8},       {u"CODE_GUICHET"_s, {}, 5}, {u"NUM_COMPTE"_s, {}, 11},
    {u"MONTANT"_s, {}, 16},       {u"LIBELLE"_s, {}, 31},     {u"CODE_ETAB"_s, {}, 5},
    {u"RESER7"_s, {}, 6},         {u"IBAN_VIR"_s, {}, 50},    {u"SWIFT_VIR"_s, {}, 16},
    {u"SIRET_VIR"_s, {}, 14},     {u"RUM_PRE"_s, {}, 35},     {u"DATE_RUM_PRE"_s, {}, 10},
    {u"TYPE_PRE"_s, {}, 4},       {u"DEST_VOIE"_s, {}, 70},   {u"DEST_CP"_s, {}, 16},
    {u"DEST_VILLE"_s, {}, 35},    {u"DEST_PAYS"_s, {}, 2},
};

using Rognage::Rogner;

// The cut comes before the trim, so a cut falling just after a word leaves no blank at the end.
// Leading blanks count towards Largeur.
QString Couper(const QString &S, int Largeur)
{
    return Rogner(S.left(Largeur));
}

// The SEPA character set: Latin letters, digits, / - ? : ( ) . , ' + and the blank.
bool CaractereSEPA(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"/-?:().,'+ ").contains(c);
}

// A line after the clean-up table, with what the table does not cover brought into the SEPA set too:
// a letter keeps its base letter when it has one (ñ gives n), anything else becomes a blank. One
// character each, so that fields stay in place; a change beyond the table is logged.
QString NettoyerLigne(const QString &Ligne)
{
    // The table goes first because it has its own choices, such as € giving e, which the general
    // rule below would turn into a blank.
    QString r = GestionCaractere(Ligne);
    bool change = false;
    for (QChar &c : r) {
        // Control characters are left alone here, without being logged; TexteSEPA turns them into
        // blanks when the text goes into a message.
        if (CaractereSEPA(c) || c < u' ')
            continue;
        // The canonical decomposition puts the base letter first and its accents after it: ñ
        // becomes n and a combining tilde, and n is kept. A letter with no decomposition, such as
        // ø, stays itself, is not below 128 and becomes a blank.
        const QString decompose = QString(c).normalized(QString::NormalizationForm_D);
        const QChar base = decompose.isEmpty() ? QChar() : decompose[0];
        c = (base.unicode() < 128 && base.isLetter()) ? base : QChar(u' ');
        change = true;
    }
    // One entry per line however many characters changed, quoting the text as it was before the
    // clean-up.
    if (change)
        QELLog::Signaler(
            u"Conversion SEPA : caractères hors du jeu SEPA remplacés dans \"%1\"."_s.arg(Rogner(Ligne)));
    return r;
}

// A text written into a message, whatever its source (the file, the settings, the caller's options):
// in the SEPA set, control characters included, since a bank refuses a file holding one character
// outside it.
QString TexteSEPA(const QString &S)
{
    QString r = NettoyerLigne(S);
    for (QChar &c : r)
        if (c < u' ')
            c = u' ';
    return r;
}

QString Champ(const QString &Ligne, const QString &Nom, std::span<const TChamp> Champs)
{
    return ExtraireChampNomme(Ligne, Nom, Champs, false);
}

// Being noreturn, it can end a branch of a function that has to return a value, as in IbanCalcule.
// The detail goes on a second line under the general format message.
[[noreturn]] void ErreurFormat(const QString &Detail)
{
    throw EQELException(Classe + u"GenerationFichierSEPA()"_s, MsgFormat + u"\r\n"_s + Detail);
}

// MONTANT: 14 digits of units and 2 of cents.
Currency LireMontant(const QString &Texte)
{
    // The exact width and the digits-only test refuse blanks and signs, and keep the number within
    // what toLongLong can hold.
    if (Texte.size() != 16)
        ErreurFormat(u"Montant \"%1\" incorrect."_s.arg(Texte));
    for (QChar c : Texte)
        if (c < u'0' || c > u'9')
            ErreurFormat(u"Montant \"%1\" incorrect."_s.arg(Texte));
    // The digits are read as one whole number of cents and raised to Currency's unit without
    // floating point: 0000000000123450 is 123450 cents, which TexteMontant writes as 1234.5.
    return Currency::FromRaw(Texte.toLongLong() * (Currency::Scale / 100));
}

// The shortest decimal writing with "." (1234.5, 100, 0.01).
QString TexteMontant(Currency Montant)
{
    QString t = Montant.ToString();
    // XML decimals take a point, so a comma in the text has to be replaced.
    t.replace(u',', u'.');
    return t;
}

// Used when a record has no IBAN. The RIB key is not among the record's fields, so it is computed
// from the bank, branch and account before the IBAN itself. A failure there becomes a format error
// of the file.
QString IbanCalcule(const QString &Banque, const QString &Guichet, const QString &Compte)
{
    try {
        return CalculerIBAN(Banque, Guichet, Compte, CalculerCleRIB(Banque, Guichet, Compte));
    } catch (const Exception &e) {
        ErreurFormat(TexteErreur(e));
    }
}

// The options can fix the clock. Each document reads it once and reuses the value, so that its
// creation time and its identifiers agree.
QDateTime Maintenant(const TOptions &O)
{
    return O.Maintenant.isValid() ? O.Maintenant : QDateTime::currentDateTime();
}

// The file name without folder, up to its first ".".
QString RacineNom(const QString &Chemin)
{
    // PAIE.2024.txt gives PAIE, and a name starting with a point gives an empty root.
    const QString nom = QFileInfo(Chemin).fileName();
    const qsizetype point = nom.indexOf(u'.');
    return point < 0 ? nom : nom.left(point);
}

QString CodeIdentifiant(const TOptions &O)
{
    // The slash is added only after a code that is not blank, so that it separates the code from
    // the file name that follows in the identifier.
    const QString code = GestionCaractere(O.CodeDossier);
    return Rogner(code).isEmpty() ? code : code + u'/';
}

// An identifier of at most 35 characters: Debut cut to leave room for Fin, trimmed, then Fin, the part
// that makes it unique and that no cut may lose. The identifier rules forbid "/" at either end and "//"
// inside, which an empty readable part (an empty technical reference, a file name without letters)
// would otherwise leave before Fin's separator.
QString Identifiant(const QString &Debut, const QString &Fin)
{
    // Debut is converted before being cut, so the count applies to the final characters. With Fin
    // "/143005-1A", 10 characters long, Debut keeps at most 25. The floor of 0 matters because
    // left() with a negative length returns the whole string.
    QString id = Rogner(TexteSEPA(Debut).left(std::max<qsizetype>(0, 35 - Fin.size()))) + Fin;
    // One pass is not enough: "///" first becomes "//" and only then "/".
    while (id.contains(u"//"_s))
        id.replace(u"//"_s, u"/"_s);
    while (id.startsWith(u'/'))
        id.remove(0, 1);
    while (id.endsWith(u'/'))
        id.chop(1);
    return Rogner(id);
}

// Each call uses up a number. The caller's own numbering, when given, replaces the counter file
// entirely.
qint64 Numero(const TOptions &O, const QString &Cle, const QString &Periode = QString())
{
    return O.Numeroter ? O.Numeroter(Cle, Periode) : NumeroSuivant(Cle, Periode);
}

// The number of a message, from the counter of every file written, in base 36 to stay short.
QString NumeroMessage(const TOptions &O)
{
    // The period is left empty, so this counter does not restart from one day to the next. Number
    // 46 is written 1A.
    return QString::number(Numero(O, u"Messages"_s), 36).toUpper();
}

// The public treasury's technical reference "XXXXXXXX-DFT-SCT-AAQQQ-NNN" takes as NNN the next
// remittance of that identifier on that day (001 first); any other reference gets the unique end of
// the other variants.
QString ReferenceTresor(const QString &Reference, const TOptions &O, const QString &Fin)
{
    // Capture 1 is the prefix up to its last dash, 2 the identifier and 3 the five digits of the
    // day. Up to three characters already standing in the place of the number are accepted and
    // replaced: AB12-DFT-SCT-24045-XYZ gives AB12-DFT-SCT-24045-001 on its first use. Lower case
    // letters do not match.
    static const QRegularExpression forme(u"^(([A-Z0-9]+)-DFT-SCT-([0-9]{5})-)[A-Z0-9]{0,3}$"_s);
    const QString reference = Rogner(TexteSEPA(Reference));
    const QRegularExpressionMatch m = forme.match(reference);
    if (!m.hasMatch())
        return Identifiant(reference, Fin);
    // The identifier selects the counter and the day is its period, so each identifier counts on
    // its own and a new day starts again at 1.
    const qint64 remise = Numero(O, u"Remises/"_s + m.captured(2), m.captured(3));
    // The number has three digits; a fourth would break the form of the reference.
    if (remise > 999)
        throw EQELException(Classe + u"DocumentVirement()"_s,
                            u"La référence technique %1 a déjà servi à 999 remises le jour %2."_s.arg(
                                m.captured(2), m.captured(3)));
    return m.captured(1) + u"%1"_s.arg(qlonglong(remise), 3, 10, QChar(u'0'));
}

// A small writer over QXmlStreamWriter: elements in the order they are written, indented.
class TXml
{
public:
    // The writer keeps a pointer to Sortie, which therefore has to outlive this object.
    explicit TXml(QByteArray &Sortie)
        : W(&Sortie)
    {
        W.setAutoFormatting(true);
        W.setAutoFormattingIndent(2);
    }
    // Each Debut needs its own Fin: nothing here checks the balance, and a missing one would nest
    // the elements that follow at the wrong level.
    void Debut(const QString &Nom) { W.writeStartElement(Nom); }
    void Fin() { W.writeEndElement(); }
    // Has to be called right after Debut, before any text or child is written, because the start
    // tag is closed by then. The value does not go through TexteSEPA.
    void Attribut(const QString &Nom, const QString &Valeur) { W.writeAttribute(Nom, Valeur); }
    // Element text is brought into the SEPA set here, so callers need not do it. An empty value
    // still writes the element, which is why optional elements are tested by the caller.
    void Texte(const QString &Nom, const QString &Valeur) { W.writeTextElement(Nom, TexteSEPA(Valeur)); }
    // Chemin "A/B/C": nested elements, the last holding the value.
    void Chemin(const QString &Chemin, const QString &Valeur)
    {
        // "SvcLvl/Cd" with "SEPA" opens SvcLvl, writes Cd holding SEPA and closes SvcLvl. The
        // writer is back at its starting level afterwards, so a second element cannot be added to
        // the same parent this way.
        const QStringList noms = Chemin.split(u'/');
        for (int i = 0; i < noms.size() - 1; ++i)
            Debut(noms[i]);
        Texte(noms.last(), Valeur);
        for (int i = 0; i < noms.size() - 1; ++i)
            Fin();
    }
    void Montant(const QString &Nom, const QString &Valeur, const QString &Devise)
    {
        Debut(Nom);
        Attribut(u"Ccy"_s, Devise);
        W.writeCharacters(TexteSEPA(Valeur));
        Fin();
    }
    // Public because the start and end of the document are written on it directly.
    QXmlStreamWriter W;
};

// The limit of 70 characters, that of AdrLine, applies to the joined line and not to each part.
QString AdresseLigne(const QString &Voie, const QString &Cp, const QString &Ville)
{
    return (Rogner(Voie) + u' ' + Rogner(Cp) + u' ' + Rogner(Ville)).left(70);
}

// Message has to hold a %1, which receives the reason of the failure.
void EcrireFichier(const QString &Nom, const QByteArray &Contenu, const QString &Message)
{
    QString erreur;
    if (!PrivateTemp::WritePrivateFile(Nom, Contenu, &erreur))
        throw EQELException(Classe + u"GenerationFichierSEPA()"_s, Message.arg(erreur));
}

const QString MsgVirement =
    u"Erreur lors de la transformation du fichier virement au format SEPA : \"%1\" !"_s;
const QString MsgPrelevement =
    u"Erreur lors de la transformation du fichier prélèvement au format SEPA : \"%1\" !"_s;

} // namespace

// For an EQELException only its details are taken, as the text is meant to be set inside another
// message, such as the %1 of MsgVirement.
QString TexteErreur(const std::exception &e)
{
    if (const auto *q = dynamic_cast<const EQELException *>(&e))
        return q->Details();
    return MessageException(e);
}

// The generic data folder belongs to the user and not to one application, so programs run under
// the same account share these counters.
QString FichierCompteurs()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/QEL/SEPA/Compteurs.txt"_s;
}

// Reads, increments and rewrites the counter file under one lock, so two programs cannot draw the
// same number. The number is recorded before it is returned: a document that fails later leaves a
// gap, not a duplicate. Cle and Periode must contain no tab or line break, which are the
// separators of the file.
qint64 NumeroSuivant(const QString &Cle, const QString &Periode)
{
    const QString fichier = FichierCompteurs();
    // Throws on every call, so the code after a failed test does not run. The lock is released as
    // the function unwinds.
    const auto erreur = [&](const QString &Raison) {
        throw EQELException(
            Classe + u"NumeroSuivant()"_s,
            u"Le compteur des identifiants SEPA \"%1\" ne peut être tenu : %2"_s.arg(fichier, Raison));
    };
    // The folder has to exist before the lock is taken, since the lock file is created in it.
    if (!QDir().mkpath(QFileInfo(fichier).path()))
        erreur(u"son dossier ne peut être créé."_s);
    // The lock is a separate file because the counter file itself is rewritten while the lock is
    // held. Another program is waited for up to 10 seconds.
    QLockFile verrou(fichier + u".verrou"_s);
    if (!verrou.tryLock(10000))
        erreur(u"un autre programme le garde verrouillé."_s);
    QStringList lignes;
    QFile lecture(fichier);
    // A missing file is a first use and numbering starts at 1. A file that exists but cannot be
    // read stops the work, since starting again at 1 would repeat identifiers.
    if (lecture.exists()) {
        if (!lecture.open(QIODevice::ReadOnly))
            erreur(lecture.errorString());
        lignes = QString::fromUtf8(lecture.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // One line per counter: key, period and last number, separated by tabs.
    qint64 numero = 1;
    bool trouve = false;
    for (QString &ligne : lignes) {
        const QStringList champs = ligne.split(u'\t');
        // Lines of other keys, and lines without exactly three fields, are kept and written back
        // unchanged.
        if (champs.size() != 3 || champs[0] != Cle)
            continue;
        bool ok = false;
        const qint64 dernier = champs[2].toLongLong(&ok);
        // A damaged number is an error and not a restart at 1, which would hand out numbers
        // already used.
        if (!ok || dernier < 0)
            erreur(u"la ligne \"%1\" est illisible."_s.arg(ligne));
        // With 24045 and 7 on the line, period 24045 gives 8 and period 24046 gives 1. The new
        // period then replaces the old one on the line.
        numero = champs[1] == Periode ? dernier + 1 : 1;
        // ligne is a reference into the list, so this changes the text that is written back below.
        ligne = Cle + u'\t' + Periode + u'\t' + QString::number(numero);
        trouve = true;
    }
    if (!trouve)
        lignes << Cle + u'\t' + Periode + u'\t' + QString::number(numero);
    QString raison;
    // The whole file is rewritten. If that fails the caller gets an exception and no number, so a
    // number that was not recorded is not used.
    if (!PrivateTemp::WritePrivateFile(fichier, (lignes.join(u'\n') + u'\n').toUtf8(), &raison))
        erreur(raison);
    return numero;
}

// Replaces characters one for one, so the length of the text and the position of its fields do not
// change. The table is built once, on the first call.
QString GestionCaractere(const QString &S)
{
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> t;
        const auto ajouter = [&t](QStringView Caracteres, QChar Remplacement) {
            for (QChar c : Caracteres)
                t.insert(c, Remplacement);
        };
        ajouter(u"ÊÉÈË", u'E');
        ajouter(u"êéèë€", u'e');
        ajouter(u"ÁÀÂÄ", u'A');
        ajouter(u"áàâä", u'a');
        ajouter(u"ÚÙÛÜ", u'U');
        ajouter(u"úùûüµ", u'u');
        ajouter(u"ÎÏÌÍ", u'I');
        ajouter(u"îïìí", u'i');
        ajouter(u"ÒÓÔÖ", u'O');
        ajouter(u"òóôö", u'o');
        ajouter(u"Ç", u'C');
        ajouter(u"ç", u'c');
        ajouter(u"Ý", u'Y');
        ajouter(u"ýÿ", u'y');
        ajouter(u"£", u'l');
        // Ligatures such as œ become a single blank, as two letters would shift the fields. The
        // apostrophe goes too, although CaractereSEPA accepts it: L'ETOILE comes out as L ETOILE.
        ajouter(u"¤%\"#&œŒæÆ<>°_'=~{}[]|¨^\\²@$\u00A0", u' ');
        return t;
    }();
    QString r = S;
    // A character missing from the table is returned as it is.
    for (QChar &c : r)
        c = table.value(c, c);
    return r;
}

// Applies the identifier rules on slashes to a single field. Unlike Identifiant, it deletes a
// double slash instead of reducing it to one: A//B gives AB and A///B gives A/B.
QString GestionCaractereSlash(const QString &S)
{
    QString r = S;
    r.replace(u"//"_s, QString());
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    while (r.endsWith(u'/'))
        r.chop(1);
    return Rogner(r);
}

// Builds a French creditor identifier: FR, the ISO 7064 key, ZZZ, then the issuer number. The key
// is computed on the number followed by FR00, without ZZZ. With a two-digit key the number starts
// at index 7, where DocumentPrelevement looks for it. An empty number gives an empty identifier.
QString CleIdentifiantCreancierSEPA(const QString &Emetteur)
{
    if (Emetteur.isEmpty())
        return {};
    return u"FR"_s + CalculerCleISO7064(Emetteur + u"FR00"_s) + u"ZZZ"_s + Emetteur;
}

// The extension is added and does not replace another: VIR.txt gives VIR.txt.xml. The test is case
// sensitive.
QString NomFichierSEPA(const QString &NomETEBAC)
{
    return NomETEBAC.endsWith(u".xml"_s) ? NomETEBAC : NomETEBAC + u".xml"_s;
}

QString NomFichierPrelevement(const QString &NomFichierSortie, const QString &Sequence)
{
    const QFileInfo info(NomFichierSortie);
    const QString nom = info.fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    const QString extension = point < 0 ? QString() : nom.mid(point);
    return info.path() + u'/' + RacineNom(NomFichierSortie) + Sequence + extension;
}

// Header fields are overwritten by each header met, while the details, counts and sums add up over
// the whole file. Records with other codes are ignored.
TFichierAFB160 LireFichierAFB160(const QByteArray &Contenu, const QString &DossierSwift)
{
    TFichierAFB160 f;
    // The sum of the details since the last header, checked against a total record.
    Currency sommeGroupe;
    const QString texte = CodePage::FromAnsi(Contenu);
    for (QString ligne : texte.split(u'\n')) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        // Cleaned before the fields are cut out, which works only because each character is
        // replaced by exactly one other.
        ligne = NettoyerLigne(ligne);
        // The header layout serves to read the code of any record, since the code comes first in
        // both layouts.
        const QString code = ExtraireChamp(ligne, 0, ChampsEnTeteAFB160, false);
        if (code == u"0302"_s || code == u"0308"_s) {
            const auto champ = [&ligne](const QString &Nom) { return Champ(ligne, Nom, ChampsEnTeteAFB160); };
            f.EnTete = true;
            (code == u"0302"_s ? f.EnTeteVirement : f.EnTetePrelevement) = true;
            // Only the group sum restarts at a header; SommeDetails goes on over the whole file.
            sommeGroupe = Currency();
            f.RaisonSociale = champ(u"RAISON_SOC"_s);
            f.Emetteur = Rogner(champ(u"EMETTEUR"_s));
            f.Ics = Rogner(champ(u"ICS_PRE"_s));
            // Without an identifier in the record, one is derived from the issuer number.
            if (f.Ics.isEmpty()) {
                try {
                    f.Ics = CleIdentifiantCreancierSEPA(f.Emetteur);
                } catch (const Exception &e) {
                    ErreurFormat(TexteErreur(e));
                }
            }
            const QString date = champ(u"DATE_VIR"_s);
            // The date is ddmmy with a single digit for the year: 0 to 7 are read as 2020 to 2027,
            // 8 and 9 as 2018 and 2019. So 15034 gives 2024-03-15 and 15039 gives 2019-03-15.
            QString iso = date;
            if (date.size() == 5) {
                const QChar a = date[4];
                if (a >= u'0' && a <= u'7')
                    iso = u"202"_s + a + u'-' + date.mid(2, 2) + u'-' + date.left(2);
                else if (a == u'8' || a == u'9')
                    iso = u"201"_s + a + u'-' + date.mid(2, 2) + u'-' + date.left(2);
            }
            // Also catches days that do not exist: 31024 gives 2024-02-31, which is refused.
            if (!QDate::fromString(iso, u"yyyy-MM-dd"_s).isValid())
                ErreurFormat(u"Date d'exécution \"%1\" incorrecte."_s.arg(date));
            f.DateExecution = iso;
            f.Iban = GestionCaractereSlash(champ(u"IBAN_DOS"_s));
            if (f.Iban.isEmpty())
                f.Iban = IbanCalcule(champ(u"CODE_ETAB"_s), champ(u"CODE_GUICHET"_s), champ(u"NUM_COMPTE"_s));
            // A BIC supplied by the caller takes precedence over the one in the record.
            f.Bic = GestionCaractereSlash(DossierSwift.isEmpty() ? champ(u"SWIFT_DOS"_s) : DossierSwift);
            f.Siret = Rogner(champ(u"SIRET_DOS"_s));
            // E means euro, and any other value is taken as francs.
            f.Monnaie = champ(u"MONNAIE"_s) == u"E"_s ? u"EUR"_s : u"FRF"_s;
            f.EmetVoie = GestionCaractereSlash(champ(u"EMET_VOIE"_s));
            f.EmetCp = GestionCaractereSlash(champ(u"EMET_CP"_s));
            f.EmetVille = GestionCaractereSlash(champ(u"EMET_VILLE"_s));
            f.EmetPays = GestionCaractereSlash(champ(u"EMET_PAYS"_s));
        } else if (code == u"0602"_s || code == u"0608"_s) {
            const auto champ = [&ligne](const QString &Nom) { return Champ(ligne, Nom, ChampsDetailAFB160); };
            // Only the IBAN and the mandate reference have their slashes cleaned here. The other
            // texts are kept as extracted and cleaned when a document is written.
            TDetailAFB160 d;
            d.Reference = champ(u"REFERENCE"_s);
            d.RaisonSociale = champ(u"RAISON_SOC"_s);
            d.Libelle = champ(u"LIBELLE"_s);
            d.Iban = GestionCaractereSlash(champ(u"IBAN_VIR"_s));
            if (d.Iban.isEmpty())
                d.Iban = IbanCalcule(champ(u"CODE_ETAB"_s), champ(u"CODE_GUICHET"_s), champ(u"NUM_COMPTE"_s));
            d.Bic = champ(u"SWIFT_VIR"_s);
            d.RumPre = GestionCaractereSlash(champ(u"RUM_PRE"_s));
            d.DateRumPre = champ(u"DATE_RUM_PRE"_s);
            d.TypePre = champ(u"TYPE_PRE"_s);
            d.DestVoie = champ(u"DEST_VOIE"_s);
            d.DestCp = champ(u"DEST_CP"_s);
            d.DestVille = champ(u"DEST_VILLE"_s);
            d.DestPays = champ(u"DEST_PAYS"_s);
            const Currency montant = LireMontant(champ(u"MONTANT"_s));
            // The text goes into the message, while the Currency value feeds the sums, so the
            // totals are exact.
            d.Montant = TexteMontant(montant);
            ++f.NbDetails;
            f.SommeDetails += montant;
            sommeGroupe += montant;
            // Sorted by sequence type and not by record code: whatever is neither FRST nor RCUR
            // goes to Virements, even from a direct debit record. DocumentVirement and Convertir
            // rely on this to refuse lines that do not belong to their kind of message.
            if (d.TypePre == u"FRST"_s) {
                ++f.NbFrst;
                f.SommeFrst += montant;
                f.Frst << d;
            } else if (d.TypePre == u"RCUR"_s) {
                ++f.NbRcur;
                f.SommeRcur += montant;
                f.Rcur << d;
            } else {
                f.Virements << d;
            }
        } else if (code == u"0802"_s || code == u"0808"_s) {
            // Not converted, but a total that is not the sum of its details means a damaged file.
            const QString total = Champ(ligne, u"IDENT_MTTOTAL"_s, ChampsEnTeteAFB160);
            // An empty total is not checked; any other has to be 16 digits, like a detail amount.
            // Only the details since the last header count.
            if (!total.isEmpty() && LireMontant(total) != sommeGroupe)
                ErreurFormat(u"Le total %1 n'est pas la somme des lignes (%2)."_s.arg(
                    TexteMontant(LireMontant(total)), TexteMontant(sommeGroupe)));
        }
    }
    // Tested after the whole file has been read, as lines of other kinds may come before the
    // header.
    if (!f.EnTete)
        throw EQELException(Classe + u"GenerationFichierSEPA()"_s, MsgPasAFB160);
    return f;
}

// Builds the credit transfer message in memory for one of the five variants. Each call uses up a
// message number, and also a remittance number when the FP variant has a reference of the
// treasury's form. The elements follow the order fixed by the schemas, so moving a block makes the
// file invalid.
QByteArray DocumentVirement(const TFichierAFB160 &F, const QString &NomFichierSortie,
                            const TParametresSEPA &P, const TOptions &O)
{
    using namespace VariantesSEPA;
    const QString v = P.FFormatSepa.isEmpty() ? FR_001_001_02 : P.FFormatSepa;
    if (!Toutes().contains(v))
        throw EQELException(Classe + u"DocumentVirement()"_s, u"Format SEPA inconnu : \"%1\"."_s.arg(v));
    // The check above leaves only known variants, so the last else of the namespace choice below
    // stands for FP.
    const bool fr02 = v == FR_001_001_02, fr03 = v == FR_001_001_03, de = v == DE_001_002_03,
               gb = v == GB_001_001_02, fp = v == FP_001_001_03;
    // Refusing these lines also guarantees that NbDetails and SommeDetails, which cover all
    // details, match the transfers actually written.
    if (!F.Frst.isEmpty() || !F.Rcur.isEmpty())
        throw EQELException(Classe + u"DocumentVirement()"_s,
                            u"Le fichier de virements contient %1 ligne(s) de prélèvement (FRST ou RCUR) "
                            u"qu'un virement ne peut transmettre."_s.arg(F.Frst.size() + F.Rcur.size()));
    const QDateTime maintenant = Maintenant(O);
    const QString creation = maintenant.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    const QString ctrlSum = TexteMontant(F.SommeDetails);
    // Time and message number, such as 143005-1A. It is shared by the message, payment and
    // instruction identifiers of this document.
    const QString unique = maintenant.toString(u"HHmmss"_s) + u'-' + NumeroMessage(O);
    const QString msgId =
        fp ? ReferenceTresor(P.FRefClient, O, u'/' + unique)
           : Identifiant(u"QEL/"_s + maintenant.toString(u"yyMMdd"_s) + u'/' + CodeIdentifiant(O) +
                             TETEBAC::MajusculesAZ(RacineNom(NomFichierSortie)),
                         u'/' + unique);
    // 1 gives true and 2 gives false; any other mode gives an empty text, and the element is then
    // left out.
    const auto batch = [](int Mode) { return Mode == 1 ? u"true"_s : Mode == 2 ? u"false"_s : QString(); };
    const QDate dateExec = QDate::fromString(F.DateExecution, u"yyyy-MM-dd"_s);

    QByteArray sortie;
    TXml x(sortie);
    // The second argument writes standalone="no" in the XML declaration.
    if (fr03 || fp)
        x.W.writeStartDocument(u"1.0"_s, false);
    else
        x.W.writeStartDocument(u"1.0"_s);
    x.Debut(u"Document"_s);
    // The older schema names its message element after itself, while the later ones use
    // CstmrCdtTrfInitn. The attributes have to precede that first child.
    if (fr02 || gb) {
        x.Attribut(u"xmlns:xsi"_s, XsiNs);
        x.Attribut(u"xmlns:xsd"_s, XsdNs);
        x.Attribut(u"xmlns"_s, u"urn:iso:std:iso:20022:tech:xsd:pain.001.001.02"_s);
        x.Debut(u"pain.001.001.02"_s);
    } else if (fr03) {
        x.Attribut(u"xmlns"_s, u"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"_s);
        x.Debut(u"CstmrCdtTrfInitn"_s);
    } else if (de) {
        x.Attribut(u"xmlns"_s, u"urn:iso:std:iso:20022:tech:xsd:pain.001.002.03"_s);
        x.Attribut(u"xmlns:xsi"_s, XsiNs);
        x.Attribut(u"xsi:schemaLocation"_s,
                   u"urn:iso:std:iso:20022:tech:pain.001.002.03 pain.001.002.03.xsd"_s);
        x.Debut(u"CstmrCdtTrfInitn"_s);
    } else {
        x.Attribut(u"xmlns:xsi"_s, XsiNs);
        x.Attribut(u"xmlns"_s, u"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"_s);
        x.Debut(u"CstmrCdtTrfInitn"_s);
    }

    x.Debut(u"GrpHdr"_s);
    x.Texte(u"MsgId"_s, msgId);
    x.Texte(u"CreDtTm"_s, creation);
    // The older schema has the batch booking choice in the group header; for FR 03 and DE it is
    // written in PmtInf below.
    if (fr02 && !batch(P.FModeCompta).isEmpty())
        x.Texte(u"BtchBookg"_s, batch(P.FModeCompta));
    x.Texte(u"NbOfTxs"_s, QString::number(F.NbDetails));
    x.Texte(u"CtrlSum"_s, ctrlSum);
    if (fr02 || gb)
        x.Texte(u"Grpg"_s, u"MIXD"_s);
    x.Debut(u"InitgPty"_s);
    x.Texte(u"Nm"_s, F.RaisonSociale);
    if (gb && !P.FRefClient.isEmpty())
        x.Chemin(u"Id/OrgId/PrtryId/Id"_s, P.FRefClient);
    x.Fin();
    x.Fin(); // GrpHdr

    x.Debut(u"PmtInf"_s);
    // The readable part is 23 characters, which leaves 12 for the unique end. A message number of
    // up to four base 36 digits therefore fits without cutting the date.
    x.Texte(u"PmtInfId"_s,
            Identifiant(u"Virement emis le "_s + maintenant.toString(u"ddMMyy"_s), u' ' + unique));
    x.Texte(u"PmtMtd"_s, u"TRF"_s);
    // For confidential remittances batch booking is forced whatever FModeCompta says, so that one
    // total is booked instead of a separate entry for each payment.
    if (fr03 && O.SEPAConfidentiel)
        x.Texte(u"BtchBookg"_s, u"true"_s);
    else if ((fr03 || de) && !batch(P.FModeCompta).isEmpty())
        x.Texte(u"BtchBookg"_s, batch(P.FModeCompta));
    if (fr03 || de) {
        x.Texte(u"NbOfTxs"_s, QString::number(F.NbDetails));
        x.Texte(u"CtrlSum"_s, ctrlSum);
    }
    x.Debut(u"PmtTpInf"_s);
    x.Chemin(u"SvcLvl/Cd"_s, u"SEPA"_s);
    // Marks the payment as salaries. In the FR 02 variant this depends on the executable name,
    // compared exactly, case included.
    if (O.SEPAConfidentiel && (fr03 || gb || (fr02 && O.NomExecutable != u"rirorur.exe"_s)))
        x.Chemin(u"CtgyPurp/Cd"_s, u"SALA"_s);
    x.Fin();
    x.Texte(u"ReqdExctnDt"_s, F.DateExecution);
    x.Debut(u"Dbtr"_s);
    // In the FP variant the debtor, its account and its BIC come from the parameters. The issuer
    // named in the file appears instead as ultimate debtor of each transaction.
    x.Texte(u"Nm"_s, fp ? Couper(P.FLibBqe, 35) : F.RaisonSociale);
    // The postal address goes only into the FR 03, DE and GB variants, and only when a street is
    // given. The creditors below follow the same rule.
    if (!fp && !fr02 && !Rogner(F.EmetVoie).isEmpty()) {
        x.Debut(u"PstlAdr"_s);
        x.Texte(u"Ctry"_s, F.EmetPays);
        x.Texte(u"AdrLine"_s, AdresseLigne(F.EmetVoie, F.EmetCp, F.EmetVille));
        x.Fin();
    }
    x.Fin();
    x.Chemin(u"DbtrAcct/Id/IBAN"_s, fp ? Couper(P.FIbanTG_RF, 35) : F.Iban);
    x.Debut(u"DbtrAgt"_s);
    x.Debut(u"FinInstnId"_s);
    // A BIC has at most 11 characters, hence the cut. FR 03 alone can state that the BIC is
    // missing.
    if (fp)
        x.Texte(u"BIC"_s, Couper(P.FBicTG_RF, 11));
    else if (fr03 && Rogner(F.Bic).isEmpty())
        x.Chemin(u"Othr/Id"_s, u"NOTPROVIDED"_s);
    else
        x.Texte(u"BIC"_s, F.Bic);
    x.Fin();
    x.Fin();
    x.Texte(u"ChrgBr"_s, u"SLEV"_s);

    int compteur = 0;
    for (const TDetailAFB160 &d : F.Virements) {
        ++compteur;
        const QString nom = GestionCaractereSlash(d.RaisonSociale);
        const QString libelle = GestionCaractereSlash(d.Libelle);
        const QString iban = GestionCaractereSlash(d.Iban);
        QString bic = GestionCaractereSlash(d.Bic);
        // The caller is asked only when the BIC is missing, the account is not French and the
        // variant is not FR 03, which can do without it.
        if (!iban.startsWith(u"FR"_s) && bic.isEmpty() && !fr03 && O.DemanderBIC)
            bic = O.DemanderBIC(nom);
        x.Debut(u"CdtTrfTxInf"_s);
        x.Debut(u"PmtId"_s);
        // Each transaction has identifiers of its own: the message's unique end and the counter, as
        // names and labels repeat (one label for the whole payroll).
        x.Texte(u"InstrId"_s, unique + u'-' + QString::number(compteur));
        // Identifiant cuts the code and label but keeps the counter at the end, so two
        // transactions with the same label stay distinct.
        if (fp)
            x.Texte(u"EndToEndId"_s, Identifiant(GestionCaractereSlash(P.FCodique + libelle.left(26)),
                                                 u'-' + QString::number(compteur)));
        else
            x.Texte(u"EndToEndId"_s, GestionCaractereSlash((dateExec.toString(u"dd/MM/yyyy"_s) + u'-' +
                                                            QString::number(compteur) + u' ' + libelle)
                                                               .left(35)));
        x.Fin();
        x.Debut(u"Amt"_s);
        x.Montant(u"InstdAmt"_s, d.Montant, F.Monnaie);
        x.Fin();
        if (fp) {
            x.Debut(u"UltmtDbtr"_s);
            x.Texte(u"Nm"_s, F.RaisonSociale);
            x.Chemin(u"Id/OrgId/Othr/Id"_s, F.Iban);
            x.Fin();
        }
        // FR 03 leaves out the creditor's bank when its BIC is unknown; the other variants write
        // the element in each case.
        if (!fr03 || !Rogner(bic).isEmpty())
            x.Chemin(u"CdtrAgt/FinInstnId/BIC"_s, bic);
        x.Debut(u"Cdtr"_s);
        x.Texte(u"Nm"_s, nom);
        const QString voie = GestionCaractereSlash(d.DestVoie);
        if (!fp && !fr02 && !voie.isEmpty()) {
            x.Debut(u"PstlAdr"_s);
            x.Texte(u"Ctry"_s, GestionCaractereSlash(d.DestPays));
            x.Texte(u"AdrLine"_s,
                    AdresseLigne(voie, GestionCaractereSlash(d.DestCp), GestionCaractereSlash(d.DestVille)));
            x.Fin();
        }
        x.Fin();
        x.Chemin(u"CdtrAcct/Id/IBAN"_s, iban);
        x.Fin(); // CdtTrfTxInf
    }
    x.Fin(); // PmtInf
    x.Fin(); // message
    x.Fin(); // Document
    x.W.writeEndDocument();
    return sortie;
}

// Builds the direct debit message for one sequence type, with the count and sum of that type only.
// NbLignesEcrites is the number of debits already placed in earlier documents of the same run.
// Each call uses up a message number, so the FRST and RCUR files have different identifiers.
QByteArray DocumentPrelevement(const TFichierAFB160 &F, const QString &Sequence,
                               const QString &NomFichierSequence, int NbLignesEcrites, const TOptions &O)
{
    const bool frst = Sequence == u"FRST"_s;
    const QList<TDetailAFB160> &lignes = frst ? F.Frst : F.Rcur;
    const int nb = frst ? F.NbFrst : F.NbRcur;
    const QString ctrlSum = TexteMontant(frst ? F.SommeFrst : F.SommeRcur);
    const QDateTime maintenant = Maintenant(O);
    const QString creation = maintenant.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    const QString jour = maintenant.toString(u"yyMMdd"_s);
    const QString numero = NumeroMessage(O);
    const QString fin = u'/' + maintenant.toString(u"HHmmss"_s) + u'-' + numero;
    QString msgId;
    // A text given by the caller takes the place of the folder code and file name. The prefix is
    // 11 characters and the text at most 24, before Identifiant makes room for the unique end.
    if (!O.BaliseMsgId.isEmpty()) {
        msgId = Identifiant(u"QEL/"_s + jour + u'/' + O.BaliseMsgId.left(24), fin);
    } else {
        // The sequence type ends the readable part, which leaves room for the unique end.
        const QString nom = TETEBAC::MajusculesAZ(RacineNom(NomFichierSequence));
        const QString debut = u"QEL/"_s + jour + u'/' + CodeIdentifiant(O);
        // With debut "QEL/240315/D12/" of 15 characters and fin "/143005-1A" of 10, 35 - 10 - 4 -
        // 15 leaves 6. PRELEVEMENTFRST then gives QEL/240315/D12/PRELEVFRST/143005-1A, exactly 35
        // characters.
        const qsizetype place = 35 - fin.size() - 4 - debut.size();
        msgId = Identifiant(debut + nom.left(std::max<qsizetype>(0, place)) + nom.right(4), fin);
    }
    const QString emetteur = Rogner(F.Emetteur);
    // True when a first debit uses a French identifier holding another issuer number than the
    // record's, as with FR, key, ZZZ123456 and issuer 654321. The mandates are then declared as
    // amended. An identifier derived from the issuer number itself matches it and gives no
    // amendment; an issuer of zeros or of another length is ignored.
    const bool amendement = frst && F.Ics.startsWith(u"FR"_s) && !emetteur.isEmpty() &&
                            emetteur != u"000000"_s && emetteur.size() == 6 && emetteur != F.Ics.mid(7, 6);

    QByteArray sortie;
    TXml x(sortie);
    x.W.writeStartDocument(u"1.0"_s, false);
    x.Debut(u"Document"_s);
    x.Attribut(u"xmlns"_s, u"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02"_s);
    x.Attribut(u"xmlns:xsi"_s, XsiNs);
    x.Attribut(u"xsi:schemaLocation"_s,
               u"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02 pain.008.001.02.xsd"_s);
    x.Debut(u"CstmrDrctDbtInitn"_s);
    x.Debut(u"GrpHdr"_s);
    x.Texte(u"MsgId"_s, msgId);
    x.Texte(u"CreDtTm"_s, creation);
    x.Texte(u"NbOfTxs"_s, QString::number(nb));
    x.Texte(u"CtrlSum"_s, ctrlSum);
    x.Chemin(u"InitgPty/Nm"_s, F.RaisonSociale);
    x.Fin();

    x.Debut(u"PmtInf"_s);
    // The last number is the rank of the document's first debit in the run: after 12 FRST lines,
    // the RCUR document ends with 13.
    x.Texte(u"PmtInfId"_s, Identifiant(u"Prel "_s + creation,
                                       u'-' + numero + u" - "_s + QString::number(NbLignesEcrites + 1)));
    x.Texte(u"PmtMtd"_s, u"DD"_s);
    if (O.GestionBatchBook == 1 || O.GestionBatchBook == 2)
        x.Texte(u"BtchBookg"_s, O.GestionBatchBook == 1 ? u"true"_s : u"false"_s);
    x.Texte(u"NbOfTxs"_s, QString::number(nb));
    x.Texte(u"CtrlSum"_s, ctrlSum);
    x.Debut(u"PmtTpInf"_s);
    x.Chemin(u"SvcLvl/Cd"_s, u"SEPA"_s);
    x.Chemin(u"LclInstrm/Cd"_s, u"CORE"_s);
    // The sequence type is stated once for the whole payment block, which is why FRST and RCUR
    // debits go into separate documents.
    x.Texte(u"SeqTp"_s, Sequence);
    x.Fin();
    x.Texte(u"ReqdColltnDt"_s, F.DateExecution);
    x.Debut(u"Cdtr"_s);
    x.Texte(u"Nm"_s, F.RaisonSociale);
    // The creditor's address is written only when its account is not French and a street is given.
    if (!F.Iban.startsWith(u"FR"_s) && !Rogner(F.EmetVoie).isEmpty()) {
        x.Debut(u"PstlAdr"_s);
        x.Texte(u"Ctry"_s, F.EmetPays);
        x.Texte(u"AdrLine"_s, AdresseLigne(F.EmetVoie, F.EmetCp, F.EmetVille));
        x.Fin();
    }
    x.Fin();
    x.Chemin(u"CdtrAcct/Id/IBAN"_s, F.Iban);
    x.Debut(u"CdtrAgt"_s);
    x.Debut(u"FinInstnId"_s);
    if (Rogner(F.Bic).isEmpty())
        x.Chemin(u"Othr/Id"_s, u"NOTPROVIDED"_s);
    else
        x.Texte(u"BIC"_s, F.Bic);
    x.Fin();
    x.Fin();
    x.Texte(u"ChrgBr"_s, u"SLEV"_s);
    x.Debut(u"CdtrSchmeId"_s);
    x.Debut(u"Id"_s);
    x.Debut(u"PrvtId"_s);
    x.Debut(u"Othr"_s);
    // The creditor identifier is given at payment level and so applies to all the debits below.
    x.Texte(u"Id"_s, F.Ics);
    x.Chemin(u"SchmeNm/Prtry"_s, u"SEPA"_s);
    x.Fin();
    x.Fin();
    x.Fin();
    x.Fin();

    int compteur = 0;
    for (const TDetailAFB160 &d : lignes) {
        ++compteur;
        const QString nom = GestionCaractereSlash(d.RaisonSociale);
        const QString libelle = GestionCaractereSlash(d.Libelle);
        const QString bic = GestionCaractereSlash(d.Bic);
        const QString rum = GestionCaractereSlash(d.RumPre);
        const QDate dateRum = QDate::fromString(d.DateRumPre, u"dd/MM/yyyy"_s);
        // One bad mandate date stops the whole document. Nothing has reached the disk at this
        // point, since files are written only after all documents are built.
        if (!dateRum.isValid())
            ErreurFormat(u"Date de mandat \"%1\" incorrecte."_s.arg(d.DateRumPre));
        x.Debut(u"DrctDbtTxInf"_s);
        x.Debut(u"PmtId"_s);
        // Names and labels repeat (one label for every debit): the counter keeps each one apart.
        x.Texte(u"InstrId"_s,
                maintenant.toString(u"HHmmss"_s) + u'-' + numero + u'-' + QString::number(compteur));
        // The label is cut as needed to leave the counter whole at the end.
        x.Texte(u"EndToEndId"_s, Identifiant(libelle, u'-' + QString::number(compteur)));
        x.Fin();
        x.Montant(u"InstdAmt"_s, d.Montant, F.Monnaie);
        x.Debut(u"DrctDbtTx"_s);
        x.Debut(u"MndtRltdInf"_s);
        x.Texte(u"MndtId"_s, Couper(rum, 35));
        x.Texte(u"DtOfSgntr"_s, dateRum.toString(u"yyyy-MM-dd"_s));
        // A former identifier given in the options applies to each debit, RCUR included, and takes
        // precedence. Otherwise only the FRST case computed above is declared, with the old issuer
        // number and no scheme name.
        if (!O.AncienICS.isEmpty() || amendement) {
            x.Texte(u"AmdmntInd"_s, u"true"_s);
            x.Debut(u"AmdmntInfDtls"_s);
            x.Debut(u"OrgnlCdtrSchmeId"_s);
            x.Debut(u"Id"_s);
            x.Debut(u"PrvtId"_s);
            x.Debut(u"Othr"_s);
            if (!O.AncienICS.isEmpty()) {
                x.Texte(u"Id"_s, O.AncienICS);
                x.Chemin(u"SchmeNm/Prtry"_s, u"SEPA"_s);
            } else {
                x.Texte(u"Id"_s, Couper(F.Emetteur, 35));
            }
            // Closes Othr, PrvtId, Id, OrgnlCdtrSchmeId and AmdmntInfDtls, the five elements
            // opened in this block.
            for (int i = 0; i < 5; ++i)
                x.Fin();
        }
        x.Fin();
        x.Fin();
        x.Debut(u"DbtrAgt"_s);
        x.Debut(u"FinInstnId"_s);
        if (Rogner(bic).isEmpty())
            x.Chemin(u"Othr/Id"_s, u"NOTPROVIDED"_s);
        else
            x.Texte(u"BIC"_s, bic);
        x.Fin();
        x.Fin();
        x.Chemin(u"Dbtr/Nm"_s, nom);
        x.Chemin(u"DbtrAcct/Id/IBAN"_s, GestionCaractereSlash(d.Iban));
        x.Chemin(u"RmtInf/Ustrd"_s, libelle);
        x.Fin();
    }
    x.Fin(); // PmtInf
    x.Fin();
    x.Fin();
    x.W.writeEndDocument();
    return sortie;
}

// Builds the documents without writing them. A transfer header takes precedence and gives one
// document; a debit header gives one for each sequence type that has lines. Errors are thrown
// again with the message of the matching kind, their own text inside it.
QList<TDocumentSEPA> Convertir(const TFichierAFB160 &F, const QString &NomFichierSortie,
                               const TParametresSEPA &P, const TOptions &O)
{
    const QString f = Classe + u"GenerationFichierSEPA()"_s;
    if (F.EnTeteVirement) {
        try {
            return {{NomFichierSortie, DocumentVirement(F, NomFichierSortie, P, O)}};
        } catch (const Exception &e) {
            throw EQELException(f, MsgVirement.arg(TexteErreur(e)));
        }
    }
    QList<TDocumentSEPA> documents;
    if (!F.EnTetePrelevement)
        return documents;
    // Only FRST and RCUR have a file: a line of another sequence type would be lost.
    if (!F.Virements.isEmpty()) {
        QStringList types;
        for (const TDetailAFB160 &d : F.Virements)
            types << (Rogner(d.TypePre).isEmpty() ? u"vide"_s : Rogner(d.TypePre));
        // Each type is named once in the message, while the count covers all the refused lines.
        types.removeDuplicates();
        throw EQELException(
            f, MsgPrelevement.arg(u"%1 ligne(s) de type de séquence %2, ni FRST ni RCUR, "
                                  u"ne seraient transmises dans aucun fichier."_s.arg(F.Virements.size())
                                      .arg(types.join(u", "_s))));
    }
    // Carries the number of debits from the FRST document to the RCUR one, where it numbers the
    // payment block.
    int lignes = 0;
    for (const QString &sequence : {u"FRST"_s, u"RCUR"_s}) {
        const int nb = sequence == u"FRST"_s ? F.NbFrst : F.NbRcur;
        // A sequence type without lines produces no file and uses up no message number.
        if (nb == 0)
            continue;
        const QString nom = NomFichierPrelevement(NomFichierSortie, sequence);
        try {
            documents.append({nom, DocumentPrelevement(F, sequence, nom, lignes, O)});
        } catch (const Exception &e) {
            throw EQELException(f, MsgPrelevement.arg(TexteErreur(e)));
        }
        lignes += nb;
    }
    return documents;
}

// Returns the names of the files written, in order. The list is empty when the parameters report
// that the processing should not go on.
QStringList GenerationFichierSEPA(const QString &FichierETEBAC, const QString &FichierSEPA,
                                  const TOptions &Options, const TDemandeParametres &Parametres,
                                  bool SupETEBAC)
{
    const QString f = Classe + u"GenerationFichierSEPA()"_s;
    QFile entree(FichierETEBAC);
    if (!entree.exists())
        throw EQELException(f, MsgFichierAbsent);
    if (!entree.open(QIODevice::ReadOnly))
        throw EQELException(f, MsgFichierAbsent + u"\r\n"_s + entree.errorString());
    const TFichierAFB160 fichier = LireFichierAFB160(entree.readAll(), Options.DossierSwift);
    // Closed here because Windows does not delete a file that is still open, and the source may be
    // removed at the end.
    entree.close();
    const QString sortie = FichierSEPA.isEmpty() ? NomFichierSEPA(FichierETEBAC) : FichierSEPA;
    TParametresSEPA p;
    // Only transfers ask for parameters, and the callback receives the parsed file to decide on.
    // Direct debits, or a missing callback, keep the default values.
    if (fichier.EnTeteVirement && Parametres)
        p = Parametres(fichier);
    QStringList ecrits;
    if (p.FResultTraitement) {
        // Every document is built before any file is written.
        const QList<TDocumentSEPA> documents = Convertir(fichier, sortie, p, Options);
        const QString &msg = fichier.EnTeteVirement ? MsgVirement : MsgPrelevement;
        try {
            for (const TDocumentSEPA &d : documents) {
                EcrireFichier(d.Nom, d.Contenu, msg);
                ecrits << d.Nom;
            }
        } catch (...) {
            // If a later file cannot be written, those already written are removed, so that an
            // FRST file is not left behind without its RCUR counterpart. The original error then
            // goes on to the caller.
            for (const QString &n : std::as_const(ecrits))
                QFile::remove(n);
            throw;
        }
    }
    if (SupETEBAC)
        QFile::remove(FichierETEBAC);
    return ecrits;
}

} // namespace TSEPA
