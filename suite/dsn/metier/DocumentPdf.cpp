/*
 * Collects a report as a list of blocks and paints it only when Pdf is called, in the order the
 * blocks were added. Pdf measures each block, lets TMiseEnPage open a new page when it does not
 * fit, then draws it and moves the height they share by reference. Coordinates are device pixels
 * of the writer, so its page layout and resolution are set before anything is measured.
 * EcrireFichierExclusif stores the finished bytes, or other bytes handed to it, in a new file.
 */
#include "suite/dsn/metier/DocumentPdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Erreur(const QString &Message)
{
    throw std::runtime_error(Message.toStdString());
}

// The page being painted: the cursor's height, new pages with the report's footer.
class TMiseEnPage
{
public:
    // Reads the page size once, so the writer must already have its layout and resolution. The
    // footer band is twice the height of a line of its 7-point font.
    TMiseEnPage(QPdfWriter &Ecrivain, QPainter &Peintre, const QString &Titre)
        : FEcrivain(Ecrivain)
        , FPeintre(Peintre)
        , FTitre(Titre)
    {
        FLargeur = Ecrivain.width();
        FHauteur = Ecrivain.height();
        FPied = Mesures(Police(7)).height() * 2;
    }

    // The family the payroll's other reports are laid out in, and which their preview shows: Arial's
    // metric twin, narrower than the system's default sans serif.
    QFont Police(int Points, bool Gras = false) const
    {
        QFont police(u"Liberation Sans"_s);
        police.setStyleHint(QFont::SansSerif);
        police.setPointSizeF(Points);
        police.setBold(Gras);
        // A spacing this small shows nowhere but turns ligatures off, so that "fi" stays two letters
        // for whoever searches or copies the text.
        police.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
        return police;
    }
    // Measured against the writer, not the screen: at 300 dots per inch a 9-point font is 9 * 300
    // / 72 = 37.5 pixels high, far more than on a display.
    QFontMetrics Mesures(const QFont &Police) const { return QFontMetrics(Police, &FEcrivain); }

    int Largeur() const { return FLargeur; }
    // Given by reference: Pdf advances it after each block and sees it go back to 0 when a page is
    // opened.
    int &Y() { return FY; }
    // Room for Hauteur more on this page, or a new page.
    bool Reserver(int Hauteur)
    {
        // A block that ends exactly on the footer band still fits. The result tells the caller
        // that the page changed, which is how a table knows to repeat its header.
        if (FY + Hauteur <= FHauteur - FPied)
            return false;
        NouvellePage();
        return true;
    }
    void NouvellePage()
    {
        // The footer belongs to the page being left, so it is drawn before newPage moves the
        // painter on and while FPage still holds that page's number.
        PiedDePage();
        FEcrivain.newPage();
        ++FPage;
        FY = 0;
    }
    void Terminer() { PiedDePage(); }

private:
    void PiedDePage()
    {
        FPeintre.setFont(Police(7));
        FPeintre.setPen(Qt::darkGray);
        const QRect zone(0, FHauteur - FPied / 2, FLargeur, FPied / 2);
        FPeintre.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter, FTitre);
        FPeintre.drawText(zone, Qt::AlignRight | Qt::AlignVCenter, u"Page %1"_s.arg(FPage));
        FPeintre.setPen(Qt::black);
    }

    QPdfWriter &FEcrivain;
    QPainter &FPeintre;
    QString FTitre;
    int FLargeur = 0;
    int FHauteur = 0;
    int FPied = 0;
    int FY = 0;
    int FPage = 1;
};

// Column widths: each column its natural width; when they do not fit, the widest ones give way (their
// cells wrap) until the table fits the page.
QList<int> LargeursColonnes(const QFontMetrics &Entete, const QFontMetrics &Corps, const QStringList &Entetes,
                            const QList<QStringList> &Lignes, int Largeur, int Marge)
{
    const qsizetype n = Entetes.size();
    QList<int> largeurs(n, 0);
    for (qsizetype c = 0; c < n; ++c) {
        // Room for a character more than the text's advance: painting measures glyph bounds, which
        // may pass the advance, and a cell that fits must not wrap.
        const int aise = 2 * Marge + Corps.averageCharWidth();
        largeurs[c] = Entete.horizontalAdvance(Entetes[c]) + aise;
        for (const QStringList &ligne : Lignes)
            largeurs[c] = std::max(largeurs[c], Corps.horizontalAdvance(ligne.value(c)) + aise);
    }
    int total = 0;
    for (int l : std::as_const(largeurs))
        total += l;
    // Narrows one column per pass. For widths 500, 300 and 100 on a page of 600, the excess is
    // 300: the first pass brings 500 down to the next width, 300, and the second takes the
    // remaining 100 from the first column, giving 200, 300 and 100.
    while (total > Largeur) {
        const auto plusLarge = std::max_element(largeurs.begin(), largeurs.end());
        int seconde = 0;
        for (int l : std::as_const(largeurs))
            if (l < *plusLarge)
                seconde = std::max(seconde, l);
        // The widest column stops at the next width, at the width that removes the whole excess,
        // or at half an even share of the page, whichever is largest.
        const int cible = std::max({seconde, *plusLarge - (total - Largeur), Largeur / int(n * 2)});
        if (cible >= *plusLarge) {
            // Every column is already at its floor: share the page evenly.
            std::fill(largeurs.begin(), largeurs.end(), Largeur / int(n));
            break;
        }
        total -= *plusLarge - cible;
        *plusLarge = cible;
    }
    return largeurs;
}

} // namespace

TDocumentPdf::TDocumentPdf(const QString &Titre)
    : FTitre(Titre)
{}

void TDocumentPdf::Ligne(const QString &Texte)
{
    FBlocs << TBloc{gbLigne, Texte, {}, {}, {}};
}

void TDocumentPdf::Section(const QString &Titre)
{
    FBlocs << TBloc{gbSection, Titre, {}, {}, {}};
}

void TDocumentPdf::Paragraphe(const QString &Texte)
{
    FBlocs << TBloc{gbParagraphe, Texte, {}, {}, {}};
}

void TDocumentPdf::Tableau(const QStringList &Entetes, const QList<QStringList> &Lignes,
                           const QList<int> &Droite)
{
    if (Lignes.isEmpty()) {
        Paragraphe(QString::fromUtf16(EditionsPdf::AucuneDonnee));
        return;
    }
    FBlocs << TBloc{gbTableau, {}, Entetes, Lignes, Droite};
}

QByteArray TDocumentPdf::Pdf() const
{
    // The cast gives null both without an application object and with a console one, so one test
    // covers both.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        Erreur(u"Les éditions PDF demandent l'application graphique du programme"_s);
    QByteArray octets;
    // Buffer, writer and painter are declared in this order so that they are destroyed in reverse:
    // if painting raises, the painter goes before the devices it draws on.
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter ecrivain(&tampon);
    ecrivain.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    ecrivain.setResolution(300);
    ecrivain.setTitle(FTitre);
    ecrivain.setCreator(u"QelDsn.Metier"_s);
    QPainter peintre;
    if (!peintre.begin(&ecrivain))
        Erreur(u"Impossible de préparer le document PDF "_s + FTitre);
    TMiseEnPage page(ecrivain, peintre, FTitre);
    const int largeur = page.Largeur();
    int &y = page.Y();

    const QFont titre = page.Police(14, true);
    peintre.setFont(titre);
    // The rectangle's height is only a ceiling no title reaches; the result gives the height the
    // title takes once wrapped to the page width.
    const QRect rectTitre =
        peintre.boundingRect(QRect(0, 0, largeur, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, FTitre);
    peintre.drawText(QRect(0, y, largeur, rectTitre.height()), Qt::AlignLeft | Qt::TextWordWrap, FTitre);
    y += rectTitre.height() + page.Mesures(titre).height() / 2;

    for (const TBloc &bloc : FBlocs) {
        switch (bloc.Genre) {
        case gbLigne:
        case gbParagraphe: {
            const QFont police = page.Police(9);
            peintre.setFont(police);
            const QRect rect = peintre.boundingRect(QRect(0, 0, largeur, 1 << 20),
                                                    Qt::AlignLeft | Qt::TextWordWrap, bloc.Texte);
            page.Reserver(rect.height());
            peintre.drawText(QRect(0, y, largeur, rect.height()), Qt::AlignLeft | Qt::TextWordWrap,
                             bloc.Texte);
            y += rect.height() + (bloc.Genre == gbParagraphe ? page.Mesures(police).height() / 2 : 0);
            break;
        }
        case gbSection: {
            const QFont police = page.Police(11, true);
            const QFontMetrics m = page.Mesures(police);
            // A section title never stays alone at the foot of a page.
            page.Reserver(m.height() * 4);
            // Half a line above, the title's own line and a third of a line under the rule use
            // about 1.8 of the four lines reserved; the rest is for the start of the section's
            // content.
            y += m.height() / 2;
            peintre.setFont(police);
            peintre.drawText(QRect(0, y, largeur, m.height()), Qt::AlignLeft | Qt::AlignVCenter, bloc.Texte);
            y += m.height();
            peintre.drawLine(0, y, largeur, y);
            y += m.height() / 3;
            break;
        }
        case gbTableau: {
            const QFont corps = page.Police(8);
            const QFont entete = page.Police(8, true);
            const QFontMetrics mc = page.Mesures(corps);
            const int marge = mc.averageCharWidth() / 2 + 1;
            const QList<int> largeurs =
                LargeursColonnes(page.Mesures(entete), mc, bloc.Entetes, bloc.Lignes, largeur, marge);
            // A row is as high as its tallest wrapped cell plus a margin above and below. The
            // inner width must be the one dessinerLigne draws with, or the text would wrap
            // differently from what was measured.
            const auto hauteurLigne = [&](const QStringList &cellules, const QFont &police) {
                peintre.setFont(police);
                int h = 0;
                for (qsizetype c = 0; c < largeurs.size(); ++c)
                    h = std::max(h, peintre
                                        .boundingRect(QRect(0, 0, largeurs[c] - 2 * marge, 1 << 20),
                                                      Qt::TextWordWrap, cellules.value(c))
                                        .height());
                return h + 2 * marge;
            };
            const auto dessinerLigne = [&](const QStringList &cellules, const QFont &police, int h,
                                           bool fond) {
                if (fond)
                    peintre.fillRect(QRect(0, y, largeur, h), QColor(225, 225, 225));
                // Set for every row, since measuring another row or painting a footer leaves a
                // different font on the painter.
                peintre.setFont(police);
                int x = 0;
                for (qsizetype c = 0; c < largeurs.size(); ++c) {
                    const Qt::Alignment a =
                        (bloc.Droite.contains(int(c)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
                    peintre.drawText(QRect(x + marge, y + marge, largeurs[c] - 2 * marge, h - 2 * marge),
                                     int(a) | Qt::TextWordWrap, cellules.value(c));
                    x += largeurs[c];
                }
                y += h;
                peintre.setPen(Qt::lightGray);
                peintre.drawLine(0, y, largeur, y);
                peintre.setPen(Qt::black);
            };
            const int hEntete = hauteurLigne(bloc.Entetes, entete);
            // Reserves two lines of body text with the header, so that it does not end a page by
            // itself.
            page.Reserver(hEntete + mc.height() * 2);
            dessinerLigne(bloc.Entetes, entete, hEntete, true);
            for (const QStringList &ligne : bloc.Lignes) {
                const int h = hauteurLigne(ligne, corps);
                // The height measured before a page change stays right, because the column widths
                // are fixed for the whole table.
                if (page.Reserver(h))
                    dessinerLigne(bloc.Entetes, entete, hEntete, true);
                dessinerLigne(ligne, corps, h, false);
            }
            y += mc.height() / 2;
            break;
        }
        }
    }
    // The last page gets its footer here, since NouvellePage writes only those of the pages it
    // leaves. It must come before end, which closes the painter and completes the bytes.
    page.Terminer();
    if (!peintre.end())
        Erreur(u"Impossible de terminer le document PDF "_s + FTitre);
    return octets;
}

void TDocumentPdf::Enregistrer(const QString &Chemin) const
{
    EditionsPdf::EcrireFichierExclusif(Chemin, Pdf());
}

namespace EditionsPdf {

void EcrireFichierExclusif(const QString &Chemin, const QByteArray &Octets)
{
    if (Chemin.isEmpty())
        Erreur(u"Aucun fichier de destination pour l'édition"_s);
    const QByteArray chemin = QFile::encodeName(Chemin);
    // O_EXCL refuses an existing path, so the failure branches below can unlink by name: the name
    // was created by this call.
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        Erreur(u"Impossible de créer le fichier d'édition %1 : %2"_s.arg(
            Chemin, QString::fromLocal8Bit(std::strerror(errno))));
    // The error code is passed in because close and unlink may overwrite errno. The parameter
    // hides the function Erreur, hence the direct throw.
    const auto echec = [&](int Erreur) {
        ::close(fd);
        ::unlink(chemin.constData());
        throw std::runtime_error(u"Impossible d'écrire le fichier d'édition %1 : %2"_s
                                     .arg(Chemin, QString::fromLocal8Bit(std::strerror(Erreur)))
                                     .toStdString());
    };
    qsizetype ecrit = 0;
    // write may take only part of the data: of 10000 bytes, a first call that takes 4096 leaves
    // 5904 for the next. An interrupted call is repeated, and a call that writes nothing counts as
    // an input/output error rather than looping for ever.
    while (ecrit < Octets.size()) {
        const ssize_t n = ::write(fd, Octets.constData() + ecrit, size_t(Octets.size() - ecrit));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            echec(n < 0 ? errno : EIO);
        ecrit += n;
    }
    // Some file systems report a failed write only at close. echec is not used here, since it
    // would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int erreur = errno;
        ::unlink(chemin.constData());
        Erreur(u"Impossible d'écrire le fichier d'édition %1 : %2"_s.arg(
            Chemin, QString::fromLocal8Bit(std::strerror(erreur))));
    }
}

} // namespace EditionsPdf
