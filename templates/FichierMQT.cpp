/*
 * Reads and writes template files: a prefix with the version, a fixed-size header, then one record
 * after another, each a type byte followed by the element's block. TChargerMQT turns the records
 * into bands and elements, wraps an Office or PDF document in a one-band template, and can lay a
 * style file over the result. Only when everything is loaded are the elements attached to their
 * bands. Writing goes the other way: the bands give the order of the records, the whole file is
 * built in memory, and EnregistrerModele replaces the target, compressed or not.
 */
#include "templates/FichierMQT.h"
#include "templates/OrdreEcriture.h"

#include "base/CodePages.h"
#include "base/PrivateTemp.h"
#include "base/QELZip.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

TEnregHeader TEnregHeader::Nouveau()
{
    TEnregHeader header;
    header.TypeAcces = TTypeAcces::taEnreg;
    header.NomEtat = u"Sans titre"_s;
    header.Auteur = u"Auteur inconnu"_s;
    header.TailleGrille = 1;
    return header;
}

// --- kinds

namespace {

QString Extension(const QString &Fichier)
{
    // A dot counts only after the last separator of either kind: "etat.mqt" gives ".MQT", while
    // "dossier.v2/etat" gives an empty string.
    const qsizetype separateur = std::max(Fichier.lastIndexOf(u'/'), Fichier.lastIndexOf(u'\\'));
    const qsizetype point = Fichier.lastIndexOf(u'.');
    return point > separateur ? Fichier.mid(point).toUpper() : QString();
}

} // namespace

bool EstFichierEtat(const QString &Fichier)
{
    // Only the first four characters are compared, so longer extensions such as ".mqt2" are
    // templates too.
    return Extension(Fichier).left(4) == u".MQT"_s;
}

bool EstFichierExcel(const QString &Fichier)
{
    const QString ext = Extension(Fichier);
    return ext == u".XLS"_s || ext == u".XLSX"_s || ext == u".XLSM"_s;
}

bool EstFichierWord(const QString &Fichier)
{
    const QString ext = Extension(Fichier);
    return ext == u".DOC"_s || ext == u".DOCX"_s;
}

bool EstFichierPDF(const QString &Fichier)
{
    return Extension(Fichier) == u".PDF"_s;
}

bool EstFichierCmt(const QString &Fichier)
{
    return Extension(Fichier) == u".CMT"_s;
}

bool EstClasseQR(const QString &Fichier)
{
    return Fichier.startsWith(u'*');
}

// The extension is tested before the leading star, so "*Etat.mqt" comes out as feMQT and not as
// feQuickRep.
TFormatEtat FormatFichier(const QString &Fichier)
{
    if (EstFichierEtat(Fichier))
        return TFormatEtat::feMQT;
    if (EstFichierExcel(Fichier))
        return TFormatEtat::feExcel;
    if (EstFichierWord(Fichier))
        return TFormatEtat::feWord;
    if (EstFichierPDF(Fichier))
        return TFormatEtat::fePDF;
    if (EstFichierCmt(Fichier))
        return TFormatEtat::feCmt;
    if (EstClasseQR(Fichier))
        return TFormatEtat::feQuickRep;
    return TFormatEtat::feInconnu;
}

// --- prefix and header

int LireVersion(const QByteArray &Debut)
{
    if (Debut.size() < kTaillePrefixe)
        return -1;
    // The version byte is read unsigned, so a value above 127 stays positive and cannot be
    // confused with the -1 that means "not a template".
    if (Debut.at(0) == 3 && Debut.mid(1, 3) == "MQT")
        return static_cast<unsigned char>(Debut.at(4));
    return -1;
}

int LireVersion(QIODevice &Fichier)
{
    // Reads from the current position and leaves the device just after the prefix; when too few
    // bytes remain, nothing is consumed.
    if (Fichier.size() - Fichier.pos() < kTaillePrefixe)
        return -1;
    return LireVersion(Fichier.read(kTaillePrefixe));
}

TEnregHeader LireEntete(int Version, TFluxMQT &Flux, const QString &Nom)
{
    // Up to version 4 the header has another length and another ending, so the right size must be
    // taken for the stream to stand on the first record afterwards.
    const int taille = Version <= 4 ? kTailleEnteteAncienne : kTailleEntete;
    const char *donnees = Flux.Prendre(taille);
    if (!donnees)
        throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, Nom);
    const TBlocLecture bloc(donnees, taille);
    TEnregHeader header;
    header.TypeAcces = static_cast<TTypeAcces>(bloc.Octet(0));
    header.UtiliserMDP = bloc.Booleen(1);
    // A text takes one byte more than its maximum length: 64 characters from offset 2 fill bytes 2
    // to 66, and the next text starts at 67.
    header.NomEtat = bloc.Chaine(2, 64);
    header.Auteur = bloc.Chaine(67, 64);
    header.MDP = bloc.Chaine(132, 64);
    header.Commentaires = bloc.Chaine(197, 255);
    header.Alias = bloc.Chaine(453, 255);
    header.Table = bloc.Chaine(709, 255);
    header.CheminCom = bloc.Chaine(965, 255);
    header.FichierCom = bloc.Chaine(1221, 255);
    if (Version <= 4) {
        const std::int32_t grille = bloc.Entier(1519);
        // The old header holds the grid in 32 bits, the field in 16. Without this test 70000 would
        // silently become 4464.
        if (grille < 0 || grille > 65535)
            throw ERangeError(u"Erreur de vérification d'étendue"_s);
        header.Orientation = 0;
        header.TailleGrille = static_cast<std::uint16_t>(grille);
    } else {
        // These bytes are kept as read so that OctetsEntete can write them back unchanged.
        header.Filler = bloc.Brut(1477, 42);
        header.Orientation = bloc.Octet(1519);
        header.TailleGrille = qFromLittleEndian<std::uint16_t>(donnees + 1520);
    }
    return header;
}

// Writes the current layout only, whatever version the header was read from: the grid goes out in
// 16 bits at 1520. The offsets must stay the same as in LireEntete.
QByteArray OctetsEntete(const TEnregHeader &Header)
{
    TBlocEcriture bloc(kTailleEntete);
    bloc.Octet(0, static_cast<std::uint8_t>(Header.TypeAcces));
    bloc.Booleen(1, Header.UtiliserMDP);
    bloc.Chaine(2, 64, Header.NomEtat);
    bloc.Chaine(67, 64, Header.Auteur);
    bloc.Chaine(132, 64, Header.MDP);
    bloc.Chaine(197, 255, Header.Commentaires);
    bloc.Chaine(453, 255, Header.Alias);
    bloc.Chaine(709, 255, Header.Table);
    bloc.Chaine(965, 255, Header.CheminCom);
    bloc.Chaine(1221, 255, Header.FichierCom);
    // Cut to 42 bytes so that it ends at 1518, just before the orientation.
    bloc.Brut(1477, Header.Filler.left(42));
    bloc.Octet(1519, Header.Orientation);
    qToLittleEndian<std::uint16_t>(Header.TailleGrille, bloc.Octets.data() + 1520);
    return bloc.Octets;
}

namespace {

// The prefix with the current version, then the header.
QByteArray OctetsDebut(const TEnregHeader &Header)
{
    // The escape ends before the M, which is not a hexadecimal digit, so the literal holds the
    // four bytes that LireVersion checks.
    QByteArray octets("\x03MQT", 4);
    octets.append(static_cast<char>(kVersionCourante));
    octets.append(OctetsEntete(Header));
    return octets;
}

} // namespace

// Writes at the device's current position, without seeking. A short write counts as a failure.
void EcrireEnteteEtat(QIODevice &Fichier, const TEnregHeader &Header)
{
    const QByteArray octets = OctetsDebut(Header);
    if (Fichier.write(octets) != octets.size())
        throw EInOutError(u"Écriture impossible : %1"_s.arg(Fichier.errorString()));
}

// --- reader

namespace {

// The caller owns the new element. A type byte not listed here gives null, which CreerComposant
// reports as a damaged file; a new record type must therefore be added here to be readable.
TCComposant *NouvelElement(int Type)
{
    switch (static_cast<TTypeEnreg>(Type)) {
    case TTypeEnreg::teLabel:
        return new TCLabel;
    case TTypeEnreg::teShape:
        return new TCShape;
    case TTypeEnreg::teImage:
        return new TCImage;
    case TTypeEnreg::teXLabel:
        return new TCXLabel;
    case TTypeEnreg::teBande:
        return new TCBande;
    case TTypeEnreg::teRubrique:
        return new TCRubrique;
    case TTypeEnreg::teRupture:
        return new TCRupture;
    case TTypeEnreg::teCalcul:
        return new TCCalcul;
    case TTypeEnreg::teChart:
        return new TCChart;
    case TTypeEnreg::teSysteme:
        return new TCSysteme;
    case TTypeEnreg::teLabelCourt:
        return new TCLabelCourt;
    case TTypeEnreg::teCalculDyna:
        return new TCCalculDyna;
    case TTypeEnreg::teDyna:
        return new TCDyna;
    case TTypeEnreg::teCommentaire:
        return new TCCommentaire;
    case TTypeEnreg::teLigneDer:
        return new TCLigneDer;
    case TTypeEnreg::teBouton:
        return new TCBouton;
    case TTypeEnreg::teOle:
        return new TCOle;
    default:
        return nullptr;
    }
}

// The record type names the class, and no class derives from these but those listed: cheaper than a
// dynamic_cast for every record of a large template.
bool EstBande(const TCComposant &Composant)
{
    const TTypeEnreg type = Composant.TypeEnreg();
    return type == TTypeEnreg::teBande || type == TTypeEnreg::teRupture;
}

bool EstCalcul(const TCComposant &Composant)
{
    const TTypeEnreg type = Composant.TypeEnreg();
    return type == TTypeEnreg::teCalcul || type == TTypeEnreg::teCalculDyna;
}

bool EstGraphe(const TCComposant &Composant)
{
    return Composant.TypeEnreg() == TTypeEnreg::teChart;
}

// The font's height in pixels on the screen, as the style's baseline rule compares them.
int HauteurPolice(const TFont &Police)
{
    // A negative size counts by its absolute value. Size 8 gives 10.67, rounded to 11; size 12
    // gives 16.
    return static_cast<int>(std::lround(std::abs(Police.Size) * 96.0 / 72.0));
}

} // namespace

// Takes the type byte, then lets the element read its own block. The end of the stream, an unknown
// type and a failure inside Lire all raise the same damaged-file error, and the half-read element
// is freed. The caller owns the result.
TCComposant *TChargerMQT::CreerComposant(int Version, TFluxMQT &Flux)
{
    const char *type = Flux.Prendre(1);
    std::unique_ptr<TCComposant> composant(type ? NouvelElement(static_cast<unsigned char>(*type)) : nullptr);
    if (!composant)
        throw EMoteurImpression(TCodeErreur::ceFichierEndommage, QString());
    composant->ImpressionMQT = ImpressionMQT;
    try {
        composant->Lire(Version, Flux);
    } catch (const Exception &) {
        throw EMoteurImpression(TCodeErreur::ceFichierEndommage, QString());
    }
    return composant.release();
}

namespace {

// The outermost reading run of this thread, null outside a run. Being per thread, it needs no
// lock, and threads do not share their bytes.
thread_local TLectureModelesUnique *LectureEnCours = nullptr;

} // namespace

TLectureModelesUnique::TLectureModelesUnique()
    : FPrecedente(LectureEnCours)
{
    // Nested runs share the outer one's bytes.
    LectureEnCours = FPrecedente ? FPrecedente : this;
}

TLectureModelesUnique::~TLectureModelesUnique()
{
    // For a nested run this puts the outer one back, so its bytes stay available; for the
    // outermost it ends the sharing. Runs must therefore end in the reverse order of their start.
    LectureEnCours = FPrecedente;
}

const QByteArray *TLectureModelesUnique::Lus(const QString &NomFichier)
{
    if (!LectureEnCours)
        return nullptr;
    // The name is compared as given: the same file under two spellings is read twice. The pointer
    // leads into the shared table, so it should be copied before anything else is kept there.
    const auto trouve = LectureEnCours->FOctets.constFind(NomFichier);
    return trouve == LectureEnCours->FOctets.cend() ? nullptr : &*trouve;
}

void TLectureModelesUnique::Garder(const QString &NomFichier, const QByteArray &Octets)
{
    if (LectureEnCours)
        LectureEnCours->FOctets.insert(NomFichier, Octets);
}

QByteArray TChargerMQT::LireOctets(const QString &NomFichier)
{
    // During a run a file is read from disk once; a change made to it meanwhile is not seen until
    // the run ends. Outside a run both helpers do nothing and the disk is read at each call.
    if (const QByteArray *lus = TLectureModelesUnique::Lus(NomFichier))
        return *lus;
    QByteArray octets = LireOctetsDuDisque(NomFichier);
    TLectureModelesUnique::Garder(NomFichier, octets);
    return octets;
}

QByteArray TChargerMQT::LireOctetsDuDisque(const QString &NomFichier)
{
    QFile fichier(NomFichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, NomFichier);
    QByteArray octets = fichier.readAll();
    fichier.close();
    // A zip archive starts "PK", as QELZip::EstFichierZip tells it; the file is read once either way.
    if (!octets.startsWith("PK"))
        return octets;
    QString lu = NomFichier;
    // Declared outside the block because the folder is deleted with this object, and the extracted
    // file is read after the block.
    std::unique_ptr<QTemporaryDir> extraction;
    {
        // Extracted into a folder of its own inside the private temporary folder, removed after
        // reading; the name the archive gives must be a bare file name.
        extraction = std::make_unique<QTemporaryDir>(PrivateTemp::Folder() + u"/mqt_XXXXXX"_s);
        const QString nom = QELZip::RetournerNomFichierDansZip(NomFichier);
        if (!extraction->isValid() || nom.isEmpty() || nom.contains(u'/') || nom.contains(u'\\') ||
            nom == u".."_s || !QELZip::ExtraireArchive(NomFichier, extraction->path(), QString(), false))
            throw EMoteurImpression(TCodeErreur::ceDecompressionImpossible, NomFichier);
        lu = extraction->path() + u'/' + nom;
        const QFileInfo info(lu);
        // The extracted entry must be a plain file: a symbolic link could lead the reading out of
        // the temporary folder.
        if (!info.isFile() || info.isSymLink())
            throw EMoteurImpression(TCodeErreur::ceDecompressionImpossible, NomFichier);
    }
    QFile extrait(lu);
    if (!extrait.open(QIODevice::ReadOnly))
        throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, NomFichier);
    return extrait.readAll();
}

// Works in two ways. With Style null it loads a template: header, bands and elements. With Style
// given it reads a style file: its header and bands are dropped, its esFDP elements join
// Composants, and the others go to Style as models. Returns true when no record carries a style
// anchor. On an exception, what was already added stays in the lists for the caller to free.
bool TChargerMQT::ChargerFichier(const QString &NomFichier, TListeComposants *Style,
                                 const QString &DocumentOffice)
{
    TFluxMQT flux(LireOctets(NomFichier));
    const char *prefixe = flux.Prendre(kTaillePrefixe);
    // The array only points at the stream's bytes, without a copy; it is used at once and not
    // kept.
    const int version = prefixe ? LireVersion(QByteArray::fromRawData(prefixe, kTaillePrefixe)) : -1;
    if (version < 0)
        throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, NomFichier);
    const TEnregHeader header = LireEntete(version, flux, NomFichier);
    if (!Style)
        Header = header;
    const QString dossier = QFileInfo(NomFichier).absolutePath();
    bool ancre = false;
    int positionStyle = 1;
    while (!flux.Fin()) {
        TCComposant *composant = CreerComposant(version, flux);
        composant->DossierModele = dossier;
        ancre = ancre || composant->AncreStyle != TEltStyle::esAucun;
        TCBande *bande = EstBande(*composant) ? static_cast<TCBande *>(composant) : nullptr;
        const bool fdp = composant->AncreStyle == TEltStyle::esFDP;
        if (!Style) {
            if (bande)
                Bandes->Ajoute(bande, true);
            else if (fdp && !FichierStyle.isEmpty())
                delete composant;
            else
                Composants->Ajoute(composant);
            continue;
        }
        if (bande) {
            delete composant;
        } else if (fdp) {
            auto *ole = dynamic_cast<TCOle *>(composant);
            // An OLE element of the style is only a place for the Office document; without a
            // document it is dropped.
            if (ole && DocumentOffice.isEmpty()) {
                delete composant;
                continue;
            }
            if (ole) {
                ole->AutoSize = true;
                ole->ChargerOle(DocumentOffice);
            }
            composant->ComposantStyle = true;
            // Inserted from position 1 on, ahead of the template's own elements and in the style
            // file's order.
            Composants->Insere(positionStyle++, composant);
        } else {
            Style->Ajoute(composant);
        }
    }
    return !ancre;
}

// Gives the document a template of one band, 748 by 1078, since it has no records to read.
void TChargerMQT::ChargerDocument()
{
    Header = TEnregHeader();
    Header.TypeAcces = TTypeAcces::taEnreg;
    Header.Orientation = 0;
    auto *bande = new TCBande;
    bande->Left = 0;
    bande->Top = 0;
    bande->Width = 748;
    bande->Height = 1078;
    Bandes->Ajoute(bande, true);
    // With a style file no OLE element is made here: Charger hands an Excel or Word document to
    // the style's own one through ChargerFichier.
    if (FichierStyle.isEmpty()) {
        auto *ole = new TCOle;
        ole->SetBoundsRect({0, 0, 748, 1078});
        ole->AutoSize = true;
        ole->FeuilleExcelComplete = true;
        ole->ImpressionMQT = ImpressionMQT;
        ole->DossierModele = QFileInfo(Fichier).absolutePath();
        // Comes after the size, the options and the folder, since the document is imaged from this
        // call.
        ole->ChargerOle(Fichier);
        Composants->Ajoute(ole);
    }
}

void TChargerMQT::AppliquerStyle(TListeComposants &Style)
{
    for (TCComposant *composant : Composants->Elements()) {
        if (composant->AncreStyle == TEltStyle::esAucun)
            continue;
        // The first model with the same anchor decides, and the search stops there even when the
        // two are of different kinds and nothing is copied. Texts, positions and sizes otherwise
        // stay the template's.
        for (TCComposant *modele : Style.Elements()) {
            if (modele->AncreStyle != composant->AncreStyle)
                continue;
            auto *label = dynamic_cast<TCLabel *>(composant);
            auto *labelStyle = dynamic_cast<TCLabel *>(modele);
            auto *figure = dynamic_cast<TCShape *>(composant);
            auto *figureStyle = dynamic_cast<TCShape *>(modele);
            if (label && labelStyle) {
                const int avant = HauteurPolice(label->Font);
                label->Font = labelStyle->Font;
                label->Color = labelStyle->Color;
                label->Transparent = labelStyle->Transparent;
                const int apres = HauteurPolice(label->Font);
                // The text keeps its baseline.
                if (apres != avant)
                    label->Top += avant - apres;
            } else if (figure && figureStyle) {
                figure->Brush = figureStyle->Brush;
                figure->Color = figureStyle->Brush.Color;
                figure->Pen = figureStyle->Pen;
                // Only a plain rectangle takes the rounded corners; lines, ellipses and the rest
                // keep their shape, and a rounded figure is not made square again.
                if (figure->Shape() == TCShapeType::cstRectangle &&
                    figureStyle->Shape() == TCShapeType::cstRoundRect)
                    figure->SetShape(TCShapeType::cstRoundRect);
            }
            break;
        }
    }
}

void TChargerMQT::Charger()
{
    // A name starting with a star is not a file, so there is nothing to look for on disk.
    if (!Fichier.startsWith(u'*')) {
        if (!QFileInfo::exists(Fichier))
            throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, Fichier);
        if (!FichierStyle.isEmpty() && !QFileInfo::exists(FichierStyle))
            throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, FichierStyle);
    }
    bool appliquer = false;
    const TFormatEtat format = FormatFichier(Fichier);
    switch (format) {
    case TFormatEtat::feMQT:
        // ChargerFichier returns true when nothing is anchored, hence the negation: a template
        // without anchors is left untouched by the style file.
        appliquer = !ChargerFichier(Fichier, nullptr, QString());
        break;
    case TFormatEtat::feExcel:
    case TFormatEtat::feWord:
    case TFormatEtat::fePDF:
        ChargerDocument();
        appliquer = true;
        break;
    // The remaining kinds load nothing and raise nothing; the lists stay as they were.
    default:
        break;
    }
    if (appliquer && !FichierStyle.isEmpty()) {
        TListeComposants style;
        const bool office = format == TFormatEtat::feExcel || format == TFormatEtat::feWord;
        try {
            ChargerFichier(FichierStyle, &style, office ? Fichier : QString());
        } catch (...) {
            // The models belong to this method and are freed by hand, on failure as well as after
            // use.
            style.DetruireComposants();
            throw;
        }
        if (style.NbComposants() > 0)
            AppliquerStyle(style);
        style.DetruireComposants();
    }
    // Must come last: the style file may have added elements to Composants, and they need their
    // band too.
    Bandes->TrouverComposantsEnfants(*Composants);
}

// The caller owns what the two lists receive and frees it with LibererModele, also after an
// exception, since the lists may then be partly filled.
TEnregHeader ChargerFichierEtat(const QString &Fichier, TListeBandes &Bandes, const QString &FichierStyle,
                                TListeComposants &Composants)
{
    TChargerMQT chargeur;
    chargeur.Fichier = Fichier;
    chargeur.FichierStyle = FichierStyle;
    chargeur.Bandes = &Bandes;
    chargeur.Composants = &Composants;
    chargeur.Charger();
    return chargeur.Header;
}

// The elements are destroyed through Composants, while the bands still list them as children.
// Those lists are therefore emptied before the bands are deleted, so that no band keeps a pointer
// to a freed element.
void LibererModele(TListeBandes &Bandes, TListeComposants &Composants)
{
    Composants.DetruireComposants();
    QList<TCComposant *> bandes = Bandes.Elements();
    Bandes.ToutEffacer();
    for (TCComposant *bande : bandes)
        static_cast<TCBande *>(bande)->ComposantsEnfants().ToutEffacer();
    qDeleteAll(bandes);
}

// Reads the style file as a style into lists of its own and returns the font of the first label
// anchored as esCommentaire, or nothing when there is none. The font is copied before all the
// elements are freed.
std::optional<TFont> FonteZoneCommentaire(const QString &FichierStyle)
{
    TListeBandes bandes;
    TListeComposants composants;
    TListeComposants style;
    TChargerMQT chargeur;
    chargeur.Bandes = &bandes;
    chargeur.Composants = &composants;
    chargeur.FichierStyle = FichierStyle;
    std::optional<TFont> police;
    try {
        chargeur.ChargerFichier(FichierStyle, &style, QString());
        for (TCComposant *composant : style.Elements())
            if (auto *label = dynamic_cast<TCLabel *>(composant);
                label && label->AncreStyle == TEltStyle::esCommentaire) {
                police = label->Font;
                break;
            }
    } catch (...) {
        style.DetruireComposants();
        LibererModele(bandes, composants);
        throw;
    }
    style.DetruireComposants();
    LibererModele(bandes, composants);
    return police;
}

// --- writer

QString LigneIndex(const TCComposant &Composant)
{
    // The order of the tests counts: TCSysteme is turned away with an empty line before the wider
    // TCChampDynamique test could give it one.
    if (auto *calculDyna = dynamic_cast<const TCCalculDyna *>(&Composant))
        return u"TCCALCULDYNA=%1"_s.arg(calculDyna->Code);
    if (auto *calcul = dynamic_cast<const TCCalcul *>(&Composant))
        return u"TCCALCUL=%1=%2"_s.arg(calcul->Code, QString(calcul->Formule).remove(u'\r').remove(u'\n'));
    if (auto *rubrique = dynamic_cast<const TCRubrique *>(&Composant))
        return u"TCRUBRIQUE=%1"_s.arg(rubrique->Code);
    if (dynamic_cast<const TCSysteme *>(&Composant))
        return QString();
    if (auto *dyna = dynamic_cast<const TCChampDynamique *>(&Composant))
        return u"TCDYNA=%1"_s.arg(dyna->Code);
    if (auto *ole = dynamic_cast<const TCOle *>(&Composant))
        return u"TCOLE=%1"_s.arg(ole->FichierDocument);
    return QString();
}

// Not a pure reading: it also changes the fields of break bands, see below. The calculated fields
// and charts of all bands come last, so they are read back after the other elements.
QList<TCComposant *> OrdreEcriture(TListeBandes &Bandes, bool AvecBandes)
{
    // Each band with its other children, then the calculated fields, then the charts.
    QList<TCComposant *> ordre;
    QList<TCComposant *> calculs;
    QList<TCComposant *> graphes;
    qsizetype nombre = 0;
    for (int i = 1; i <= Bandes.NbComposants(); ++i)
        nombre += 1 + Bandes.LComposant(i)->ComposantsEnfants().NbComposants();
    ordre.reserve(nombre);
    for (int i = 1; i <= Bandes.NbComposants(); ++i) {
        TCBande *bande = Bandes.LComposant(i);
        if (AvecBandes)
            ordre.append(bande);
        const bool rupture = bande->TypeEnreg() == TTypeEnreg::teRupture;
        for (TCComposant *composant : bande->ComposantsEnfants().Elements()) {
            if (EstCalcul(*composant)) {
                calculs.append(composant);
                continue;
            }
            if (EstGraphe(*composant)) {
                graphes.append(composant);
                continue;
            }
            // Writes into the live element, not into a copy: after saving, a TCRubrique of a break
            // band has lost its former NiveauTab.
            if (rupture && composant->TypeEnreg() == TTypeEnreg::teRubrique)
                static_cast<TCRubrique *>(composant)->NiveauTab = TNiveauTab::ntDispo;
            ordre.append(composant);
        }
    }
    ordre.append(calculs);
    ordre.append(graphes);
    return ordre;
}

void EcrireModele(QIODevice &Sortie, const TEnregHeader &Header, TListeBandes &Bandes, int Decalage,
                  QStringList *Index)
{
    const QList<TCComposant *> ordre = OrdreEcriture(Bandes, true);
    // Each record counts one byte more than its block, for the type: a text label takes 323. The
    // total only reserves memory.
    qsizetype taille = kTaillePrefixe + kTailleEntete;
    for (const TCComposant *composant : std::as_const(ordre))
        taille += 1 + composant->TailleEnreg();

    // Built in memory, then written at once.
    QByteArray contenu;
    contenu.reserve(taille);
    contenu.append(OctetsDebut(Header));
    for (TCComposant *composant : std::as_const(ordre)) {
        AjouterEnreg(*composant, contenu, Decalage);
        // Index may be null; elements without an index line are skipped.
        if (Index) {
            const QString ligne = LigneIndex(*composant);
            if (!ligne.isEmpty())
                Index->append(ligne);
        }
    }
    if (Sortie.write(contenu) != contenu.size())
        throw EInOutError(u"Écriture impossible : %1"_s.arg(Sortie.errorString()));
}

namespace {

QString NomIndex(const QString &Fichier)
{
    const QFileInfo info(Fichier);
    // Only the last extension is replaced: "etat.v2.mqt" gives "etat.v2.idx".
    return info.path() + u'/' + info.completeBaseName() + u".idx"_s;
}

} // namespace

// Without compression the template is written straight to its place. With it, the file is first
// written to a temporary folder and then archived under the final name, the former file waiting as
// ".sav" meanwhile.
void EnregistrerModele(const QString &Fichier, const TEnregHeader &Header, TListeBandes &Bandes,
                       const TOptionsEnregistrement &Options)
{
    std::unique_ptr<QTemporaryDir> dossierTemporaire;
    QString cible = Fichier;
    QStringList index;
    const QString fichierIndex = NomIndex(Fichier);
    try {
        if (Options.Compresser) {
            dossierTemporaire = std::make_unique<QTemporaryDir>(PrivateTemp::Folder() + u"/mqt_XXXXXX"_s);
            if (!dossierTemporaire->isValid())
                throw EInOutError(dossierTemporaire->errorString());
            // Keeps the final file name, so that the file handed to the archiver is already called
            // as the template.
            cible = dossierTemporaire->path() + u'/' + QFileInfo(Fichier).fileName();
        }
        // Removed even when no new index is asked for, or an old index would remain beside a
        // changed template.
        if (QFileInfo::exists(fichierIndex) && !QFile::remove(fichierIndex))
            throw EInOutError(fichierIndex);
        // Only a template with exactly one band is indexed.
        const bool indexer = Options.Indexer && Bandes.NbComposants() == 1;
        // QSaveFile replaces the target at commit only, so a failure before that leaves the
        // previous file whole.
        QSaveFile sortie(cible);
        if (!sortie.open(QIODevice::WriteOnly))
            throw EInOutError(sortie.errorString());
        EcrireModele(sortie, Header, Bandes, Options.Decalage, indexer ? &index : nullptr);
        if (!sortie.commit())
            throw EInOutError(sortie.errorString());
        if (indexer && !index.isEmpty()) {
            QSaveFile idx(fichierIndex);
            const QByteArray texte = CodePage::ToAnsi(index.join(u"\r\n"_s) + u"\r\n"_s);
            if (!idx.open(QIODevice::WriteOnly) || idx.write(texte) != texte.size() || !idx.commit())
                throw EInOutError(idx.errorString());
        }
    } catch (const EMoteurImpression &) {
        throw;
    } catch (const Exception &) {
        // Any other failure is reported under the name the caller gave, not that of the temporary
        // or index file.
        throw EMoteurImpression(TCodeErreur::ceEcritureImpossible, Fichier);
    }
    if (!Options.Compresser)
        return;
    const QFileInfo info(Fichier);
    const QString sauvegarde = info.path() + u'/' + info.completeBaseName() + u".sav"_s;
    // An older backup has to go first, since QFile::rename does not overwrite an existing file.
    QFile::remove(sauvegarde);
    if (QFileInfo::exists(Fichier) && !QFile::rename(Fichier, sauvegarde))
        throw EMoteurImpression(TCodeErreur::ceCompressionImpossible, Fichier);
    try {
        if (!QELZip::ArchiverFichier(Fichier, cible, QString(), QString(), QString(), false))
            throw EMoteurImpression(TCodeErreur::ceCompressionImpossible, Fichier);
    } catch (const Exception &) {
        // The previous file stays under its ".sav" name.
        QFile::remove(Fichier);
        throw EMoteurImpression(TCodeErreur::ceCompressionImpossible, Fichier);
    }
    // The backup is dropped only once the archive has been made.
    QFile::remove(sauvegarde);
}
