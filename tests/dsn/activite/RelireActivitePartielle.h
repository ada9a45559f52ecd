#pragma once

// A partial-activity statement read back for the tests.
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace RelireActivitePartielle {

// The SALARIE elements of the file, each as its children's "NAME=text" in order; Racine gets the root's
// name, and each SALARIE must sit under FICHIER / LISTESALARIE.
inline QList<QStringList> Salaries(const QByteArray &Xml, QString &Racine)
{
    using namespace Qt::StringLiterals;
    QList<QStringList> salaries;
    QXmlStreamReader r(Xml);
    QStringList chemin;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            chemin << r.name().toString();
            if (chemin.size() == 1)
                Racine = chemin.first();
            if (chemin.size() == 3) {
                EXPECT_EQ(chemin, (QStringList{u"FICHIER"_s, u"LISTESALARIE"_s, u"SALARIE"_s}));
                salaries.append(QStringList());
            }
            if (chemin.size() == 4) {
                // Reading the text consumes the element's end.
                salaries.last() << r.name().toString() + u'=' + r.readElementText();
                chemin.removeLast();
            }
        } else if (r.isEndElement()) {
            chemin.removeLast();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return salaries;
}

} // namespace RelireActivitePartielle
