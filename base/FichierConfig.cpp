#include "base/FichierConfig.h"

#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/QelGestionFichier.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TFichierConfig> gFichierConfigClient;

// Blanks and control characters at both ends go, as the platform's trimming does.
QString Rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut].unicode() <= 0x20)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() <= 0x20)
        --fin;
    return texte.mid(debut, fin - debut);
}

QString Decoder(const QByteArray &octets)
{
    if (const std::optional<QStringConverter::Encoding> encodage =
            QStringConverter::encodingForData(octets)) {
        QStringDecoder decodeur(*encodage);
        return decodeur(octets); // the mark itself is dropped by the decoder
    }
    return CodePage::FromAnsi(octets);
}

} // namespace

TFichierConfig::TFichierConfig(const QString &nomFichier)
{
    QFile fichier(nomFichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier \"%1\". %2"_s.arg(nomFichier, fichier.errorString()));
    QString texte = Decoder(fichier.readAll());
    texte.replace(u"\r\n"_s, u"\n"_s);
    texte.replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (qsizetype i = lignes.size() - 1; i >= 0; --i) {
        const QString &ligne = lignes[i];
        if (ligne.isEmpty() || ligne.startsWith(u'#')) {
            lignes.removeAt(i);
            continue;
        }
        const qsizetype egal = ligne.indexOf(u'=');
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
