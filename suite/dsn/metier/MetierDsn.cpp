/*
 * Builds, controls, writes and reads back DSN declarations for callers that reach it by type and
 * member names. Records come from a data-access component, also called by name, which must be
 * handed over before a declaration is built; field tables map their properties to rubrics of a
 * block tree. Generation and control share that construction, so what is checked is what would be
 * written. Generation then stores the results, writes the file and passes it to an optional filing
 * service held in a global under a mutex. Reading a file fills a list of validations that callers
 * fetch by count and index.
 */
#include "suite/dsn/metier/MetierDsn.h"
#include "suite/dsn/metier/VersementsOps.h"

#include "base/CodePages.h"
#include "base/PrivateTemp.h"
#include "model/norme/BlocDSN.h"
#include "model/norme/ControleDsn.h"
#include "model/norme/ReferentielDsn.h"
#include "suite/dsn/metier/SchemaDsn.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSysInfo>
#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The DSN component: a declaration's records become a tree of blocks in the norm's order, which the
// generation writes as a file and the control checks against the norm's data; a file is read back
// into the same tree by the DSN file reader.

namespace {

using TArguments = std::span<TValeurNet>;

// Folder name and criterion handed to the filing service with each generated file; the criterion's
// value is the declaration's Id as text.
const QString NomDossierClassement = u"DSN à déposer"_s;
const QString CritereClassement = u"DSN_ID"_s;
// Selects the rubric controls and value lists read from the base, and is the one phase for which
// VersionControleur answers something other than 0.
constexpr int PhaseNorme = 3;
// The declaration's state once its file is generated.
constexpr qint32 EtatDsnGeneree = 20;
// The organism type of the URSSAF (its code on the fund declaration).
constexpr int TypeCaisseUrssaf = 14;

// Guards the pointer below, not the filing itself: Generer copies the pointer under the lock and
// files after releasing it. A slow filing therefore does not hold up DefinirClassementDsn, and the
// copy keeps the service alive if it is replaced meanwhile.
std::mutex VerrouClassement;
std::shared_ptr<IClassementDsn> Classement;

// Both are set by EnregistrerMetierDsn, which raises when either type is missing. Nouveau
// dereferences them, so the registration must have run before results are stored or a file is
// validated.
const TTypeNet *TypeResultatCtrl = nullptr;
const TTypeNet *TypeValidation = nullptr;

// Reading and writing a record's properties by name.
TValeurNet Lire(const TRefNet &Objet, const QString &Nom)
{
    const auto propriete = Objet->Type().Proprietes.constFind(Nom);
    // An unknown name raises instead of reading as empty, so a misspelt property in a field table
    // shows the first time its block is filled rather than as a rubric missing from the
    // declaration.
    if (propriete == Objet->Type().Proprietes.constEnd())
        throw std::invalid_argument(
            u"Propriété %1 inconnue de %2"_s.arg(Nom, Objet->Type().Nom).toStdString());
    return propriete->Lire(*Objet);
}

QString Texte(const TRefNet &Objet, const QString &Nom)
{
    const TValeurNet valeur = Lire(Objet, Nom);
    // No conversion is made: a property that holds a number, a boolean or nothing reads as an
    // empty text here. Only an unknown name raises, through Lire.
    if (const QString *texte = std::get_if<QString>(&valeur))
        return *texte;
    return {};
}

qint64 Entier(const TRefNet &Objet, const QString &Nom)
{
    const TValeurNet valeur = Lire(Objet, Nom);
    // Integers may be stored on 64 or 32 bits, so both are tried. Anything else gives 0, which the
    // callers treat as no link or no value: a Fraction of 0, for instance, is written as an empty
    // rubric.
    if (const qint64 *n = std::get_if<qint64>(&valeur))
        return *n;
    if (const qint32 *n = std::get_if<qint32>(&valeur))
        return *n;
    return 0;
}

double Nombre(const TRefNet &Objet, const QString &Nom)
{
    const TValeurNet valeur = Lire(Objet, Nom);
    // Only floating values are recognised; a property holding an integer or a text reads as 0.
    // VientDeLaPaie counts on this to pass over properties that carry no amount.
    if (const double *n = std::get_if<double>(&valeur))
        return *n;
    if (const long double *n = std::get_if<long double>(&valeur))
        return double(*n);
    return 0;
}

bool Booleen(const TRefNet &Objet, const QString &Nom)
{
    const TValeurNet valeur = Lire(Objet, Nom);
    // A null value counts as false. The effect depends on the property: a record without a set
    // Exclure is kept, whereas a contract without a set Inclure is left out of the declaration.
    const bool *b = std::get_if<bool>(&valeur);
    return b && *b;
}

void Ecrire(const TRefNet &Objet, const QString &Nom, TValeurNet Valeur)
{
    Objet->Type().Proprietes.value(Nom).Ecrire(*Objet, std::move(Valeur));
}

TRefNet Nouveau(const TTypeNet *Type)
{
    // Takes the first constructor the type declares and calls it with no arguments, so for the
    // entity types used here that first constructor must be the parameterless one.
    return Type->Constructeurs.value(0).Creer({});
}

// "yyyyMMdd" as the norm writes dates, "DDMMYYYY"; any other text is left as it is for the control.
QString DateNorme(const QString &Stockee)
{
    // Only the length is tested, not that the characters are digits. Seen as positions, a stored
    // 12345678 becomes 78561234: characters 7 and 8, then 5 and 6, then the first four.
    if (Stockee.size() != 8)
        return Stockee;
    return Stockee.mid(6, 2) + Stockee.mid(4, 2) + Stockee.left(4);
}

// The inverse of DateNorme, for dates read from a file: 78561234 becomes 12345678 again. Any text
// that is not 8 characters long comes back unchanged.
QString DateStockee(const QString &Norme)
{
    if (Norme.size() != 8)
        return Norme;
    return Norme.mid(4, 4) + Norme.mid(2, 2) + Norme.left(2);
}

QString Montant(double Valeur)
{
    // The decimal separator is a point whatever the user's locale, with no grouping: 1234.5 gives
    // 1234.50 and 0 gives 0.00. MontantLisible is the counterpart for messages and must not be
    // used for rubrics.
    return QString::number(Valeur, 'f', 2);
}

// The formats ending in SiNonNul give an empty text for zero, while fMontant writes 0.00 and
// fOuiNon gives one of its two codes even for a null value. A format added here needs its case in
// ValeurChamp, otherwise the item comes out empty.
enum TFormat { fTexte, fDate, fMois, fMontant, fMontantSiNonNul, fEntierSiNonNul, fTauxSiNonNul, fOuiNon };

// One row links an item of a block to a property of the record it is filled from. The property is
// looked up by name at run time, so renaming one in an entity calls for the same change here; the
// compiler cannot see the link.
struct TChamp
{
    const char16_t *Rubrique; // the item number within the block
    const char16_t *Propriete;
    TFormat Format;
};

// What each block of a declaration's records writes, item by item.
const TChamp ChampsEtablissement[] = {
    {u"001", u"Nic", fTexte},
    {u"002", u"Ape", fTexte},
    {u"009", u"RemAgsExp", fTexte},
    {u"017", u"NatureJur", fTexte},
    {u"022", u"CodeConv", fTexte},
    {u"023", u"OpcoCode", fTexte},
    {u"024", u"DemandeSortieDsn", fTexte},
};
const TChamp ChampsSalarie[] = {
    {u"001", u"Nir", fTexte},
    {u"002", u"NomFam", fTexte},
    {u"003", u"NomUsage", fTexte},
    {u"004", u"Prenom", fTexte},
    {u"005", u"Civilite", fTexte},
    {u"006", u"NaissanceDate", fDate},
    {u"007", u"NaissanceLieu", fTexte},
    {u"008", u"LibVoie", fTexte},
    {u"009", u"CodePostal", fTexte},
    {u"010", u"Localite", fTexte},
    {u"011", u"Pays", fTexte},
    {u"012", u"CodeDistrib", fTexte},
    {u"013", u"CodeUe", fTexte},
    {u"014", u"NaissanceDep", fTexte},
    {u"015", u"NaissancePays", fTexte},
    {u"016", u"CpltLoc", fTexte},
    {u"017", u"ServiceDistrib", fTexte},
    {u"018", u"Mail", fTexte},
    {u"019", u"Code", fTexte},
    {u"020", u"Ntt", fTexte},
    {u"022", u"StatutEtr", fTexte},
    {u"023", u"Embauche", fTexte},
    {u"024", u"NiveauFormation", fTexte},
    {u"025", u"NivDiplome", fTexte},
    {u"029", u"LibNaissance", fTexte},
};
// The two working times use the rate format, so a time of zero is left empty rather than written
// 0.00. The end date is not here: it sits in ChampsFinContrat, read from the same contract record
// for block S21.G00.62.
const TChamp ChampsContrat[] = {
    {u"001", u"DateDeb", fDate},        {u"002", u"StatutConv", fTexte},
    {u"003", u"StatutAgirc", fTexte},   {u"004", u"Pcs", fTexte},
    {u"005", u"ComplPcs", fTexte},      {u"006", u"Emploi", fTexte},
    {u"007", u"Nature", fTexte},        {u"008", u"ComplDispoPolitPub", fTexte},
    {u"009", u"Numero", fTexte},        {u"010", u"DateFinPrev", fDate},
    {u"011", u"UniteTpsTvl", fTexte},   {u"012", u"TpsTvlRef", fTauxSiNonNul},
    {u"013", u"TpsTvl", fTauxSiNonNul}, {u"014", u"Modalite", fTexte},
    {u"016", u"AlsMos", fTexte},        {u"017", u"ConvColl", fTexte},
    {u"018", u"RegMaladie", fTexte},    {u"020", u"RegVieillesse", fTexte},
    {u"021", u"MotifRecours", fTexte},  {u"022", u"CaisseCp", fTexte},
    {u"025", u"MotifExcDsn", fTexte},   {u"026", u"StatutEmploi", fTexte},
};
// The choice between fMontant and fMontantSiNonNul matters: a payment with no withholding still
// writes 0.00 in item 009, whereas a nil allowance in item 012 is left empty. Changing one for the
// other changes what the control sees.
const TChamp ChampsVersement[] = {
    {u"001", u"Date", fDate},
    {u"002", u"NetFiscal", fMontant},
    {u"003", u"Numero", fEntierSiNonNul},
    {u"004", u"NetVerse", fMontant},
    {u"006", u"TauxPas", fTauxSiNonNul},
    {u"007", u"TypeTauxPas", fTexte},
    {u"008", u"IdTauxPas", fTexte},
    {u"009", u"MttPas", fMontant},
    {u"011", u"MttNonImposable", fMontantSiNonNul},
    {u"012", u"MttAbattementFiscal", fMontantSiNonNul},
    {u"013", u"MttSoumisPas", fMontant},
};
// Item 010, the contract number, has no row because it is not taken from the pay record:
// Construire adds it from the contract being written.
const TChamp ChampsRemuneration[] = {
    {u"001", u"DateDeb", fDate},       {u"002", u"DateFin", fDate},    {u"011", u"TypeRem", fTexte},
    {u"012", u"HSupp", fTauxSiNonNul}, {u"013", u"Montant", fMontant}, {u"019", u"TxRemCot", fTauxSiNonNul},
};
// The measure is written as an amount, with two decimals and even when it is zero, so 151.67 stays
// 151.67 and an activity without hours gives 0.00.
const TChamp ChampsActivite[] = {
    {u"001", u"TypeAct", fTexte},
    {u"002", u"Mesure", fMontant},
    {u"003", u"Unite", fTexte},
};
const TChamp ChampsPrime[] = {
    {u"001", u"TypePrime", fTexte},  {u"002", u"Montant", fMontant},      {u"003", u"DateDebRatt", fDate},
    {u"004", u"DateFinRatt", fDate}, {u"007", u"DateVersOrigine", fDate},
};
const TChamp ChampsBase[] = {
    {u"001", u"Code", fTexte},      {u"002", u"DateDebRatt", fDate}, {u"003", u"DateFinRatt", fDate},
    {u"004", u"Montant", fMontant}, {u"007", u"IdCrmReg", fTexte},
};
const TChamp ChampsComposantBase[] = {
    {u"001", u"TypeCba", fTexte},
    {u"004", u"Montant", fMontant},
    {u"005", u"IdCrmReg", fTexte},
};
// A withholding-tax correction of a past month: the month and kind of the error, the gaps and the
// values declared that month.
const TChamp ChampsRegularisationPas[] = {
    {u"001", u"DateMois", fMois},
    {u"002", u"TypeRegPas", fTexte},
    {u"003", u"NetFiscalEcart", fMontant},
    {u"004", u"NetFiscalErreur", fMontant},
    {u"005", u"TauxEcart", fTauxSiNonNul},
    {u"006", u"TauxErreur", fTauxSiNonNul},
    {u"007", u"Mtt", fMontant},
    {u"008", u"MttNonImposable", fMontantSiNonNul},
    {u"009", u"MttAbattementFiscal", fMontantSiNonNul},
    {u"010", u"MttSoumisPas", fMontantSiNonNul},
    {u"015", u"MttSoumisPasErr", fMontantSiNonNul},
};
const TChamp ChampsRevenuNet[] = {
    {u"001", u"DateDeb", fDate},
    {u"002", u"DateFin", fDate},
    {u"003", u"TypeEltRevenuNet", fTexte},
    {u"004", u"Mtt", fMontant},
};
// A period of wrongful affiliation to a complementary retirement scheme, the bases wrongly declared
// in it, and the bases wrongly declared to a basic sickness or old-age scheme (same items).
const TChamp ChampsPeriodeATort[] = {
    {u"001", u"DateDeb", fDate},
    {u"002", u"DateFin", fDate},
};
// One table fills both S21.G00.84 and S21.G00.95, so the two kinds of record must each have these
// five properties; Lire raises on the first one missing. A row added for one block is written in
// the other too.
const TChamp ChampsBaseATort[] = {
    {u"001", u"Code", fTexte},      {u"002", u"DateDebRatt", fDate},        {u"003", u"DateFinRatt", fDate},
    {u"004", u"Montant", fMontant}, {u"005", u"NumeroContratRatt", fTexte},
};
const TChamp ChampsCotisation[] = {
    {u"001", u"Code", fTexte},
    {u"003", u"AssMontant", fMontantSiNonNul},
    {u"004", u"CotMontant", fMontantSiNonNul},
    {u"005", u"Insee", fTexte},
    {u"006", u"IdCrmReg", fTexte},
    {u"007", u"TxCot", fTauxSiNonNul},
};

const TChamp ChampsContact[] = {
    {u"001", u"Nom", fTexte},
    {u"002", u"Tel", fTexte},
    {u"003", u"Mail", fTexte},
    {u"004", u"TypeContact", fTexte},
};
// Items 002 and 003 belong to the fund the membership points to, not to the membership record, and
// are added by Construire after this table.
const TChamp ChampsAdhesion[] = {
    {u"001", u"Reference", fTexte},
    {u"004", u"PersonnelCouvert", fTexte},
    {u"005", u"IdTech", fTexte},
};
// Item 001, the organism, comes from the fund record and is added by Construire. Items 003, 004
// and 008, which Valider looks for in a file, are not written from this record.
const TChamp ChampsVersementOps[] = {
    {u"002", u"Entite", fTexte},      {u"005", u"Montant", fMontant},   {u"006", u"DateDeb", fDate},
    {u"007", u"DateFin", fDate},      {u"010", u"ModePaiment", fTexte}, {u"011", u"DatePaiment", fDate},
    {u"012", u"SiretPayeur", fTexte}, {u"013", u"IdCrmReg", fTexte},
};
// Items 001 and 005 are worked out by Construire: the organism through the membership and its
// fund, the amount as the sum of the slip's aggregated contributions.
const TChamp ChampsBordereau[] = {
    {u"003", u"DateDebRatt", fDate},
    {u"004", u"DateFinRatt", fDate},
    {u"006", u"IdCrmReg", fTexte},
};
// CotMontant is used twice, for item 005 here and in the total of the slip above it. It must stay
// the amount written, or the slip's total no longer matches its lines.
const TChamp ChampsCotisationAgregee[] = {
    {u"001", u"Code", fTexte},         {u"002", u"AssQual", fTexte},      {u"003", u"CotTaux", fTauxSiNonNul},
    {u"004", u"AssMontant", fMontant}, {u"005", u"CotMontant", fMontant}, {u"006", u"Insee", fTexte},
    {u"007", u"IdCrmReg", fTexte},
};
// Item 005, the contract number, is added by Construire, as for the remuneration's item 010.
const TChamp ChampsRevenuBrut[] = {
    {u"001", u"TypeRevenu", fTexte},
    {u"002", u"Montant", fMontant},
    {u"003", u"DateDebRatt", fDate},
    {u"004", u"DateFinRatt", fDate},
};
const TChamp ChampsCotisationEtablissement[] = {
    {u"001", u"Montant", fMontant},  {u"002", u"Code", fTexte},     {u"003", u"DateDebRatt", fDate},
    {u"004", u"DateFinRatt", fDate}, {u"006", u"IdCrmReg", fTexte},
};

// A stoppage as its report declares it; the return to work is written apart (ChampsReprise).
const TChamp ChampsArret[] = {
    {u"001", u"MotifDeb", fTexte},     {u"002", u"DateDjtp", fDate},   {u"003", u"DateFinPrev", fDate},
    {u"004", u"Subrogation", fOuiNon}, {u"005", u"DateDebSub", fDate}, {u"006", u"DateFinSub", fDate},
    {u"012", u"DateAccident", fDate},  {u"600", u"SiretCent", fTexte},
};
// Kept apart from ChampsArret because it goes into the same block S21.G00.60 only when the nature
// carries the return to work; nature 04 leaves these two items out.
const TChamp ChampsReprise[] = {
    {u"010", u"DateFin", fDate},
    {u"011", u"MotifFin", fTexte},
};
// The end of a contract, held on the declared contract itself.
const TChamp ChampsFinContrat[] = {
    {u"001", u"DateFin", fDate},          {u"002", u"MotifRupture", fTexte},
    {u"003", u"DateNotifRupture", fDate}, {u"004", u"DateSignRupture", fDate},
    {u"005", u"DateEngLicenc", fDate},    {u"006", u"DateDjtp", fDate},
    {u"008", u"Transaction", fOuiNon},
};
const TChamp ChampsPreavis[] = {
    {u"001", u"TypePreavis", fTexte},
    {u"002", u"DateDeb", fDate},
    {u"003", u"DateFin", fDate},
};
// The same record type serves other suspensions only; work stoppages come from a list of their own
// and use ChampsArret.
const TChamp ChampsSuspension[] = {
    {u"001", u"Motif", fTexte},
    {u"002", u"DateDeb", fDate},
    {u"003", u"DateFin", fDate},
};

// Turns one property into the text of its rubric. An empty text stands for nothing to declare;
// malformed dates and months pass through as they are so that the control can point at what was
// really entered.
QString ValeurChamp(const TRefNet &Objet, const TChamp &Champ)
{
    const QString nom = QString::fromUtf16(Champ.Propriete);
    switch (Champ.Format) {
    case fTexte:
        return Texte(Objet, nom).trimmed();
    case fDate:
        return DateNorme(Texte(Objet, nom).trimmed());
    case fMois: {
        // Stored "yyyyMM", written "MMyyyy".
        const QString mois = Texte(Objet, nom).trimmed();
        // A stored 123456 becomes 561234, the last two characters first. Any other length is kept
        // unchanged for the control to see.
        return mois.size() == 6 ? mois.mid(4, 2) + mois.left(4) : mois;
    }
    case fMontant:
        return Montant(Nombre(Objet, nom));
    case fMontantSiNonNul: {
        const double v = Nombre(Objet, nom);
        // The test is on the stored value, before rounding: exactly 0 gives an empty text, while
        // 0.004 is not zero and is written 0.00.
        return v == 0 ? QString() : Montant(v);
    }
    case fEntierSiNonNul: {
        const qint64 v = Entier(Objet, nom);
        return v == 0 ? QString() : QString::number(v);
    }
    case fTauxSiNonNul: {
        const double v = Nombre(Objet, nom);
        // Same two decimals as an amount: 35 gives 35.00, and zero gives an empty text.
        return v == 0 ? QString() : QString::number(v, 'f', 2);
    }
    case fOuiNon:
        return Booleen(Objet, nom) ? u"01"_s : u"02"_s;
    }
    return {};
}

template<size_t N>
void Remplir(TBlocDSN &Bloc, const TRefNet &Objet, const TChamp (&Champs)[N])
{
    // N is deduced from the array, so a table can grow without any count to update. Items are
    // added in table order, empty values included; the final order inside the block is set later
    // by the sort in Construire.
    for (const TChamp &champ : Champs)
        Bloc.AjouterRubrique(Bloc.Bloc + u'.' + QString::fromUtf16(champ.Rubrique),
                             ValeurChamp(Objet, champ));
}

// An amount as the user reads it in a message: "1 800,00" (the space a non-breaking one, so that the
// figure never splits over two lines).
QString MontantLisible(double Valeur)
{
    QString texte = QLocale(QLocale::French).toString(Valeur, 'f', 2);
    return texte.replace(QChar(0x202F), QChar(0x00A0));
}

// Whether the payroll produced the record: one of its computed values is not nil.
bool VientDeLaPaie(const TRefNet &Objet)
{
    const auto &proprietes = Objet->Type().Proprietes;
    // One computed value other than zero is enough. The properties are recognised by the ending of
    // their name, so a new computed amount is taken into account as soon as its name ends in Calc,
    // without a change here.
    for (auto it = proprietes.cbegin(); it != proprietes.cend(); ++it)
        if (it.key().endsWith(u"Calc"_s) && Nombre(Objet, it.key()) != 0)
            return true;
    return false;
}

// The values typed in the declaration over those of the validated payslip, among the items written
// from Objet: a record the payroll produced whose entered value of an item departs from the computed
// one by a cent or more. The declaration then carries what was typed; the control names each one with
// both amounts, so that a correction made in the declaration, or a slip of the keyboard, is seen before
// the declaration leaves. A warning: the user may mean it.
template<size_t N>
void NoterSaisiesEcartees(const TBlocDSN &Bloc, const TRefNet &Objet, const TChamp (&Champs)[N],
                          const TReferentielDsn &Referentiel, QList<ControleDsn::TResultat> &Ecarts)
{
    const auto &proprietes = Objet->Type().Proprietes;
    // Unset until a first difference is found, then kept for the rest of the record. The scan of
    // VientDeLaPaie goes through the record's properties, and is thus run at most once here, and
    // not at all when typed and computed values agree.
    std::optional<bool> production;
    for (const TChamp &champ : Champs) {
        const QString nom = QString::fromUtf16(champ.Propriete);
        const QString nomSaisi = nom + u"Saisi"_s, nomCalc = nom + u"Calc"_s;
        // Only items held as a trio of properties are compared: for Montant, the record must also
        // have MontantSaisi and MontantCalc. Texts, dates and amounts without both companions are
        // passed over.
        if (!proprietes.contains(nomSaisi) || !proprietes.contains(nomCalc))
            continue;
        const std::optional<double> saisi = TEnregistrementNet::MontantSaisi(Texte(Objet, nomSaisi));
        const double calcule = Nombre(Objet, nomCalc);
        // Both sides are compared in whole cents, which hides floating-point noise: 100.004 typed
        // against 100 gives 10000 on each side and no warning, while 100.01 gives 10001 and is
        // reported. No typed amount means that the computed one stands.
        if (!saisi || qRound64(*saisi * 100) == qRound64(calcule * 100))
            continue;
        if (!production)
            production = VientDeLaPaie(Objet);
        // The answer holds for the whole record, so the remaining items need not be looked at:
        // return, not continue.
        if (!*production)
            return;
        const QString rubrique = Bloc.Bloc + u'.' + QString::fromUtf16(champ.Rubrique);
        const TReferentielDsn::TRubriqueNorme *norme = Referentiel.Rubrique(rubrique);
        // The message names the rubric by its label when the norm knows one, followed by its code;
        // otherwise the code alone is shown.
        const QString designation =
            norme && !norme->Libelle.isEmpty() ? u"%1 (%2)"_s.arg(norme->Libelle, rubrique) : rubrique;
        ControleDsn::TResultat r;
        r.Segment = r.SegmentCdc = rubrique;
        r.Msg = u"%1 saisi : %2, au lieu de %3 du bulletin validé."_s.arg(designation, MontantLisible(*saisi),
                                                                          MontantLisible(calcule));
        r.TypeMsg = ControleDsn::tmAvertissement;
        // The result points at the record behind the block, so that it can be traced to the
        // payment, base or other record where the amount was typed.
        r.CibleId = Bloc.CibleId;
        Ecarts << r;
    }
}

// What a declaration holds beside its envelope, company and establishment, by nature: the monthly
// declaration and its substitute everything; the reports of a work stoppage and of the return to work
// the employees stopped, with their stoppage and no pay; the single end-of-contract report the ending
// contracts with their last payments, notice and suspensions; the seeding report the employees with
// their contracts and suspensions; the pre-hiring report the employees and their contracts.
enum TSujet {
    sTous,       // every declared employee and contract
    sArret,      // the employees with a stoppage; the declaration carries at least one
    sFinContrat, // the contracts with an end date; the declaration carries at least one
};

// The defaults carry everything, and ContenuNature only switches parts off. Construire does not
// even read the lists of a part that is off, so a flag added here must be tested both where its
// records are loaded and where its blocks are written.
struct TContenuNature
{
    bool Adhesions = true;   // memberships of organisms (S21.G00.15)
    bool Paiements = true;   // payments to organisms, contribution slips, establishment contributions
    bool Versements = true;  // individual payments (S21.G00.50) and what they hold
    bool Arrets = true;      // stoppages (S21.G00.60)
    bool Reprise = true;     // the return to work in the stoppage block
    bool FinContrat = true;  // end of contract (S21.G00.62) and its notice (S21.G00.63)
    bool Suspensions = true; // other suspensions (S21.G00.65)
    TSujet Sujet = sTous;
};

const QString NatureArretTravail = u"04"_s;
const QString NatureRepriseTravail = u"05"_s;
const QString NatureFinContratUnique = u"07"_s;

TContenuNature ContenuNature(const QString &Nature)
{
    // A nature not named below, an empty one included, keeps the full content and has no required
    // block. That is how the monthly declaration and its substitute get theirs.
    TContenuNature c;
    if (Nature == NatureArretTravail || Nature == NatureRepriseTravail) {
        c.Adhesions = c.Paiements = c.Versements = c.FinContrat = c.Suspensions = false;
        // Natures 04 and 05 differ by this flag alone: both declare stoppages, and only 05 adds
        // the date and reason of the return.
        c.Reprise = Nature == NatureRepriseTravail;
        c.Sujet = sArret;
    } else if (Nature == NatureFinContratUnique) {
        // Only the payments to organisms go. Stoppages, suspensions, memberships and individual
        // payments stay, but just for the contracts with an end date, which the subject selects.
        c.Paiements = false;
        c.Sujet = sFinContrat;
    } else if (Nature == u"08"_s) {
        // Reprise is left true for this nature and the next without effect, since it is read only
        // while a stoppage is being written and Arrets is off.
        c.Paiements = c.Versements = c.Arrets = c.FinContrat = false;
    } else if (Nature == u"10"_s) {
        c.Adhesions = c.Paiements = c.Versements = c.Arrets = c.FinContrat = c.Suspensions = false;
    }
    return c;
}

// A dossier's code as part of a file name: letters, digits, "-" and "_" as they are, any other
// character as "%" and its four hexadecimal digits, so that two codes never give one name and none
// leaves the output folder.
QString CodeDansNomFichier(const QString &Code)
{
    QString nom;
    for (QChar c : Code) {
        // The percent sign is not in the kept set, so it is coded as well and the result can be
        // read back without doubt: A/1 gives A%002F1, and A%1 gives A%00251. The fixed width of
        // four digits is what keeps the code apart from the characters after it.
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
            u == u'_')
            nom += c;
        else
            nom += u"%%1"_s.arg(int(u), 4, 16, QChar(u'0')).toUpper();
    }
    return nom;
}

void Occurrences(const TBlocDSN &Bloc, const QString &Code, QList<const TBlocDSN *> &Trouves)
{
    // Walks the whole subtree, a parent before its children, and goes on below a block that
    // matched. The pointers refer to blocks the tree owns, so the list must not outlive the tree.
    if (Bloc.Bloc == Code)
        Trouves << &Bloc;
    for (const auto &enfant : Bloc.BlocEnfants)
        Occurrences(*enfant, Code, Trouves);
}

// A blocking result of the rules the norm's files do not hold, on a block or rubric.
ControleDsn::TResultat Erreur(const QString &Segment, const QString &Msg, qint64 CibleId)
{
    // TypeMsg is not set here: the result relies on the type's default, whereas
    // NoterSaisiesEcartees asks for a warning explicitly.
    ControleDsn::TResultat r;
    r.Segment = r.SegmentCdc = Segment;
    r.Msg = Msg;
    r.CibleId = CibleId;
    return r;
}

// What the norm's files do not say of a nature: the block its report is about must be there, and a
// return to work gives its date.
QList<ControleDsn::TResultat> ControlerNature(const TBlocDSN &Racine, const QString &Nature)
{
    QList<ControleDsn::TResultat> resultats;
    const auto erreur = [&resultats](const QString &Segment, const QString &Msg, qint64 CibleId) {
        resultats << Erreur(Segment, Msg, CibleId);
    };
    const TContenuNature contenu = ContenuNature(Nature);
    // A nature that declares everyone has no block it must contain, so there is nothing to add to
    // the norm's own control.
    if (contenu.Sujet == sTous)
        return resultats;
    const QString bloc = contenu.Sujet == sArret ? u"S21.G00.60"_s : u"S21.G00.62"_s;
    QList<const TBlocDSN *> blocs;
    // The search starts at the root, so the block is found wherever it hangs; one occurrence in
    // the whole declaration satisfies the rule, not one per employee.
    Occurrences(Racine, bloc, blocs);
    if (blocs.isEmpty())
        erreur(bloc,
               contenu.Sujet == sArret
                   ? u"Une déclaration de nature %1 doit déclarer au moins un arrêt de travail (bloc %2) ; "
                     "celle-ci n'en a aucun."_s.arg(Nature, bloc)
                   : u"Une déclaration de nature %1 doit déclarer au moins une fin de contrat (bloc %2) ; "
                     "celle-ci n'a aucun contrat terminé."_s.arg(Nature, bloc),
               Racine.CibleId);
    // Applies to each stoppage separately: three stoppages of which two lack the date give two
    // errors, each aimed at its own record. With no stoppage at all the loop does nothing, the
    // error above having been raised already.
    if (Nature == NatureRepriseTravail)
        for (const TBlocDSN *arret : std::as_const(blocs))
            if (arret->Valeur(u"S21.G00.60.010"_s).isNull())
                erreur(u"S21.G00.60.010"_s,
                       u"L'arrêt de travail d'une déclaration de reprise doit donner la date de la reprise "
                       "(S21.G00.60.010)."_s,
                       arret->CibleId);
    return resultats;
}

// A monthly declaration declares what each establishment owes for the month: an establishment whose
// employees are paid a gross liable to the general scheme's contributions (an uncapped gross base,
// S21.G00.78 of type 03, with an amount) carries a contribution slip (S21.G00.22) and, for the body each
// slip goes to, a payment (S21.G00.20). Without them the contributions would be declared to nobody and
// the declaration accepted as complete.
QList<ControleDsn::TResultat> ControlerCotisations(const TBlocDSN &Racine, const QString &Nature)
{
    QList<ControleDsn::TResultat> resultats;
    // Other natures are left alone, since several of them drop payments and slips on purpose and
    // would fail these rules.
    if (Nature != u"01"_s)
        return resultats;
    const auto erreur = [&resultats](const QString &Segment, const QString &Msg, qint64 CibleId) {
        resultats << Erreur(Segment, Msg, CibleId);
    };
    QList<const TBlocDSN *> etablissements;
    Occurrences(Racine, u"S21.G00.11"_s, etablissements);
    for (const TBlocDSN *etab : std::as_const(etablissements)) {
        QList<const TBlocDSN *> bases;
        // Bases sit deep in the tree, under the employee's payments, hence the recursive search;
        // slips and payments hang directly under the establishment and are read from its children
        // below.
        Occurrences(*etab, u"S21.G00.78"_s, bases);
        // A single base is enough. The amount is compared as a number, so 0.00 or an unreadable
        // text counts as no amount, while a negative one counts as an amount.
        const bool cotise = std::any_of(bases.cbegin(), bases.cend(), [](const TBlocDSN *b) {
            return TBlocDSN::ValeurRubrique(b->Valeur(u"S21.G00.78.001"_s)) == u"03"_s &&
                   TBlocDSN::ValeurRubrique(b->Valeur(u"S21.G00.78.004"_s)).toDouble() != 0;
        });
        if (!cotise)
            continue;
        // The organisms paid are gathered in a first pass, before any slip is looked at, so the
        // order of the payment and slip blocks does not matter.
        QStringList payes;
        bool bordereau = false;
        for (const auto &enfant : etab->BlocEnfants)
            if (enfant->Bloc == u"S21.G00.20"_s)
                payes << TBlocDSN::ValeurRubrique(enfant->Valeur(u"S21.G00.20.001"_s));
        for (const auto &enfant : etab->BlocEnfants) {
            if (enfant->Bloc != u"S21.G00.22"_s)
                continue;
            bordereau = true;
            const QString organisme = TBlocDSN::ValeurRubrique(enfant->Valeur(u"S21.G00.22.001"_s));
            // Matching is by organism code only, not by amount. With slips to A and B and one
            // payment to A, the result is one error, for B, aimed at its slip.
            if (!payes.contains(organisme))
                erreur(u"S21.G00.20"_s,
                       u"Le bordereau de cotisations à l'organisme %1 n'a pas de versement (bloc S21.G00.20) "
                       "à cet organisme : les cotisations déclarées ne sont pas payées."_s.arg(organisme),
                       enfant->CibleId);
        }
        // Reported once for the establishment, and only when no slip exists; with a slip present,
        // the missing payments have been reported one by one above.
        if (!bordereau)
            erreur(u"S21.G00.22"_s,
                   u"L'établissement verse des rémunérations soumises à cotisations (bloc S21.G00.78) mais "
                   "la déclaration ne porte aucun bordereau de cotisations (bloc S21.G00.22) ni versement "
                   "(bloc S21.G00.20) à son organisme de recouvrement."_s,
                   etab->CibleId);
    }
    return resultats;
}

// Holds one caller's session with the component. Its const methods change none of the members
// below, yet several write to the base through Acces, so const says nothing about the stored data.
class TMetierDsn : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;

    // Set by InitialiserMetierDSN. Until then the members that read declarations raise through
    // AccesDonnees, while ValiderFichierDsn works without it.
    TRefNet Acces;
    QString ProgAppelant;
    // The outcome of the last successful call to Valider, replaced as a whole by the next one and
    // read by count and index.
    QList<TRefNet> Validations;

    TObjetNet &AccesDonnees() const
    {
        // The common gate to the data-access component: a forgotten initialisation gives this
        // message instead of the use of a null reference.
        if (!Acces)
            throw std::runtime_error("Le composant DSN n'est pas initialisé (InitialiserMetierDSN)");
        return *Acces;
    }

    // One member of the data-access component, by name and number of arguments.
    TValeurNet Appeler(const QString &Nom, std::vector<TValeurNet> Arguments = {}) const
    {
        TObjetNet &acces = AccesDonnees();
        // Overloads are told apart by the number of arguments alone. If two had the same number,
        // the first declared would be called whatever the types passed, so new overloads of these
        // members must differ in count.
        const auto methodes = acces.Type().Methodes.constFind(Nom);
        if (methodes != acces.Type().Methodes.constEnd())
            for (const TMethodeNet &m : *methodes)
                if (m.Parametres.size() == qsizetype(Arguments.size()))
                    return m.Appel(acces, std::span(Arguments));
        throw std::runtime_error(
            (u"Membre %1 absent du composant d'accès aux données"_s.arg(Nom)).toStdString());
    }

    TRefNet Objet(const QString &Nom, std::vector<TValeurNet> Arguments = {}) const
    {
        const TValeurNet valeur = Appeler(Nom, std::move(Arguments));
        const TRefNet *objet = std::get_if<TRefNet>(&valeur);
        // A result that is not an object becomes a null reference, which callers test as not
        // found. LireDsn turns that case into an error for declarations.
        return objet ? *objet : TRefNet();
    }

    // The list protocol: load, count, read by position.
    QList<TRefNet> Liste(const QString &Nom, std::vector<TValeurNet> Arguments = {}) const
    {
        // For the name Dsns this calls RecupDsns, then CompterDsns, then RecupDsnsParIndex from 0
        // to the count less one. The loaded list lives in the component between these calls, so
        // nothing that reloads it may come in between. The list returned is the caller's own.
        Appeler(u"Recup"_s + Nom, std::move(Arguments));
        // The count must come back as a 32-bit integer; std::get raises std::bad_variant_access on
        // any other type.
        const qint32 n = std::get<qint32>(Appeler(u"Compter"_s + Nom));
        QList<TRefNet> liste;
        liste.reserve(n);
        for (qint32 i = 0; i < n; ++i)
            liste << Objet(u"Recup"_s + Nom + u"ParIndex"_s, {TValeurNet(i)});
        return liste;
    }

    QString TexteAcces(const QString &Nom) const
    {
        // Without a component this gives an empty text, unlike ProprieteAcces, which raises. A
        // value that is not a text is also read as empty.
        if (!Acces)
            return {};
        const TValeurNet valeur = AccesDonnees().Type().Proprietes.value(Nom).Lire(AccesDonnees());
        const QString *texte = std::get_if<QString>(&valeur);
        return texte ? *texte : QString();
    }

    TRefNet ProprieteAcces(const QString &Nom) const
    {
        const TValeurNet valeur = AccesDonnees().Type().Proprietes.value(Nom).Lire(AccesDonnees());
        // Null when nobody is set as current; Construire and Valider test for it and leave the
        // matching items out.
        const TRefNet *objet = std::get_if<TRefNet>(&valeur);
        return objet ? *objet : TRefNet();
    }

    // The norm: the build's version, with the rubric controls and value lists of the base when it
    // holds them.
    TReferentielDsn Referentiel() const
    {
        TReferentielDsn referentiel = TReferentielDsn::Embarque();
        const QList<TRefNet> controles = Liste(u"DsnControlesParPhase"_s, {TValeurNet(qint32(PhaseNorme))});
        // No control stored for the phase means that the base has none of its own, and the
        // built-in norm is used whole. Its value lists are then not read either.
        if (controles.isEmpty())
            return referentiel;
        QList<TReferentielDsn::TRubriqueNorme> rubriques;
        for (const TRefNet &c : controles) {
            TReferentielDsn::TRubriqueNorme r;
            r.Code = Texte(c, u"Segment"_s);
            r.Libelle = Texte(c, u"Lib"_s);
            const QString nature = Texte(c, u"Nature"_s);
            // An empty nature falls back to X, which also avoids taking the first character of an
            // empty text.
            r.Nature = nature.isEmpty() ? QChar(u'X') : nature.front();
            r.LgMin = int(Entier(c, u"LgMin"_s));
            r.LgMax = int(Entier(c, u"LgMax"_s));
            r.Datatype = Texte(c, u"Datatype"_s);
            rubriques << r;
        }
        QList<std::pair<QString, QString>> valeurs;
        // This list is read for all phases and filtered here, whereas the controls above were
        // already asked for by phase.
        for (const TRefNet &v : Liste(u"ListeDsns"_s))
            if (Entier(v, u"Phase"_s) == PhaseNorme)
                valeurs.append({Texte(v, u"Datatype"_s), Texte(v, u"Valeur"_s)});
        // Controls and value lists are replaced in one call, once both have been read. The norm is
        // built anew at each request, so a change in the base counts from the next control or
        // generation.
        referentiel.RemplacerControles(rubriques, valeurs);
        return referentiel;
    }

    TRefNet LireDsn(qint64 Id) const
    {
        TRefNet dsn = Objet(u"RecupDsn"_s, {TValeurNet(Id)});
        // Raising here spares the callers a test: whatever they get back is a declaration.
        if (!dsn)
            throw std::runtime_error((u"Aucune dsn existant avec l'id %1"_s.arg(Id)).toStdString());
        return dsn;
    }

    // The declaration's tree; Ecarts, when given, receives the values typed over the payslip's
    // among those written (NoterSaisiesEcartees).
    std::unique_ptr<TBlocDSN> Construire(const TRefNet &Dsn, bool EnvoiReel,
                                         const TReferentielDsn &Referentiel,
                                         QList<ControleDsn::TResultat> *Ecarts = nullptr) const;
    // Replaces all the stored results of one declaration. ControlerFichier passes 0 for a file
    // whose declaration is not in the base.
    void RemplacerResultats(qint64 DsnId, const QList<ControleDsn::TResultat> &Resultats) const;
    // The norm's control and that of the nature, on a declaration's tree.
    static QList<ControleDsn::TResultat> Controler(const TBlocDSN &Racine, const TReferentielDsn &Referentiel)
    {
        // The nature is then read from the tree, not from the record, so the checks apply to what
        // would be written. A tree without a declaration block gets the norm's control alone.
        QList<ControleDsn::TResultat> resultats = ControleDsn::ControlerArbre(Racine, Referentiel);
        const TBlocDSN *declaration = nullptr;
        for (const auto &enfant : Racine.BlocEnfants)
            if (enfant->Bloc == u"S20.G00.05"_s)
                declaration = enfant.get();
        if (declaration) {
            const QString nature = TBlocDSN::ValeurRubrique(declaration->Valeur(u"S20.G00.05.001"_s));
            resultats << ControlerNature(Racine, nature) << ControlerCotisations(Racine, nature);
        }
        return resultats;
    }
    // Runs Action in one block of the data-access component: all of its saves are stored or none.
    void EnBloc(const std::function<void()> &Action) const
    {
        // Calls can nest: Generer opens a block and RemplacerResultats opens another inside it,
        // which the component's transactions must allow. Action cancels the whole by raising; a
        // normal return stores it.
        Appeler(u"DebuterTransaction"_s);
        try {
            Action();
            // Inside the try on purpose, so that a failure while storing also goes through the
            // cancellation below.
            Appeler(u"ValiderTransaction"_s);
        } catch (...) {
            try {
                Appeler(u"AnnulerTransaction"_s);
            } catch (const std::exception &) {
                // The first failure is the one to report; a lost session has undone the block.
            }
            // Raises the failure that led here again, even after the inner handler has caught
            // another one.
            throw;
        }
    }
    // A generated declaration is in state 20 with its date; one the control refused is marked in error.
    void MarquerGeneration(qint64 DsnId, bool Generee) const
    {
        // Works on a copy read again by Id, not on the object the caller gave to Generer, so
        // changes that object holds but has not saved are not stored by this call.
        const TRefNet dsn = LireDsn(DsnId);
        if (Generee) {
            Ecrire(dsn, u"Etat"_s, qint32(EtatDsnGeneree));
            Ecrire(dsn, u"DateGen"_s, QDate::currentDate().toString(u"yyyyMMdd"_s));
        }
        // Written in both cases, so a successful generation clears the mark an earlier refusal
        // left. A refusal changes nothing else: state and generation date stay as they were.
        Ecrire(dsn, u"Erreurs"_s, !Generee);
        Appeler(u"SauverDsn"_s, {TValeurNet(dsn)});
    }
    QString Generer(const TRefNet &Dsn, const QString &Repertoire, bool EnvoiReel) const;
    void Valider(const QString &Fichier, bool Automatique);
};

TMetierDsn &Metier(TObjetNet &Objet)
{
    // Valid only because the members using it are registered on the type whose constructor makes a
    // TMetierDsn; nothing is checked at run time.
    return static_cast<TMetierDsn &>(Objet);
}

// Records grouped by the Id of the record they belong to.
QHash<qint64, QList<TRefNet>> ParLien(const QList<TRefNet> &Liste, const QString &Lien, bool SansExclus)
{
    // Records keep their order inside a group, and those without a link end up together under 0.
    // Exclure is read only when SansExclus is true, so a type that lacks this property must be
    // grouped with false, or Lire raises.
    QHash<qint64, QList<TRefNet>> groupes;
    for (const TRefNet &o : Liste)
        if (!SansExclus || !Booleen(o, u"Exclure"_s))
            groupes[Entier(o, Lien)] << o;
    return groupes;
}

std::unique_ptr<TBlocDSN> TMetierDsn::Construire(const TRefNet &Dsn, bool EnvoiReel,
                                                 const TReferentielDsn &Referentiel,
                                                 QList<ControleDsn::TResultat> *Ecarts) const
{
    // The same table fills a block and is searched for typed amounts, so the two cannot drift
    // apart. Items added directly with AjouterRubrique are not compared. Without Ecarts the block
    // is only filled.
    const auto remplir = [&]<size_t N>(TBlocDSN &Bloc, const TRefNet &Objet, const TChamp(&Champs)[N]) {
        Remplir(Bloc, Objet, Champs);
        if (Ecarts)
            NoterSaisiesEcartees(Bloc, Objet, Champs, Referentiel, *Ecarts);
    };
    const qint64 dsnId = Entier(Dsn, u"Id"_s);
    const QString nature = Texte(Dsn, u"Nature"_s);
    // The member functions take their arguments by value, so every list below receives its own
    // copy of this one.
    const std::vector<TValeurNet> parDsn{TValeurNet(dsnId)};

    // Blocks with no record of their own take the declaration's Id as target, so that a result
    // about them still leads somewhere.
    auto racine = TBlocDSN::Nouveau(u"S10.G00.00"_s, dsnId);
    racine->AjouterRubrique(u"S10.G00.00.001"_s, QStringLiteral(QEL_NOM_LOGICIEL));
    racine->AjouterRubrique(u"S10.G00.00.002"_s, QStringLiteral(QEL_EDITEUR_LOGICIEL));
    racine->AjouterRubrique(u"S10.G00.00.003"_s, QStringLiteral(QEL_VERSION_TEXT));
    // ControlerDsn builds with EnvoiReel false, so a plain control sees 01 here, whereas a
    // generation controls the value it is going to write.
    racine->AjouterRubrique(u"S10.G00.00.005"_s, EnvoiReel ? u"02"_s : u"01"_s);
    racine->AjouterRubrique(u"S10.G00.00.006"_s, Referentiel.Version());
    const QString depot = Texte(Dsn, u"Depot"_s);
    racine->AjouterRubrique(u"S10.G00.00.007"_s, depot.isEmpty() ? u"01"_s : depot);
    racine->AjouterRubrique(u"S10.G00.00.008"_s, u"01"_s);

    // The sender is the cabinet, its contact the collaborator.
    TBlocDSN *emetteur = racine->AjouterEnfant(u"S10.G00.01"_s, dsnId);
    // The sender block has been added before this test: without a current cabinet it is present
    // but empty, left for the control to judge.
    const TRefNet cabinet = ProprieteAcces(u"CabinetEnCours"_s);
    if (cabinet) {
        emetteur->AjouterRubrique(u"S10.G00.01.001"_s, Texte(cabinet, u"Siren"_s));
        emetteur->AjouterRubrique(u"S10.G00.01.002"_s, Texte(cabinet, u"Nic"_s));
        emetteur->AjouterRubrique(u"S10.G00.01.003"_s, Texte(cabinet, u"Rs"_s));
        emetteur->AjouterRubrique(u"S10.G00.01.004"_s, Texte(cabinet, u"LibVoie"_s));
        emetteur->AjouterRubrique(u"S10.G00.01.005"_s, Texte(cabinet, u"CodePostal"_s));
        emetteur->AjouterRubrique(u"S10.G00.01.006"_s, Texte(cabinet, u"Localite"_s));
    }
    TBlocDSN *contact = racine->AjouterEnfant(u"S10.G00.02"_s, dsnId);
    const TRefNet collaborateur = ProprieteAcces(u"CollaborateurEnCours"_s);
    // The contact's name is the collaborator's, else the cabinet's name, else empty. Mail and
    // telephone have no such fallback.
    const QString nomContact = collaborateur ? Texte(collaborateur, u"NomPrenom"_s) : QString();
    contact->AjouterRubrique(u"S10.G00.02.002"_s, !nomContact.isEmpty()
                                                      ? nomContact
                                                      : (cabinet ? Texte(cabinet, u"Rs"_s) : QString()));
    if (collaborateur) {
        contact->AjouterRubrique(u"S10.G00.02.004"_s, Texte(collaborateur, u"Mail"_s));
        contact->AjouterRubrique(u"S10.G00.02.005"_s, Texte(collaborateur, u"Tel"_s));
    }

    TBlocDSN *declaration = racine->AjouterEnfant(u"S20.G00.05"_s, dsnId);
    declaration->AjouterRubrique(u"S20.G00.05.001"_s, nature);
    declaration->AjouterRubrique(u"S20.G00.05.002"_s, Texte(Dsn, u"TypeDsn"_s));
    const qint64 fraction = Entier(Dsn, u"Fraction"_s);
    // Zero means that no fraction was entered, and the rubric gets an empty text instead of 0.
    declaration->AjouterRubrique(u"S20.G00.05.003"_s, fraction ? QString::number(fraction) : QString());
    declaration->AjouterRubrique(u"S20.G00.05.004"_s, Texte(Dsn, u"NumOrdre"_s));
    const QString mois = Texte(Dsn, u"DateMois"_s);
    // The month is declared as its first day: a stored 123456 gives 01561234. Anything after the
    // sixth character is ignored, and a text shorter than six is passed on as it is.
    declaration->AjouterRubrique(u"S20.G00.05.005"_s,
                                 mois.size() >= 6 ? u"01"_s + mois.mid(4, 2) + mois.left(4) : mois);
    // The day of the construction is part of the content, so the same declaration generated on
    // another day gives different bytes and GarderFichierPrecedent keeps the earlier file.
    declaration->AjouterRubrique(u"S20.G00.05.007"_s, QDate::currentDate().toString(u"ddMMyyyy"_s));
    declaration->AjouterRubrique(u"S20.G00.05.008"_s, Texte(Dsn, u"Champ"_s));
    declaration->AjouterRubrique(u"S20.G00.05.009"_s, Texte(Dsn, u"IdMetier"_s));
    declaration->AjouterRubrique(u"S20.G00.05.010"_s, u"01"_s);
    declaration->AjouterRubrique(u"S20.G00.05.011"_s, Texte(Dsn, u"EvtDeclencheur"_s));
    declaration->AjouterRubrique(u"S20.G00.05.012"_s, Texte(Dsn, u"DernierSiretConnu"_s));

    for (const TRefNet &c : Liste(u"ContactDsnsParDsnId"_s, parDsn))
        remplir(*declaration->AjouterEnfant(u"S20.G00.07"_s, Entier(c, u"Id"_s)), c, ChampsContact);

    // The company (its head office's NIC and activity) and the declaring establishment.
    const TRefNet entreprise = Objet(u"RecupEntreprise"_s);
    // The company block is added even without a company record, with 0 as target, since the
    // establishment and all that follows hang under it.
    TBlocDSN *blocEntreprise =
        declaration->AjouterEnfant(u"S21.G00.06"_s, entreprise ? Entier(entreprise, u"Id"_s) : 0);
    if (entreprise) {
        blocEntreprise->AjouterRubrique(u"S21.G00.06.001"_s, Texte(entreprise, u"Siren"_s));
        // The head office is found through the company's own link, and the declaring establishment
        // below through the declaration's. They may be two different records, so the NIC of one
        // must not be used for the other.
        if (const TRefNet siege =
                Objet(u"RecupEtablissement"_s, {TValeurNet(Entier(entreprise, u"EtablissementId"_s))})) {
            blocEntreprise->AjouterRubrique(u"S21.G00.06.002"_s, Texte(siege, u"Nic"_s));
            blocEntreprise->AjouterRubrique(u"S21.G00.06.003"_s, Texte(siege, u"Ape"_s));
        }
        blocEntreprise->AjouterRubrique(u"S21.G00.06.012"_s, Texte(entreprise, u"Implantation"_s));
        blocEntreprise->AjouterRubrique(u"S21.G00.06.015"_s, Texte(entreprise, u"CodeConv"_s));
    }
    const qint64 etabId = Entier(Dsn, u"EtablissementId"_s);
    TBlocDSN *etablissement = blocEntreprise->AjouterEnfant(u"S21.G00.11"_s, etabId);
    if (const TRefNet etab = Objet(u"RecupEtablissement"_s, {TValeurNet(etabId)}))
        remplir(*etablissement, etab, ChampsEtablissement);

    // The organisms: memberships, payments, contribution slips with their aggregated contributions,
    // and the establishment's own contributions, as far as the nature carries them.
    const TContenuNature contenu = ContenuNature(nature);
    QHash<qint64, TRefNet> caisses;
    // Funds are needed by either part: memberships take their organism and delegate from them,
    // payments and slips their organism.
    if (contenu.Adhesions || contenu.Paiements)
        for (const TRefNet &c : Liste(u"DeclarationCaissesParDsnId"_s, parDsn))
            caisses.insert(Entier(c, u"Id"_s), c);
    const auto texteCaisse = [&caisses](qint64 Id, const QString &Propriete) {
        // An Id that is 0 or unknown gives an empty text, so a broken link shows as an empty
        // rubric for the control instead of stopping the construction.
        const TRefNet caisse = caisses.value(Id);
        return caisse ? Texte(caisse, Propriete) : QString();
    };
    // Leads from a membership to its fund. A slip points to a membership, not to a fund, so this
    // is the way to its organism code.
    QHash<qint64, qint64> caisseDeAdhesion;
    if (contenu.Adhesions || contenu.Paiements)
        for (const TRefNet &a : Liste(u"DeclarationContratCaissesParDsnId"_s, parDsn)) {
            const qint64 caisseId = Entier(a, u"DeclarationCaisseId"_s);
            // Must stay before the skip below: memberships that get no block are still recorded,
            // because slips refer to them.
            caisseDeAdhesion.insert(Entier(a, u"Id"_s), caisseId);
            // The URSSAF is declared by its slips and payments: a membership block is the provident
            // and complementary organisms' (its code holds their organism code, which a SIRET overflows).
            if (!contenu.Adhesions || texteCaisse(caisseId, u"TypeCaisse"_s).toInt() == TypeCaisseUrssaf)
                continue;
            TBlocDSN *b = etablissement->AjouterEnfant(u"S21.G00.15"_s, Entier(a, u"Id"_s));
            remplir(*b, a, ChampsAdhesion);
            b->AjouterRubrique(u"S21.G00.15.002"_s, texteCaisse(caisseId, u"OpsId"_s));
            b->AjouterRubrique(u"S21.G00.15.003"_s, texteCaisse(caisseId, u"Delegataire"_s));
        }
    if (contenu.Paiements) {
        for (const TRefNet &v : Liste(u"VersementOpssParDsnId"_s, parDsn)) {
            // Slips have no such test. Leaving out the only payment to an organism while its slip
            // remains makes ControlerCotisations report an error on a monthly declaration that has
            // contributions to pay.
            if (Booleen(v, u"Exclure"_s))
                continue;
            TBlocDSN *b = etablissement->AjouterEnfant(u"S21.G00.20"_s, Entier(v, u"Id"_s));
            remplir(*b, v, ChampsVersementOps);
            // Added after the table's items although its number is lower; the sort at the end of
            // the construction puts it back first.
            b->AjouterRubrique(u"S21.G00.20.001"_s,
                               texteCaisse(Entier(v, u"DeclarationCaisseId"_s), u"OpsId"_s));
        }
        const auto agregees =
            ParLien(Liste(u"CotisationAgregeesParDsnId"_s, parDsn), u"BordereauCotisationId"_s, false);
        for (const TRefNet &bdx : Liste(u"BordereauCotisationsParDsnId"_s, parDsn)) {
            const qint64 bdxId = Entier(bdx, u"Id"_s);
            TBlocDSN *b = etablissement->AjouterEnfant(u"S21.G00.22"_s, bdxId);
            remplir(*b, bdx, ChampsBordereau);
            // Two steps, slip to membership to fund. A missing link at either step gives 0, and
            // then an empty organism.
            const qint64 caisseId = caisseDeAdhesion.value(Entier(bdx, u"DeclarationContratCaisseId"_s));
            b->AjouterRubrique(u"S21.G00.22.001"_s, texteCaisse(caisseId, u"OpsId"_s));
            double total = 0;
            for (const TRefNet &ca : agregees.value(bdxId)) {
                remplir(*b->AjouterEnfant(u"S21.G00.23"_s, Entier(ca, u"Id"_s)), ca, ChampsCotisationAgregee);
                // The unrounded amounts are added up and rounded once at the end: 100.10 and 50.25
                // give 150.35. A slip without any contribution declares 0.00.
                total += Nombre(ca, u"CotMontant"_s);
            }
            b->AjouterRubrique(u"S21.G00.22.005"_s, Montant(total));
        }
        for (const TRefNet &ce : Liste(u"CotisationEtablissementsParDsnId"_s, parDsn))
            if (!Booleen(ce, u"Exclure"_s))
                remplir(*etablissement->AjouterEnfant(u"S21.G00.82"_s, Entier(ce, u"Id"_s)), ce,
                        ChampsCotisationEtablissement);
    }

    // Employees, their contracts and what each contract holds: payments with their content, the end
    // of the contract with its notice, suspensions and stoppages, as the nature carries them.
    const QList<TRefNet> salaries = Liste(u"DeclarationSalariesParDsnId"_s, parDsn);
    // Grouped by SalarieId, the identifier that declared employees and contracts share, not by the
    // Id of the declared employee's record.
    const auto contrats = ParLien(Liste(u"DeclarationContratsParDsnId"_s, parDsn), u"SalarieId"_s, false);
    // A part the nature does not carry costs no reading and gives an empty table, so the loops
    // below simply find nothing and need no further test.
    const auto parDsnSi = [&](bool Oui, const QString &Nom, const QString &Lien, bool SansExclus) {
        return Oui ? ParLien(Liste(Nom, parDsn), Lien, SansExclus) : QHash<qint64, QList<TRefNet>>();
    };
    const bool versementsEcrits = contenu.Versements;
    // Each list is read once for the whole declaration and grouped by its parent, instead of being
    // queried employee by employee. The link named must be the parent's key used in the loops
    // below: contract, payment, base or remuneration.
    const auto versements = parDsnSi(versementsEcrits, u"VersementsParDsnId"_s, u"ContratId"_s, false);
    const auto remunerations = parDsnSi(versementsEcrits, u"RemunerationsParDsnId"_s, u"VersementId"_s, true);
    const auto primes = parDsnSi(versementsEcrits, u"PrimesParDsnId"_s, u"VersementId"_s, true);
    const auto revenus = parDsnSi(versementsEcrits, u"RevenuBrutsParDsnId"_s, u"VersementId"_s, true);
    const auto bases = parDsnSi(versementsEcrits, u"BaseAssujettiesParDsnId"_s, u"VersementId"_s, true);
    const auto cotisations =
        parDsnSi(versementsEcrits, u"CotisationProportionnellesParDsnId"_s, u"BaseAssujettieId"_s, true);
    const auto activites = parDsnSi(versementsEcrits, u"ActivitesParDsnId"_s, u"RemunerationId"_s, true);
    const auto composants =
        parDsnSi(versementsEcrits, u"CpltBaseAssujettiesParDsnId"_s, u"BaseAssujettieId"_s, true);
    // Corrections are grouped without looking at Exclure, as are the periods and bases of wrongful
    // affiliation below.
    const auto regularisations =
        parDsnSi(versementsEcrits, u"RegularisationPassParDsnId"_s, u"VersementId"_s, false);
    const auto revenusNets = parDsnSi(versementsEcrits, u"EltRevenuNetsParDsnId"_s, u"VersementId"_s, true);
    const auto periodesATort =
        parDsnSi(versementsEcrits, u"PerAffilRetraiteATortParDsnId"_s, u"VersementId"_s, false);
    // These bases hang under their period, while those of the next list hang directly under the
    // payment, hence the two different links.
    const auto basesRetraiteATort =
        parDsnSi(versementsEcrits, u"BaseAssujRetraiteATortParDsnId"_s, u"PerAffilRetraiteATortId"_s, false);
    const auto basesMaladieATort =
        parDsnSi(versementsEcrits, u"BaseAssujRegVieillATortParDsnId"_s, u"VersementId"_s, false);
    const auto preavis = parDsnSi(contenu.FinContrat, u"PreavisParDsnId"_s, u"ContratId"_s, false);
    const auto suspensions =
        parDsnSi(contenu.Suspensions, u"DeclarationSuspensionTravailsParDsnId"_s, u"ContratId"_s, false);
    // Stoppages are linked to the employee, not to a contract, which is why the contract has to be
    // chosen when they are written.
    const auto arrets =
        parDsnSi(contenu.Arrets, u"DeclarationArretTravailsParDsnId"_s, u"SalarieId"_s, false);
    for (const TRefNet &salarie : salaries) {
        // Two identifiers are in play: SalarieId finds the related records, and Id, the declared
        // record's own, becomes the block's target. Contracts follow the same pattern with
        // ContratId.
        const qint64 salarieId = Entier(salarie, u"SalarieId"_s);
        // A contract the user excluded from the declaration is not declared, nor its payments; an
        // employee whose every contract is excluded is not either.
        QList<TRefNet> contratsEcrits;
        // Tells an employee whose contracts were all left out, who is not declared, from one who
        // has no contract at all. The latter is still written when the nature declares everyone.
        bool exclus = false;
        for (const TRefNet &contrat : contrats.value(salarieId)) {
            if (!Booleen(contrat, u"Inclure"_s))
                exclus = true;
            else if (contenu.Sujet != sFinContrat || !Texte(contrat, u"DateFin"_s).trimmed().isEmpty())
                contratsEcrits << contrat;
        }
        const QList<TRefNet> arretsSalarie = arrets.value(salarieId);
        // Tested before the employee's block is created, since a block once added to the tree
        // stays there. For the end-of-contract report, an employee without a contract that ends is
        // dropped, and for the stoppage reports one without a stoppage.
        if ((exclus && contratsEcrits.isEmpty()) ||
            (contenu.Sujet == sFinContrat && contratsEcrits.isEmpty()) ||
            (contenu.Sujet == sArret && arretsSalarie.isEmpty()))
            continue;
        TBlocDSN *blocSalarie = etablissement->AjouterEnfant(u"S21.G00.30"_s, Entier(salarie, u"Id"_s));
        remplir(*blocSalarie, salarie, ChampsSalarie);
        // The pairs keep each contract with its block for the placing of stoppages. The tree holds
        // blocks through pointers, so these addresses stay good while other blocks are added; they
        // are used before the tree is reordered.
        QList<std::pair<TRefNet, TBlocDSN *>> blocsContrats;
        for (const TRefNet &contrat : std::as_const(contratsEcrits)) {
            TBlocDSN *blocContrat = blocSalarie->AjouterEnfant(u"S21.G00.40"_s, Entier(contrat, u"Id"_s));
            remplir(*blocContrat, contrat, ChampsContrat);
            blocsContrats.append({contrat, blocContrat});
            const qint64 contratId = Entier(contrat, u"ContratId"_s);
            // The end of the contract is filled from the contract record itself, so both blocks
            // have the same target. An end date is enough to write it, whatever the nature's
            // subject.
            if (contenu.FinContrat && !Texte(contrat, u"DateFin"_s).trimmed().isEmpty()) {
                TBlocDSN *fin = blocContrat->AjouterEnfant(u"S21.G00.62"_s, Entier(contrat, u"Id"_s));
                remplir(*fin, contrat, ChampsFinContrat);
                for (const TRefNet &p : preavis.value(contratId))
                    remplir(*fin->AjouterEnfant(u"S21.G00.63"_s, Entier(p, u"Id"_s)), p, ChampsPreavis);
            }
            for (const TRefNet &s : suspensions.value(contratId))
                remplir(*blocContrat->AjouterEnfant(u"S21.G00.65"_s, Entier(s, u"Id"_s)), s,
                        ChampsSuspension);
            const QString numeroContrat = Texte(contrat, u"Numero"_s);
            for (const TRefNet &versement : versements.value(contratId)) {
                const qint64 versementId = Entier(versement, u"Id"_s);
                // The payment goes under the employee, not under the contract it was found by. The
                // contract number repeated in S21.G00.51.010 and S21.G00.54.005 is what ties its
                // content back to the contract.
                TBlocDSN *blocVersement = blocSalarie->AjouterEnfant(u"S21.G00.50"_s, versementId);
                remplir(*blocVersement, versement, ChampsVersement);
                for (const TRefNet &rem : remunerations.value(versementId)) {
                    TBlocDSN *b = blocVersement->AjouterEnfant(u"S21.G00.51"_s, Entier(rem, u"Id"_s));
                    remplir(*b, rem, ChampsRemuneration);
                    b->AjouterRubrique(u"S21.G00.51.010"_s, numeroContrat);
                    // Activities belong to one remuneration and are found by its Id, not by the
                    // payment's.
                    for (const TRefNet &act : activites.value(Entier(rem, u"Id"_s)))
                        remplir(*b->AjouterEnfant(u"S21.G00.53"_s, Entier(act, u"Id"_s)), act,
                                ChampsActivite);
                }
                for (const TRefNet &prime : primes.value(versementId)) {
                    TBlocDSN *b = blocVersement->AjouterEnfant(u"S21.G00.52"_s, Entier(prime, u"Id"_s));
                    remplir(*b, prime, ChampsPrime);
                }
                for (const TRefNet &revenu : revenus.value(versementId)) {
                    TBlocDSN *b = blocVersement->AjouterEnfant(u"S21.G00.54"_s, Entier(revenu, u"Id"_s));
                    remplir(*b, revenu, ChampsRevenuBrut);
                    b->AjouterRubrique(u"S21.G00.54.005"_s, numeroContrat);
                }
                for (const TRefNet &reg : regularisations.value(versementId))
                    remplir(*blocVersement->AjouterEnfant(u"S21.G00.56"_s, Entier(reg, u"Id"_s)), reg,
                            ChampsRegularisationPas);
                for (const TRefNet &net : revenusNets.value(versementId))
                    remplir(*blocVersement->AjouterEnfant(u"S21.G00.58"_s, Entier(net, u"Id"_s)), net,
                            ChampsRevenuNet);
                for (const TRefNet &base : bases.value(versementId)) {
                    // The base's Id leads to two separate lists, its components in S21.G00.79 and
                    // its contributions in S21.G00.81, both nested under this base.
                    const qint64 baseId = Entier(base, u"Id"_s);
                    TBlocDSN *b = blocVersement->AjouterEnfant(u"S21.G00.78"_s, baseId);
                    remplir(*b, base, ChampsBase);
                    for (const TRefNet &cba : composants.value(baseId))
                        remplir(*b->AjouterEnfant(u"S21.G00.79"_s, Entier(cba, u"Id"_s)), cba,
                                ChampsComposantBase);
                    for (const TRefNet &cot : cotisations.value(baseId)) {
                        TBlocDSN *c = b->AjouterEnfant(u"S21.G00.81"_s, Entier(cot, u"Id"_s));
                        remplir(*c, cot, ChampsCotisation);
                    }
                }
                for (const TRefNet &periode : periodesATort.value(versementId)) {
                    const qint64 periodeId = Entier(periode, u"Id"_s);
                    TBlocDSN *b = blocVersement->AjouterEnfant(u"S21.G00.83"_s, periodeId);
                    remplir(*b, periode, ChampsPeriodeATort);
                    for (const TRefNet &base : basesRetraiteATort.value(periodeId))
                        remplir(*b->AjouterEnfant(u"S21.G00.84"_s, Entier(base, u"Id"_s)), base,
                                ChampsBaseATort);
                }
                for (const TRefNet &base : basesMaladieATort.value(versementId))
                    remplir(*blocVersement->AjouterEnfant(u"S21.G00.95"_s, Entier(base, u"Id"_s)), base,
                            ChampsBaseATort);
            }
        }
        // A stoppage sits under the contract that ran on its last day worked, else the latest one.
        for (const TRefNet &arret : arretsSalarie) {
            const QString jour = Texte(arret, u"DateDjtp"_s).trimmed();
            // The fallback is the last contract written for the employee, in the order the list
            // gave them. It serves when the last day worked is empty or falls within none of the
            // contracts.
            TBlocDSN *sous = blocsContrats.isEmpty() ? nullptr : blocsContrats.last().second;
            for (const auto &[contrat, bloc] : std::as_const(blocsContrats)) {
                const QString debut = Texte(contrat, u"DateDeb"_s).trimmed(),
                              fin = Texte(contrat, u"DateFin"_s).trimmed();
                // Stored dates run from year to day, so comparing the texts compares the dates.
                // Both ends are included, an open end date has no limit, and the first contract
                // that fits is taken.
                if (!jour.isEmpty() && debut <= jour && (fin.isEmpty() || jour <= fin)) {
                    sous = bloc;
                    break;
                }
            }
            // An employee declared without any contract block has no place for the stoppage, which
            // is then not written.
            if (!sous)
                continue;
            TBlocDSN *b = sous->AjouterEnfant(u"S21.G00.60"_s, Entier(arret, u"Id"_s));
            remplir(*b, arret, ChampsArret);
            if (contenu.Reprise)
                remplir(*b, arret, ChampsReprise);
        }
    }

    // The norm's order for the nature; rubrics are written in item order.
    const QList<TReferentielDsn::TPlaceBloc> &structure = Referentiel.Structure(nature);
    QHash<QString, int> rangs;
    // The rank is the place in the norm's list for this nature, so the same blocks can come in
    // another order for another nature.
    for (qsizetype i = 0; i < structure.size(); ++i)
        rangs.insert(structure[i].Bloc, int(i));
    // A block the structure does not list gets a rank one past the last: with 40 blocks, ranks run
    // from 0 to 39 and an unlisted one gets 40, placing it after the known ones.
    racine->Ordonner([&rangs](const QString &Bloc) { return rangs.value(Bloc, int(rangs.size())); });
    const std::function<void(TBlocDSN &)> trierRubriques = [&](TBlocDSN &Bloc) {
        // Item numbers all have three digits, so the order of the texts is the order of the
        // numbers, 600 after 012. This is what allows rubrics to be added above in any order; the
        // stable sort keeps repeated codes in the order they were added.
        std::stable_sort(Bloc.Rubriques.begin(), Bloc.Rubriques.end(),
                         [](const auto &a, const auto &b) { return a.Code < b.Code; });
        for (const auto &enfant : Bloc.BlocEnfants)
            trierRubriques(*enfant);
    };
    trierRubriques(*racine);

    // The totals: every line of the sending, these two included, and one declaration.
    const qsizetype nbLignes = racine->NbLignesEcrites() + 2;
    TBlocDSN *totaux = racine->AjouterEnfant(u"S90.G00.90"_s, dsnId);
    totaux->AjouterRubrique(u"S90.G00.90.001"_s, QString::number(nbLignes));
    totaux->AjouterRubrique(u"S90.G00.90.002"_s, u"1"_s);
    return racine;
}

void TMetierDsn::RemplacerResultats(qint64 DsnId, const QList<ControleDsn::TResultat> &Resultats) const
{
    // Deleting and adding form one block, so a failure part way leaves the earlier results in
    // place.
    EnBloc([&] {
        // The old results are all read into a list before the first deletion, so removing one does
        // not shift the positions of the others.
        for (const TRefNet &ancien : Liste(u"ResultatCtrlsParDsnId"_s, {TValeurNet(DsnId)}))
            Appeler(u"SupprimerResultatCtrl"_s, {TValeurNet(Entier(ancien, u"Id"_s))});
        // A file's text is cut to the columns rather than fail the whole control on one long value.
        const TTableSchema *table = TSchemaDsn::Dossier().Table(u"RESULTATCTRL"_s);
        const auto ajuste = [table](const QString &Colonne, const QString &Texte) {
            const TColonneSchema *c = table ? table->Colonne(Colonne) : nullptr;
            // A column missing from the schema leaves the text uncut rather than dropping it.
            return c ? TSchemaDsn::TexteAjuste(*c, Texte) : Texte;
        };
        for (const ControleDsn::TResultat &r : Resultats) {
            const TRefNet ligne = Nouveau(TypeResultatCtrl);
            // May be 0, for a file that matches no declaration; such results replace those of the
            // previous file in the same case.
            Ecrire(ligne, u"DsnId"_s, DsnId);
            Ecrire(ligne, u"CibleId"_s, r.CibleId);
            Ecrire(ligne, u"Segment"_s, ajuste(u"Segment"_s, r.Segment));
            Ecrire(ligne, u"SegmentCdc"_s, ajuste(u"SegmentCdc"_s, r.SegmentCdc));
            Ecrire(ligne, u"Msg"_s, ajuste(u"Msg"_s, r.Msg));
            Ecrire(ligne, u"TypeMsg"_s, qint32(r.TypeMsg));
            Appeler(u"SauverResultatCtrl"_s, {TValeurNet(ligne)});
        }
    });
}

// A declaration generated again under the name of an earlier file (one refused, corrected and
// generated again) does not write over what was sent: the earlier file, when it differs, is kept
// beside the new one as "<name>_<n>.dsn", the first number free.
void GarderFichierPrecedent(const QString &Chemin, const QByteArray &Contenu)
{
    const QFileInfo info(Chemin);
    // With no earlier file there is nothing to keep. A link is not followed or renamed here,
    // although isFile alone would accept one that leads to a file.
    if (info.isSymLink() || !info.isFile())
        return;
    QFile precedent(Chemin);
    if (!precedent.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (u"Le fichier DSN précédent %1 est illisible : %2"_s.arg(Chemin, precedent.errorString()))
                .toStdString());
    // Sizes are compared first, so the content is read only when they are equal. An identical file
    // is not kept twice.
    if (precedent.size() == Contenu.size() && precedent.readAll() == Contenu)
        return;
    // Closed before the renaming, which some platforms refuse on an open file.
    precedent.close();
    for (int n = 1;; ++n) {
        const QString garde = info.dir().filePath(u"%1_%2.dsn"_s.arg(info.completeBaseName()).arg(n));
        // A link whose target is gone does not count as existing, hence the second test. With
        // A_1.dsn already there, A.dsn is kept as A_2.dsn.
        if (QFileInfo(garde).exists() || QFileInfo(garde).isSymLink())
            continue;
        // QFile::rename does not overwrite, so if the name is taken between the test and this
        // call, the generation stops with an error and the other file is left untouched.
        if (!QFile::rename(Chemin, garde))
            throw std::runtime_error(
                (u"Le fichier DSN précédent %1 n'a pas pu être gardé sous %2"_s.arg(Chemin, garde))
                    .toStdString());
        return;
    }
}

QString TMetierDsn::Generer(const TRefNet &Dsn, const QString &Repertoire, bool EnvoiReel) const
{
    if (!Dsn)
        throw std::invalid_argument("GenererDsn attend une déclaration");
    const qint64 dsnId = Entier(Dsn, u"Id"_s);
    const QDir dossier(Repertoire);
    // The empty text is tested apart because QDir takes it for the current directory, which does
    // exist.
    if (Repertoire.isEmpty() || !dossier.exists())
        throw std::runtime_error(
            (u"Le dossier de sortie \"%1\" n'existe pas"_s.arg(Repertoire)).toStdString());
    const TReferentielDsn referentiel = Referentiel();
    QList<ControleDsn::TResultat> saisies;
    const std::unique_ptr<TBlocDSN> racine = Construire(Dsn, EnvoiReel, referentiel, &saisies);

    // No file leaves with a blocking error: the control runs on what would be written, its results
    // stay with the declaration, and a declaration they refuse is marked in error.
    const QList<ControleDsn::TResultat> resultats = Controler(*racine, referentiel) + saisies;
    const qsizetype erreurs = ControleDsn::NbErreurs(resultats);
    if (erreurs > 0) {
        // The refusal is stored before the error is raised further down. Raising inside this block
        // would cancel it, and the user would lose the results the message refers to.
        EnBloc([&] {
            RemplacerResultats(dsnId, resultats);
            MarquerGeneration(dsnId, false);
        });
        // Warnings are passed over to quote a real error. The iterator is used without a test,
        // which relies on NbErreurs having counted results of this type.
        const auto premiere = std::find_if(resultats.begin(), resultats.end(),
                                           [](const auto &r) { return r.TypeMsg == ControleDsn::tmErreur; });
        throw std::runtime_error(
            (u"La DSN %1 n'est pas générée : le contrôle y trouve %2 erreur(s) bloquante(s), enregistrée(s) "
             "avec la déclaration. Première erreur : %3"_s.arg(dsnId)
                 .arg(erreurs)
                 .arg(premiere->Msg))
                .toStdString());
    }

    QString texte;
    // An estimate of 40 characters per line, only to avoid repeated growth; a longer text is still
    // written whole.
    texte.reserve(racine->NbLignesEcrites() * 40);
    racine->Ecrire(texte, u"\r\n");
    // The name comes from numbers and the dossier's code only, whatever the declaration's texts hold;
    // the code keeps apart the files of dossiers whose declarations share an identifier.
    QString mois = Texte(Dsn, u"DateMois"_s).left(6);
    // Only digits remain, so separators or other signs in the stored month cannot reach the path.
    // The cut to six characters comes first, so a month written with a separator gives fewer than
    // six digits.
    mois.removeIf([](QChar c) { return !c.isDigit(); });
    const QString codeDossier = TexteAcces(u"CodeDossierEnCours"_s);
    // Code A/1, Id 12 and month 123456 give DSN_A%002F1_12_123456.dsn. The three texts are put in
    // by one call to arg: in chained calls, a coded character such as %1234 inside the first would
    // be taken for a place marker by the next.
    const QString nom = codeDossier.isEmpty() ? u"DSN_%1_%2.dsn"_s.arg(dsnId).arg(mois)
                                              : u"DSN_%1_%2_%3.dsn"_s.arg(CodeDansNomFichier(codeDossier),
                                                                          QString::number(dsnId), mois);
    const QString chemin = dossier.filePath(nom);
    // Converted before the earlier file is looked at, since the comparison is made on the bytes
    // that will be written.
    const QByteArray contenu = CodePage::ToAnsi(texte);
    // Frees the name before the writing. The renaming is outside the transaction, so if a later
    // step fails the earlier file remains under its numbered name.
    GarderFichierPrecedent(chemin, contenu);
    // The control's results and the declaration's state are stored together once the file is written.
    // No transaction holds the file: when they cannot be stored, the file stays, the tables are as
    // before and the failure says so; the next generation writes the file again and stores them.
    bool ecrit = false;
    try {
        EnBloc([&] {
            // Stored again here for a successful generation, since warnings may remain; the
            // refusal above has its own call.
            RemplacerResultats(dsnId, resultats);
            // A declaration holds every employee's identity and pay: private to the user.
            QString erreur;
            if (!PrivateTemp::WritePrivateFile(chemin, contenu, &erreur))
                throw std::runtime_error(
                    (u"Impossible d'écrire %1 : %2"_s.arg(chemin, erreur)).toStdString());
            // Set right after the writing, so the handler below can tell a failure that left no
            // new file from one that came after it, storing the transaction included.
            ecrit = true;
            MarquerGeneration(dsnId, true);
        });
    } catch (const std::exception &e) {
        // Before the file was written, the original error says all there is to say and goes on
        // unchanged.
        if (!ecrit)
            throw;
        throw std::runtime_error(
            (u"Le fichier DSN %1 a été écrit mais ni la déclaration ni les résultats de son contrôle n'ont "
             "pu être enregistrés ; la déclaration reste à générer : %2"_s.arg(chemin,
                                                                               QString::fromUtf8(e.what())))
                .toStdString());
    }

    std::shared_ptr<IClassementDsn> classement;
    {
        std::lock_guard garde(VerrouClassement);
        // A copy is taken and the lock released at the end of this scope, before the filing
        // starts.
        classement = Classement;
    }
    // Without a filing service the step is left out and the path is returned. At this point the
    // declaration is already stored as generated, so a failure below does not undo its state.
    if (classement) {
        // The file stays generated either way; a filing that failed is said, never taken for done.
        try {
            classement->Classer(chemin, codeDossier, mois, NomDossierClassement, CritereClassement,
                                QString::number(dsnId));
        } catch (const std::exception &e) {
            throw std::runtime_error(
                (u"Le fichier DSN %1 a été généré mais n'a pas été classé dans la GED : %2"_s.arg(
                     chemin, QString::fromUtf8(e.what())))
                    .toStdString());
        }
    }
    return chemin;
}

// The payments to organisms a DSN file holds (its S21.G00.20 blocks), as validations.
void TMetierDsn::Valider(const QString &Fichier, bool Automatique)
{
    const TBlocDSN racine(Fichier);
    // Filled apart and handed to Validations at the very end, so a file that cannot be read leaves
    // the previous list as it was.
    QList<TRefNet> validations;
    // The component is optional here: without it, the validations simply carry no collaborator.
    const TRefNet collaborateur = Acces ? ProprieteAcces(u"CollaborateurEnCours"_s) : TRefNet();
    // Taken once, so the validations of one call share the same time and can be recognised as a
    // batch.
    const QString horodatage = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
    const QString version = TBlocDSN::ValeurRubrique(racine.Valeur(u"S10.G00.00.003"_s));
    const auto valeur = [](const TBlocDSN &Bloc, const QString &Code) {
        return TBlocDSN::ValeurRubrique(Bloc.Valeur(Code));
    };
    for (const auto &declaration : racine.BlocEnfants) {
        if (declaration->Bloc != u"S20.G00.05"_s)
            continue;
        for (const auto &entreprise : declaration->BlocEnfants) {
            if (entreprise->Bloc != u"S21.G00.06"_s)
                continue;
            // The level under the company is not tested: the code of the payment block is enough
            // to select, and the level above it supplies the establishment's NIC.
            for (const auto &etablissement : entreprise->BlocEnfants)
                for (const auto &paiement : etablissement->BlocEnfants) {
                    if (paiement->Bloc != u"S21.G00.20"_s)
                        continue;
                    const TRefNet v = Nouveau(TypeValidation);
                    Ecrire(v, u"Automatique"_s, Automatique);
                    Ecrire(v, u"Ops"_s, valeur(*paiement, u"S21.G00.20.001"_s));
                    Ecrire(v, u"Entite"_s, valeur(*paiement, u"S21.G00.20.002"_s));
                    Ecrire(v, u"Bic"_s, valeur(*paiement, u"S21.G00.20.003"_s));
                    Ecrire(v, u"Iban"_s, valeur(*paiement, u"S21.G00.20.004"_s));
                    // An amount that is missing or cannot be read as a number becomes 0; no error
                    // is raised here.
                    Ecrire(v, u"Montant"_s, valeur(*paiement, u"S21.G00.20.005"_s).toDouble());
                    Ecrire(v, u"Delegataire"_s, valeur(*paiement, u"S21.G00.20.008"_s));
                    Ecrire(v, u"ModePaiement"_s, valeur(*paiement, u"S21.G00.20.010"_s));
                    Ecrire(v, u"DatePaiement"_s, DateStockee(valeur(*paiement, u"S21.G00.20.011"_s)));
                    Ecrire(v, u"EtaSiren"_s, valeur(*entreprise, u"S21.G00.06.001"_s));
                    Ecrire(v, u"EtaNic"_s, valeur(*etablissement, u"S21.G00.11.001"_s));
                    Ecrire(v, u"TypeDecl"_s, valeur(*declaration, u"S20.G00.05.002"_s));
                    Ecrire(v, u"Fraction"_s, valeur(*declaration, u"S20.G00.05.003"_s));
                    Ecrire(v, u"NumeroOrdre"_s, valeur(*declaration, u"S20.G00.05.004"_s));
                    // The month is declared as a first day and keeps that form once turned round:
                    // 01561234 gives 12345601, eight characters and not six.
                    Ecrire(v, u"MoisPrincipal"_s, DateStockee(valeur(*declaration, u"S20.G00.05.005"_s)));
                    Ecrire(v, u"Champ"_s, valeur(*declaration, u"S20.G00.05.008"_s));
                    Ecrire(v, u"VersionLogiciel"_s, version);
                    Ecrire(v, u"DateheureValidation"_s, horodatage);
                    Ecrire(v, u"Poste"_s, QSysInfo::machineHostName());
                    if (collaborateur)
                        Ecrire(v, u"Collaborateur"_s, Texte(collaborateur, u"Code"_s));
                    validations << v;
                }
        }
    }
    Validations = validations;
}

} // namespace

namespace QelDsnMetier {

void DefinirClassementDsn(std::shared_ptr<IClassementDsn> Nouveau)
{
    // A null pointer is accepted and turns the filing off for the generations that follow. One
    // already under way keeps the copy it took.
    std::lock_guard garde(VerrouClassement);
    Classement = std::move(Nouveau);
}

void EnregistrerMetierDsn(IRegistreNet &Registre)
{
    TypeResultatCtrl = Registre.Type(u"QelDsn.Entites.Dossier.ResultatCtrl"_s);
    TypeValidation = Registre.Type(u"QelDsn.Entites.Dossier.ValidationVersementOps"_s);
    // Checked at registration, so a wrong order of declarations stops the start-up instead of the
    // first control.
    if (!TypeResultatCtrl || !TypeValidation)
        throw std::runtime_error("Les types d'entités DSN doivent être déclarés avant le composant DSN");
    const QString texte = u"System.String"_s, booleen = u"System.Boolean"_s, entier = u"System.Int32"_s,
                  entier64 = u"System.Int64"_s;

    TTypeNet &type = Registre.DeclarerType(u"QelDsn.Metier.MetierDSN.MetierDSNCT"_s);
    // The type is captured by reference, so the registry must keep it at the same place for as
    // long as objects may be created.
    type.Constructeur({}, [&type](TArguments) { return std::make_shared<TMetierDsn>(type); });
    type.Propriete(
        u"ProgAppelant"_s, [](TObjetNet &O) { return TValeurNet(Metier(O).ProgAppelant); },
        [](TObjetNet &O, TValeurNet &&V) {
            Metier(O).ProgAppelant = AttendreNet<gnString>(V, u"ProgAppelant"_s);
        });
    type.Methode(u"InitialiserMetierDSN"_s, {u"QelDsn.Metier.MetierPaieAccesDonneesCT"_s},
                 [](TObjetNet &O, TArguments A) {
                     Metier(O).Acces = AttendreNet<gnObject>(A[0], u"aMetierPaieAccesDonneesCT"_s);
                     return TValeurNet();
                 });
    QelDsnMetier::DeclarerVersementsOps(Registre, type, [](TObjetNet &O) {
        // Called only for the error it raises when the component was not initialised. The function
        // is handed over rather than the component itself, which does not exist yet at
        // registration.
        Metier(O).AccesDonnees();
        return Metier(O).Acces;
    });
    type.Methode(u"VersionControleur"_s, {entier}, [](TObjetNet &, TArguments A) {
        // The controller knows the norm's current phase only.
        const qint32 phase = AttendreNet<gnInt32>(A[0], u"aPhase"_s);
        // Any other phase gives 0, not an error, so a caller can ask which phases are known.
        return TValeurNet(qint32(phase == PhaseNorme ? TReferentielDsn::Embarque().NumeroVersion() : 0));
    });
    type.Methode(u"ControlerDsn"_s, {entier64, texte, booleen}, [](TObjetNet &O, TArguments A) {
        const TMetierDsn &m = Metier(O);
        const qint64 id = AttendreNet<gnInt64>(A[0], u"aIdDsn"_s);
        const TRefNet dsn = m.LireDsn(id);
        const TReferentielDsn referentiel = m.Referentiel();
        QList<ControleDsn::TResultat> saisies;
        // The same construction and control as in Generer, with the typed amounts noted, but no
        // file is written and neither state nor error mark of the declaration changes; only its
        // results are replaced.
        const std::unique_ptr<TBlocDSN> racine = m.Construire(dsn, false, referentiel, &saisies);
        m.RemplacerResultats(id, TMetierDsn::Controler(*racine, referentiel) + saisies);
        return TValeurNet();
    });
    type.Methode(u"ControlerFichier"_s, {texte, booleen}, [](TObjetNet &O, TArguments A) {
        const TMetierDsn &m = Metier(O);
        const QStringList lignes =
            ControleDsn::LireFichier(AttendreNet<gnString>(A[0], u"aFichierAControler"_s));
        // Works on the lines as read, not on a tree built from records; the checks by nature of
        // TMetierDsn::Controler are not called from here.
        const QList<ControleDsn::TResultat> resultats = ControleDsn::ControlerLignes(lignes, m.Referentiel());
        // The results go to the declaration whose order number the file carries, if the base has it.
        qint64 dsnId = 0;
        const QString numero = ControleDsn::ValeurDesLignes(lignes, u"S20.G00.05.004"_s);
        // An empty number must not be searched for, as it would match the first declaration that
        // has no order number yet and replace its results.
        if (!numero.isEmpty())
            for (const TRefNet &dsn : m.Liste(u"Dsns"_s))
                if (Texte(dsn, u"NumOrdre"_s) == numero) {
                    dsnId = Entier(dsn, u"Id"_s);
                    break;
                }
        // When no declaration matches, the Id is still 0 and the results are stored under it,
        // replacing those left there before.
        m.RemplacerResultats(dsnId, resultats);
        return TValeurNet();
    });
    // Declared so that a caller gets this advice rather than a message about an unknown member; it
    // raises whatever it is given.
    type.Methode(u"ControlerFichiers"_s, {u"System.String[]"_s, booleen},
                 [](TObjetNet &, TArguments) -> TValeurNet {
                     throw std::runtime_error(
                         "ControlerFichiers : contrôlez les fichiers un par un (ControlerFichier)");
                 });
    type.Methode(u"GenererDsn"_s, {u"QelDsn.Entites.Dossier.Dsn"_s, texte, booleen},
                 [](TObjetNet &O, TArguments A) {
                     // Returns the path of the file written. A refusal by the control, a failed
                     // writing or a failed filing comes out as an exception instead.
                     return TValeurNet(Metier(O).Generer(AttendreNet<gnObject>(A[0], u"aDsn"_s),
                                                         AttendreNet<gnString>(A[1], u"aRepertoireSortie"_s),
                                                         AttendreNet<gnBoolean>(A[2], u"aEnvoiReel"_s)));
                 });
    type.Methode(u"ValiderFichierDsn"_s, {texte, booleen}, [](TObjetNet &O, TArguments A) {
        Metier(O).Valider(AttendreNet<gnString>(A[0], u"aNomfichier"_s),
                          AttendreNet<gnBoolean>(A[1], u"aPValidationVersementAuto"_s));
        return TValeurNet();
    });
    // Same protocol as the lists of the data-access component: validate a file, ask for the count,
    // then read by position. The count holds until the next file is validated.
    type.Methode(u"CompterValiderFichierDsn"_s, {},
                 [](TObjetNet &O, TArguments) { return TValeurNet(qint32(Metier(O).Validations.size())); });
    type.Methode(u"RecupValiderFichierDsnParIndex"_s, {entier}, [](TObjetNet &O, TArguments A) {
        const qint32 index = AttendreNet<gnInt32>(A[0], u"aIndex"_s);
        const QList<TRefNet> &validations = Metier(O).Validations;
        // Positions run from 0 to the count less one; with three validations, 3 is already
        // refused.
        if (index < 0 || index >= validations.size())
            throw std::out_of_range(
                (u"Index %1 hors des validations (%2 éléments)"_s.arg(index).arg(validations.size()))
                    .toStdString());
        return TValeurNet(validations[index]);
    });
}

} // namespace QelDsnMetier

// Exported under a plain C name so that a host can look it up in the loaded library. The parameter
// is still a C++ shared pointer, so both sides must be built with compatible standard libraries.
extern "C" __attribute__((visibility("default"))) void
qel_dsn_definir_classement(const std::shared_ptr<IClassementDsn> &Classement)
{
    QelDsnMetier::DefinirClassementDsn(Classement);
}
