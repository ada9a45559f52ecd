/*
 * Describes one DSN tracking record in memory, together with the states and coded values it can
 * carry. The object reaches no dossier by itself: it is filled from a dataset row or from a
 * constructor, changed through its setters, and written back by code that takes it as input.
 * Setters store what they receive without checks; unknown values are filtered only when a row is
 * loaded or a code is converted. The label methods are the exception to this isolation, as they
 * query the common payroll base and can raise.
 */
#pragma once

#include <QString>
#include <QtGlobal>

class TDataSet;

// States of a DSN tracking record (DSD_I_ETAT); any stored value outside 0 to 120 reads as 0.
using TDsdEtat = int;
// The values grow with the record's progress, ten apart. GetEtatDepuisValeur uses dsdeAcceptee as
// its upper bound, so a state added above 120 would read back as 0 until that bound is moved.
inline constexpr TDsdEtat dsdeNonDefini = 0;
inline constexpr TDsdEtat dsdeAttenteCalcul = 10;
inline constexpr TDsdEtat dsdeErreurCalcul = 20;
inline constexpr TDsdEtat dsdeCalculee = 30;
inline constexpr TDsdEtat dsdeControleeErreurs = 40;
inline constexpr TDsdEtat dsdeControleeAvertissements = 50;
inline constexpr TDsdEtat dsdeValideeAGenerer = 60;
inline constexpr TDsdEtat dsdeEnGeneration = 70;
inline constexpr TDsdEtat dsdeValidee = 80;
inline constexpr TDsdEtat dsdeGeneree = 90;
inline constexpr TDsdEtat dsdeEnTraitement = 100;
inline constexpr TDsdEtat dsdeRefusee = 110;
inline constexpr TDsdEtat dsdeAcceptee = 120;

// The nature: 0 none, 1 to 8 the codes "01" to "08".
using TDsdNature = quint8;
// Ordinals are positions in the code tables of the implementation, here dsdcTotale = 1 for "01".
// New members go at the end, with their code added to the table at the same place.
enum TDsdChamp : quint8 { dsdcNonDefini, dsdcTotale, dsdcPartielleAgri, dsdcPartielleGene };
// Each "SansIndiv" member pairs with a plain one. When a declaration is replaced, dsdtNormale (1)
// becomes dsdtAnnuleEtRemplace (3) and dsdtNormaleSansIndiv (2) becomes
// dsdtAnnuleEtRemplaceSansIndiv (5).
enum TDsdType : quint8 {
    dsdtNonDefini,
    dsdtNormale,
    dsdtNormaleSansIndiv,
    dsdtAnnuleEtRemplace,
    dsdtAnnule,
    dsdtAnnuleEtRemplaceSansIndiv
};
enum TDsdPointDepot : quint8 { dsdpdNonDefini, dsdpdURSSAF, dsdpdMSA };
// The undefined member has the stored code "00", so the codes run from "00" to "07" in step with
// the ordinals.
enum TDsdEvtDecl : quint8 {
    dsdevNonDefini,
    dsdevEmbauche,
    dsdevMutation,
    dsdevFinDisp,
    dsdevChangeParam,
    dsdevTransEnsemblePop,
    dsdevAppelTxPAS,
    dsdevChangeTiersDecl
};

// One row of donnees_superviseur_dsn: the supervisor's record of a DSN declaration.
class TEntDSD
{
public:
    TEntDSD() = default;
    // Builds a record that is not stored yet: its id stays 0 until an insertion reloads it.
    // IdDsnLiee is the declaration this one replaces or cancels, 0 when there is none.
    TEntDSD(qint64 IdEtab, qint64 IdCtt, qint64 IdEvt, const QString &PeriodeDsn, TDsdNature NatureDsn,
            TDsdChamp ChampDsn, TDsdType TypeDsn, TDsdPointDepot PointDepot, TDsdEvtDecl EvtDecl,
            const QString &DernierSiretConnu, qint64 IdDsnLiee);
    // Loads the dataset's current row; raises EQELException when Enreg is null.
    explicit TEntDSD(TDataSet *Enreg);

    void ChargerPropsDepuisEnreg(TDataSet *Enreg);
    // Writes the fields into the current row of an editable dataset (not the event and SIRET columns).
    void ChargerEnregDepuisProps(TDataSet *Enreg) const;

    qint64 Id() const { return FId; }
    // An id of 0 makes TGestionDSD::AjouterOuMettreAJourEnreg insert a row instead of updating
    // one.
    void SetId(qint64 Valeur) { FId = Valeur; }
    qint64 IdEtab() const { return FIdEtab; }
    void SetIdEtab(qint64 Valeur) { FIdEtab = Valeur; }
    qint64 IdCtt() const { return FIdCtt; }
    void SetIdCtt(qint64 Valeur) { FIdCtt = Valeur; }
    qint64 IdEvt() const { return FIdEvt; }
    void SetIdEvt(qint64 Valeur) { FIdEvt = Valeur; }
    qint64 IdDsn() const { return FIdDsn; }
    void SetIdDsn(qint64 Valeur) { FIdDsn = Valeur; }
    const QString &PeriodeDsn() const { return FPeriodeDsn; }
    void SetPeriodeDsn(const QString &Valeur) { FPeriodeDsn = Valeur; }
    TDsdEtat Etat() const { return FEtat; }
    // TDsdEtat is a plain int, so the compiler accepts any number here and no range test is made.
    void SetEtat(TDsdEtat Valeur) { FEtat = Valeur; }
    TDsdNature NatureDsn() const { return FNatureDsn; }
    void SetNatureDsn(TDsdNature Valeur) { FNatureDsn = Valeur; }
    TDsdChamp ChampDsn() const { return FChampDsn; }
    void SetChampDsn(TDsdChamp Valeur) { FChampDsn = Valeur; }
    TDsdType TypeDsn() const { return FTypeDsn; }
    void SetTypeDsn(TDsdType Valeur) { FTypeDsn = Valeur; }
    TDsdPointDepot PointDepot() const { return FPointDepot; }
    void SetPointDepot(TDsdPointDepot Valeur) { FPointDepot = Valeur; }
    qint64 IdDsnLiee() const { return FIdDsnLiee; }
    void SetIdDsnLiee(qint64 Valeur) { FIdDsnLiee = Valeur; }
    const QString &Commentaire() const { return FCommentaire; }
    void SetCommentaire(const QString &Valeur) { FCommentaire = Valeur; }
    bool Visualisee() const { return FVisualisee; }
    void SetVisualisee(bool Valeur) { FVisualisee = Valeur; }
    TDsdEvtDecl EvtDecl() const { return FEvtDecl; }
    void SetEvtDecl(TDsdEvtDecl Valeur) { FEvtDecl = Valeur; }
    const QString &DernierSiretConnu() const { return FDernierSiretConnu; }
    void SetDernierSiretConnu(const QString &Valeur) { FDernierSiretConnu = Valeur; }

    // The codes are derived from the ordinals at each call and are not stored, so they cannot
    // disagree with the fields after a setter.
    QString CodeNatureDsn() const { return GetCodeDepuisNature(FNatureDsn); }
    QString CodeChampDsn() const { return GetCodeDepuisChamp(FChampDsn); }
    QString CodeTypeDsn() const { return GetCodeDepuisType(FTypeDsn); }
    QString CodePointDepot() const { return GetCodeDepuisPointDepot(FPointDepot); }
    QString CodeEvtDecl() const { return GetCodeDepuisEvtDecl(FEvtDecl); }
    // Code, " - " and the norm's label, read from the common payroll base.
    QString LibNatureDsn() const { return ObtenirLibelleNatureDepuisCode(CodeNatureDsn()); }
    // Runs a query at each call with the default phase, and raises when the field is undefined and
    // the norm has no label for its code.
    QString LibChampDsn() const { return ObtenirLibelleChampDepuisCode(CodeChampDsn()); }
    QString LibTypeDsn() const { return ObtenirLibelleTypeDepuisCode(CodeTypeDsn()); }

    // Code to member: the first ordinal from the highest down whose code is exactly the text, else 0.
    static TDsdNature GetNatureDepuisCode(const QString &Code);
    static TDsdType GetTypeDepuisCode(const QString &Code);
    static TDsdChamp GetChampDepuisCode(const QString &Code);
    static TDsdPointDepot GetPointDepotDepuisCode(const QString &Code);
    static TDsdEvtDecl GetEvtDeclDepuisCode(const QString &Code);
    // Tests the range only, not that the value is one of the constants.
    static TDsdEtat GetEtatDepuisValeur(int Valeur);
    static QString GetCodeDepuisNature(TDsdNature Nature);
    static QString GetCodeDepuisType(TDsdType Type);
    static QString GetCodeDepuisChamp(TDsdChamp Champ);
    static QString GetCodeDepuisPointDepot(TDsdPointDepot PointDepot);
    static QString GetCodeDepuisEvtDecl(TDsdEvtDecl EvtDecl);
    // Short wording from a fixed table, without a query; it gives an empty text where the table
    // has none.
    static QString GetNomNature(TDsdNature Nature);
    static QString GetNomType(TDsdType Type);

    // The norm's label of a code for the phase, "code - label"; raises Exception when the norm has none.
    static QString ObtenirLibelleNatureDepuisCode(const QString &Code, int Phase = 3);
    static QString ObtenirLibelleTypeDepuisCode(const QString &Code, int Phase = 3);
    static QString ObtenirLibelleChampDepuisCode(const QString &Code, int Phase = 3);

private:
    qint64 FId = 0;
    qint64 FIdEtab = 0;
    qint64 FIdCtt = 0;
    qint64 FIdEvt = 0;
    // The declaration held in the DSN base, 0 while none has been produced. TGestionDSD relies on
    // this to choose between reusing the record and creating a replacement.
    qint64 FIdDsn = 0;
    QString FPeriodeDsn;
    TDsdEtat FEtat = dsdeNonDefini;
    TDsdNature FNatureDsn = 0;
    TDsdChamp FChampDsn = dsdcNonDefini;
    TDsdType FTypeDsn = dsdtNonDefini;
    TDsdPointDepot FPointDepot = dsdpdNonDefini;
    // Links records into a chain: the replacement carries the FIdDsn of the record it follows.
    qint64 FIdDsnLiee = 0;
    QString FCommentaire;
    bool FVisualisee = false;
    TDsdEvtDecl FEvtDecl = dsdevNonDefini;
    QString FDernierSiretConnu;
};
