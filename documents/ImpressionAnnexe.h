#pragma once

#include "base/Hooks.h"
#include "dal/Attente.h"
#include "documents/EditionGroupe.h"
#include "documents/FormPrevGroupe.h"
#include "documents/UtilitaireGed.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>

class TCChampDynamique;
class TQELPaieDatabase;

// The report parameters an annex print takes: the dossier, the period's first and last days and the
// establishments chosen (none: all).
struct TParamsImpressionAnnexe
{
    TQELPaieDatabase *BaseDossier = nullptr;
    QString CodeDossier;
    QDate DateDebut;
    QDate DateFin;
    QList<qint64> Etablissements;
};

// The group preview of rich-text documents ("Edition des patrons personnalisés"), filed in the document
// store under its plan code with the period and criteria it was given.
class TFormPrevGroupeCMT
    : public TFormPrevGroupe<TFramePrevisualisationGroupe, TEdition, TGroupeEdition<TEdition>>
{
public:
    explicit TFormPrevGroupeCMT(QWidget *Parent = nullptr);

    QString FCodeDossier;
    QString FPlanClassment;
    QString FPeriode;
    QString FCriteres;
    TClasseUtilitaireGed FUtilGed;

    void AutoriserClassementGED(bool &Autorise) override;
    void ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression ChoixImpression,
                        bool FichierCertifie, bool Auto) override;
};

// Prints rich-text templates for a list of items: one group per item, one document per template (the
// template files sorted, each once whatever its letter case), each document's merge table filled from
// the item's text and amount data.
template<class T>
class TImpressionCMT
{
public:
    TImpressionCMT(const QString &FichierMQT, const QString &PlanClassement, const QString &Criteres,
                   const TParamsImpressionAnnexe &Params, TClasseUtilitaireGed ClasseUtilGed)
        : FFichierMQT(FichierMQT)
        , FPlanClassment(PlanClassement)
        , FCodeDossier(Params.CodeDossier)
        , FPeriode(Params.DateDebut.toString(QStringLiteral("yyyyMMdd")))
        , FCriteres(Criteres)
        , FClasseUtilGed(std::move(ClasseUtilGed))
    {}
    virtual ~TImpressionCMT()
    {
        for (T &t : FListeT)
            LibererElement(t);
    }
    TImpressionCMT(const TImpressionCMT &) = delete;
    TImpressionCMT &operator=(const TImpressionCMT &) = delete;

    // Adds a template file; a path met before (without regard to case) is not added again.
    void AjouterFichierCMT(const QString &Fichier)
    {
        for (const QString &f : std::as_const(FListeCMT))
            if (f.compare(Fichier, Qt::CaseInsensitive) == 0)
                return;
        FListeCMT << Fichier;
        std::sort(FListeCMT.begin(), FListeCMT.end(),
                  [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    }
    const QStringList &ListeCMT() const { return FListeCMT; }
    const QList<T> &ListeT() const { return FListeT; }

    // Builds the documents (inside the wait window with its progress when asked) and shows the
    // preview, which frees itself when closed; "Aucun document à imprimer" and nullptr when there is
    // no item or no template.
    TFormPrevGroupeCMT *Afficher(bool AfficherProgression)
    {
        auto form = std::make_unique<TFormPrevGroupeCMT>();
        form->FPlanClassment = FPlanClassment;
        form->FUtilGed = FClasseUtilGed;
        form->FCodeDossier = FCodeDossier;
        form->FPeriode = FPeriode;
        form->FCriteres = FCriteres;
        FForm = form.get();
        if (AfficherProgression) {
            TAttente attente(QStringLiteral("Génération des documents..."));
            attente.SurTraitement = [this](TAttente *A) { GenererDocuments(A); };
            attente.Executer();
        } else {
            GenererDocuments(nullptr);
        }
        FForm = nullptr;
        if (FListeCMT.isEmpty() || FListeT.isEmpty()) {
            Hooks::MessageOK(QStringLiteral("Aucun document à imprimer"), mtWarning);
            return nullptr;
        }
        form->setWindowTitle(QStringLiteral("Edition des patrons personnalisés"));
        form->Previsualiser(true);
        return form.release();
    }

protected:
    virtual QMap<QString, QString> CreerDonneesTexte(const T &, const QString &) { return {}; }
    virtual QMap<QString, double> CreerDonneesMontant(const T &, const QString &) { return {}; }
    virtual QString GetLibelleGroupe(const T &Item) = 0;
    virtual QString GetLibelleDocument(const T &Item, const QString &FichierCMT) = 0;
    virtual void LibererElement(T &) {}
    virtual void ChargerElements() = 0;
    virtual void ApresChargement() = 0;

    QString FFichierMQT;
    QString FPlanClassment;
    QString FCodeDossier;
    QString FPeriode;
    QString FCriteres;
    TClasseUtilitaireGed FClasseUtilGed;
    QStringList FListeCMT;
    QList<T> FListeT;
    TFormPrevGroupeCMT *FForm = nullptr;

private:
    void GenererDocuments(TAttente *Attente)
    {
        ChargerElements();
        ApresChargement();
        if (Attente) {
            Attente->SetPosition(0);
            Attente->SetValeurMax(int(FListeT.size()));
        }
        for (const T &item : std::as_const(FListeT)) {
            TGroupeEdition<TEdition> *groupe = FForm->Ajouter(GetLibelleGroupe(item));
            for (const QString &fichier : std::as_const(FListeCMT)) {
                TEdition *e = groupe->Ajouter(GetLibelleDocument(item, fichier), FFichierMQT);
                e->FichierCMT = fichier;
                e->SetDonnees(EditionMQT::CreerTableFusion());
                // An evaluation event, even empty, makes the comment zone replace the merge fields.
                e->SurEvaluerDynas = [](TCChampDynamique *) {};
                const QMap<QString, QString> textes = CreerDonneesTexte(item, fichier);
                for (auto it = textes.cbegin(); it != textes.cend(); ++it)
                    EditionMQT::AjouterTexte(*e->Donnees(), it.key(), it.value());
                const QMap<QString, double> montants = CreerDonneesMontant(item, fichier);
                for (auto it = montants.cbegin(); it != montants.cend(); ++it)
                    EditionMQT::AjouterMontant(*e->Donnees(), it.key(), it.value());
            }
            if (Attente)
                Attente->Avancer();
        }
    }
};

// The cabinet's personalised annexes printed for every contract present in the period: the contract's,
// its employee's and its establishment's data named by the merge vocabulary, filed under "PSDA".
class TImpressionAnnexe : public TImpressionCMT<int>
{
public:
    TImpressionAnnexe(const QString &FichierMQT, const TParamsImpressionAnnexe &Params,
                      const QStringList &FichierCMTs, TClasseUtilitaireGed ClasseGed);

protected:
    QMap<QString, QString> CreerDonneesTexte(const int &Item, const QString &FichierCMT) override;
    QMap<QString, double> CreerDonneesMontant(const int &Item, const QString &FichierCMT) override;
    QString GetLibelleGroupe(const int &Item) override;
    QString GetLibelleDocument(const int &Item, const QString &FichierCMT) override;
    void ChargerElements() override;
    void ApresChargement() override {}

private:
    // The row of the table by its id; empty when there is none.
    QMap<QString, QVariant> Ligne(const QString &Table, const QString &Cle, qint64 Id);

    TParamsImpressionAnnexe FParams;
    // Merge code -> data type, by the code's prefix.
    QMap<QString, QString> FDictSalarie;
    QMap<QString, QString> FDictEtablissement;
    QMap<QString, QString> FDictContrat;
    // Rows read once per print: table -> id -> column -> value.
    QMap<QString, QMap<qint64, QMap<QString, QVariant>>> FLignes;
};
