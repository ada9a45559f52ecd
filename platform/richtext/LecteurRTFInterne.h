#pragma once

// What the rich-text reader's source files share and nothing outside them uses: the control words it
// knows, what a group carries, the pieces a document is built from, and the reader itself.

#include "platform/richtext/LecteurRTF.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace LecteurRTFInterne {

using namespace Qt::StringLiterals;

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

// The control words the reader knows, by name.
const QHash<QByteArray, TMot> &Mots();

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

inline int Borner(qint64 v, int mini, int maxi)
{
    return static_cast<int>(std::clamp<qint64>(v, mini, maxi));
}

// The list style of a level's number kind ("\\levelnfc"); 0 for a level without numbers.
inline int StyleNumerotation(int Nfc)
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

} // namespace LecteurRTFInterne
