// Grouping formulas kept in the common base and amount expressions: the input is evaluated by the
// grouping calculator for one contract over a quarter (plain, per-month and latest-month modes,
// fields and variables tokens without tables behind them) and as one amount expression over a few
// payslip lines.
#include "FuzzSupport.h"

#include "base/DateSerial.h"
#include "documents/FichierBulletin.h"
#include "platform/dataset/DataSet.h"
#include "reports/calcul/CalculRegroupementPaie.h"

using FuzzSupport::Essayer;

namespace {

std::unique_ptr<TDataSet> Lignes()
{
    auto t = TFichierBulletin::CreerTableVide();
    const int lignes[][3] = {{1, 1, 2100}, {1, 2, 2100}, {1, 2, 1200}, {2, 3, 2100}};
    for (const auto &l : lignes) {
        t->Append();
        t->FieldByName(QStringLiteral("CTT_ID"))->SetAsInteger(l[0]);
        t->FieldByName(QStringLiteral("BUL_DATE_DEB"))->SetAsString(QStringLiteral("20240%101").arg(l[1]));
        t->FieldByName(QStringLiteral("BUL_DATE_FIN"))->SetAsString(QStringLiteral("20240%128").arg(l[1]));
        t->FieldByName(QStringLiteral("RUB_ID"))->SetAsInteger(l[2]);
        for (int n = 1; n <= 10; ++n)
            t->FieldByName(QStringLiteral("LB_R_MT_%1").arg(n))->SetAsFloat(n * l[1]);
        t->Post();
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int choix = FuzzSupport::Selecteur(data, size, 3);
    const QString texte = FuzzSupport::Texte(data, size);
    static const auto lignes = Lignes();
    const TPeriode trimestre(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 3, 31));

    Essayer([&] {
        TQelCalculRegroupementPaie::CalculExpression(lignes.get(), texte, choix - 1, trimestre, nullptr);
    });
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Essayer([&] { calcul.Calculer(texte, trimestre, choix == 0 ? -1 : choix); });
    return 0;
}
