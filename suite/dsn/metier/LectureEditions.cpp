/*
 * Turns the bytes of two kinds of outside file into rows of text for printing. A DSN file is taken
 * line by line, and a line that does not fit the expected form is kept whole, while a
 * partial-activity statement is streamed as XML and refused outright when it is malformed. The two
 * readers share no state; the element list fixes the column order of the second.
 */
#include "suite/dsn/metier/LectureEditions.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace LectureEditions {

QList<QStringList> LignesDsn(const QByteArray &Octets)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texte = utf8.decode(Octets);
    // One malformed UTF-8 sequence makes the whole text be read again as Latin-1, which accepts
    // any byte.
    if (utf8.hasError())
        texte = QString::fromLatin1(Octets);
    QList<QStringList> lignes;
    int numero = 0;
    for (QString ligne : texte.split(u'\n')) {
        ++numero;
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (ligne.trimmed().isEmpty())
            continue;
        const qsizetype virgule = ligne.indexOf(u",'"_s);
        // The length test keeps one quote from serving as both opening and closing: A,' has 3
        // characters where 4 are needed, so it stays a raw line.
        if (virgule > 0 && ligne.size() >= virgule + 3 && ligne.endsWith(u'\''))
            lignes << QStringList{QString::number(numero), ligne.left(virgule),
                                  ligne.mid(virgule + 2).chopped(1)};
        else
            lignes << QStringList{QString::number(numero), QString(), ligne};
    }
    return lignes;
}

const QStringList &ElementsActivitePartielle()
{
    static const QStringList elements = {u"SALCODENIR"_s,       u"SALNOM"_s,       u"SALPRENOM"_s,
                                         u"SALCSP"_s,           u"DISTXHORAIRE"_s, u"DISNBHEURESAVANTMES"_s,
                                         u"DISDUREECONTRACT"_s, u"QUOTITE"_s,      u"DISFORMEAMENAGEMENT"_s};
    return elements;
}

QList<QStringList> SalariesActivitePartielle(const QByteArray &Xml)
{
    const QStringList &elements = ElementsActivitePartielle();
    QXmlStreamReader xml(Xml);
    QList<QStringList> lignes;
    bool racine = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!racine) {
            if (xml.name() != u"FICHIER"_s)
                throw std::runtime_error("Ce fichier n'est pas un état d'activité partielle");
            racine = true;
            continue;
        }
        if (xml.name() != u"SALARIE"_s)
            continue;
        QStringList ligne(elements.size());
        while (xml.readNextStartElement()) {
            const qsizetype i = elements.indexOf(xml.name().toString());
            const QString valeur = xml.readElementText(QXmlStreamReader::SkipChildElements);
            if (i >= 0)
                ligne[i] = valeur;
        }
        lignes << ligne;
    }
    // A syntax error ends the loop above early, so rows already read are dropped here rather than
    // returned as a whole statement.
    if (xml.hasError())
        throw std::runtime_error(u"Fichier XML illisible, ligne %1 : %2"_s.arg(xml.lineNumber())
                                     .arg(xml.errorString())
                                     .toStdString());
    if (!racine)
        throw std::runtime_error("Ce fichier n'est pas un état d'activité partielle");
    return lignes;
}

} // namespace LectureEditions
