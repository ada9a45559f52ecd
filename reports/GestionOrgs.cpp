/*
 * Answers which memberships an establishment or a contract has, and with which organisations, by
 * joining rows of the dossier base to one in-memory organisation table. That table is merged from
 * both bases on first use and then shared, so its cursor moves with each lookup. Membership rows
 * are read by query, copied to memory, then filtered by looking up the type of each row's
 * organisation. Two single-entry caches, one for an establishment's memberships and one for those
 * of its contracts, save repeated queries within a report.
 */
#include "reports/GestionOrgs.h"
#include "base/DateSerial.h"

#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DateSerial;

// The caller owns the copy and can edit it without touching Source. It is left on its first
// record, so Eof() right after the call means that there are no rows.
std::unique_ptr<TDataSet> CopierEnMemoire(TDataSet &Source)
{
    auto t = std::make_unique<TDataSet>();
    t->LoadFromDataSet(&Source, TCopyOptions{cpStructure});
    t->First();
    return t;
}

TGestionOrgs::TGestionOrgs(TQELDataBase *BaseCPaieCD, TQELDataBase *BaseDossier)
    : FBaseCPaieCD(BaseCPaieCD)
    , FBaseDossier(BaseDossier)
{
    if (!FBaseDossier)
        throw EQELException(u"TGestionOrgs.Create()"_s, u"La base dossier est obligatoire"_s);
}

TGestionOrgs::~TGestionOrgs() = default;

// Blanks around the text are ignored: " 3 " gives 3. Text that is not a whole number gives -1,
// just as empty text does.
int TGestionOrgs::TypeOrg(TDataSet &Org)
{
    TField *f = Org.FieldByName(u"ORG_TYPE"_s);
    const QString t = f->AsString().trimmed();
    bool ok = false;
    const int type = t.toInt(&ok);
    return ok ? type : -1;
}

void TGestionOrgs::ChargerOrgs()
{
    auto commun = RequeteDocuments::Ouvrir(FBaseCPaieCD, u"select * from organisme"_s, {});
    FKbmOrgs = CopierEnMemoire(*commun);
    // The index has to exist before the dossier's rows are appended, since it is what detects an
    // ORG_ID present in both bases. FindKey also searches by it later.
    FKbmOrgs->AddIndex(u"PrimaryKey"_s, u"ORG_ID"_s, {ixPrimary, ixUnique});
    FKbmOrgs->SetIndexName(u"PrimaryKey"_s);
    // The dossier's own organisations complete the common ones; an ORG_ID both use is refused by the
    // unique index.
    auto dossier = RequeteDocuments::Ouvrir(FBaseDossier, u"select * from organisme"_s, {});
    FKbmOrgs->LoadFromDataSet(dossier.get(), TCopyOptions{cpAppend});
    FKbmOrgs->First();
}

// Callers receive the shared table itself, not a copy: deleting rows or changing the index here
// would affect the later lookups, and a position is good only until the next FindKey.
TDataSet &TGestionOrgs::Orgs()
{
    if (!FKbmOrgs)
        ChargerOrgs();
    return *FKbmOrgs;
}

TDataSet *TGestionOrgs::ObtenirOrgs()
{
    TDataSet &orgs = Orgs();
    return orgs.Eof() ? nullptr : &orgs;
}

// On success the shared cursor rests on the organisation found, and the returned pointer serves to
// read that record before another search moves it.
TDataSet *TGestionOrgs::SelectionnerOrg(int IdOrg)
{
    TDataSet &orgs = Orgs();
    return orgs.FindKey({IdOrg}) ? &orgs : nullptr;
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirAdhsDepuisEtab(int IdEtab)
{
    // Only the last establishment is kept: asking for 3, 5, then 3 again runs three queries. The
    // null test is needed because the stored id starts at 0, which would otherwise pass for a hit
    // on establishment 0.
    if (!FAdhsEtab || FAdhsEtabId != IdEtab) {
        FAdhsEtab = RequeteDocuments::Ouvrir(
            FBaseDossier,
            u"select adhesion.* from adhesion inner join adhesion_etab on "
            "adhesion_etab.ADH_ID = adhesion.ADH_ID where adhesion_etab.ETAB_ID = :ETAB"_s,
            {{u"ETAB"_s, IdEtab}});
        // Recorded after the query, so that a failed read leaves the former rows paired with their
        // own id.
        FAdhsEtabId = IdEtab;
    }
    // Callers filter and delete rows: each gets its own copy.
    return CopierEnMemoire(*FAdhsEtab);
}

// A membership must be both affiliated to the contract and attached to the establishment. Nothing
// is cached here; PremiereAdhCttSelonTypeOrg is the cheaper way when only the first identifier is
// wanted.
std::unique_ptr<TDataSet> TGestionOrgs::ObtenirAdhsCtt(int IdEtab, int IdCtt)
{
    auto q = RequeteDocuments::Ouvrir(FBaseDossier,
                                      u"select adhesion.* from adhesion inner join affiliation on "
                                      u"affiliation.ADH_ID = adhesion.ADH_ID inner "
                                      "join adhesion_etab on adhesion_etab.ADH_ID = affiliation.ADH_ID where "
                                      "adhesion_etab.ETAB_ID = :ETAB and "
                                      "affiliation.CTT_ID = :CTT"_s,
                                      {{u"ETAB"_s, IdEtab}, {u"CTT"_s, IdCtt}});
    return CopierEnMemoire(*q);
}

void TGestionOrgs::ChargerAdhsCtts(int IdEtab)
{
    if (!FAdhsCtts || FAdhsCttsEtab != IdEtab) {
        auto q =
            RequeteDocuments::Ouvrir(FBaseDossier,
                                     u"select adhesion.ORG_ID, adhesion.ADH_ID, affiliation.CTT_ID from "
                                     u"adhesion inner join affiliation on "
                                     u"affiliation.ADH_ID = adhesion.ADH_ID inner "
                                     "join adhesion_etab on adhesion_etab.ADH_ID = affiliation.ADH_ID where "
                                     "adhesion_etab.ETAB_ID = :ETAB"_s,
                                     {{u"ETAB"_s, IdEtab}});
        FAdhsCtts = std::make_unique<QHash<int, QList<std::pair<int, int>>>>();
        // The field numbers follow the select list: 0 is ORG_ID, 1 is ADH_ID and 2 is CTT_ID, the
        // hash key. Reordering the query's columns means changing them here.
        for (q->First(); !q->Eof(); q->Next())
            (*FAdhsCtts)[q->Fields(2)->AsInteger()].append(
                {q->Fields(0)->AsInteger(), q->Fields(1)->AsInteger()});
        FAdhsCttsEtab = IdEtab;
    }
}

int TGestionOrgs::PremiereAdhCttSelonTypeOrg(int IdEtab, int IdCtt, int TypeOrg)
{
    ChargerAdhsCtts(IdEtab);
    // As FiltrerAdhsSelonTypeOrg: in organisation order (query order within one), every organisation
    // known, the first membership of the type.
    QList<std::pair<int, int>> adhs = FAdhsCtts->value(IdCtt);
    // The sort must be stable to keep query order within an organisation. Pairs (7,31), (4,12),
    // (7,30) become (4,12), (7,31), (7,30); if only organisation 7 has the type, the answer is 31.
    std::stable_sort(adhs.begin(), adhs.end(),
                     [](const auto &A, const auto &B) { return A.first < B.first; });
    TDataSet &orgs = Orgs();
    int premiere = 0;
    int precedent = 0;
    bool garder = false;
    // The loop goes on after a match so that an unknown organisation further down still raises, as
    // it does in FiltrerAdhsSelonTypeOrg.
    for (qsizetype i = 0; i < adhs.size(); ++i) {
        const auto [org, adh] = adhs.at(i);
        // The organisation is looked up once per run of equal ids. The test on i covers a first id
        // equal to the initial 0 of precedent.
        if (i == 0 || org != precedent) {
            if (!orgs.FindKey({org}))
                throw EQELException(
                    u"TGestionOrgs.FiltrerAdhsSelonTypeOrg()"_s,
                    u"L'organisme #%1 référencé par l'adhésion #%2 est introuvable"_s.arg(org).arg(adh));
            garder = TGestionOrgs::TypeOrg(orgs) == TypeOrg;
            precedent = org;
        }
        if (garder && premiere == 0)
            premiere = adh;
    }
    return premiere;
}

std::unique_ptr<TDataSet> TGestionOrgs::FiltrerAdhsSelonTypeOrg(TDataSet &Adhs, int TypeOrg)
{
    auto t = CopierEnMemoire(Adhs);
    // Sorting groups the memberships of one organisation, so the type found for the first of them
    // serves for the rest.
    t->SortOn(u"ORG_ID"_s);
    TDataSet &orgs = Orgs();
    TField *org = t->FieldByName(u"ORG_ID"_s);
    int precedent = 0;
    bool garder = false;
    bool premier = true;
    t->First();
    while (!t->Eof()) {
        const int id = org->AsInteger();
        if (premier || id != precedent) {
            if (!orgs.FindKey({id}))
                throw EQELException(
                    u"TGestionOrgs.FiltrerAdhsSelonTypeOrg()"_s,
                    u"L'organisme #%1 référencé par l'adhésion #%2 est introuvable"_s.arg(id).arg(
                        t->FieldByName(u"ADH_ID"_s)->AsString()));
            garder = TGestionOrgs::TypeOrg(orgs) == TypeOrg;
            precedent = id;
            premier = false;
        }
        // Delete leaves the cursor on the following record, so only a kept row needs Next;
        // advancing after a deletion would skip a row unchecked.
        if (garder)
            t->Next();
        else
            t->Delete();
    }
    t->First();
    return t;
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirAdhsEtabSelonTypeOrg(int IdEtab, int TypeOrg)
{
    auto adhs = ObtenirAdhsDepuisEtab(IdEtab);
    return FiltrerAdhsSelonTypeOrg(*adhs, TypeOrg);
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirAdhsCttSelonTypeOrg(int IdEtab, int IdCtt, int TypeOrg)
{
    auto adhs = ObtenirAdhsCtt(IdEtab, IdCtt);
    return FiltrerAdhsSelonTypeOrg(*adhs, TypeOrg);
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirOrgsDepuisAdhs(TDataSet &Adhs)
{
    TDataSet &orgs = Orgs();
    auto resultat = std::make_unique<TDataSet>();
    resultat->LoadFromDataSet(&orgs, TCopyOptions{cpStructure});
    // Loading with cpStructure brings the rows as well, as CopierEnMemoire relies on, so they are
    // removed to keep only the structure.
    resultat->EmptyTable();
    resultat->AddIndex(u"PrimaryKey"_s, u"ORG_ID"_s, {ixPrimary, ixUnique});
    resultat->SetIndexName(u"PrimaryKey"_s);
    TField *org = Adhs.FieldByName(u"ORG_ID"_s);
    for (Adhs.First(); !Adhs.Eof(); Adhs.Next()) {
        const int id = org->AsInteger();
        // The result's own index shows which organisations are already copied: memberships of 4, 7
        // and 4 give two records.
        if (resultat->FindKey({id}))
            continue;
        // A membership of an unknown organisation cannot be copied: said as a failed copy.
        if (!SelectionnerOrg(id))
            throw EQELException(u"TGestionOrgs.ObtenirOrgsDepuisAdhs()"_s,
                                u"Echec de copie de l'organisme #%1"_s.arg(id));
        resultat->Append();
        // SelectionnerOrg has just placed the shared table on the record to copy. Fields match by
        // position because the result took its structure from that table.
        for (int i = 0; i < orgs.FieldCount(); ++i)
            resultat->Fields(i)->SetValue(orgs.Fields(i)->Value());
        resultat->Post();
    }
    resultat->First();
    return resultat;
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirOrgsDepuisEtab(int IdEtab)
{
    auto adhs = ObtenirAdhsDepuisEtab(IdEtab);
    return ObtenirOrgsDepuisAdhs(*adhs);
}

std::unique_ptr<TDataSet> TGestionOrgs::ObtenirOrgsEtabSelonType(int IdEtab, int TypeOrg)
{
    auto orgs = ObtenirOrgsDepuisEtab(IdEtab);
    orgs->First();
    while (!orgs->Eof()) {
        // The rows deleted belong to the copy built for this call, not to the shared table. The
        // class name is needed in front of TypeOrg because the parameter hides the method.
        if (TypeOrg == TGestionOrgs::TypeOrg(*orgs))
            orgs->Next();
        else
            orgs->Delete();
    }
    orgs->First();
    return orgs;
}
