#pragma once

#include <QList>
#include <QString>

#include <optional>

class TMariaDBConnexion;
class TServiceQelPaieCT;

// What an establishment owes the URSSAF for a month and the monthly declaration's blocks that say so:
// the fund with its membership, the contribution slip and its aggregated contributions, and the
// payment of the slip's total. The URSSAF collects the social-security contributions, the payslips'
// items 2001 to 2999; each aggregated contribution sums, over the establishment's payslips of the month,
// the lines of its contribution code and base qualifier (bases, and employee's plus employer's amounts),
// so that the slip and the payment add up to the payslips line by line. Used by the production when it
// builds a declaration, and by the demo for the declarations its tests make without payslips.
namespace CotisationsUrssaf {

// An item's contribution code (CTP) and base qualifier: "920" the whole base, "921" the base up to
// the social-security ceiling. Rate: the code declares the rate of its lines (a reduction has none).
struct TCode
{
    int Rubrique;
    const char16_t *Code;
    const char16_t *Qualifiant;
    bool AvecTaux;
};
// The general scheme's old-age insurance on the whole gross and up to the ceiling, and the general
// reduction of employer's contributions.
inline constexpr TCode Codes[] = {
    {2100, u"100", u"920", true},
    {2200, u"100", u"921", true},
    {2561, u"668", u"921", false},
};
inline constexpr int PremiereRubrique = 2001;
inline constexpr int DerniereRubrique = 2999;

// One aggregated contribution (block S21.G00.23).
struct TLigne
{
    QString Code;
    QString Qualifiant;
    double Taux = 0; // the employee's plus the employer's rate, 0 when none is declared
    double Assiette = 0;
    double Montant = 0;
};

// The fund the contributions are paid to.
struct TOrganisme
{
    QString Libelle;
    QString Siret;
};

// The aggregated contributions of the establishment's payslips of the month (yyyyMM; regularisation
// payslips belong to another month), in the table's order; none when its payslips carry no URSSAF
// line. An URSSAF item without a code in the table raises, naming it: a slip that left it out would
// not add up to the payslips.
QList<TLigne> DuMois(TMariaDBConnexion &Paie, qint64 EtabId, const QString &Periode);

// The establishment's URSSAF: the organism of type 14 of one of its memberships, from the dossier's
// organisms, else the common base's (BaseCommune, on the same server); none when it has no membership.
std::optional<TOrganisme> Organisme(TMariaDBConnexion &Paie, qint64 EtabId, const QString &BaseCommune);

// Declares the lines in declaration DsnId of the month starting on its DateMois: the fund (the DSN base's
// URSSAF of that SIRET, else a new one), the establishment's contract with it, the declaration's fund and
// membership, one slip with the lines and one payment of their total by SEPA direct debit from the
// dossier's first active bank account (none when it has none). Nothing is written when the
// declaration has an URSSAF fund already; returns whether the blocks were written.
bool Declarer(TServiceQelPaieCT &Service, qint64 DsnId, const TOrganisme &Urssaf,
              const QList<TLigne> &Lignes);

} // namespace CotisationsUrssaf
