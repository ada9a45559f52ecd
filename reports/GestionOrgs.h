#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

class TDataSet;
class TQELDataBase;

// The social organisations (common base, completed by the dossier's) and the dossier's memberships of
// them: which memberships an establishment or a contract has, of which organisation type.
class TGestionOrgs
{
public:
    // Raises EQELException without a dossier base.
    TGestionOrgs(TQELDataBase *BaseCPaieCD, TQELDataBase *BaseDossier);
    ~TGestionOrgs();
    TGestionOrgs(const TGestionOrgs &) = delete;
    TGestionOrgs &operator=(const TGestionOrgs &) = delete;

    // The organisation table (index "PrimaryKey" on ORG_ID), loaded on first use; nullptr when empty.
    TDataSet *ObtenirOrgs();
    // The table positioned on that organisation; nullptr when absent.
    TDataSet *SelectionnerOrg(int IdOrg);
    // The table itself, loaded, even when empty.
    TDataSet &Orgs();

    // The memberships of an establishment (opened; a copy of those read at the establishment's first
    // call, which the next calls for it share: a report asks for them once per organisation type) and
    // of one contract of an establishment.
    std::unique_ptr<TDataSet> ObtenirAdhsDepuisEtab(int IdEtab);
    std::unique_ptr<TDataSet> ObtenirAdhsCtt(int IdEtab, int IdCtt);
    // Those memberships whose organisation has that type; raises EQELException when a membership's
    // organisation is unknown.
    std::unique_ptr<TDataSet> FiltrerAdhsSelonTypeOrg(TDataSet &Adhs, int TypeOrg);
    std::unique_ptr<TDataSet> ObtenirAdhsEtabSelonTypeOrg(int IdEtab, int TypeOrg);
    std::unique_ptr<TDataSet> ObtenirAdhsCttSelonTypeOrg(int IdEtab, int IdCtt, int TypeOrg);
    // The ADH_ID of the first record of ObtenirAdhsCttSelonTypeOrg (0 when it is empty), with the same
    // error; the memberships of every contract of the establishment are read in one query, kept for the
    // next contracts of the same establishment.
    int PremiereAdhCttSelonTypeOrg(int IdEtab, int IdCtt, int TypeOrg);
    // Reads those memberships of the establishment's contracts now rather than at the first call.
    void ChargerAdhsCtts(int IdEtab);
    // The distinct organisations of memberships, on their first record; raises EQELException when a
    // membership's organisation is unknown.
    std::unique_ptr<TDataSet> ObtenirOrgsDepuisAdhs(TDataSet &Adhs);
    std::unique_ptr<TDataSet> ObtenirOrgsDepuisEtab(int IdEtab);
    std::unique_ptr<TDataSet> ObtenirOrgsEtabSelonType(int IdEtab, int TypeOrg);

    // The type of an organisation record (ORG_TYPE is stored as text; empty reads -1).
    static int TypeOrg(TDataSet &Org);

private:
    void ChargerOrgs();

    TQELDataBase *FBaseCPaieCD;
    TQELDataBase *FBaseDossier;
    std::unique_ptr<TDataSet> FKbmOrgs;
    // The memberships of establishment FAdhsEtabId, as read.
    int FAdhsEtabId = 0;
    std::unique_ptr<TDataSet> FAdhsEtab;
    // The contracts' memberships (ORG_ID, ADH_ID in query order) of establishment FAdhsCttsEtab.
    int FAdhsCttsEtab = 0;
    std::unique_ptr<QHash<int, QList<std::pair<int, int>>>> FAdhsCtts;
};

// A new in-memory table holding the rows of a query (structure and values).
std::unique_ptr<TDataSet> CopierEnMemoire(TDataSet &Source);
