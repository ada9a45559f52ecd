#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TQELDataBase;
class TQELQuery;

// A dossier as the client component lists it for the collaborator.
struct TDossierListe
{
    int AdresseId = 0;
    QString Code;
    QString Nom;
};

// The production progress rows the main window's general view reads on the supervisor base
// (avancement_dossier): the period choices, each dossier's latest current period and the sums per
// period. The period is bound as a value, never written into the statement.
namespace AvancementDossiers {

// "Tout" gives an empty period; "MM/YYYY" gives "YYYYMM". Anything else raises Exception.
QString PeriodeDepuisCombo(const QString &TexteCombo);
// "YYYYMM" shown as "MM/YYYY"; other texts as they stand.
QString PeriodeAffichee(const QString &Periode);
// The payslip filter of the choice ("Tous", "En attente", "Sans bulletin", "Valides"), to append after
// the period condition.
QString FiltreBulletins(const QString &Choix);

// The condition on AD_PERIODE: ":PERIODE" bound to the period, or the truth value of the column.
QString ConditionPeriode(const QString &Periode);
QString RequeteDossiers(const QString &Periode, const QString &ChoixBulletins, const QList<int> &AdresseIds);
QString RequeteSynthese(const QString &Periode, const QString &ChoixBulletins, const QList<int> &AdresseIds);

// "Tout" followed by the latest period of every dossier, as "MM/YYYY", oldest first.
QStringList ChargerPeriodes(TQELDataBase &Base);
// The latest current period of each of the given dossiers (opened query).
std::unique_ptr<TQELQuery> ChargerDossiers(TQELDataBase &Base, const QString &Periode,
                                           const QString &ChoixBulletins, const QList<int> &AdresseIds);
// The sums per period over the latest period of the given dossiers (opened query).
std::unique_ptr<TQELQuery> ChargerSynthese(TQELDataBase &Base, const QString &Periode,
                                           const QString &ChoixBulletins, const QList<int> &AdresseIds);

} // namespace AvancementDossiers
