#pragma once

#include "base/Currency.h"
#include "reports/GenererEdition.h"

#include <array>
#include <memory>

// The employer-contribution reductions and exemptions computed by the payroll, per contract: the
// general reduction, the home-help, overseas and zone (ZRR, ZRD, ZFU) exemptions and the ACRE one. Each
// in a global form (one line per contract over the period) and a detailed one (one block of lines per
// contract, one column per month of the year of the period's end).

// The rubriques "2561;2577:2578" (numbers and inclusive ranges) as the payslip lines' filter
// "((RUB_ID = 2561) or (RUB_ID >= 2577 and RUB_ID <= 2578))".
QString ConstruireFiltreRubriques(const QString &PlagesRubs);

// Multiplied and rounded to four decimals, halves to even.
Currency MultiplierArrondi(Currency Valeur, double Multiplicateur);

// The data of a reduction report: eight lines, each the sum of one amount column of the payslip lines
// of some rubriques, written into the parent form's table (detailed or global by the form's class).
class TEditionExo
{
public:
    // The kinds of report a line counts in (teIndeterminee: both); also the kind of a report.
    enum TTypeEdition { teIndeterminee, teDetaillee, teGlobale };
    // The field of the global table a line feeds (its index there).
    enum TChampEdGlob {
        cegEtabId,
        cegEtabMatricule,
        cegEtabLibelle,
        cegEtabAdresse,
        cegEtabCpltAdresse,
        cegEtabCodePostal,
        cegEtabVille,
        cegEtabSIRET,
        cegSalId,
        cegSalMatricule,
        cegSalNom,
        cegSalPrenom,
        cegCttId,
        cegCttCateg,
        cegCttService,
        cegBrut,
        cegSalaireVerse,
        cegSalaireHabituel,
        cegSMICPourCoeff,
        cegCoefficient,
        cegReduction,
        cegCoefficient4Dec,
    };
    struct TPropsLigne
    {
        QString Libelle;
        TChampEdGlob Champ = cegEtabId;
        QString PlagesRubs;
        int Element = 0;
        TTypeEdition TypeEd = teIndeterminee;
        bool ZeroEstNull = false;
        bool ValNegative = false;
        bool TotalSansObjet = false;
    };
    using TPropsLignes = std::array<TPropsLigne, 8>;

    virtual ~TEditionExo();
    TEditionExo(const TEditionExo &) = delete;
    TEditionExo &operator=(const TEditionExo &) = delete;

    // Fills and sorts the parent form's table; ERienAImprimerException when it holds no row,
    // EQELException for a parent form of another class.
    void Charger();
    // "Aucun filtre - Aucun tri" and the like, for the report's title.
    QString ObtenirLibFiltreEtTri() const;
    virtual void ObtenirPropsLignes(TPropsLignes &Props) const = 0;

protected:
    // Raises EQELException (NomClasse + ".Create()") without a parent form.
    TEditionExo(TFormQRBase *Parent, const QString &NomClasse);
    TFormQRBase *FParent;
};

class TEditionReducGene : public TEditionExo
{
public:
    explicit TEditionReducGene(TFormQRBase *Parent)
        : TEditionExo(Parent, QStringLiteral("TEditionReducGene"))
    {}
    void ObtenirPropsLignes(TPropsLignes &Props) const override;
};

class TEditionReducADF : public TEditionExo
{
public:
    explicit TEditionReducADF(TFormQRBase *Parent)
        : TEditionExo(Parent, QStringLiteral("TEditionReducADF"))
    {}
    void ObtenirPropsLignes(TPropsLignes &Props) const override;
};

class TEditionReducLODEOM : public TEditionExo
{
public:
    explicit TEditionReducLODEOM(TFormQRBase *Parent)
        : TEditionExo(Parent, QStringLiteral("TEditionReducLODEOM"))
    {}
    void ObtenirPropsLignes(TPropsLignes &Props) const override;
};

class TEditionReducZrrZrdZfu : public TEditionExo
{
public:
    explicit TEditionReducZrrZrdZfu(TFormQRBase *Parent)
        : TEditionExo(Parent, QStringLiteral("TEditionReducZrrZrdZfu"))
    {}
    void ObtenirPropsLignes(TPropsLignes &Props) const override;
};

// The ACRE exemption (contracts of exemption type 17): as the reductions, a line may also add a second
// amount column and be multiplied.
class TEditionEtatExoAcre
{
public:
    enum TTypeEdition { teIndeterminee, teDetaillee, teGlobale };
    enum TChampEdGlob {
        cegEtabId,
        cegEtabMatricule,
        cegEtabLibelle,
        cegEtabAdresse,
        cegEtabCpltAdresse,
        cegEtabCodePostal,
        cegEtabVille,
        cegEtabSIRET,
        cegSalId,
        cegSalMatricule,
        cegSalNom,
        cegSalPrenom,
        cegCttId,
        cegCttCateg,
        cegCttService,
        cegBrut,
        cegBrutAbattu,
        cegSalaireVerse,
        cegPlafond,
        ceg75PPlafond,
        cegExoPat,
        cegExoSal,
        cegExoTotale,
    };
    struct TPropsLigne
    {
        QString Libelle;
        TChampEdGlob Champ = cegEtabId;
        QString PlagesRubs;
        int Element = 0;
        TTypeEdition TypeEd = teIndeterminee;
        bool ZeroEstNull = false;
        bool ValNegative = false;
        bool TotalSansObjet = false;
        double Multiplicateur = 0;
        int SecondElement = 0;
    };
    using TPropsLignes = std::array<TPropsLigne, 8>;

    explicit TEditionEtatExoAcre(TFormQRBase *Parent);
    void Charger();
    QString ObtenirLibFiltreEtTri() const;
    static const TPropsLignes &PropsLignes();

private:
    TFormQRBase *FParent;
};

// --- forms

// What tells the forms of the family apart.
struct TDefFormExo
{
    const char16_t *Classe;
    const char16_t *ClasseIQR;
    const char16_t *Nom;
    const char16_t *Titre;
    const char16_t *PlanClassCode;
    bool Globale;
    // The zone forms title themselves by the zone of the year's first contract.
    bool Zone = false;
    bool Acre = false;
    // The overseas global form prints the four-decimal coefficient.
    bool Coefficient4Dec = false;
    // The detail lines alternate white and light blue.
    bool Alterner = false;
};

// A reduction report form (A4 landscape): global (a page per establishment, one line per contract, the
// count and the total at the end) or detailed (a page per contract, its lines month by month).
class TFormExo : public TFormQRBase
{
public:
    explicit TFormExo(const TDefFormExo &Def);
    void QuickRepBeforePrint(bool &PrintReport) override;
    virtual QString ObtenirLibFiltreEtTri() const = 0;
    // The zone of the year's contracts: "ZRR" (types 19, 52), "ZFU" (27), "ZRD" (54), empty without one.
    QString TypeExo() const;
    const TDefFormExo &Def() const { return FDef; }
    // What the loading saw: the contracts paid in the period (those with payslip lines of the report,
    // which the global report's count gives; a contract whose payslip is missing or in error has its
    // row but is no employee paid), and what the payslips lack for the reduction, said at the end of
    // the report (empty when nothing).
    void NoterChargement(int ContratsPayes, const QString &Manque);
    int ContratsPayes() const { return FContratsPayes; }
    const QString &Manque() const { return FManque; }

protected:
    const TDefFormExo &FDef;
    int FNumLigne = 0;

private:
    void ConstruireGlobale();
    void ConstruireDetaillee();
    void ConstruireEntete();

    // The remark under the report's end, printed when the loading noted what is missing.
    void AjouterManque(TBandeEtat &Resume, double Y);

    TElementEtat *FLabelDossier = nullptr;
    TElementEtat *FLabelFiltreTri = nullptr;
    TElementEtat *FLabelPeriode = nullptr;
    int FContratsPayes = 0;
    QString FManque;
};

template<const TDefFormExo &D, class TCalcul>
class TFormExoT : public TFormExo
{
public:
    TFormExoT()
        : TFormExo(D)
        , FCalculEdition(std::make_unique<TCalcul>(this))
    {}
    QString ClassName() const override { return QString::fromUtf16(D.Classe); }
    static QString GetNom() { return QString::fromUtf16(D.Nom); }
    QString Nom() const override { return GetNom(); }
    void Charger() override { FCalculEdition->Charger(); }
    QString ObtenirLibFiltreEtTri() const override { return FCalculEdition->ObtenirLibFiltreEtTri(); }

private:
    std::unique_ptr<TCalcul> FCalculEdition;
};

template<const TDefFormExo &D, class TForm>
class TIQRExoT : public TIntegQRBase<TForm>
{
public:
    QString NomClasse() const override { return QString::fromUtf16(D.ClasseIQR); }
};

template<const TDefFormExo &D, class TForm, class TIQR>
class TGenererEditionExoT : public TGenererEditionQRBase<TForm, TIQR>
{
public:
    QString GetPlanClassCode() const override { return QString::fromUtf16(D.PlanClassCode); }
};

namespace DefsFormsExo {
inline constexpr TDefFormExo ReducGeneGlobale{u"TFormReducGeneGlobale",
                                              u"TIQRReducGeneGlobale",
                                              u"Réduction générale globale",
                                              u"Etat réduction générale globale",
                                              u"PERG",
                                              true,
                                              false,
                                              false,
                                              false,
                                              true};
inline constexpr TDefFormExo ReducGeneDetaillee{u"TFormReducGeneDetaillee",
                                                u"TIQRReducGeneDetaillee",
                                                u"Réduction générale détaillée",
                                                u"Etat réduction générale détaillée",
                                                u"PERD",
                                                false};
inline constexpr TDefFormExo ExoADFGlobale{u"TFormExoADFGlobale",
                                           u"TIQRExoADFGlobale",
                                           u"Exonération aide à domicile globale",
                                           u"Exonération aide à domicile",
                                           u"PERG",
                                           true};
inline constexpr TDefFormExo ExoADFDetaillee{u"TFormExoADFDetaillee",
                                             u"TIQRExoADFDetaillee",
                                             u"Exonération aide à domicile détaillé",
                                             u"Exonération aide à domicile",
                                             u"PERD",
                                             false};
inline constexpr TDefFormExo ExoLODEOMGlobale{u"TFormExoLODEOMGlobale",
                                              u"TIQRExoLODEOMGlobale",
                                              u"Exonération Outre-mer globale",
                                              u"Exonération Outre-mer globale",
                                              u"PERG",
                                              true,
                                              false,
                                              false,
                                              true};
inline constexpr TDefFormExo ExoLODEOMDetaillee{u"TFormExoLODEOMDetaillee",
                                                u"TIQRExoLODEOMDetaillee",
                                                u"Exonération Outre-mer détaillée",
                                                u"Exonération Outre-mer détaillée",
                                                u"PERD",
                                                false};
inline constexpr TDefFormExo ExoZrrZrdZfuGlobale{u"TFormExoZrrZrdZfuGlobale",
                                                 u"TIQRExoZrrZrdZfuGlobale",
                                                 u"Exonération ZRR-ZRD-ZFU globale",
                                                 u"Exonération ZRR-ZRD-ZFU globale",
                                                 u"PERG",
                                                 true,
                                                 true};
inline constexpr TDefFormExo ExoZrrZrdZfuDetaillee{u"TFormExoZrrZrdZfuDetaillee",
                                                   u"TIQRExoZrrZrdZfuDetaillee",
                                                   u"Exonération ZRR-ZRD-ZFU détaillée",
                                                   u"Exonération ZRR-ZRD-ZFU détaillée",
                                                   u"PERD",
                                                   false,
                                                   true};
inline constexpr TDefFormExo EtatExoAcreGlobale{u"TFormEtatExoAcreGlobale",
                                                u"TIQREtatExoAcreGlobale",
                                                u"Etat exonération ACRE globale",
                                                u"Etat exonération ACRE globale",
                                                u"PEAG",
                                                true,
                                                false,
                                                true,
                                                false,
                                                true};
inline constexpr TDefFormExo EtatExoAcreDetaillee{u"TFormEtatExoAcreDetaillee",
                                                  u"TIQREtatExoAcreDetaillee",
                                                  u"Etat exonération ACRE détaillée",
                                                  u"Etat exonération ACRE détaillée",
                                                  u"PEAD",
                                                  false,
                                                  false,
                                                  true};
} // namespace DefsFormsExo

#define QEL_EDITION_EXO(Membre, Calcul)                                                                      \
    using TForm##Membre = TFormExoT<DefsFormsExo::Membre, Calcul>;                                           \
    using TIQR##Membre = TIQRExoT<DefsFormsExo::Membre, TForm##Membre>;                                      \
    using TGenererEdition##Membre = TGenererEditionExoT<DefsFormsExo::Membre, TForm##Membre, TIQR##Membre>;

QEL_EDITION_EXO(ReducGeneGlobale, TEditionReducGene)
QEL_EDITION_EXO(ReducGeneDetaillee, TEditionReducGene)
QEL_EDITION_EXO(ExoADFGlobale, TEditionReducADF)
QEL_EDITION_EXO(ExoADFDetaillee, TEditionReducADF)
QEL_EDITION_EXO(ExoLODEOMGlobale, TEditionReducLODEOM)
QEL_EDITION_EXO(ExoLODEOMDetaillee, TEditionReducLODEOM)
QEL_EDITION_EXO(ExoZrrZrdZfuGlobale, TEditionReducZrrZrdZfu)
QEL_EDITION_EXO(ExoZrrZrdZfuDetaillee, TEditionReducZrrZrdZfu)
QEL_EDITION_EXO(EtatExoAcreGlobale, TEditionEtatExoAcre)
QEL_EDITION_EXO(EtatExoAcreDetaillee, TEditionEtatExoAcre)

#undef QEL_EDITION_EXO
