/*
 * Shows the fund memberships of one declaration in two grids, with complementary organisms apart
 * from the other funds, and lets the user edit, attach and detach them. A row is a membership, but
 * some of its columns read and write the fund declaration it points to, which several memberships
 * can share. Loading comes first, since it sets the cache and declaration the other operations
 * work on. Attaching and detaching write to the store inside a transaction, then bring the cached
 * lists into line and refill the grid concerned.
 */
#include "dsn/cadres/FrameOrganismeProtection.h"

#include "dsn/cache/FonctionsDsn.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The columns that show a field of the fund declaration rather than of the membership.
enum TChampCaisse { ccAucun, ccLibelle, ccOpsId, ccDelegataire };

// Column positions follow the order of the lists given to CreerBlocListe, where these columns have
// no property name; moving a column there means changing the numbers here. Column 2, for example,
// is the fund's identifier in the complementary grid but the membership's reference in the other,
// which gives ccAucun.
TChampCaisse ChampCaisse(bool Complementaire, int Colonne)
{
    if (Complementaire)
        return Colonne == 0 ? ccLibelle : Colonne == 2 ? ccOpsId : Colonne == 4 ? ccDelegataire : ccAucun;
    return Colonne == 0 ? ccLibelle : Colonne == 1 ? ccOpsId : ccAucun;
}

// Decides the grid a fund belongs to. ChargerGrille and AjouterOrganisme both rely on it, so a
// contract offered from one grid is also shown in that grid.
bool TypeOC(TCaisse::TTypeCaisse Type)
{
    return Type == TCaisse::tcOrganismeComplementaire;
}

} // namespace

TFrameOrganismeProtection::TFrameOrganismeProtection(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameOrganismeProtection"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Organismes de protection"_s);
    OP = CreerBlocListe(this, u" Organismes de protection (Hors organismes complémentaires) "_s,
                        {u"GroupBoxOP"_s, u"PanelOP"_s, u"XPBitBtnAjouterOP"_s, u"XPBitBtnSupprimerOP"_s,
                         u"QELLiveGridOP"_s, u"AdapterBindSourceOP"_s},
                        TDeclarationContratCaisse::ClasseStatique(),
                        {
                            {{}, u"Libellé"_s, 300, gclTexte},
                            {{}, u"Identifiant"_s, 120, gclTexte},
                            {u"Reference"_s, u"Référence"_s, 200, gclTexte},
                        });
    // The memberships of complementary organisms carry the name the control results look for.
    OC = CreerBlocListe(this, u" Organismes complémentaires "_s,
                        {u"GroupBoxOC"_s, u"PanelOC"_s, u"XPBitBtnAjouterOC"_s, u"XPBitBtnSupprimerOC"_s,
                         u"QELLiveGridDeclarationsContratsCaisse"_s, u"AdapterBindSourceOC"_s},
                        TDeclarationContratCaisse::ClasseStatique(),
                        {
                            {{}, u"Caisse"_s, 220, gclTexte},
                            {u"Libelle"_s, u"Contrat"_s, 180, gclTexte},
                            {{}, u"Identifiant"_s, 100, gclTexte},
                            {u"Reference"_s, u"Référence"_s, 140, gclTexte},
                            {{}, u"Délégataire"_s, 100, gclTexte},
                            {u"PersonnelCouvert"_s, u"Personnel couvert"_s, 220, gclChoix},
                        });
    disposition->addWidget(OP.Groupe, 1);
    disposition->addWidget(OC.Groupe, 1);
    for (TBlocListe *bloc : {&OP, &OC}) {
        const bool complementaire = bloc == &OC;
        TAdapterListeEntites *a = bloc->Adapter;
        a->SurLireCellule = [this, complementaire](int Colonne, const TEntiteId &E) -> QString {
            const TDeclarationCaisse *dc = Caisse(E);
            if (!dc)
                return {};
            switch (ChampCaisse(complementaire, Colonne)) {
            case ccLibelle:
                return dc->Libelle();
            case ccOpsId:
                return dc->OpsId();
            case ccDelegataire:
                return dc->Delegataire();
            case ccAucun:
                break;
            }
            return {};
        };
        // The text goes to the shared fund declaration, so an edit on one row also changes what
        // other rows of the same fund read.
        a->SurEcrireCellule = [this, complementaire](int Colonne, TEntiteId &E, const QString &Texte) {
            TDeclarationCaisse *dc = Caisse(E);
            if (!dc)
                return;
            switch (ChampCaisse(complementaire, Colonne)) {
            case ccLibelle:
                dc->SetLibelle(Texte);
                break;
            case ccOpsId:
                dc->SetOpsId(Texte);
                break;
            case ccDelegataire:
                dc->SetDelegataire(Texte);
                break;
            case ccAucun:
                return;
            }
            // The adapter's Sauver writes the membership alone, so a changed fund is stored here.
            // Clearing the flag keeps an unchanged fund from being saved again at the next edit.
            if (dc->EstModifie()) {
                FCache->Service()->SauverDeclarationCaisse(*dc);
                dc->SetEstModifie(false);
            }
        };
        a->Sauver = [this](TEntiteId &E) {
            FCache->Service()->SauverDeclarationContratCaisse(static_cast<TDeclarationContratCaisse &>(E));
        };
        SuivreBoutons(*bloc);
        connect(bloc->Ajouter, &QAbstractButton::clicked, this,
                [this, complementaire] { Executer([&] { AjouterOrganisme(complementaire); }); });
        connect(bloc->Supprimer, &QAbstractButton::clicked, this,
                [this, a] { Executer([&] { SupprimerEnregistrement(a); }); });
    }
}

TFrameOrganismeProtection::~TFrameOrganismeProtection()
{
    delete OP.Adapter;
    delete OC.Adapter;
}

// Null before a declaration is loaded, or when the membership's fund is not in the declaration's
// cached list; the cell handlers then show an empty text and ignore input.
TDeclarationCaisse *TFrameOrganismeProtection::Caisse(const TEntiteId &Dcc) const
{
    if (!FCache || !FDsn)
        return nullptr;
    return FCache->GetDeclarationsCaisses(FDsn->Id())
        ->Trouver(static_cast<const TDeclarationContratCaisse &>(Dcc).DeclarationCaisseId());
}

void TFrameOrganismeProtection::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn,
                                             bool AutoriserCalculCaisse)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    // Comes before the grids because ChargerGrille reads FDsn, FCache and FLectureSeule.
    ChargerDeclaration(Cache, Dsn);
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    ChargerGrille(OC.Adapter, true);
    ChargerGrille(OP.Adapter, false);
    OC.Adapter->SetListeValeurs(5, ListeCodes(*Cache, u"S21.G00.15.004"_s));
    OP.Panel->setEnabled(!FLectureSeule);
    OC.Panel->setEnabled(!FLectureSeule);
    MettreAJourBoutons(OP);
    MettreAJourBoutons(OC);
}

void TFrameOrganismeProtection::ChargerGrille(TAdapterListeEntites *Adapter, bool Complementaire)
{
    const qint64 dsnId = FDsn->Id();
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    // A membership whose fund declaration is missing appears in neither grid, and neither does one
    // of type tcUrssaf. A tcAgircArrco fund, for example, fails TypeOC and is not tcUrssaf, so it
    // lands in the non-complementary grid.
    auto sousListe = dccs->SousEnsemble([caisses, Complementaire](TDeclarationContratCaisse *D) {
        const TDeclarationCaisse *dc = caisses->Trouver(D->DeclarationCaisseId());
        if (!dc)
            return false;
        const TCaisse::TTypeCaisse type = dc->TypeCaisse();
        return Complementaire ? TypeOC(type) : !TypeOC(type) && type != TCaisse::tcUrssaf;
    });
    Adapter->SetLectureSeule(FLectureSeule);
    // The sublist is released to the adapter, so nothing here frees it; dccs is the full cached
    // list it was drawn from.
    Adapter->SetList<TDeclarationContratCaisse>(sousListe.release(), true, dccs);
    Adapter->SetActive(true);
    Adapter->First();
}

void TFrameOrganismeProtection::Recharger()
{
    ChargerFrame(FCache, FDsn, FAutoriserCalculCaisse);
}

void TFrameOrganismeProtection::Valider()
{
    EnTransaction([this] {
        OP.Adapter->PosChanging();
        OC.Adapter->PosChanging();
    });
}

void TFrameOrganismeProtection::AjouterOrganisme(bool Complementaire)
{
    if (FLectureSeule || !FDsn)
        return;
    // Pending edits are stored first, because the grid is refilled at the end.
    Valider();
    const qint64 dsnId = FDsn->Id();
    TAdapterListeEntites *adapter = Complementaire ? OC.Adapter : OP.Adapter;
    auto *fonds = FCache->Caisses();
    QSet<qint64> dejaDeclares;
    for (int i = 0; i < adapter->Count(); ++i)
        dejaDeclares.insert(static_cast<TDeclarationContratCaisse *>(adapter->Items(i))->ContratCaisseId());
    QStringList lignes;
    for (TContratCaisse *ct : *FCache->ContratsCaisses()) {
        const TCaisse *fonds1 = fonds->Trouver(ct->CaisseId());
        if (!fonds1 || ct->EtablissementId() != FDsn->EtablissementId() || dejaDeclares.contains(ct->Id()))
            continue;
        const TCaisse::TTypeCaisse type = fonds1->TypeCaisse();
        // tcUrssaf needs its own test: it is not complementary, so with Complementaire false the
        // second condition would let it through.
        if (type == TCaisse::tcUrssaf || TypeOC(type) != Complementaire)
            continue;
        // The contract id before the equals sign comes back as the chosen code. Contract 12 of a
        // fund labelled ABC with reference R1 gives "12=ABC R1".
        QString ligne = QString::number(ct->Id()) + u"="_s + fonds1->Libelle() + u" "_s + ct->Reference();
        if (Complementaire)
            ligne += u" "_s + ct->Libelle();
        lignes.append(ligne);
    }
    QString code;
    if (!ChoisirDansListe(lignes, code))
        return;
    const TContratCaisse *ct = FCache->ContratsCaisses()->Trouver(code.toLongLong());
    const TCaisse *fonds1 = ct ? fonds->Trouver(ct->CaisseId()) : nullptr;
    if (!ct || !fonds1)
        return;
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    const QString idTech =
        Complementaire ? FonctionsDsn::IdentifiantTechniqueAdhesion(*FCache, dsnId) : QString();
    // A fund is declared once per declaration. If a contract of the same fund is already attached,
    // its declaration is reused and just a membership is created.
    TDeclarationCaisse *dc = caisses->Trouver([dsnId, ct](TDeclarationCaisse *D) {
        return D->DsnId() == dsnId && D->CaisseId() == ct->CaisseId();
    });
    // Both objects are owned outside the lambda and join the cache after the transaction, so an
    // exception in it frees them and leaves the cached lists as they were.
    std::unique_ptr<TDeclarationCaisse> nouvelle;
    auto dcc = std::make_unique<TDeclarationContratCaisse>();
    EnTransaction([&] {
        if (!dc) {
            nouvelle = std::make_unique<TDeclarationCaisse>();
            nouvelle->SetLibelle(fonds1->Libelle());
            nouvelle->SetTypeCaisseStr(fonds1->TypeCaisseStr());
            nouvelle->SetOpsId(fonds1->OpsId());
            nouvelle->SetDelegataire(fonds1->Delegataire());
            nouvelle->SetCaisseId(fonds1->Id());
            nouvelle->SetDsnId(dsnId);
            // Stored before the membership, which needs its id for SetDeclarationCaisseId.
            FCache->Service()->AjouterDeclarationCaisse(*nouvelle);
        }
        dcc->SetEntite(ct->Entite());
        dcc->SetPeriodicitePaiment(ct->PeriodicitePaiment());
        dcc->SetReference(ct->Reference());
        dcc->SetTypePop(ct->TypePop());
        dcc->SetContratCaisseId(ct->Id());
        dcc->SetDeclarationCaisseId(dc ? dc->Id() : nouvelle->Id());
        if (Complementaire) {
            dcc->SetIdTech(idTech);
            dcc->SetPersonnelCouvert(u"01"_s);
            dcc->SetLibelle(ct->Libelle());
        }
        FCache->Service()->AjouterDeclarationContratCaisse(*dcc);
    });
    if (nouvelle) {
        nouvelle->SetEstModifie(false);
        caisses->Add(std::move(nouvelle));
    }
    dcc->SetEstModifie(false);
    // Read before the move, which leaves dcc null.
    const qint64 id = dcc->Id();
    dccs->Add(std::move(dcc));
    // The grid works on a sublist taken earlier, so the new row shows up after a refill.
    ChargerGrille(adapter, Complementaire);
    adapter->Locate(id);
}

void TFrameOrganismeProtection::SupprimerEnregistrement(TAdapterListeEntites *Adapter)
{
    auto *dcc = static_cast<TDeclarationContratCaisse *>(Adapter->Current());
    if (FLectureSeule || !dcc || !FDsn)
        return;
    if (QelMessageDlg::Afficher(
            u"Voulez-vous supprimer cette caisse de la déclaration en cours ?\n"
            "Attention, la suppression de la caisse entrainera la suppression de tous les "
            "versements, les affilations et les cotisations rattachées à cette caisse."_s,
            mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
        return;
    const qint64 dsnId = FDsn->Id();
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    TDeclarationCaisse *dc = caisses->Trouver(dcc->DeclarationCaisseId());
    // Counts the other memberships on the same fund, which decides what goes. With two memberships
    // on one fund the count is 1, so the fund stays; on removing the second it is 0 and the fund
    // declaration goes too.
    const int autres = dccs->Compter([dcc](TDeclarationContratCaisse *D) {
        return D != dcc && D->DeclarationCaisseId() == dcc->DeclarationCaisseId();
    });
    EnTransaction([&] {
        if (autres == 0 && dc) {
            FCache->Service()->SupprimerDeclarationCaisse(*dc);
        } else {
            FCache->Service()->SupprimerDeclarationContratCaisse(*dcc);
            // The fund remains with fewer memberships, so its payments are worked out again; this
            // is done for tcAgircArrco and complementary funds.
            if (dc && (dc->TypeCaisse() == TCaisse::tcAgircArrco || TypeOC(dc->TypeCaisse())))
                RecalculerVersementsCaisse(dc);
        }
    });
    // Out of the cache's lists once the store has them gone.
    const bool complementaire = Adapter == OC.Adapter;
    // Emptied before the removals, so the grid holds no pointer to an entity that leaves the
    // cache. From Remove on, dcc must not be used.
    Adapter->SetList<TDeclarationContratCaisse>(nullptr, false);
    dccs->Remove(dcc);
    if (autres == 0 && dc)
        caisses->Remove(dc);
    FCache->InvaliderVersementsOps(dsnId);
    ChargerGrille(Adapter, complementaire);
}
