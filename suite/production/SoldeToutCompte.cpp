/*
 * Pays the leave days left on the payslip in whose dates the contract ends, and brings the rest of
 * that payslip into line. The payslip's lines are loaded in memory, the compensation raises the
 * gross, and the contributions, totals, taxable amount and net are worked out from it there. The
 * database is written only after that, from the same lines, then the compensation lines are
 * inserted and the differences carried to the year's figures. Those differences need the old
 * totals, which must therefore be read before the lines are overwritten.
 */
#include "suite/production/SoldeToutCompte.h"

#include "dal/engines/MariaDBConnexion.h"
#include "suite/production/Plafond.h"
#include "suite/production/ReductionGenerale.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SoldeToutCompte {

namespace {

double Arrondi(double Valeur)
{
    return std::round(Valeur * 100) / 100;
}

// Two amounts equal at the cent.
bool Egal(double A, double B)
{
    return std::abs(A - B) < 0.005;
}

struct TLigne
{
    qint64 Id = 0;
    int Rubrique = 0;
    // Indexed as the columns LB_R_MT_1 to LB_R_MT_10 are numbered, as the functions of
    // ReductionGenerale expect; index 0 is unused.
    double Mt[11] = {};
};

} // namespace

// True when the payslip was changed. Each false return comes before the first write, so it leaves
// the payslip as it was.
bool Calculer(TMariaDBConnexion &Paie, qint64 Bulletin)
{
    TMariaDBResultat b(
        Paie,
        u"SELECT b.BUL_DATE_DEB, b.BUL_DATE_FIN, COALESCE(b.BUL_PERIODE_REGUL, ''), COALESCE("
        "c.CTT_DATE_SORTIE, ''), c.SAL_ID FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE "
        "b.BUL_ID = %1"_s.arg(Bulletin),
        true);
    if (!b.Suivant())
        return false;
    const QString debut = b.Texte(0), fin = b.Texte(1), sortie = b.Texte(3).left(8);
    const QString salarie = b.Texte(4);
    // Dates are compared as text, which needs year, month, day order: an exit on 20240315 falls
    // within 20240301 to 20240331, one on 20240415 does not. A payslip that carries a
    // regularisation period is left alone.
    if (!b.Texte(2).isEmpty() || sortie.isEmpty() || sortie < debut.left(8) || sortie > fin.left(8))
        return false;

    QList<TLigne> lignes;
    {
        TMariaDBResultat l(Paie,
                           u"SELECT LB_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, "
                           "LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, LB_R_MT_10 FROM LIGNE_BULLETIN "
                           "WHERE BUL_ID = %1 ORDER BY RUB_ID, LB_ID"_s.arg(Bulletin),
                           true);
        while (l.Suivant()) {
            TLigne x{l.Texte(0).toLongLong(), l.Texte(1).toInt()};
            for (int k = 1; k <= 10; ++k)
                x.Mt[k] = l.Texte(1 + k).toDouble();
            lignes << x;
        }
    }
    // Gives the first line of the item, the one with the lowest LB_ID, or null. The pointer leads
    // into lignes, so no line may be added to the list while one is held.
    const auto ligne = [&](int Rubrique) -> TLigne * {
        for (TLigne &x : lignes)
            if (x.Rubrique == Rubrique)
                return &x;
        return nullptr;
    };
    // The compensation lines inserted at the end are the mark of a settled payslip: without this
    // test a second run would pay the days again and add to the year's figures twice.
    for (const TPeriodeConges &p : Periodes)
        if (ligne(p.Indemnite))
            return false; // settled already

    // The compensation of each period with days left and a day cost.
    struct TIndemnite
    {
        const TPeriodeConges *Periode;
        double Jours, Cout, Montant;
    };
    QList<TIndemnite> indemnites;
    double total = 0;
    for (const TPeriodeConges &p : Periodes) {
        const TLigne *compteur = ligne(p.Compteur);
        const TLigne *cout = ligne(p.CoutJour);
        if (!compteur || !cout)
            continue;
        const double jours = Arrondi(compteur->Mt[1] - compteur->Mt[2]);
        const double coutJour = cout->Mt[10];
        // Days taken in advance (a negative balance) are not charged back; the period is just left
        // out.
        if (jours <= 0 || coutJour <= 0)
            continue;
        // Rounded before it is summed, so the total added to the gross equals the sum of the lines
        // inserted. With 25 days, 18.5 of them taken, at 80.00 a day: 6.5 days, 520.00.
        const double montant = Arrondi(jours * coutJour);
        indemnites << TIndemnite{&p, jours, coutJour, montant};
        total += montant;
    }
    if (indemnites.isEmpty())
        return false;
    total = Arrondi(total);

    // The gross before: the gross line's, else the sum of the pay lines.
    double brutAvant = 0;
    if (const TLigne *g = ligne(2000))
        brutAvant = g->Mt[3];
    else
        for (const TLigne &x : std::as_const(lignes))
            if (x.Rubrique < 2000)
                brutAvant += x.Mt[3];
    brutAvant = Arrondi(brutAvant);
    const double brut = Arrondi(brutAvant + total);

    // The contributions on the gross follow it at their rates, a capped one up to the month's ceiling;
    // a line on another base keeps its amounts.
    const auto signe = [](double Montant) { return Montant < 0 ? -1.0 : 1.0; };
    const double plafond = ligne(9950) ? ligne(9950)->Mt[2] : 0;
    const double smic =
        ligne(ReductionGenerale::RubriqueBase) ? ligne(ReductionGenerale::RubriqueBase)->Mt[6] : 0;
    double retenues = 0, patronales = 0;
    for (TLigne &x : lignes) {
        if (x.Rubrique < 2001 || x.Rubrique > 4999)
            continue;
        const bool plafonnee = CotisationPlafonnee(x.Rubrique) && plafond > 0;
        // The base the line should have had on the old gross, which tells whether it follows the
        // gross. With a ceiling of 4000 and a gross going from 3500 to 4500, a capped line goes
        // from 3500 to 4000, an uncapped one to 4500.
        const double baseAvant = plafonnee ? std::min(brutAvant, plafond) : brutAvant;
        if (x.Rubrique == ReductionGenerale::Rubrique) {
            // Its coefficient on the new gross, lower (nil from 1.6 times the minimum-wage base); a
            // coefficient at its rate on the higher gross would give far too much. Without the base or
            // a coefficient to find the maximum from, the line keeps its amounts.
            const double avant = ReductionGenerale::CoefficientLigne(x.Mt);
            // For a minimum-wage base of 1800 and a coefficient of 0.22 on 2000, the share is
            // 0.7333 and the maximum 0.3. On a new gross of 2400 the share is 0.3333, so the
            // coefficient falls to 0.1 and the amount from 440.00 to 240.00.
            const double maximal = ReductionGenerale::CoefficientMaximal(avant, smic, brutAvant);
            if (Egal(x.Mt[1], brutAvant) && avant > 0 && maximal >= 0)
                ReductionGenerale::Appliquer(x.Mt, ReductionGenerale::Coefficient(maximal, smic, brut), brut);
        } else if (Egal(x.Mt[1], baseAvant) && baseAvant != 0) {
            const double base = plafonnee ? std::min(brut, plafond) : brut;
            x.Mt[1] = base;
            // A side without a rate keeps its amount. The sign comes from the old amount, not from
            // the rate.
            if (x.Mt[2] != 0)
                x.Mt[3] = signe(x.Mt[3]) * Arrondi(base * std::abs(x.Mt[2]) / 100);
            if (x.Mt[5] != 0)
                x.Mt[6] = signe(x.Mt[6]) * Arrondi(base * std::abs(x.Mt[5]) / 100);
        }
    }
    // Needs the employer's amounts already recalculated, so it follows the loop, and it may lower
    // the reduction, so it precedes the totals.
    ReductionGenerale::PlafonnerAuxCotisations(lignes);
    for (const TLigne &x : std::as_const(lignes))
        if (x.Rubrique >= 2001 && x.Rubrique <= 4999) {
            retenues += x.Mt[3];
            patronales += x.Mt[6];
        }
    retenues = Arrondi(retenues);
    patronales = Arrondi(patronales);
    const TLigne *piedAvant = ligne(9950);
    const double netAvant = piedAvant ? piedAvant->Mt[7] : 0;
    const double imposableAvant = ligne(5100) ? ligne(5100)->Mt[3] : piedAvant ? piedAvant->Mt[5] : 0;
    const double net = Arrondi(brut - retenues);
    // The taxable share above the net (an employer's contribution that is taxable) follows the gross.
    const double part = brutAvant != 0 ? (imposableAvant - netAvant) * brut / brutAvant : 0;
    // A taxable amount 50 above the net on a gross of 2000 is 60 above it on 2400.
    const double imposable = Arrondi(net + part);
    const double retenuesAvant = piedAvant ? piedAvant->Mt[4] : 0;
    const double patronalesAvant = piedAvant ? piedAvant->Mt[6] : 0;

    // Written back: the contributions, the gross and the reduction's salary paid, the totals, the net.
    TMariaDBCommande maj(Paie, u"UPDATE LIGNE_BULLETIN SET LB_R_MT_1 = ?, LB_R_MT_2 = ?, LB_R_MT_3 = ?, "
                               "LB_R_MT_4 = ?, LB_R_MT_5 = ?, LB_R_MT_6 = ?, LB_R_MT_7 = ?, LB_R_MT_8 = ?, "
                               "LB_R_MT_9 = ?, LB_R_MT_10 = ? WHERE LB_ID = ?"_s);
    // Writes the ten amounts, changed or not, then the key, in the order of the statement's
    // placeholders.
    const auto ecrire = [&](const TLigne &x) {
        QVariantList v;
        for (int k = 1; k <= 10; ++k)
            v << x.Mt[k];
        v << x.Id;
        maj.Executer(v);
    };
    for (TLigne &x : lignes) {
        switch (x.Rubrique) {
        case 2000:
            x.Mt[3] = brut;
            break;
        case 5000:
            x.Mt[3] = retenues;
            x.Mt[6] = patronales;
            break;
        case 5100:
            x.Mt[3] = imposable;
            break;
        case 7561:
            // Replaced only where it held the old gross; another value is kept.
            if (Egal(x.Mt[9], brutAvant))
                x.Mt[9] = brut;
            break;
        case 7562:
            if (Egal(x.Mt[6], brutAvant))
                x.Mt[6] = brut;
            break;
        case 9950:
            x.Mt[3] = brut;
            x.Mt[4] = retenues;
            x.Mt[5] = imposable;
            x.Mt[6] = patronales;
            x.Mt[7] = x.Mt[8] = net;
            break;
        default:
            // The continue acts on the loop, not the switch: lines outside the contributions skip
            // the write, while contributions fall through to it.
            if (x.Rubrique < 2001 || x.Rubrique > 4999)
                continue;
        }
        ecrire(x);
    }
    // The days paid are counted taken: the counters end at nil.
    for (const TIndemnite &i : std::as_const(indemnites)) {
        // Never null here: a period is in indemnites only if its counter line was found.
        TLigne *compteur = ligne(i.Periode->Compteur);
        compteur->Mt[2] = compteur->Mt[1];
        ecrire(*compteur);
    }
    TMariaDBCommande ajout(Paie,
                           u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, "
                           "LB_R_MT_1, LB_R_MT_2, LB_R_MT_3) VALUES (?, ?, ?, 1, ?, ?, ?)"_s);
    for (const TIndemnite &i : std::as_const(indemnites))
        ajout.Executer({Bulletin, i.Periode->Indemnite, QString::fromUtf16(i.Periode->Libelle), i.Jours,
                        i.Cout, i.Montant});

    // The year's figures of this payslip and of the employee's later payslips of the year.
    TMariaDBCommande cumuls(
        Paie, u"UPDATE LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID JOIN CONTRAT c ON c.CTT_ID = "
              "b.CTT_ID SET l.LB_R_MT_3 = COALESCE(l.LB_R_MT_3, 0) + ?, l.LB_R_MT_4 = COALESCE(l.LB_R_MT_4, "
              "0) + ?, "
              "l.LB_R_MT_5 = COALESCE(l.LB_R_MT_5, 0) + ?, l.LB_R_MT_6 = COALESCE(l.LB_R_MT_6, 0) + ? WHERE "
              "l.RUB_ID = 9951 AND c.SAL_ID = ? AND COALESCE(b.BUL_PERIODE_REGUL, '') = '' AND "
              "LEFT(b.BUL_DATE_FIN, "
              "4) = ? AND (b.BUL_ID = ? OR b.BUL_DATE_FIN > ?)"_s);
    // Differences are added rather than totals recomputed, because later payslips of the year
    // already include this one: a gross up by 520.00 raises amount 3 of their item 9951, and of
    // this payslip's, by 520.00.
    cumuls.Executer({Arrondi(brut - brutAvant), Arrondi(retenues - retenuesAvant),
                     Arrondi(imposable - imposableAvant), Arrondi(patronales - patronalesAvant), salarie,
                     fin.left(4), Bulletin, fin.left(8)});
    return true;
}

} // namespace SoldeToutCompte
