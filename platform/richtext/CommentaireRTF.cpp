/*
 * Loads an RTF comment, replaces the codes in it with values supplied by the caller, and draws it
 * inside a framed zone. The functions keep no state of their own: the document passed in carries
 * the text and its layout. Both drawing functions lay the document out again before drawing and
 * return what the caller needs to continue.
 */
#include "platform/richtext/CommentaireRTF.h"

#include "platform/richtext/DocumentRTF.h"

#include <QDir>
#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace CommentaireRTF {

// One empty paragraph in 10 point type, as RTF counts font sizes in half-points (fs20).
QByteArray TexteVide()
{
    return QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0\\froman"
        "\\fprq2\\fcharset0 Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}");
}

// A missing file is created with the empty text and the document is emptied; false tells the
// caller that nothing was read.
bool Charger(TDocumentRTF &Document, const QString &Chemin, const QString &Fichier)
{
    const QString nom = Chemin.isEmpty() ? Fichier : QDir(Chemin).filePath(Fichier);
    if (!QFileInfo::exists(nom)) {
        QSaveFile fichier(nom);
        const QByteArray texte = TexteVide();
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // comment that a later call would load.
        if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit())
            throw EFCreateError(
                u"Impossible de créer le commentaire %1 : %2"_s.arg(nom, fichier.errorString()));
        Document.Vider();
        return false;
    }
    Document.Charger(nom);
    return true;
}

// Splits an upper-cased code at its first #. "total#rnd" gives code TOTAL, kind gcDonnee, display
// N, aligned right. Without # the whole text is the code and the other fields keep their defaults.
TCodeCommentaire AnalyserCode(const QString &Code)
{
    TCodeCommentaire resultat;
    const QString code = Code.toUpper();
    const qsizetype diese = code.indexOf(u'#');
    if (diese < 0) {
        resultat.Code = code;
        return resultat;
    }
    resultat.Code = code.left(diese);
    const QString suffixe = code.mid(diese + 1);
    // Kind and display are both mandatory, so "total#r" is refused. This test also protects the
    // two indexed reads below.
    if (suffixe.size() < 2)
        throw ECodeCommentaire(u"Format du code [%1] incorrect."_s.arg(Code));
    if (suffixe[0] == u'R')
        resultat.Genre = gcDonnee;
    else if (suffixe[0] == u'D')
        resultat.Genre = gcProgramme;
    else
        throw ECodeCommentaire(u"Format du code [%1] incorrect."_s.arg(Code));
    if (!u"ACLMNPVWZ"_s.contains(suffixe[1]))
        throw ECodeCommentaire(u"Format du code [%1] incorrect."_s.arg(Code));
    resultat.Affichage = suffixe[1];
    // Only a D in third place aligns right; another letter there, or anything after it, is
    // ignored.
    resultat.AlignerDroite = suffixe.size() > 2 && suffixe[2] == u'D';
    return resultat;
}

// Errors from the parsing and from Valeur alike become a visible marker, so one bad code doesn't
// stop the replacement of the others. Padding to 12 characters never truncates a longer value.
QString EvaluerCode(const QString &Code, const TValeurCode &Valeur)
{
    try {
        const TCodeCommentaire code = AnalyserCode(Code);
        const QString valeur = Valeur(code);
        return code.AlignerDroite ? valeur.rightJustified(12, u' ') : valeur;
    } catch (...) {
        return u"#VALEUR"_s;
    }
}

int RemplacerCodes(TDocumentRTF &Document, const TValeurCode &Valeur)
{
    return Document.RemplacerCodes([&](const QString &Code, int) { return EvaluerCode(Code, Valeur); });
}

TPageZone MesurerPage(int LargeurZone, int HauteurZone, int LargeurStylo, double PixelsParPouce)
{
    // Twips per pixel, 15 at 96 dpi. With a pen of 1 the margin is (1 + 12) x 15 = 195 twips, and
    // a zone 748 pixels wide gives 11220 - 195 = 11025.
    const double k = 1440.0 / (PixelsParPouce > 0 ? PixelsParPouce : 96.0);
    TPageZone page;
    page.Marge = (LargeurStylo + 12) * k;
    page.Largeur = LargeurZone * k - page.Marge;
    page.Hauteur = HauteurZone * k - page.Marge;
    return page;
}

int DessinerPageComplete(TDocumentRTF &Document, QPainter &Painter, const QRect &Rect, const TPageZone &Page,
                         int NumeroDePageLocal, double ResX, double ResY)
{
    Document.MettreEnPage(Page.LargeurTexte(), Page.HauteurTexte());
    // A resolution of zero or less means the painter's own, or 96 when it has no device.
    if (ResX <= 0)
        ResX = Painter.device() ? Painter.device()->logicalDpiX() : 96;
    if (ResY <= 0)
        ResY = Painter.device() ? Painter.device()->logicalDpiY() : 96;
    // Twips return to device units here: 195 at 96 dpi is 13 pixels. The intersection below keeps
    // the text area within Rect even if Page was measured for a larger zone.
    const QRectF texte(Rect.left() + Page.Marge * ResX / 1440, Rect.top() + Page.Marge * ResY / 1440,
                       Page.LargeurTexte() * ResX / 1440, Page.HauteurTexte() * ResY / 1440);
    Document.DessinerPage(Painter, NumeroDePageLocal - 1, texte.intersected(QRectF(Rect)), ResX, ResY);
    // More pages to come only while the text has pages beyond this one.
    return Document.NbPages() > NumeroDePageLocal ? 1 : 0;
}

int DessinerZone(TDocumentRTF &Document, QPainter &Painter, const QRect &Rect, const TPageZone &Page,
                 int LargeurStylo, int LgnDebut, bool SurImprimante, int HauteurImprimante, double ResX,
                 double ResY)
{
    double douze = 12;
    double stylo = LargeurStylo;
    // On a printer the margin grows with the page, relative to a design height of 1078: a height
    // of 2156 turns 12 into 24 and a pen of 1 into 2.
    if (SurImprimante && HauteurImprimante > 0) {
        douze = douze * HauteurImprimante / 1078;
        stylo = stylo * HauteurImprimante / 1078;
    }
    const double m = douze + stylo;
    Document.MettreEnPage(Page.LargeurTexte(), 0);
    // QRect's bottom is top + height - 1, hence the + 1 before both margins are removed.
    const int suivante = Document.DessinerLignes(Painter, LgnDebut, QPointF(Rect.left() + m, Rect.top() + m),
                                                 Rect.bottom() - Rect.top() + 1 - 2 * m, ResX, ResY);
    // The result is the LgnDebut of the next call; 0 means that no line remains.
    return suivante < 0 ? 0 : suivante;
}

} // namespace CommentaireRTF
