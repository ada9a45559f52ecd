// The reader of the dumps a restore loads, on any text. Invariants: no crash; the same text read from
// a gzip file gets the same reading; a dump it reads, written again by the writer, reads back the same.
#include "FuzzSupport.h"

#include "base/Exception.h"
#include "base/QELZip.h"
#include "suite/client/LecteurDump.h"

#include <QFile>

#include <cstdlib>

namespace {

// Each table as its name and columns, each row as its values; empty with the refusal's text when
// refused.
struct TLu
{
    QList<QPair<QString, QList<TColonneDump>>> Tables;
    QList<QList<TValeurDump>> Lignes;
    QString Refus;
};

TLu Lire(const QString &Fichier)
{
    TLu lu;
    try {
        TLecteurDump lecteur(Fichier);
        for (TLecteurDump::TElement e; (e = lecteur.Suivant()) != TLecteurDump::Fin;) {
            if (e == TLecteurDump::Table)
                lu.Tables.append({lecteur.NomTable(), lecteur.Colonnes()});
            else
                lu.Lignes.append(lecteur.Valeurs());
        }
    } catch (const Exception &e) {
        lu = {};
        lu.Refus = QString::fromUtf8(e.what());
    }
    return lu;
}

bool Memes(const TLu &A, const TLu &B)
{
    if (A.Refus.isEmpty() != B.Refus.isEmpty() || A.Tables.size() != B.Tables.size() ||
        A.Lignes.size() != B.Lignes.size())
        return false;
    for (qsizetype i = 0; i < A.Lignes.size(); ++i)
        for (qsizetype j = 0; j < A.Lignes[i].size(); ++j)
            if (A.Lignes[i][j].Nulle != B.Lignes[i][j].Nulle ||
                A.Lignes[i][j].Octets != B.Lignes[i][j].Octets)
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString brut = FuzzSupport::Fichier(data, size, QStringLiteral("dump.sql"));
    const TLu lu = Lire(brut);
    const QString gz = brut + QStringLiteral(".gz");
    QFile::remove(gz);
    try {
        QELZip::CompresserFichierGZIP(brut, gz);
        if (!Memes(Lire(gz), lu))
            std::abort();
    } catch (const Exception &) {
    }
    // Only a dump whose rows follow one table each can be written again as it was read.
    if (lu.Refus.isEmpty() && lu.Tables.size() == 1) {
        const QString reecrit = brut + QStringLiteral(".reecrit");
        QFile::remove(reecrit);
        {
            TEcrivainDump ecrivain(reecrit, QStringLiteral("paie_x"), {lu.Tables.first().first}, false);
            QStringList colonnes;
            QList<bool> nombres;
            for (const TColonneDump &c : lu.Tables.first().second) {
                static const char *types[] = {"bigint(20)", "double", "datetime", "longtext", "longblob"};
                colonnes << QStringLiteral("  `%1` %2")
                                .arg(QString(c.Nom).replace(u'`', QStringLiteral("``")),
                                     QString::fromLatin1(types[int(c.Genre)]));
                nombres << (c.Genre == TGenreColonne::Entier || c.Genre == TGenreColonne::Reel);
            }
            ecrivain.Table(lu.Tables.first().first,
                           QStringLiteral("CREATE TABLE `%1` (\n%2\n) ENGINE=InnoDB")
                               .arg(QString(lu.Tables.first().first).replace(u'`', QStringLiteral("``")),
                                    colonnes.join(QStringLiteral(",\n"))),
                           nombres);
            for (const QList<TValeurDump> &ligne : lu.Lignes)
                ecrivain.Ligne(ligne);
            ecrivain.Terminer();
        }
        if (!Memes(Lire(reecrit), lu))
            std::abort();
    }
    return 0;
}
