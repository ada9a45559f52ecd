/*
 * Applies one RTF control word at a time to the reader's state. The current destination, e.Dest,
 * decides first: inside a picture or a font, colour or list table, a word only fills the fields
 * collected there. In body text (dTexte) it goes on to the second switch, which sets character,
 * paragraph, table and page properties or emits text. Words that open a destination change e.Dest,
 * so they have to come before the words that fill it; nothing here sets it back to dTexte.
 */
#include "platform/richtext/LecteurRTFInterne.h"

namespace LecteurRTFInterne {

// Binary data is handled before any destination, because its bytes must be stepped over wherever
// they stand; read as text, they could pass for braces or control words. A word that the current
// destination has no use for changes nothing and raises no error.
void TLecteur::Traiter(TMot Mot, bool AParam, int Param)
{
    // A switch word without a parameter means "on": \b gives 1 and sets bold, \b0 gives 0 and
    // clears it.
    const int v = AParam ? Param : 1;
    if (Mot == mBin) {
        // Raw bytes: a picture's data, skipped anywhere else.
        const qsizetype n = std::min<qsizetype>(std::max(Param, 0), FFin - p);
        if (e.Dest == dImage) {
            // The size is tested before the append, so the stored bytes never exceed the limit.
            // Successive \bin blocks of one picture add up.
            if (FImage.Octets.size() + n > LecteurRTF::kOctetsImageMax)
                throw ERTFInvalide(
                    u"Une image du document RTF dépasse %1 octets."_s.arg(LecteurRTF::kOctetsImageMax));
            FImage.Octets.append(p, n);
        }
        p += n;
        return;
    }
    switch (e.Dest) {
    // Control words have no effect in these destinations, formatting included.
    case dIgnorer:
    case dSignetDebut:
    case dSignetFin:
    case dInstruction:
        return;
    case dListe:
        // The last style word read wins; an unknown one keeps the decimal numbering set when mPn
        // opened the destination.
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
            // Each list starts with no levels and id 0, so nothing carries over from the list
            // before it.
            e.Dest = dDefListe;
            FNiveauxLus.clear();
            FIdListeLu = 0;
        }
        return;
    case dDefListe:
        if (Mot == mListlevel) {
            // FNfcLu restarts at 0, so a level without mLevelnfc does not take the number format
            // of the previous level.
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
            // Both numbers restart at 0, so an override that lacks one of them does not pair with
            // a value from the override before.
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
        // The same word selects the text font in dTexte; here it only records which font number is
        // being defined.
        if (Mot == mF)
            FNumeroPolice = Param;
        return;
    case dCouleurs:
        // Components are held to 0..255, so \red300 gives 255 and the -1 set by mColortbl can only
        // mean that no such word was read.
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
            // The lower bound of 1 keeps a scale of 0 from reducing the picture to nothing.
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
    // The destination stays as it is, so a picture nested in this group is still read.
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
        // A fresh TImage drops the bytes, sizes and scales of the previous picture, which would
        // otherwise count towards this one's limit.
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
        // Cleared at the start of the field, because mFldrslt decides from FInstruction alone and
        // would otherwise see the previous field's text.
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
            // The page number becomes a one-character field with "1" as its placeholder.
            // FFormatSale is raised on both sides so that the field mark covers this character and
            // not the text before or after it.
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
        // Cellx and Fonds grow together, so one index serves both; cells past the 64th are
        // dropped. The pending background is used up either way: \clcbpat2\cellx3000\cellx6000
        // gives backgrounds 2 and 0.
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
        // A nested cell ends as a paragraph, not as a cell of the row.
        Par();
        break;
    case mRow:
        Row();
        break;
    // paragraphs
    case mPard:
        // Resets paragraph properties only; character formatting stays until mPlain. DansTable is
        // cleared too, so \intbl has to follow \pard in a table paragraph.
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
        // A section break right after \par has no pending text and must not add an empty
        // paragraph.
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
        // The alignment word applies to the next stop only: \tqr\tx4000\tx6000 gives a right tab
        // at 4000 and a left one at 6000. Stops past the 64th are dropped.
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
        // Qt text documents show this separator as a line break inside the same paragraph.
        Caractere(QChar(QChar::LineSeparator));
        break;
    case mTab:
        Caractere(u'\t');
        break;
    // characters
    case mPlain:
        // Whatever changes a character property here must also raise FFormatSale. The size of 24
        // half-points is 12 points, and font -1 cannot be confused with \f0.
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
        // AParam is tested because a bare \fs means the default 24, not the 1 that v would give.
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
        // RTF writes the parameter as a signed 16-bit number, so code units above 32767 arrive
        // negative: -3913 + 65536 = 61623, which is U+F0B7.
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
        // Paper sizes are at least 1, so \paperw0 cannot give a page without width; margins may be
        // 0.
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

} // namespace LecteurRTFInterne
