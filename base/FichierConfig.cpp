/*
 * Reads a key=value file into normalised "name=value" lines and answers look-ups by scanning them
 * in file order. One such object, loaded from the program's folder, is held here for the whole
 * process; the pointer handed out stays owned here and dies with the next load.
 */
#include "base/FichierConfig.h"

#include "base/QELFichier.h"
#include "base/QelGestionFichier.h"
#include "base/Rognage.h"

#include <QDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TFichierConfig> gFichierConfigClient;

using Rognage::Rogner;

} // namespace

TFichierConfig::TFichierConfig(const QString &nomFichier)
{
    QStringList lignes = QELFichier::ChargerLignes(nomFichier);
    // Goes backwards so that removing a line does not shift those still to be visited.
    for (qsizetype i = lignes.size() - 1; i >= 0; --i) {
        const QString &ligne = lignes[i];
        if (ligne.isEmpty() || ligne.startsWith(u'#')) {
            lignes.removeAt(i);
            continue;
        }
        const qsizetype egal = ligne.indexOf(u'=');
        // Only the first "=" separates: "url = a=b" becomes "url=a=b". A line without one gets it
        // added, so GetValeur finds a separator in every stored line.
        lignes[i] =
            egal < 0 ? Rogner(ligne) + u'=' : Rogner(ligne.left(egal)) + u'=' + Rogner(ligne.mid(egal + 1));
    }
    FFichier = lignes;
}

QString TFichierConfig::GetValeur(const QString &Cle) const
{
    for (const QString &ligne : FFichier) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (ligne.left(egal).compare(Cle, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

void ChargerFichierConfigClient()
{
    // Dropped first, so that a load that raises leaves no configuration rather than the old one.
    gFichierConfigClient.reset();
    const QString dossier = TQelGestionFichier::RepertoireProgramme();
    const QStringList trouves =
        QDir(dossier).entryList(QStringList{u"QelClient.Config"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    if (!trouves.isEmpty())
        gFichierConfigClient = std::make_unique<TFichierConfig>(dossier + trouves.first());
}

const TFichierConfig *FichierConfigClient()
{
    return gFichierConfigClient.get();
}
