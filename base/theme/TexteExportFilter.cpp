#include "base/theme/TexteExportFilter.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Texts closer than this in height are on one line.
constexpr double kEcartLigne = 6;

} // namespace

TTexteExportFilter::TTexteExportFilter(const QString &FileName)
    : TExportFilter(FileName)
{}

TTexteExportFilter::~TTexteExportFilter() = default;

void TTexteExportFilter::Start(int PaperWidth, int PaperHeight, const QFont &Font)
{
    Q_UNUSED(PaperWidth);
    Q_UNUSED(PaperHeight);
    Q_UNUSED(Font);
    // The file is written whole at the end (see Finish); a folder that is not there fails at once.
    const QFileInfo fichier(FileName());
    if (!QFileInfo(fichier.absolutePath()).isDir())
        throw EFCreateError(
            u"Impossible de créer le fichier %1 : %2"_s.arg(FileName(), u"le dossier n'existe pas"_s));
    FContenu.clear();
    FOuvert = true;
    FNbPages = 0;
}

void TTexteExportFilter::NewPage()
{
    ++FNbPages;
    ListeTextes.clear();
}

void TTexteExportFilter::TextOut(double X, double Y, const QFont &Font, const QColor &BGColor,
                                 Qt::Alignment Alignment, const QString &Text)
{
    Q_UNUSED(Font);
    Q_UNUSED(BGColor);
    Q_UNUSED(Alignment);
    QString texte = Text;
    texte.replace(QChar(0x00A0), u' ').replace(QChar(0x00FF), u' ').replace(u';', u' ');
    ListeTextes.append({texte, X, Y});
}

void TTexteExportFilter::Ecrire(const QString &texte)
{
    if (!FOuvert)
        throw EInOutError(u"Fichier d'export non ouvert : %1"_s.arg(FileName()));
    // UTF-8: the export is read by people's tools, where a single-byte code page garbles accents.
    FContenu += texte.toUtf8();
}

void TTexteExportFilter::EndPage()
{
    QList<TTexteExport> restants = ListeTextes;
    bool premier = true;
    double dernierY = 0;
    while (!restants.isEmpty()) {
        // The top-most band first, left to right within it.
        qsizetype choisi = 0;
        for (qsizetype i = 1; i < restants.size(); ++i) {
            const TTexteExport &candidat = restants.at(choisi);
            const TTexteExport &t = restants.at(i);
            if (candidat.Y - t.Y >= kEcartLigne ||
                (std::abs(t.Y - candidat.Y) < kEcartLigne && t.X < candidat.X))
                choisi = i;
        }
        const TTexteExport texte = restants.takeAt(choisi);
        if (!premier && texte.Y - dernierY >= kEcartLigne)
            Ecrire(u"\r\n"_s);
        // Quotes inside a value are doubled, so that the field reads back whole.
        Ecrire(u'"' + QString(texte.Texte).replace(u'"', u"\"\""_s) + u"\";"_s);
        premier = false;
        dernierY = texte.Y;
    }
    if (FNbPages > 0)
        Ecrire(u"\r\n"_s);
}

void TTexteExportFilter::Finish()
{
    if (!FOuvert)
        return;
    FOuvert = false;
    // What a report shows holds personal data (names, social security numbers, pay).
    QString raison;
    const bool ecrit = PrivateTemp::WritePrivateFile(FileName(), std::exchange(FContenu, {}), &raison);
    if (!ecrit)
        throw EInOutError(u"Ecriture du fichier %1 impossible : %2"_s.arg(FileName(), raison));
}
