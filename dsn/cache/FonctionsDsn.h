#pragma once

#include "dsn/cache/CacheQelPaie.h"
#include "model/base/QelDates.h"

#include <QString>
#include <QStringList>
#include <memory>

// What the declaration screens need of the DSN norm: rubric codes, natures and types of declaration,
// the allowed values of a rubric and their labels, a declaration's label and period, the next free
// technical identifiers, the last declaration of a chain, the French country codes. Everything is read
// from the cache's norm lists, never changed.

// A rubric code: "S21", "S21.G00", "S21.G00.40" or "S21.G00.40.001" (any case), at most 14 characters.
class TRubriqueDsn
{
public:
    TRubriqueDsn() = default;
    // Raises EArgumentException "\"<code>\" n'est pas une rubrique DSN correcte." for another text.
    TRubriqueDsn(const QString &Rub); // NOLINT: converts as the norm's code does
    operator QString() const { return FRubrique; }
    QString Section() const { return FRubrique.left(3); }
    // "S21.G00": the section and the group number, 7 characters.
    QString Groupe() const { return FRubrique.left(7); }
    QString Bloc() const { return FRubrique.left(10); }
    friend bool operator==(const TRubriqueDsn &A, const TRubriqueDsn &B)
    {
        return A.FRubrique.compare(B.FRubrique, Qt::CaseInsensitive) == 0;
    }
    friend bool operator==(const TRubriqueDsn &A, const QString &B)
    {
        return A.FRubrique.compare(B, Qt::CaseInsensitive) == 0;
    }

private:
    QString FRubrique;
};

enum TNatureDsn : quint8 { nd01 = 1, nd02 = 2, nd04 = 4, nd05 = 5, nd06 = 6, nd07 = 7, nd08 = 8 };
enum TTypeDsn : quint8 { td01, td02, td03, td04, td05 };

namespace FonctionsDsn {

QString NatureDsnToString(TNatureDsn Nature);
// Raises Exception "%s n'est pas une nature de DSN correcte." for any text but the seven codes.
TNatureDsn StringToNatureDsn(const QString &Texte);
// Raises Exception "%s n'est pas un type de DSN correct." for any text but "01" to "05".
TTypeDsn StringToTypeDsn(const QString &Texte);

// The value items of the rubric's control in Phase whose value passes Cdt (a value passes when it
// occurs between double quotes in Cdt; an empty Cdt lets every value through), in the lists' order,
// in a list that does not own them; null when the rubric has no control in that phase.
std::unique_ptr<TQelListe<TListeDsn>> ListeValeurDSN(TCacheQelPaie &Cache, const QString &Segment, int Phase,
                                                     const QString &Cdt);
std::unique_ptr<TQelListe<TCodeTypePers>> ListeCodeTypePers(TCacheQelPaie &Cache, const QString &Cdt);
// "code=label" lines sorted without regard to case, each once. Raises Exception "\"%s\" n'est pas une
// rubrique DSN valide." when no phase has a control of the rubric; empty when its phase has none.
QStringList StringListeValeurDSN(TCacheQelPaie &Cache, const QString &RubriqueDsn, int Phase,
                                 const QString &Cdt);

// The label of Valeur for the rubric in Phase ("Valeur DSN incorrecte" or "Segment non trouvé" forms
// when the norm lacks them), preceded by the value when AvecCode, cut to TailleMax when above 0.
QString LibelleDsnSegment(TCacheQelPaie &Cache, const QString &Segment, const QString &Valeur, int Phase,
                          bool AvecCode, int TailleMax);
QString LibelleDsn(TCacheQelPaie &Cache, const TDsnDossier &Dsn);
// The period a declaration covers. A stoppage declaration without a declared stoppage raises a clear
// Exception; nature 06 raises "Nature de déclaration inconnue.".
TPeriodeDates PeriodeDsn(TCacheQelPaie &Cache, const TDsnDossier &Dsn);

// The smallest number above the count of memberships (affiliations) in complementary organisms that
// none of them uses yet, as text.
QString IdentifiantTechniqueAdhesion(TCacheQelPaie &Cache, qint64 DsnId);
QString IdentifiantTechniqueAffiliation(TCacheQelPaie &Cache, qint64 DsnId, qint64 SalId);

// The last declaration of the chain of declarations that refer to D (D itself when none does); null
// for no D. A chain that comes back on itself stops before the declaration met again.
TDsnDossier *TrouverDerniereDeclLiee(TDsnDossier *D, const TQelListeAbstraite<TDsnDossier> &Liste);

// The norm's technical document of Phase ("cdcDsnP<phase>.pdf" above phase 2, else "cdcDsn.pdf")
// in the DSN help folder, and the reader's options for Page ("Page=<n>&zoom=72=OpenActions", none
// for page 0).
QString DocumentCdcDsn(int Page, int Phase, QString &Options);
// Opens that document with the desktop's PDF program.
void AfficherCdcDsn(int Page, int Phase);
// At the page of the rubric's control in Phase; without one, the general document at its start.
void AfficherCdcDsn(TCacheQelPaie &Cache, const QString &Rubrique, int Phase);

// Whether a country code is France's for addresses: empty, or FR, GP, BL, MF, MQ, GF, RE, PM, YT, WF,
// PF, NC, MC in any case. Blanks are not removed.
bool EstCodePaysFrance(const QString &Code);

// A control result of the sender's block (its segment holds "S10"): that block is the program's own,
// so such results are neither shown nor counted, in the declaration window as on the dashboard.
bool ResultatEmetteur(const QString &Segment);

} // namespace FonctionsDsn
