/*
 * Builds the small tables and periods that the tests compute on. Lignes fills the payslip
 * structure given by TFichierBulletin, and Table makes one from column names and rows; both leave
 * the cursor on the first row and hand ownership to the caller. Mois supplies the matching period
 * in whole months.
 */
#pragma once

// In-memory payslip lines, contracts and establishments for the computations' tests.
#include "base/DateSerial.h"
#include "base/QELDateHeure.h"
#include "base/UtilsDate.h"
#include "documents/FichierBulletin.h"
#include "platform/dataset/DataSet.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace LignesBulletin {

using namespace Qt::StringLiterals;

// One payslip line: contract, month "yyyymm", rubrique, amounts by column number (1 to 10).
struct TLigne
{
    int Ctt;
    QString Mois;
    int Rub;
    std::map<int, double> Mt;
    // Empty unless a test sets it; it goes unchanged into BUL_PERIODE_REGUL.
    QString Regul = {};
};

inline std::unique_ptr<TDataSet> Lignes(const std::vector<TLigne> &Lignes)
{
    auto t = TFichierBulletin::CreerTableVide();
    for (const TLigne &l : Lignes) {
        const int annee = l.Mois.left(4).toInt();
        const int mois = l.Mois.mid(4, 2).toInt();
        t->Append();
        t->FieldByName(u"CTT_ID"_s)->SetAsInteger(l.Ctt);
        t->FieldByName(u"BUL_DATE_DEB"_s)->SetAsString(l.Mois + u"01"_s);
        // The payslip ends on the month's last day: "202402" gives 20240229.
        t->FieldByName(u"BUL_DATE_FIN"_s)
            ->SetAsString(l.Mois + QString::number(QELDateHeure::NbJoursMois(mois, annee)));
        t->FieldByName(u"BUL_PERIODE_REGUL"_s)->SetAsString(l.Regul);
        t->FieldByName(u"RUB_ID"_s)->SetAsInteger(l.Rub);
        // Column 5 goes to LB_R_MT_5; columns absent from the map are not written.
        for (const auto &[n, v] : l.Mt)
            t->FieldByName(u"LB_R_MT_%1"_s.arg(n))->SetAsFloat(v);
        t->Post();
    }
    t->First();
    return t;
}

// A table of text and integer columns (names ending in "_ID" are integers), one row per list.
inline std::unique_ptr<TDataSet> Table(const QStringList &Colonnes, const QList<QVariantList> &Valeurs,
                                       const QString &Index = {})
{
    auto t = std::make_unique<TDataSet>();
    for (const QString &c : Colonnes)
        t->FieldDefs().Add(c, c.endsWith(u"_ID"_s) ? ftInteger : ftString, c.endsWith(u"_ID"_s) ? 0 : 60);
    t->CreateTable();
    for (const QVariantList &v : Valeurs) {
        t->Append();
        // Values go to columns by position, so a row must follow the order of Colonnes and not be
        // longer.
        for (int i = 0; i < v.size(); ++i)
            t->Fields(i)->SetValue(v[i]);
        t->Post();
    }
    if (!Index.isEmpty()) {
        t->AddIndex(Index, Index);
        t->SetIndexName(Index);
    }
    t->First();
    return t;
}

// Without MoisFin the period is one month: Mois(2024, 2) runs from 1 to 29 February, Mois(2024, 1,
// 3) from 1 January to 31 March.
inline TPeriode Mois(int Annee, int MoisDebut, int MoisFin = 0)
{
    return TPeriode(DateSerial::EncodeDate(Annee, MoisDebut, 1),
                    DateSerial::EncodeDate(Annee, MoisFin ? MoisFin : MoisDebut,
                                           QELDateHeure::NbJoursMois(MoisFin ? MoisFin : MoisDebut, Annee)));
}

} // namespace LignesBulletin
