/*
 * Turns one payslip's figures into the criteria text it is filed with in the document store. The
 * constructor keeps the values as given, and EnString writes them as "KEY=value;" pairs in a fixed
 * order. The list hands them out by index, which ExporterEtClasserGED relies on to match the
 * payslip of the same rank.
 */
#include "documents/CriteresBulletin.h"

#include "base/Conversions.h"
#include "base/Exception.h"

using namespace Qt::StringLiterals;

// Eight Currency arguments follow one another, and the balance comes before the count for RTT and
// conges but also for RCH, so a swapped pair compiles without a warning.
TCriteresBulletin::TCriteresBulletin(bool BullDetaille, const QString &SalCode, const QString &SalNom,
                                     const QString &SalPrenom, const QString &SalNumSecu, int IdEtablissement,
                                     int IdContrat, const QString &Periode, Currency MontantNet,
                                     Currency SoldeRTT, Currency SoldeRCH, Currency NombreRCH,
                                     Currency NombreRTT, Currency SoldeConges, Currency NombreConges,
                                     Currency NbJrsMaladie, int NombreRepas, const QString &DateRegl)
    : FTypeDoc(BullDetaille ? u"BULLETIN DETAILLE"_s : u"BULLETIN"_s)
    , FEmploye(SalNom + u' ' + SalPrenom + u' ' + SalCode)
    , FPeriode(Periode)
    , FIdContrat(IdContrat)
    , FIdEtablissement(IdEtablissement)
    , FMontantNet(MontantNet)
    , FSoldeRTT(SoldeRTT)
    , FNombreRTT(NombreRTT)
    , FSoldeRCH(SoldeRCH)
    , FNombreRCH(NombreRCH)
    , FSoldeConges(SoldeConges)
    , FNombreConges(NombreConges)
    , FNbJrsMaladie(NbJrsMaladie)
    , FNombreRepas(NombreRepas)
    , FDateRegl(DateRegl)
    , FNumSecu(SalNumSecu)
{}

QString TCriteresBulletin::EnString() const
{
    QString r;
    const auto paire = [&r](const QString &Cle, const QString &Valeur) { r += Cle + u'=' + Valeur + u';'; };
    // Amounts in the program's number format: decimal comma, no thousands separator, no trailing zeros.
    const auto montant = [](Currency c) { return Conversions::FloatToStr(c.ToDouble()); };
    // Zero counters are left out of the text, while a negative balance is kept. Raw compares the
    // stored integer, so no rounding is involved.
    const auto compteur = [&](const QString &Cle, Currency c) {
        if (c.Raw() != 0)
            paire(Cle, montant(c));
    };
    paire(u"ETAB"_s, QString::number(FIdEtablissement));
    paire(u"EMPLOYE"_s, FEmploye);
    paire(u"TYPEDOC"_s, FTypeDoc);
    paire(u"PERIODE"_s, FPeriode);
    // The net amount is written even when it is zero, unlike the counters.
    paire(u"MONTNET"_s, montant(FMontantNet));
    paire(u"NUMSECU"_s, FNumSecu);
    paire(u"CTTQELPAIE"_s, QString::number(FIdContrat));
    compteur(u"NBRTT"_s, FNombreRTT);
    compteur(u"SOLDRTT"_s, FSoldeRTT);
    compteur(u"NBREPOSH"_s, FNombreRCH);
    compteur(u"NBMAL"_s, FNbJrsMaladie);
    compteur(u"SOLDREPOSH"_s, FSoldeRCH);
    if (FNombreRepas != 0)
        paire(u"NBREPAS"_s, QString::number(FNombreRepas));
    compteur(u"NBCONGE"_s, FNombreConges);
    compteur(u"SOLDCONGE"_s, FSoldeConges);
    // The date is expected as "yyyymmdd": "20240331" gives "31" + "03" + "2024", written
    // "31/03/2024".
    if (!FDateRegl.isEmpty())
        paire(u"PAYELE"_s, FDateRegl.mid(6, 2) + u'/' + FDateRegl.mid(4, 2) + u'/' + FDateRegl.left(4));
    return r;
}

TCriteresBulletin &TListeCriteresBulletin::GetCriteres(int Index) const
{
    // Checked before the cast to size_t, which would turn -1 into a huge index. The reference
    // returned still belongs to the list.
    if (Index < 0 || Index >= Count())
        throw Exception(u"Index de liste hors limites (%1)"_s.arg(Index));
    return *FItems[size_t(Index)];
}
