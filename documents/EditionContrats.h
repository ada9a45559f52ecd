#pragma once

#include "documents/EditionGroupe.h"
#include "documents/PlanClassement.h"
#include "platform/dataset/DataSet.h"

#include <QString>

#include <functional>
#include <memory>

class TClassementGed;
class TQELDataBase;
class TQELPaieDatabase;
class TQELQuery;

// The parameters of one employment contract document: the contract, the bases its merge data come
// from, the page template that shows the model, the model to print (the contract's own model when it
// has one) and the one chosen without the contract level, and how one file is filed in the store.
class TParamEditionContrat
{
public:
    using TClasseGed = std::function<std::unique_ptr<TClassementGed>()>;

    TParamEditionContrat(int IdCt, TQELPaieDatabase *BddDossier, TQELPaieDatabase *BaseCPaie,
                         TQELPaieDatabase *BaseSuperviseur, const QString &CodeDossier,
                         const QString &FichierMQT, const QString &FichierCMT,
                         const QString &FichierCMTOrigine, const QString &CodeCollab, TClasseGed ClasseGed);

    int FIdCtt = 0;
    TQELPaieDatabase *FBaseDossier = nullptr;
    TQELPaieDatabase *FBaseCPaie = nullptr;
    TQELPaieDatabase *FBaseSuperviseur = nullptr;
    QString FCodeDossier;
    QString FFichierMQT;
    QString FFichierCMT;
    QString FFichierCMTOrigine;
    QString FCodeCollab;
    TClasseGed FClasseGed;
};

// "Contrat de travail": the contract's rich-text model in the comment zone of its page template, the
// model's data codes filled from the contract, its employee, its establishment, its latest base
// salary, its weekly schedule and its social organisms.
class TEditionContrat : public TEditionMQT<TParamEditionContrat>
{
    friend class TEditionMQT<TParamEditionContrat>;

public:
    static std::unique_ptr<TEditionContrat> Creer(TParamEditionContrat *P, bool DoitLibereP)
    {
        return TEditionMQT::Creer<TEditionContrat>(P, DoitLibereP);
    }

    QString GetNom() const override { return QStringLiteral("Contrat de travail"); }
    static QString GetPlanClassCode() { return PlanClassement::ContratsTravail; }
    QString PlanClassCode() const override { return GetPlanClassCode(); }
    QString GetFichierEtat() const override;
    QString GetFichierCMT() const override;
    void ChargerDonnees() override;

    // The contract with its employee, establishment and base salaries, the latest salary first.
    static std::unique_ptr<TQELQuery> RequeteSelectionElementContrat(const TParamEditionContrat &P);

protected:
    using TEditionMQT::TEditionMQT;

private:
    // A code's first value wins: a second organism of one kind is left out.
    void Texte(const QString &Code, const QString &Valeur);
    void Montant(const QString &Code, double Valeur);
    void ChargerHoraires(qint64 EtabId);
    void ChargerOrganismes(qint64 EtabId);

    QStringList FCodes;
};

// The contracts of one print request, one group per contract.
class TGroupeEditionContrat : public TGroupeEdition<TEditionContrat>
{
public:
    using TGroupeEdition::TGroupeEdition;
    // The contract document on these parameters, appended; it frees them when DoitLibererP.
    TEditionContrat *Ajouter(TParamEditionContrat *P, bool DoitLibererP);
};

namespace EditionContrats {

// "Monsieur" or "Madame", as every document of the program writes the title code.
QString Civilite(const QString &Titre);
// A stored date "yyyyMMdd" shown "dd/mm/yyyy"; empty stays empty, anything else as stored.
QString DateAffichee(const QString &Date);
// "08:30-12:00" from two stored times "0830" and "1200"; empty when both are empty.
QString Plage(const QString &Debut, const QString &Fin);
// The group's label: "establishment - employee - name first (entry-exit)", the usage name or else the
// birth name, the stored dates as they stand.
QString LibelleGroupe(const QString &EtabMatricule, const QString &SalMatricule, const QString &NomUsage,
                      const QString &NomNaissance, const QString &Prenom, const QString &DateEntree,
                      const QString &DateSortie);
// The label of a contract read from the dossier's base; the contract's id alone when it is not found.
QString LibelleContrat(TQELPaieDatabase &BaseDossier, int IdContrat);
// The contract's own copy of a model: the model's name without the dossier's (else the cabinet's)
// "_<code>" ending and without folder and extension, then "_<dossier>_<contract>.cmt", in RepTemp.
QString FichierModeleLie(const QString &FichierCMT, const QString &CodeDossier, const QString &CodeCabinet,
                         int IdContrat, const QString &RepTemp);

// The kinds of contract the dashboard prints by establishment, in menu order: "CDI temps plein", "CDI
// temps partiel", "CDD temps plein", "CDD temps partiel".
const QStringList &Genres();
// The ids of the establishment's contracts of that kind (an index of Genres()), in id order.
QList<int> ContratsEtablissement(TQELDataBase *BaseDossier, int Genre, qint64 EtabId);

} // namespace EditionContrats
