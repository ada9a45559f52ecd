#pragma once

// The recorded figures the cell-by-cell report tests compare with.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/support/CheminsEssai.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace DonneesEditions {

using namespace Qt::StringLiterals;

// Compares what a test computed with its recorded file under tests/data/reports, line by line so that
// a difference names its case (the last "# " line) and line; QEL_ECRIRE_GOLDEN set records it instead.
inline void ComparerAuFichier(const QStringList &Lignes, const QString &Fichier)
{
    const QByteArray contenu = Lignes.join(u"\n"_s).toUtf8() + '\n';
    QFile golden(CheminEssai("TEST_DATA_DIR") + u"/reports/"_s + Fichier);
    if (qEnvironmentVariableIsSet("QEL_ECRIRE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(contenu);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QStringList attendues = QString::fromUtf8(golden.readAll()).split(u'\n');
    const QStringList obtenues = QString::fromUtf8(contenu).split(u'\n');
    QString cas;
    for (qsizetype i = 0; i < qMax(attendues.size(), obtenues.size()); ++i) {
        const QString a = attendues.value(i), o = obtenues.value(i);
        if (a.startsWith(u"# "_s))
            cas = a;
        EXPECT_EQ(o.toStdString(), a.toStdString()) << cas.toStdString() << ", line " << i + 1;
        if (a != o)
            break;
    }
}

// A report table's rows as recorded, one line each: the cells Garder keeps (the field and its index),
// "Name=value" joined by "|", amounts at full precision, "(vide)" for an empty cell.
template<class F>
void AjouterLignesTable(TDataSet &T, QStringList &Lignes, F &&Garder)
{
    for (T.First(); !T.Eof(); T.Next()) {
        QStringList cellules;
        for (int i = 0; i < T.FieldCount(); ++i) {
            TField *c = T.Fields(i);
            if (Garder(c, i))
                cellules << c->FieldName() + u"="_s +
                                (c->IsNull()                   ? u"(vide)"_s
                                 : c->DataType() == ftCurrency ? c->AsCurrency().ToString()
                                                               : c->AsString());
        }
        Lignes << cellules.join(u"|"_s);
    }
}

// A printed report's text as recorded: today's date and the print time masked, page breaks marked.
inline void AjouterTexteImprime(const QString &Texte, QStringList &Lignes)
{
    const QString aujourdhui = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    static const QRegularExpression heure(u"^- \\d\\d:\\d\\d(:\\d\\d)?$"_s);
    for (QString l : Texte.split(u'\n')) {
        if (l == aujourdhui)
            l = u"(date)"_s;
        else if (heure.match(l).hasMatch())
            l = u"- (heure)"_s;
        Lignes << l.replace(u'\f', u"\n(page)\n"_s);
    }
}

} // namespace DonneesEditions
