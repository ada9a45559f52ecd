#include "platform/richtext/LecteurRTF.h"

#include "base/CodePages.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <optional>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The face of text whose font the file does not name.
const QString kPoliceDefaut = u"Times New Roman"_s;

enum TMot {
    mInconnu,
    // destinations
    mFonttbl,
    mColortbl,
    mPict,
    mBkmkstart,
    mBkmkend,
    mShppict,
    mIgnorer,
    // fields
    mField,
    mFldinst,
    mFldrslt,
    mChpgn,
    // simple lists
    mPn,
    mPnlvlblt,
    mPnlvlbody,
    mPndec,
    mPnlcltr,
    mPnucltr,
    mPnlcrm,
    mPnucrm,
    mListtable,
    mList,
    mListlevel,
    mLevelnfc,
    mListid,
    mListoverridetable,
    mListoverride,
    mLs,
    mIlvl,
    // tables
    mTrowd,
    mCellx,
    mCell,
    mRow,
    mIntbl,
    mTrgaph,
    mClcbpat,
    mCbpat,
    mBordure,
    mBrdrw,
    mNestcell,
    // paragraphs
    mPard,
    mPar,
    mSect,
    mQl,
    mQr,
    mQc,
    mQj,
    mLi,
    mRi,
    mFi,
    mSb,
    mSa,
    mSl,
    mSlmult,
    mTx,
    mTqr,
    mTqc,
    mTqdec,
    mPagebb,
    mPage,
    mLine,
    mTab,
    // characters
    mPlain,
    mB,
    mI,
    mUl,
    mUlnone,
    mStrike,
    mFs,
    mF,
    mCf,
    mCb,
    mSuper,
    mSub,
    mNosupersub,
    mUc,
    mU,
    mEmdash,
    mEndash,
    mBullet,
    mLquote,
    mRquote,
    mLdblquote,
    mRdblquote,
    mEmspace,
    mEnspace,
    // font and colour tables
    mRed,
    mGreen,
    mBlue,
    mDeff,
    // page
    mPaperw,
    mPaperh,
    mMargl,
    mMargr,
    mMargt,
    mMargb,
    mLandscape,
    // pictures
    mPicw,
    mPich,
    mPicwgoal,
    mPichgoal,
    mPicscalex,
    mPicscaley,
    mPngblip,
    mJpegblip,
    mAutreImage,
    mBin,
};

const QHash<QByteArray, TMot> &Mots()
{
    static const QHash<QByteArray, TMot> mots = [] {
        QHash<QByteArray, TMot> m{{"fonttbl", mFonttbl},
                                  {"colortbl", mColortbl},
                                  {"pict", mPict},
                                  {"bkmkstart", mBkmkstart},
                                  {"bkmkend", mBkmkend},
                                  {"shppict", mShppict},
                                  {"field", mField},
                                  {"fldinst", mFldinst},
                                  {"fldrslt", mFldrslt},
                                  {"chpgn", mChpgn},
                                  {"pn", mPn},
                                  {"pnlvlblt", mPnlvlblt},
                                  {"pnlvlbody", mPnlvlbody},
                                  {"pndec", mPndec},
                                  {"pnlcltr", mPnlcltr},
                                  {"pnucltr", mPnucltr},
                                  {"pnlcrm", mPnlcrm},
                                  {"pnucrm", mPnucrm},
                                  {"listtable", mListtable},
                                  {"list", mList},
                                  {"listlevel", mListlevel},
                                  {"levelnfc", mLevelnfc},
                                  {"levelnfcn", mLevelnfc},
                                  {"listid", mListid},
                                  {"listoverridetable", mListoverridetable},
                                  {"listoverride", mListoverride},
                                  {"ls", mLs},
                                  {"ilvl", mIlvl},
                                  {"trowd", mTrowd},
                                  {"cellx", mCellx},
                                  {"cell", mCell},
                                  {"row", mRow},
                                  {"intbl", mIntbl},
                                  {"trgaph", mTrgaph},
                                  {"clcbpat", mClcbpat},
                                  {"cbpat", mCbpat},
                                  {"brdrw", mBrdrw},
                                  {"nestcell", mNestcell},
                                  {"pard", mPard},
                                  {"par", mPar},
                                  {"sect", mSect},
                                  {"ql", mQl},
                                  {"qr", mQr},
                                  {"qc", mQc},
                                  {"qj", mQj},
                                  {"li", mLi},
                                  {"ri", mRi},
                                  {"fi", mFi},
                                  {"sb", mSb},
                                  {"sa", mSa},
                                  {"sl", mSl},
                                  {"slmult", mSlmult},
                                  {"tx", mTx},
                                  {"tqr", mTqr},
                                  {"tqc", mTqc},
                                  {"tqdec", mTqdec},
                                  {"pagebb", mPagebb},
                                  {"page", mPage},
                                  {"line", mLine},
                                  {"tab", mTab},
                                  {"plain", mPlain},
                                  {"b", mB},
                                  {"i", mI},
                                  {"ulnone", mUlnone},
                                  {"strike", mStrike},
                                  {"fs", mFs},
                                  {"f", mF},
                                  {"cf", mCf},
                                  {"cb", mCb},
                                  {"highlight", mCb},
                                  {"super", mSuper},
                                  {"sub", mSub},
                                  {"nosupersub", mNosupersub},
                                  {"uc", mUc},
                                  {"u", mU},
                                  {"emdash", mEmdash},
                                  {"endash", mEndash},
                                  {"bullet", mBullet},
                                  {"lquote", mLquote},
                                  {"rquote", mRquote},
                                  {"ldblquote", mLdblquote},
                                  {"rdblquote", mRdblquote},
                                  {"emspace", mEmspace},
                                  {"enspace", mEnspace},
                                  {"red", mRed},
                                  {"green", mGreen},
                                  {"blue", mBlue},
                                  {"deff", mDeff},
                                  {"paperw", mPaperw},
                                  {"paperh", mPaperh},
                                  {"margl", mMargl},
                                  {"margr", mMargr},
                                  {"margt", mMargt},
                                  {"margb", mMargb},
                                  {"landscape", mLandscape},
                                  {"picw", mPicw},
                                  {"pich", mPich},
                                  {"picwgoal", mPicwgoal},
                                  {"pichgoal", mPichgoal},
                                  {"picscalex", mPicscalex},
                                  {"picscaley", mPicscaley},
                                  {"pngblip", mPngblip},
                                  {"jpegblip", mJpegblip},
                                  {"bin", mBin}};
        // Underlines of every style read as underlined.
        for (const char *u :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            m.insert(u, mUl);
        for (const char *b : {"clbrdrt", "clbrdrb", "clbrdrl", "clbrdrr", "trbrdrt", "trbrdrb", "trbrdrl",
                              "trbrdrr", "trbrdrh", "trbrdrv"})
            m.insert(b, mBordure);
        for (const char *i : {"wmetafile", "emfblip", "dibitmap", "wbitmap", "macpict", "pmmetafile"})
            m.insert(i, mAutreImage);
        // Destinations whose content is not text of the document.
        for (const char *d : {"stylesheet",
                              "info",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "nonshppict",
                              "rsidtbl",
                              "generator",
                              "filetbl",
                              "revtbl",
                              "xmlnstbl",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "pgdsctbl",
                              "private",
                              "userprops",
                              "docvar",
                              "pntext",
                              "listtext",
                              "txe",
                              "xe",
                              "tc",
                              "annotation",
                              "atnid",
                              "atnauthor",
                              "shpinst",
                              "objdata",
                              "mmathPr",
                              "defchp",
                              "defpap",
                              "template",
                              "pgptbl",
                              "protusertbl",
                              "fchars",
                              "lchars"})
            m.insert(d, mIgnorer);
        return m;
    }();
    return mots;
}

enum TDestination {
    dTexte,
    dIgnorer,
    dPolices,
    dCouleurs,
    dImage,
    dSignetDebut,
    dSignetFin,
    dInstruction,
    dListe,
    // The list table: the lists, their levels, and the overrides that paragraphs name by "\\ls".
    dTableListes,
    dDefListe,
    dNiveauListe,
    dTableSurcharges,
    dSurcharge
};

// What a group carries: its destination and the character and paragraph properties in effect.
struct TEtat
{
    TDestination Dest = dTexte;
    bool Etoile = false;
    int Uc = 1;
    // characters
    bool Gras = false, Italique = false, Souligne = false, Barre = false;
    int Position = 0; // 1 superscript, -1 subscript
    int DemiPoints = 24;
    int Police = -1;
    int Couleur = 0;
    int Fond = 0;
    // paragraphs
    int FondParagraphe = 0; // the shading's colour index
    Qt::Alignment Alignement = Qt::AlignLeft;
    int Li = 0, Ri = 0, Fi = 0, Sb = 0, Sa = 0, Sl = 0;
    bool SlMult = false;
    bool DansTable = false;
    bool SautAvant = false;
    QTextOption::TabType TypeTab = QTextOption::LeftTab;
    QList<std::pair<int, QTextOption::TabType>> Tabs;
    // Within the result of a page-number or page-count field: its kind.
    QString Champ;
    // The paragraph's list style (a QTextListFormat::Style), 0 outside a list.
    int Liste = 0;
    // The list override ("\\ls") and level ("\\ilvl") of the paragraph, 0 when none.
    int Ls = 0;
    int Niveau = 0;
};

struct TMorceau
{
    QString Texte;
    QTextCharFormat Format;
    int IdFormat = -1; // -1: a picture
};

struct TParagraphe
{
    QTextBlockFormat Bloc;
    QTextCharFormat Marque; // the format of the paragraph mark
    std::vector<TMorceau> Morceaux;
    bool SautAvant = false;
    int Liste = 0;
    int Niveau = 0; // the list level, from 0
};

using TCellule = std::vector<TParagraphe>;

struct TDefLigne
{
    std::vector<int> Cellx;
    std::vector<int> Fonds; // each cell's shading colour index, beside Cellx
    int FondSuivant = 0;    // the shading named before the next "\\cellx"
    int Gap = 0;
    bool Bordure = false;
    int LargeurBordure = 0;
};

struct TLigne
{
    std::vector<TCellule> Cellules;
    TDefLigne Def;
};

struct TTable
{
    std::vector<TLigne> Lignes;
};

using TElement = std::variant<TParagraphe, TTable>;

struct TImage
{
    QByteArray Octets;
    int Quartet = -1;
    bool Connue = false; // PNG or JPEG
    int Picw = 0, Pich = 0, Wgoal = 0, Hgoal = 0, ScaleX = 100, ScaleY = 100;
};

int Borner(qint64 v, int mini, int maxi)
{
    return static_cast<int>(std::clamp<qint64>(v, mini, maxi));
}

// The list style of a level's number kind ("\\levelnfc"); 0 for a level without numbers.
int StyleNumerotation(int Nfc)
{
    switch (Nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23:
        return QTextListFormat::ListDisc;
    case 255:
        return 0;
    default:
        return QTextListFormat::ListDecimal;
    }
}

class TLecteur
{
public:
    TLecteur(const QByteArray &Texte, double Dpi)
        : FDebut(Texte.constData())
        , FFin(Texte.constData() + Texte.size())
        , FDpi(Dpi)
    {}

    void Analyser();
    void Construire(QTextDocument &Document);

    TMiseEnPageRTF Page;

private:
    void Empiler();
    void Depiler();
    void MotControle();
    void Traiter(TMot Mot, bool AParam, int Param);
    void Octet(uchar c);
    void Caractere(QChar c);
    void AjouterTexte(QChar c);
    void MettreAJourFormat();
    QTextBlockFormat Bloc() const;
    TParagraphe FinirParagraphe();
    void Par();
    void Cell();
    void Row();
    void FermerTable();
    void Page_();
    void TerminerImage();
    void Quartet(uchar c);
    void AjouterOctetImage(char o);
    void Terminer();
    void ConstruireParagraphe(QTextCursor &Curseur, const TParagraphe &P, bool Frais);
    double Px(double Twips) const { return FormatRTF::TwipsVersPixels(Twips, FDpi); }
    QColor Couleur(int Index) const
    {
        return Index >= 0 && Index < FCouleurs.size() ? FCouleurs.at(Index) : QColor();
    }

    const char *FDebut;
    const char *FFin;
    const char *p = nullptr;
    double FDpi;

    TEtat e;
    std::vector<TEtat> FPile;
    int FASauter = 0;
    int FDeff = 0;

    QHash<int, QString> FPolices;
    int FNumeroPolice = 0;
    QString FNom;
    QList<QColor> FCouleurs;
    int FRouge = -1, FVert = -1, FBleu = -1;
    QStringList FSignets;
    QString FInstruction; // the current field's instruction
    int FListeLue = 0;    // the style of the "\\pn" group being read
    // The lists open at each level, the previous paragraph's at the deepest: a paragraph of a lower
    // level goes on with its level's list, so numbering resumes after sub-items.
    std::vector<QTextList *> FListes;
    // The list table: the style of each level by list id, the list id of each override.
    QHash<int, std::vector<int>> FDefListes;
    QHash<int, int> FSurcharges;
    std::vector<int> FNiveauxLus;
    int FIdListeLu = 0;
    int FNfcLu = 0;
    int FLsLu = 0;
    TImage FImage;
    std::vector<std::pair<QString, QByteArray>> FImages;

    bool FFormatSale = true;
    QTextCharFormat FFormat;
    int FIdFormat = 0;

    TParagraphe FParagraphe;
    std::vector<TElement> FElements;
    std::optional<TTable> FTable;
    TLigne FLigne;
    TCellule FCellule;
    TDefLigne FDef;
};

void TLecteur::Analyser()
{
    p = FDebut;
    while (p < FFin && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
        ++p;
    if (FFin - p < 5 || qstrncmp(p, "{\\rtf", 5) != 0)
        throw ERTFInvalide(u"Le texte n'est pas un document RTF."_s);
    while (p < FFin) {
        const char c = *p++;
        switch (c) {
        case '{':
            Empiler();
            break;
        case '}':
            if (FPile.size() <= 1) {
                // The document's own group ends: what follows is not part of it.
                FPile.clear();
                Terminer();
                return;
            }
            Depiler();
            break;
        case '\\':
            MotControle();
            break;
        case '\r':
        case '\n':
        case '\0':
            break;
        default:
            Octet(static_cast<uchar>(c));
        }
    }
    Terminer();
}

void TLecteur::Empiler()
{
    if (static_cast<int>(FPile.size()) >= LecteurRTF::kProfondeurMax)
        throw ERTFInvalide(u"Le document RTF imbrique plus de %1 groupes : il est endommagé."_s.arg(
            LecteurRTF::kProfondeurMax));
    FPile.push_back(e);
    e.Etoile = false;
    FASauter = 0;
}

void TLecteur::Depiler()
{
    const TEtat fini = e;
    e = FPile.back();
    FPile.pop_back();
    FASauter = 0;
    FFormatSale = true;
    if (fini.Dest == e.Dest)
        return;
    switch (fini.Dest) {
    case dPolices:
        if (!FNom.trimmed().isEmpty())
            FPolices.insert(FNumeroPolice, FNom.trimmed());
        FNom.clear();
        break;
    case dImage:
        TerminerImage();
        break;
    case dSignetDebut:
        if (const QString nom = FNom.trimmed(); !nom.isEmpty() && !FSignets.contains(nom))
            FSignets.append(nom);
        FNom.clear();
        break;
    case dSignetFin:
        FSignets.removeAll(FNom.trimmed());
        FNom.clear();
        break;
    case dListe:
        // The list style belongs to the paragraph the group sits in.
        e.Liste = FListeLue;
        break;
    case dNiveauListe:
        if (FNiveauxLus.size() < 9)
            FNiveauxLus.push_back(StyleNumerotation(FNfcLu));
        break;
    case dDefListe:
        if (FDefListes.size() < 10000)
            FDefListes.insert(FIdListeLu, std::move(FNiveauxLus));
        FNiveauxLus.clear();
        break;
    case dSurcharge:
        if (FSurcharges.size() < 10000)
            FSurcharges.insert(FLsLu, FIdListeLu);
        break;
    default:
        break;
    }
}

void TLecteur::MotControle()
{
    if (p >= FFin)
        return;
    const char c = *p;
    if (!std::isalpha(static_cast<uchar>(c))) {
        ++p;
        switch (c) {
        case '\'': {
            int v = 0;
            int n = 0;
            while (n < 2 && p < FFin && std::isxdigit(static_cast<uchar>(*p))) {
                const char h = *p++;
                v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++n;
            }
            if (n > 0)
                Octet(static_cast<uchar>(v));
            break;
        }
        case '\\':
        case '{':
        case '}':
            Octet(static_cast<uchar>(c));
            break;
        case '~':
            Caractere(QChar(0x00A0));
            break;
        case '_':
            Caractere(QChar(0x2011));
            break;
        case '*':
            e.Etoile = true;
            break;
        case '\r':
        case '\n':
            if (e.Dest == dTexte)
                Par();
            break;
        case '\t':
            Caractere(u'\t');
            break;
        default:
            break;
        }
        return;
    }
    const char *debut = p;
    while (p < FFin && std::isalpha(static_cast<uchar>(*p)))
        ++p;
    const qsizetype longueur = p - debut;
    bool aParam = false;
    qint64 param = 0;
    if (p < FFin && (*p == '-' || std::isdigit(static_cast<uchar>(*p)))) {
        const bool negatif = *p == '-';
        if (negatif)
            ++p;
        int chiffres = 0;
        while (p < FFin && std::isdigit(static_cast<uchar>(*p))) {
            if (chiffres++ < 10)
                param = param * 10 + (*p - '0');
            ++p;
        }
        aParam = chiffres > 0;
        if (negatif)
            param = -param;
    }
    if (p < FFin && *p == ' ')
        ++p;
    const TMot mot =
        longueur <= 32 ? Mots().value(QByteArray::fromRawData(debut, longueur), mInconnu) : mInconnu;
    const int valeur = Borner(param, -2'000'000'000, 2'000'000'000);
    if (e.Etoile) {
        e.Etoile = false;
        if (mot != mBkmkstart && mot != mBkmkend && mot != mShppict && mot != mFldinst && mot != mPn &&
            mot != mListtable && mot != mListoverridetable) {
            if (mot == mBin)
                Traiter(mot, aParam, valeur);
            e.Dest = dIgnorer;
            return;
        }
    }
    Traiter(mot, aParam, valeur);
}

void TLecteur::Traiter(TMot Mot, bool AParam, int Param)
{
    const int v = AParam ? Param : 1;
    if (Mot == mBin) {
        // Raw bytes: a picture's data, skipped anywhere else.
        const qsizetype n = std::min<qsizetype>(std::max(Param, 0), FFin - p);
        if (e.Dest == dImage) {
            if (FImage.Octets.size() + n > LecteurRTF::kOctetsImageMax)
                throw ERTFInvalide(
                    u"Une image du document RTF dépasse %1 octets."_s.arg(LecteurRTF::kOctetsImageMax));
            FImage.Octets.append(p, n);
        }
        p += n;
        return;
    }
    switch (e.Dest) {
    case dIgnorer:
    case dSignetDebut:
    case dSignetFin:
    case dInstruction:
        return;
    case dListe:
        switch (Mot) {
        case mPnlvlblt:
            FListeLue = QTextListFormat::ListDisc;
            break;
        case mPndec:
            FListeLue = QTextListFormat::ListDecimal;
            break;
        case mPnlcltr:
            FListeLue = QTextListFormat::ListLowerAlpha;
            break;
        case mPnucltr:
            FListeLue = QTextListFormat::ListUpperAlpha;
            break;
        case mPnlcrm:
            FListeLue = QTextListFormat::ListLowerRoman;
            break;
        case mPnucrm:
            FListeLue = QTextListFormat::ListUpperRoman;
            break;
        default:
            break;
        }
        return;
    case dTableListes:
        if (Mot == mList) {
            e.Dest = dDefListe;
            FNiveauxLus.clear();
            FIdListeLu = 0;
        }
        return;
    case dDefListe:
        if (Mot == mListlevel) {
            e.Dest = dNiveauListe;
            FNfcLu = 0;
        } else if (Mot == mListid) {
            FIdListeLu = Param;
        }
        return;
    case dNiveauListe:
        if (Mot == mLevelnfc)
            FNfcLu = Param;
        return;
    case dTableSurcharges:
        if (Mot == mListoverride) {
            e.Dest = dSurcharge;
            FIdListeLu = FLsLu = 0;
        }
        return;
    case dSurcharge:
        if (Mot == mListid)
            FIdListeLu = Param;
        else if (Mot == mLs)
            FLsLu = Param;
        return;
    case dPolices:
        if (Mot == mF)
            FNumeroPolice = Param;
        return;
    case dCouleurs:
        if (Mot == mRed)
            FRouge = Borner(Param, 0, 255);
        else if (Mot == mGreen)
            FVert = Borner(Param, 0, 255);
        else if (Mot == mBlue)
            FBleu = Borner(Param, 0, 255);
        return;
    case dImage:
        switch (Mot) {
        case mPicw:
            FImage.Picw = Param;
            break;
        case mPich:
            FImage.Pich = Param;
            break;
        case mPicwgoal:
            FImage.Wgoal = Param;
            break;
        case mPichgoal:
            FImage.Hgoal = Param;
            break;
        case mPicscalex:
            FImage.ScaleX = Borner(Param, 1, 10000);
            break;
        case mPicscaley:
            FImage.ScaleY = Borner(Param, 1, 10000);
            break;
        case mPngblip:
        case mJpegblip:
            FImage.Connue = true;
            break;
        case mAutreImage:
            FImage.Connue = false;
            break;
        default:
            break;
        }
        return;
    case dTexte:
        break;
    }

    switch (Mot) {
    case mInconnu:
    case mShppict:
        break;
    case mIgnorer:
        e.Dest = dIgnorer;
        break;
    case mFonttbl:
        e.Dest = dPolices;
        FNom.clear();
        break;
    case mColortbl:
        e.Dest = dCouleurs;
        FRouge = FVert = FBleu = -1;
        break;
    case mPict:
        e.Dest = dImage;
        FImage = TImage();
        break;
    case mBkmkstart:
        e.Dest = dSignetDebut;
        FNom.clear();
        break;
    case mBkmkend:
        e.Dest = dSignetFin;
        FNom.clear();
        break;
    case mField:
        FInstruction.clear();
        break;
    case mFldinst:
        e.Dest = dInstruction;
        break;
    case mPn:
        e.Dest = dListe;
        FListeLue = QTextListFormat::ListDecimal;
        break;
    case mListtable:
        e.Dest = dTableListes;
        break;
    case mListoverridetable:
        e.Dest = dTableSurcharges;
        break;
    case mLs:
        e.Ls = std::max(Param, 0);
        break;
    case mIlvl:
        e.Niveau = Borner(Param, 0, 8);
        break;
    case mFldrslt: {
        // Only the page fields are kept as fields; the others leave their result as text.
        const QString nom = FInstruction.trimmed().section(u' ', 0, 0).toUpper();
        e.Champ = nom == FormatRTF::kChampPage || nom == FormatRTF::kChampNombrePages ? nom : QString();
        FFormatSale = true;
        break;
    }
    case mChpgn:
        if (e.Dest == dTexte) {
            const QString avant = e.Champ;
            e.Champ = FormatRTF::kChampPage;
            FFormatSale = true;
            AjouterTexte(u'1');
            e.Champ = avant;
            FFormatSale = true;
        }
        break;
    // tables
    case mTrowd:
        FDef = TDefLigne();
        break;
    case mCellx:
        if (FDef.Cellx.size() < 64) {
            FDef.Cellx.push_back(Borner(Param, 0, 200000));
            FDef.Fonds.push_back(FDef.FondSuivant);
        }
        FDef.FondSuivant = 0;
        break;
    case mTrgaph:
        FDef.Gap = Borner(Param, 0, 5000);
        break;
    case mClcbpat:
        FDef.FondSuivant = Param;
        break;
    case mCbpat:
        e.FondParagraphe = Param;
        break;
    case mBordure:
        FDef.Bordure = true;
        break;
    case mBrdrw:
        FDef.LargeurBordure = Borner(Param, 0, 500);
        break;
    case mIntbl:
        e.DansTable = true;
        break;
    case mCell:
        Cell();
        break;
    case mNestcell:
        Par();
        break;
    case mRow:
        Row();
        break;
    // paragraphs
    case mPard:
        e.Alignement = Qt::AlignLeft;
        e.Li = e.Ri = e.Fi = e.Sb = e.Sa = e.Sl = 0;
        e.SlMult = false;
        e.DansTable = false;
        e.SautAvant = false;
        e.TypeTab = QTextOption::LeftTab;
        e.Tabs.clear();
        e.Liste = 0;
        e.Ls = e.Niveau = 0;
        e.FondParagraphe = 0;
        break;
    case mPar:
        Par();
        break;
    case mSect:
        if (!FParagraphe.Morceaux.empty())
            Par();
        break;
    case mQl:
        e.Alignement = Qt::AlignLeft;
        break;
    case mQr:
        e.Alignement = Qt::AlignRight;
        break;
    case mQc:
        e.Alignement = Qt::AlignHCenter;
        break;
    case mQj:
        e.Alignement = Qt::AlignJustify;
        break;
    case mLi:
        e.Li = Borner(Param, -100000, 100000);
        break;
    case mRi:
        e.Ri = Borner(Param, -100000, 100000);
        break;
    case mFi:
        e.Fi = Borner(Param, -100000, 100000);
        break;
    case mSb:
        e.Sb = Borner(Param, 0, 100000);
        break;
    case mSa:
        e.Sa = Borner(Param, 0, 100000);
        break;
    case mSl:
        e.Sl = Borner(Param, -100000, 100000);
        break;
    case mSlmult:
        e.SlMult = v != 0;
        break;
    case mTqr:
        e.TypeTab = QTextOption::RightTab;
        break;
    case mTqc:
        e.TypeTab = QTextOption::CenterTab;
        break;
    case mTqdec:
        e.TypeTab = QTextOption::DelimiterTab;
        break;
    case mTx:
        if (e.Tabs.size() < 64)
            e.Tabs.append({Borner(Param, 0, 200000), e.TypeTab});
        e.TypeTab = QTextOption::LeftTab;
        break;
    case mPagebb:
        e.SautAvant = v != 0;
        break;
    case mPage:
        Page_();
        break;
    case mLine:
        Caractere(QChar(QChar::LineSeparator));
        break;
    case mTab:
        Caractere(u'\t');
        break;
    // characters
    case mPlain:
        e.Gras = e.Italique = e.Souligne = e.Barre = false;
        e.Position = 0;
        e.DemiPoints = 24;
        e.Police = -1;
        e.Couleur = e.Fond = 0;
        FFormatSale = true;
        break;
    case mB:
        e.Gras = v != 0;
        FFormatSale = true;
        break;
    case mI:
        e.Italique = v != 0;
        FFormatSale = true;
        break;
    case mUl:
        e.Souligne = v != 0;
        FFormatSale = true;
        break;
    case mUlnone:
        e.Souligne = false;
        FFormatSale = true;
        break;
    case mStrike:
        e.Barre = v != 0;
        FFormatSale = true;
        break;
    case mFs:
        e.DemiPoints = AParam ? Borner(Param, 2, 3276) : 24;
        FFormatSale = true;
        break;
    case mF:
        e.Police = Param;
        FFormatSale = true;
        break;
    case mCf:
        e.Couleur = Param;
        FFormatSale = true;
        break;
    case mCb:
        e.Fond = Param;
        FFormatSale = true;
        break;
    case mSuper:
        e.Position = 1;
        FFormatSale = true;
        break;
    case mSub:
        e.Position = -1;
        FFormatSale = true;
        break;
    case mNosupersub:
        e.Position = 0;
        FFormatSale = true;
        break;
    case mUc:
        e.Uc = Borner(Param, 0, 10);
        break;
    case mU:
        Caractere(QChar(static_cast<char16_t>(Param < 0 ? Param + 65536 : Param)));
        FASauter = e.Uc;
        break;
    case mEmdash:
        Caractere(QChar(0x2014));
        break;
    case mEndash:
        Caractere(QChar(0x2013));
        break;
    case mBullet:
        Caractere(QChar(0x2022));
        break;
    case mLquote:
        Caractere(QChar(0x2018));
        break;
    case mRquote:
        Caractere(QChar(0x2019));
        break;
    case mLdblquote:
        Caractere(QChar(0x201C));
        break;
    case mRdblquote:
        Caractere(QChar(0x201D));
        break;
    case mEmspace:
        Caractere(QChar(0x2003));
        break;
    case mEnspace:
        Caractere(QChar(0x2002));
        break;
    case mDeff:
        FDeff = Param;
        FFormatSale = true;
        break;
    // page
    case mPaperw:
        Page.LargeurPapier = Borner(Param, 1, 200000);
        break;
    case mPaperh:
        Page.HauteurPapier = Borner(Param, 1, 200000);
        break;
    case mMargl:
        Page.MargeGauche = Borner(Param, 0, 100000);
        break;
    case mMargr:
        Page.MargeDroite = Borner(Param, 0, 100000);
        break;
    case mMargt:
        Page.MargeHaut = Borner(Param, 0, 100000);
        break;
    case mMargb:
        Page.MargeBas = Borner(Param, 0, 100000);
        break;
    case mLandscape:
        Page.Paysage = true;
        break;
    default:
        break;
    }
}

void TLecteur::Octet(uchar c)
{
    if (e.Dest == dImage) {
        Quartet(c);
        return;
    }
    Caractere(c < 0x80 ? QChar(char16_t(c)) : CodePage::AnsiChar(c));
}

void TLecteur::Caractere(QChar c)
{
    if (FASauter > 0) {
        --FASauter;
        return;
    }
    switch (e.Dest) {
    case dTexte:
        AjouterTexte(c);
        break;
    case dPolices:
        if (c == u';') {
            if (!FNom.trimmed().isEmpty())
                FPolices.insert(FNumeroPolice, FNom.trimmed());
            FNom.clear();
        } else if (FNom.size() < 256) {
            FNom += c;
        }
        break;
    case dCouleurs:
        if (c == u';') {
            FCouleurs.append(FRouge < 0 && FVert < 0 && FBleu < 0
                                 ? QColor()
                                 : QColor(std::max(FRouge, 0), std::max(FVert, 0), std::max(FBleu, 0)));
            FRouge = FVert = FBleu = -1;
        }
        break;
    case dSignetDebut:
    case dSignetFin:
        if (FNom.size() < 256)
            FNom += c;
        break;
    case dInstruction:
        if (FInstruction.size() < 256)
            FInstruction += c;
        break;
    case dListe:
    case dTableListes:
    case dDefListe:
    case dNiveauListe:
    case dTableSurcharges:
    case dSurcharge:
    case dImage:
    case dIgnorer:
        break;
    }
}

void TLecteur::Quartet(uchar c)
{
    int v;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return;
    if (FImage.Quartet < 0) {
        FImage.Quartet = v;
        return;
    }
    AjouterOctetImage(static_cast<char>(FImage.Quartet * 16 + v));
    FImage.Quartet = -1;
}

void TLecteur::AjouterOctetImage(char o)
{
    if (FImage.Octets.size() >= LecteurRTF::kOctetsImageMax)
        throw ERTFInvalide(
            u"Une image du document RTF dépasse %1 octets."_s.arg(LecteurRTF::kOctetsImageMax));
    FImage.Octets.append(o);
}

void TLecteur::TerminerImage()
{
    TImage image = std::move(FImage);
    FImage = TImage();
    if (!image.Connue || image.Octets.isEmpty())
        return;
    QBuffer tampon(&image.Octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    const QSize taille = lecteur.size();
    // A picture whose header does not read is left out, the text around it kept.
    if (!taille.isValid() || taille.isEmpty())
        return;
    if (static_cast<qint64>(taille.width()) * taille.height() > LecteurRTF::kPixelsImageMax)
        throw ERTFInvalide(u"Une image du document RTF mesure %1 × %2 pixels : au plus %3 pixels sont lus."_s
                               .arg(taille.width())
                               .arg(taille.height())
                               .arg(LecteurRTF::kPixelsImageMax));
    // The shown size: the goal in twips, else the picture's pixels at 96 per inch; then the scale.
    const double largeur = (image.Wgoal > 0 ? image.Wgoal : taille.width() * 15.0) * image.ScaleX / 100.0;
    const double hauteur = (image.Hgoal > 0 ? image.Hgoal : taille.height() * 15.0) * image.ScaleY / 100.0;
    const QString nom = u"rtf-image-%1"_s.arg(FImages.size() + 1);
    FImages.emplace_back(nom, image.Octets);
    QTextImageFormat format;
    format.setName(nom);
    format.setWidth(Px(largeur));
    format.setHeight(Px(hauteur));
    FParagraphe.Morceaux.push_back({QString(QChar::ObjectReplacementCharacter), format, -1});
}

void TLecteur::MettreAJourFormat()
{
    FFormatSale = false;
    QTextCharFormat f;
    QString famille = FPolices.value(e.Police < 0 ? FDeff : e.Police);
    if (famille.isEmpty())
        famille = FPolices.value(FDeff, kPoliceDefaut);
    f.setFontFamilies({famille});
    f.setFontPointSize(e.DemiPoints / 2.0);
    f.setFontWeight(e.Gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(e.Italique);
    f.setFontUnderline(e.Souligne);
    f.setFontStrikeOut(e.Barre);
    if (e.Position != 0)
        f.setVerticalAlignment(e.Position > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (const QColor c = Couleur(e.Couleur); c.isValid())
        f.setForeground(c);
    if (const QColor c = Couleur(e.Fond); c.isValid())
        f.setBackground(c);
    FormatRTF::SetSignets(f, FSignets);
    if (!e.Champ.isEmpty())
        f.setProperty(FormatRTF::kProprieteChamp, e.Champ);
    if (f != FFormat) {
        FFormat = f;
        ++FIdFormat;
    }
}

void TLecteur::AjouterTexte(QChar c)
{
    if (FFormatSale)
        MettreAJourFormat();
    auto &morceaux = FParagraphe.Morceaux;
    if (morceaux.empty() || morceaux.back().IdFormat != FIdFormat)
        morceaux.push_back({QString(), FFormat, FIdFormat});
    morceaux.back().Texte += c;
}

QTextBlockFormat TLecteur::Bloc() const
{
    QTextBlockFormat b;
    b.setAlignment(e.Alignement);
    if (e.FondParagraphe > 0)
        if (const QColor c = Couleur(e.FondParagraphe); c.isValid())
            b.setBackground(c);
    if (e.Li)
        b.setLeftMargin(Px(e.Li));
    if (e.Ri)
        b.setRightMargin(Px(e.Ri));
    if (e.Fi)
        b.setTextIndent(Px(e.Fi));
    if (e.Sb)
        b.setTopMargin(Px(e.Sb));
    if (e.Sa)
        b.setBottomMargin(Px(e.Sa));
    if (e.Sl != 0) {
        if (e.SlMult)
            b.setLineHeight(std::abs(e.Sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (e.Sl < 0)
            b.setLineHeight(Px(-e.Sl), QTextBlockFormat::FixedHeight);
        else
            b.setLineHeight(Px(e.Sl), QTextBlockFormat::MinimumHeight);
    }
    if (!e.Tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const auto &[position, type] : e.Tabs)
            tabs.append(
                QTextOption::Tab(Px(position), type, type == QTextOption::DelimiterTab ? u',' : QChar()));
        b.setTabPositions(tabs);
    }
    return b;
}

TParagraphe TLecteur::FinirParagraphe()
{
    if (FFormatSale)
        MettreAJourFormat();
    TParagraphe para = std::move(FParagraphe);
    FParagraphe = TParagraphe();
    para.Bloc = Bloc();
    if (para.SautAvant || e.SautAvant)
        para.Bloc.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    para.Marque = FFormat;
    para.Liste = e.Liste;
    // A list of the list table wins over the simple form that older writers add beside it.
    if (e.Ls > 0) {
        const auto liste = FDefListes.constFind(FSurcharges.value(e.Ls, -1));
        if (liste != FDefListes.cend() && !liste->empty()) {
            para.Niveau = std::min<int>(e.Niveau, static_cast<int>(liste->size()) - 1);
            para.Liste = liste->at(para.Niveau);
        }
    }
    return para;
}

void TLecteur::Par()
{
    if (e.DansTable) {
        FCellule.push_back(FinirParagraphe());
        return;
    }
    FermerTable();
    FElements.emplace_back(FinirParagraphe());
}

void TLecteur::Page_()
{
    if (!FParagraphe.Morceaux.empty())
        Par();
    FParagraphe.SautAvant = true;
}

void TLecteur::Cell()
{
    FCellule.push_back(FinirParagraphe());
    FLigne.Cellules.push_back(std::move(FCellule));
    FCellule.clear();
}

void TLecteur::Row()
{
    if (!FCellule.empty() || !FParagraphe.Morceaux.empty())
        Cell();
    FLigne.Def = FDef;
    if (!FTable)
        FTable.emplace();
    if (FTable->Lignes.size() < 10000 || !FLigne.Cellules.empty())
        FTable->Lignes.push_back(std::move(FLigne));
    FLigne = TLigne();
}

void TLecteur::FermerTable()
{
    if (!FCellule.empty() || !FLigne.Cellules.empty())
        Row();
    if (FTable) {
        FElements.emplace_back(std::move(*FTable));
        FTable.reset();
    }
}

void TLecteur::Terminer()
{
    if (!FParagraphe.Morceaux.empty()) {
        if (e.DansTable)
            Cell();
        else
            Par();
    }
    FermerTable();
}

void TLecteur::ConstruireParagraphe(QTextCursor &Curseur, const TParagraphe &P, bool Frais)
{
    if (Frais) {
        Curseur.setBlockFormat(P.Bloc);
        Curseur.setBlockCharFormat(P.Marque);
    } else {
        Curseur.insertBlock(P.Bloc, P.Marque);
    }
    // Consecutive paragraphs of one style and level make one list; deeper levels end with the item
    // that follows them.
    if (P.Liste == 0) {
        FListes.clear();
    } else {
        const size_t niveau = static_cast<size_t>(P.Niveau);
        if (FListes.size() > niveau + 1)
            FListes.resize(niveau + 1);
        if (FListes.size() == niveau + 1 && FListes.back() && FListes.back()->format().style() == P.Liste) {
            FListes.back()->add(Curseur.block());
        } else {
            QTextListFormat liste;
            liste.setStyle(static_cast<QTextListFormat::Style>(P.Liste));
            liste.setIndent(P.Niveau + 1);
            FListes.resize(niveau + 1, nullptr);
            FListes.back() = Curseur.createList(liste);
        }
    }
    for (const TMorceau &m : P.Morceaux) {
        if (m.IdFormat < 0)
            Curseur.insertImage(m.Format.toImageFormat());
        else
            Curseur.insertText(m.Texte, m.Format);
    }
}

void TLecteur::Construire(QTextDocument &Document)
{
    Document.clear();
    const bool annulation = Document.isUndoRedoEnabled();
    Document.setUndoRedoEnabled(false);
    for (const auto &[nom, octets] : FImages)
        Document.addResource(QTextDocument::ImageResource, QUrl(nom), octets);
    QTextCursor curseur(&Document);
    bool frais = true;
    for (const TElement &element : FElements) {
        if (const auto *para = std::get_if<TParagraphe>(&element)) {
            ConstruireParagraphe(curseur, *para, frais);
            frais = false;
            continue;
        }
        FListes.clear();
        const TTable &table = std::get<TTable>(element);
        if (table.Lignes.empty())
            continue;
        int colonnes = 1;
        for (const TLigne &l : table.Lignes)
            colonnes = std::max(
                {colonnes, static_cast<int>(l.Cellules.size()), static_cast<int>(l.Def.Cellx.size())});
        const TDefLigne &def = table.Lignes.front().Def;
        QTextTableFormat format;
        format.setCellSpacing(0);
        format.setCellPadding(Px(def.Gap));
        format.setBorder(def.Bordure ? Px(def.LargeurBordure > 0 ? def.LargeurBordure : 10) : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QBrush(Qt::black));
        QList<QTextLength> largeurs;
        int gauche = 0;
        for (int i = 0; i < colonnes; ++i) {
            if (i < static_cast<int>(def.Cellx.size()) && def.Cellx[i] > gauche) {
                largeurs.append(QTextLength(QTextLength::FixedLength, Px(def.Cellx[i] - gauche)));
                gauche = def.Cellx[i];
            } else {
                largeurs.append(QTextLength(QTextLength::VariableLength, 0));
            }
        }
        format.setColumnWidthConstraints(largeurs);
        QTextTable *t = curseur.insertTable(static_cast<int>(table.Lignes.size()), colonnes, format);
        for (int r = 0; r < static_cast<int>(table.Lignes.size()); ++r) {
            const TLigne &ligne = table.Lignes[r];
            for (int c = 0; c < static_cast<int>(ligne.Cellules.size()); ++c) {
                if (c < static_cast<int>(ligne.Def.Fonds.size()) && ligne.Def.Fonds[c] > 0)
                    if (const QColor fond = Couleur(ligne.Def.Fonds[c]); fond.isValid()) {
                        QTextTableCellFormat f = t->cellAt(r, c).format().toTableCellFormat();
                        f.setBackground(fond);
                        t->cellAt(r, c).setFormat(f);
                    }
                QTextCursor cellule = t->cellAt(r, c).firstCursorPosition();
                bool premier = true;
                for (const TParagraphe &para : ligne.Cellules[c]) {
                    ConstruireParagraphe(cellule, para, premier);
                    premier = false;
                }
            }
        }
        curseur = t->lastCursorPosition();
        curseur.movePosition(QTextCursor::NextBlock);
        frais = true;
    }
    Document.setUndoRedoEnabled(annulation);
}

} // namespace

namespace LecteurRTF {

TMiseEnPageRTF Lire(const QByteArray &Texte, QTextDocument &Document, double Dpi)
{
    TLecteur lecteur(Texte, Dpi);
    lecteur.Analyser();
    lecteur.Construire(Document);
    return lecteur.Page;
}

} // namespace LecteurRTF
