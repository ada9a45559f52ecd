/*
 * Turns the lines of a DSN file into a tree of blocks, and a tree built in memory back into lines.
 * Reading goes from bytes to text to lines; LireBloc then takes a block's own rubrics and builds
 * its children from the same list. LnFin is the cursor: a child starts at its parent's LnFin and
 * hands it back advanced, so the lines are walked once, in order. Writing starts from Nouveau,
 * grows through AjouterEnfant and AjouterRubrique and ends in Ecrire. Both ways store values in
 * the same form, which lets MemeArbre compare a built tree with a read one.
 */
#include "model/norme/BlocDSN.h"

#include "base/CodePages.h"
#include "base/Exception.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, QSet<QString>> &TableFixe()
{
    // Parent code to the codes it may hold. Each child code stands under one parent only, so a
    // line climbing through the open blocks has a single place to land: S21.G00.78 goes under
    // S21.G00.50. A code that is no key here, such as S21.G00.79, holds nothing.
    static const QHash<QString, QSet<QString>> table = {
        {u"S10.G00.00"_s,
         {u"S10.G00.01"_s, u"S10.G00.02"_s, u"S10.G00.03"_s, u"S20.G00.05"_s, u"S90.G00.90"_s}},
        {u"S20.G00.05"_s,
         {u"S20.G00.07"_s, u"S21.G00.06"_s, u"S21.G00.85"_s, u"S20.G00.08"_s, u"S89.G00.32"_s,
          u"S89.G00.87"_s, u"S89.G00.88"_s, u"S89.G00.89"_s}},
        {u"S21.G00.06"_s, {u"S21.G00.11"_s}},
        {u"S21.G00.11"_s,
         {u"S21.G00.15"_s, u"S21.G00.20"_s, u"S21.G00.22"_s, u"S21.G00.30"_s, u"S21.G00.42"_s,
          u"S21.G00.82"_s, u"S21.G00.44"_s}},
        {u"S21.G00.22"_s, {u"S21.G00.23"_s}},
        {u"S21.G00.30"_s,
         {u"S21.G00.31"_s, u"S21.G00.40"_s, u"S21.G00.50"_s, u"S21.G00.34"_s, u"S21.G00.86"_s}},
        {u"S21.G00.40"_s,
         {u"S21.G00.41"_s, u"S21.G00.60"_s, u"S21.G00.62"_s, u"S21.G00.65"_s, u"S21.G00.70"_s,
          u"S21.G00.71"_s}},
        {u"S21.G00.62"_s, {u"S21.G00.63"_s}},
        {u"S21.G00.70"_s, {u"S21.G00.72"_s, u"S21.G00.73"_s}},
        {u"S21.G00.50"_s,
         {u"S21.G00.51"_s, u"S21.G00.52"_s, u"S21.G00.54"_s, u"S21.G00.78"_s, u"S21.G00.56"_s,
          u"S21.G00.58"_s}},
        {u"S21.G00.51"_s, {u"S21.G00.53"_s}},
        {u"S21.G00.78"_s, {u"S21.G00.79"_s, u"S21.G00.81"_s}},
        {u"S89.G00.32"_s, {u"S89.G00.33"_s, u"S89.G00.35"_s, u"S89.G00.43"_s}},
        {u"S21.G00.15"_s, {u"S21.G00.16"_s}},
        {u"S21.G00.20"_s, {u"S21.G00.55"_s}},
        {u"S21.G00.60"_s, {u"S21.G00.66"_s}},
    };
    return table;
}

// Tested only for blocks attached outside the nesting rule: a block with 32 ancestors takes no
// misplaced child.
constexpr int ProfondeurMax = 32;

QString CodeBlocLigne(const QString &Ligne)
{
    // A line shorter than 10 characters is its own code, so a blank line has an empty one.
    return Ligne.left(10);
}

} // namespace

bool TBlocDSN::NidificationFixe(const QString &Parent, const QString &Enfant)
{
    // Both calls return the same static table, without which the iterator could not be compared
    // with constEnd.
    const auto enfants = TableFixe().constFind(Parent);
    return enfants != TableFixe().constEnd() && enfants->contains(Enfant);
}

bool TBlocDSN::EstCodeBloc(const QString &Code)
{
    static const QRegularExpression masque(u"^S[0-9]{2}\\.G[0-9]{2}\\.[0-9]{2}$"_s);
    return masque.match(Code).hasMatch();
}

QString TBlocDSN::ValeurRubrique(const QString &Stockee)
{
    return Stockee.isEmpty() ? Stockee : Stockee.chopped(1);
}

namespace {

std::optional<QStringConverter::Encoding> EncodageMarque(const QByteArray &Octets)
{
    // The longest mark, that of UTF-32, takes 4 bytes; first() must not be asked for more than the
    // array holds.
    return QStringConverter::encodingForData(Octets.first(std::min<qsizetype>(Octets.size(), 4)));
}

} // namespace

QString TBlocDSN::EncodageLarge(const QByteArray &Octets)
{
    if (const std::optional<QStringConverter::Encoding> bom = EncodageMarque(Octets)) {
        switch (*bom) {
        case QStringConverter::Utf16:
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE:
            return u"UTF-16"_s;
        case QStringConverter::Utf32:
        case QStringConverter::Utf32LE:
        case QStringConverter::Utf32BE:
            return u"UTF-32"_s;
        default:
            return {};
        }
    }
    if (!Octets.contains('\0'))
        return {};
    // Without a mark, a Latin text in UTF-16 is half nul bytes, in UTF-32 three quarters.
    const qsizetype nuls = Octets.count('\0');
    // The limit of five eighths lies halfway between a half and three quarters. For 100 bytes, 75
    // nuls give 600 >= 500, so UTF-32; 50 nuls give 400, then 200 >= 100, so UTF-16; 10 nuls reach
    // neither limit.
    if (nuls * 8 >= Octets.size() * 5)
        return u"UTF-32"_s;
    return nuls * 4 >= Octets.size() ? u"UTF-16"_s : u"octets nuls"_s;
}

QStringList TBlocDSN::LignesDepuisOctets(const QByteArray &Octets)
{
    QString texte;
    // The mark is tested first because marked UTF-16 text usually holds nul bytes too, and the
    // next branch would refuse it.
    if (const std::optional<QStringConverter::Encoding> bom = EncodageMarque(Octets)) {
        QStringDecoder decodeur(*bom);
        texte = decodeur.decode(Octets);
        if (texte.startsWith(QChar(0xFEFF)))
            texte.remove(0, 1);
    } else if (Octets.contains('\0')) {
        throw EConvertError(u"Le fichier DSN n'est pas un texte d'un octet par caractère (%1, sans marque "
                            "d'ordre des octets) et ne peut être lu."_s.arg(EncodageLarge(Octets)));
    } else {
        texte = CodePage::FromAnsi(Octets);
    }
    texte.replace(u"\r\n"_s, u"\n"_s);
    // An empty text still splits into one empty string; dropping it below leaves an empty list,
    // which the callers test for. Blank lines elsewhere are kept, so line numbers stay those of
    // the file.
    QStringList lignes = texte.split(u'\n');
    // The last line end does not open a line.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

QByteArray TBlocDSN::ChargerOctets(const QString &NomFichier)
{
    QFile fichier(NomFichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier DSN %1 : %2"_s.arg(NomFichier, fichier.errorString()));
    return fichier.readAll();
}

QStringList TBlocDSN::ChargerLignes(const QString &NomFichier)
{
    return LignesDepuisOctets(ChargerOctets(NomFichier));
}

TBlocDSN::TBlocDSN(const QString &NomFichier)
{
    const QStringList lignes = ChargerLignes(NomFichier);
    if (lignes.isEmpty())
        throw EListError(u"Le fichier DSN %1 est vide"_s.arg(NomFichier));
    NbLignes = int(lignes.size());
    Bloc = CodeBlocLigne(lignes.first());
    LireBloc(lignes);
}

std::unique_ptr<TBlocDSN> TBlocDSN::DepuisLignes(const QStringList &Lignes, const TNidification &Nidification,
                                                 TModeLecture Mode)
{
    if (Lignes.isEmpty())
        throw EListError(u"Le fichier DSN est vide"_s);
    // The default constructor is private, out of reach of make_unique. The rule and the mode are
    // set before LireBloc, which consults them and passes them on to the children.
    std::unique_ptr<TBlocDSN> racine(new TBlocDSN());
    racine->FNidification = Nidification;
    racine->FMode = Mode;
    racine->NbLignes = int(Lignes.size());
    racine->Bloc = CodeBlocLigne(Lignes.first());
    racine->LireBloc(Lignes);
    return racine;
}

// Index is the parent's own LnFin, so the last assignment moves the parent past all that this
// block and its descendants read. The parent is linked before LireBloc runs, since the climb to
// the ancestors needs it.
TBlocDSN::TBlocDSN(const QStringList &Lignes, int &Index, TBlocDSN *Parent, const TNidification &Nidification,
                   TModeLecture Mode)
    : FLnDeb(Index)
    , LnFin(Index)
    , BlocParent(Parent)
    , FNidification(Nidification)
    , FMode(Mode)
{
    Bloc = CodeBlocLigne(Lignes.at(Index));
    LireBloc(Lignes);
    Index = LnFin;
}

bool TBlocDSN::AccepteBlocEnfant(const QString &Code) const
{
    // An empty function means the fixed table.
    return FNidification ? FNidification(Bloc, Code) : NidificationFixe(Bloc, Code);
}

int TBlocDSN::Profondeur() const
{
    int n = 0;
    for (const TBlocDSN *b = BlocParent; b; b = b->BlocParent)
        ++n;
    return n;
}

bool TBlocDSN::AccepteParUnAncetre(const QString &Code) const
{
    // Starts at the parent: the caller has already asked the block itself.
    for (const TBlocDSN *b = BlocParent; b; b = b->BlocParent)
        if (b->AccepteBlocEnfant(Code))
            return true;
    return false;
}

QString TBlocDSN::Valeur(const QString &Code) const
{
    // The first match wins, and the value comes back with its closing apostrophe; ValeurRubrique
    // drops it.
    for (const TRubrique &r : Rubriques)
        if (r.Code == Code)
            return r.Valeur;
    return {};
}

void TBlocDSN::LireBloc(const QStringList &Lignes)
{
    const int nb = int(Lignes.size());
    // Own rubrics: a rubric met again opens the next occurrence of the block.
    QSet<QString> codes;
    while (LnFin < nb) {
        const QString &ligne = Lignes.at(LnFin);
        if (CodeBlocLigne(ligne) != Bloc)
            break;
        const qsizetype virgule = ligne.indexOf(u',');
        const QString code = virgule < 0 ? QString() : ligne.left(virgule);
        // With rubrics .001, .002, .001, the third line stops the loop; no entry of the fixed
        // table holds its own code, so the line goes up to the parent, which opens a second block
        // of that code. Lines without a comma share the empty code, so a second one stops the loop
        // as well.
        if (codes.contains(code))
            break;
        QString valeur =
            virgule < 0 ? ligne.chopped(std::min<qsizetype>(1, ligne.size())) : ligne.mid(virgule + 1);
        // Only the first apostrophe goes: 'L'AN' is kept as L'AN'.
        if (const qsizetype apostrophe = valeur.indexOf(u'\''); apostrophe >= 0)
            valeur.remove(apostrophe, 1);
        codes.insert(code);
        Rubriques.append(TRubrique{code, valeur, LnFin});
        ++LnFin;
    }
    // Children; a line no open block takes climbs until one does, or ends the reading.
    while (LnFin < nb) {
        // Each pass ends the loop or moves LnFin on, as a new block takes at least the line it
        // starts on.
        const QString code = CodeBlocLigne(Lignes.at(LnFin));
        bool horsStructure = false;
        if (!AccepteBlocEnfant(code)) {
            // A misplaced block is taken by a block in its place, never by another misplaced one, and
            // the depth stays bounded whatever the file holds.
            if (FMode == mlArret || HorsStructure || AccepteParUnAncetre(code) || !EstCodeBloc(code) ||
                Profondeur() >= ProfondeurMax)
                break;
            horsStructure = true;
        }
        // LnFin is passed by reference and comes back at the first line the child left unread.
        auto enfant = std::make_unique<TBlocDSN>(Lignes, LnFin, this, FNidification, FMode);
        enfant->HorsStructure = horsStructure;
        BlocEnfants.push_back(std::move(enfant));
    }
}

std::unique_ptr<TBlocDSN> TBlocDSN::Nouveau(const QString &Bloc, qint64 CibleId)
{
    std::unique_ptr<TBlocDSN> bloc(new TBlocDSN());
    bloc->Bloc = Bloc;
    bloc->CibleId = CibleId;
    return bloc;
}

TBlocDSN *TBlocDSN::AjouterEnfant(const QString &Code, qint64 CibleId)
{
    std::unique_ptr<TBlocDSN> enfant = Nouveau(Code, CibleId);
    enfant->BlocParent = this;
    enfant->FNidification = FNidification;
    // The vector owns the child. The pointer returned stays valid when the vector grows, because
    // only the owning pointers move.
    BlocEnfants.push_back(std::move(enfant));
    return BlocEnfants.back().get();
}

void TBlocDSN::AjouterRubrique(const QString &Code, const QString &Valeur)
{
    if (Valeur.isEmpty())
        return;
    QString valeur = Valeur;
    // A line break inside a value would split the rubric over two lines of the file. The closing
    // apostrophe is then added to match the form LireBloc stores.
    valeur.replace(u'\r', u' ').replace(u'\n', u' ');
    Rubriques.append(TRubrique{Code, valeur + u'\'', 0});
}

void TBlocDSN::Ordonner(const std::function<int(const QString &Bloc)> &Rang)
{
    // Stability keeps blocks of equal rank, such as repeated occurrences of one code, in the order
    // they were added.
    std::stable_sort(BlocEnfants.begin(), BlocEnfants.end(),
                     [&Rang](const auto &a, const auto &b) { return Rang(a->Bloc) < Rang(b->Bloc); });
    for (const auto &enfant : BlocEnfants)
        enfant->Ordonner(Rang);
}

void TBlocDSN::Ecrire(QString &Texte, QStringView FinLigne) const
{
    // Rubrics come before children because LireBloc expects a block's own lines first.
    for (const TRubrique &r : Rubriques) {
        Texte += r.Code;
        Texte += u",'";
        // The stored ABC' loses its last character and is written between two fresh apostrophes;
        // an empty value has nothing to chop.
        Texte += QStringView(r.Valeur).chopped(r.Valeur.isEmpty() ? 0 : 1);
        Texte += u'\'';
        Texte += FinLigne;
    }
    for (const auto &enfant : BlocEnfants)
        enfant->Ecrire(Texte, FinLigne);
}

qsizetype TBlocDSN::NbLignesEcrites() const
{
    qsizetype n = Rubriques.size();
    for (const auto &enfant : BlocEnfants)
        n += enfant->NbLignesEcrites();
    return n;
}

bool TBlocDSN::MemeArbre(const TBlocDSN &Autre) const
{
    // Sizes are compared first so that the indexed loops below stay in range. Line numbers,
    // CibleId and HorsStructure play no part in the comparison.
    if (Bloc != Autre.Bloc || Rubriques.size() != Autre.Rubriques.size() ||
        BlocEnfants.size() != Autre.BlocEnfants.size())
        return false;
    for (qsizetype i = 0; i < Rubriques.size(); ++i)
        if (Rubriques[i].Code != Autre.Rubriques[i].Code || Rubriques[i].Valeur != Autre.Rubriques[i].Valeur)
            return false;
    for (size_t i = 0; i < BlocEnfants.size(); ++i)
        if (!BlocEnfants[i]->MemeArbre(*Autre.BlocEnfants[i]))
            return false;
    return true;
}
