#pragma once

#include "base/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TCChampDynamique;
class TDataSet;
class TImpressionMQT;
class TPeripheriquePDF;
enum class TDestinationImpression : std::uint8_t;

// One document of a group preview: a template printed by its own print engine, into the preview
// recorder each time it is shown, or onto a PDF device when it is exported.
class TEdition
{
public:
    TEdition(const QString &Libelle, const QString &Fichier);
    virtual ~TEdition();
    TEdition(const TEdition &) = delete;
    TEdition &operator=(const TEdition &) = delete;

    const QString &Libelle() const { return FLibelle; }
    QString Fichier() const;
    virtual void SetFichier(const QString &Valeur);
    // The document's filing-plan code in the document store; none by default.
    virtual QString PlanClassCode() const { return {}; }

    // Picture folder of the template's pictures while the document prints (empty: their own paths).
    QString CheminImages;
    // Rich-text model shown in the template's comment zone; empty: the template alone.
    QString FichierCMT;
    // Given to the engine for the dynamic fields and the comment zones alike.
    std::function<void(TCChampDynamique *)> SurEvaluerDynas;
    // The label of the group holding the document (its groups keep it up to date).
    QString LibelleGroupe;
    // Merge codes the document leaves empty on purpose (unused slots of a list): not reported missing.
    QStringList CodesFacultatifs;
    // The comment codes the last run printed empty for want of a value, the optional ones left out.
    // A run to a printer or a PDF file reports them through TReleveValeursManquantes.
    const QStringList &ValeursManquantes() const { return FValeursManquantes; }

    // The engine's data source, owned by the document.
    TDataSet *Donnees() const { return FDonnees.get(); }
    void SetDonnees(std::unique_ptr<TDataSet> Donnees);
    TImpressionMQT &ImpressionMQT() { return *FImpressionMQT; }

    // Prints the document into the preview recorder, replacing the pages it held.
    virtual void Afficher();
    // One run of the template on the destination; the PDF device, when given, is already writing and
    // gets this document's pages after those it holds.
    void Imprimer(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);

protected:
    // Called before every run (the payslips build their page table there).
    virtual void AvantImprimer() {}
    void SetLibelle(const QString &Valeur) { FLibelle = Valeur; }

private:
    QString FLibelle;
    std::unique_ptr<TImpressionMQT> FImpressionMQT;
    std::unique_ptr<TDataSet> FDonnees;
    QStringList FValeursManquantes;
};

// The values missing from the documents printed or written out while one lives: an empty merge value
// prints empty, and the user is told which ones in one message (warning) when the outermost one ends
// without an error under way; every line is logged too. Without one, each document tells at once.
class TReleveValeursManquantes
{
public:
    TReleveValeursManquantes();
    ~TReleveValeursManquantes();
    TReleveValeursManquantes(const TReleveValeursManquantes &) = delete;
    TReleveValeursManquantes &operator=(const TReleveValeursManquantes &) = delete;

    // The missing codes of one document, under its group's and its own label.
    static void Signaler(const TEdition &Edition);
    // The message that lists the lines "group - document : CODE, CODE".
    static QString Message(const QStringList &Lignes);

private:
    int FExceptions;
};

// The documents of one group, in order, owned.
template<class T>
class TGroupeEdition
{
public:
    explicit TGroupeEdition(const QString &Libelle)
        : FLibelle(Libelle)
    {}
    virtual ~TGroupeEdition() = default;
    const QString &Libelle() const { return FLibelle; }
    void SetLibelle(const QString &Valeur)
    {
        FLibelle = Valeur;
        for (const auto &e : FEditions)
            e->LibelleGroupe = Valeur;
    }
    const std::vector<std::unique_ptr<T>> &Editions() const { return FEditions; }

    // A document of class D (T by default), appended.
    template<class D = T, class... Args>
    D *Ajouter(Args &&...Arguments)
    {
        return AjouterEdition(std::make_unique<D>(std::forward<Args>(Arguments)...));
    }
    // A document its producer made, appended.
    template<class D>
    D *AjouterEdition(std::unique_ptr<D> Edition)
    {
        D *d = Edition.get();
        d->LibelleGroupe = FLibelle;
        FEditions.push_back(std::move(Edition));
        return d;
    }

private:
    QString FLibelle;
    std::vector<std::unique_ptr<T>> FEditions;
};

// Where one document of an export went: the file name without folder.
template<class T>
struct TFichierPDF
{
    QString Nom;
    T *Edition = nullptr;
};

namespace EditionMQT {
// The merge table: CODE, TEXTE, MONTANT, the unique index "PRIMARY" on CODE current.
std::unique_ptr<TDataSet> CreerTableFusion();
void AjouterTexte(TDataSet &Table, const QString &Code, const QString &Texte);
void AjouterMontant(TDataSet &Table, const QString &Code, double Montant);
} // namespace EditionMQT

// A template document whose merge data come from a parameter object: one row per merge field in a
// table of CODE (50 characters), TEXTE (memo) and MONTANT, keyed on CODE, given to the engine.
// Derived classes say which template, model and label, and fill the rows in ChargerDonnees; they are
// made through Creer, which runs those once the object is whole (a derived class keeps its constructor
// protected and befriends TEditionMQT<TParam>).
template<class TParam>
class TEditionMQT : public TEdition
{
public:
    ~TEditionMQT() override
    {
        if (!FDoitLibere)
            FParam.release();
    }
    TParam *GetParam() const { return FParam.get(); }

    template<class D>
    static std::unique_ptr<D> Creer(TParam *P, bool DoitLibereP)
    {
        std::unique_ptr<D> d(new D(P, DoitLibereP));
        d->Initialiser();
        return d;
    }

    virtual void ChargerDonnees() = 0;
    virtual QString GetFichierEtat() const = 0;
    virtual QString GetFichierCMT() const = 0;
    virtual QString GetNom() const = 0;
    // Giving the engine this event, even empty, makes the comment zone replace the model's codes.
    virtual void SurEvaluerChamp(TCChampDynamique *) {}

protected:
    TEditionMQT(TParam *P, bool DoitLibereP)
        : TEdition(QString(), QString())
        , FParam(P)
        , FDoitLibere(DoitLibereP)
    {}
    void AjouterTexte(const QString &Code, const QString &Texte);
    void AjouterMontant(const QString &Code, Currency Montant);

private:
    void Initialiser()
    {
        SetLibelle(GetNom());
        SetFichier(GetFichierEtat());
        FichierCMT = GetFichierCMT();
        SurEvaluerDynas = [this](TCChampDynamique *C) { SurEvaluerChamp(C); };
        if (!Donnees())
            SetDonnees(EditionMQT::CreerTableFusion());
        ChargerDonnees();
    }
    std::unique_ptr<TParam> FParam;
    bool FDoitLibere = false;
};

template<class TParam>
void TEditionMQT<TParam>::AjouterTexte(const QString &Code, const QString &Texte)
{
    EditionMQT::AjouterTexte(*Donnees(), Code, Texte);
}

template<class TParam>
void TEditionMQT<TParam>::AjouterMontant(const QString &Code, Currency Montant)
{
    EditionMQT::AjouterMontant(*Donnees(), Code, Montant.ToDouble());
}

// The exports of documents to PDF files, shared by the group previews and the document producers.
// Files are written under a temporary name, then renamed: a failed run leaves no half-written file.
namespace EditionsPDF {

// Every document in order into one file.
void Ecrire(const QList<TEdition *> &Editions, const QString &Chemin);
// One document into one file at Chemin (its file name holding no "/").
void ImprimerPDF(TEdition &Edition, const QString &Chemin);
// "group - document.pdf", each "/" removed from the two labels.
QString NomFichier(const QString &Groupe, const QString &Document);
// The folder, made with its parents; raises "Création du dossier "..." impossible!".
void CreerDossier(const QString &Dossier);
// A new file name in the private temporary folder, ending in ".pdf".
QString FichierTemporaire();

// One file per document of every group in the folder (see NomFichier), in group and document order.
// Groupes: a list of groups or of pointers to groups.
template<class TListe>
auto ImprimerPDFs(const TListe &Groupes, const QString &Dossier)
{
    using T = typename std::remove_reference_t<decltype(*(*Groupes.begin())->Editions().front())>;
    const TReleveValeursManquantes releve;
    CreerDossier(Dossier);
    QList<TFichierPDF<T>> fichiers;
    for (const auto &groupe : Groupes)
        for (const auto &edition : groupe->Editions()) {
            const QString nom = NomFichier(groupe->Libelle(), edition->Libelle());
            Ecrire({edition.get()}, Dossier + u'/' + nom);
            fichiers << TFichierPDF<T>{nom, edition.get()};
        }
    return fichiers;
}

// Every document of every group into one file at Chemin (a new temporary file when empty); its path.
template<class TListe>
QString ImprimerUnPDF(const TListe &Groupes, const QString &Chemin = {})
{
    QList<TEdition *> editions;
    for (const auto &groupe : Groupes)
        for (const auto &edition : groupe->Editions())
            editions << edition.get();
    const QString chemin = Chemin.isEmpty() ? FichierTemporaire() : Chemin;
    Ecrire(editions, chemin);
    return chemin;
}

} // namespace EditionsPDF
