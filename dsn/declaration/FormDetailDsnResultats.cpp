// The declaration window's control results: loading and filtering, print, the norm's document and
// the jump from a result to the control of its data.
#include "dsn/declaration/FormDetailDsn.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "bridge/service/ServiceQelPaie.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/FrameDsn.h"
#include "dsn/declaration/ApercuEdition.h"
#include "dsn/declaration/ModeleResultatsCtrl.h"

#include <QCheckBox>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Compares by Id, not by address: two objects loaded separately for the same record match, and a
// null on either side never matches, so an entity that could not be resolved belongs to no node.
bool Meme(const TEntiteId *Noeud, const TEntiteId *Trouve)
{
    return Noeud && Trouve && Noeud->Id() == Trouve->Id();
}

bool Parmi(int Bloc, std::initializer_list<int> Blocs)
{
    return std::find(Blocs.begin(), Blocs.end(), Bloc) != Blocs.end();
}

} // namespace

QList<TResultatCtrl *> TFormDetailDsn::ResultatsAffiches() const
{
    return FModeleResultats->Resultats();
}

// Tells whether a result belongs to the selected node. The rubric and target Id are resolved to
// entities, then the node's picture chooses the test: the bloc number, the resolved entity, or
// both. Without a node, or on the company or contacts node, nothing is filtered out.
bool TFormDetailDsn::ResultatRetenu(const TResultatCtrl &Resultat, QTreeWidgetItem *Noeud)
{
    const int image = ImageNoeud(Noeud);
    if (!Noeud || image == imgEntreprise || image == imgContacts)
        return true;
    // A new resolver for each result, so no entity found for one result can be mistaken for the
    // next one's.
    TInfosResultatCtrl infos(FCache);
    try {
        infos.TrouverEntiteSegment(Resultat.Segment(), Resultat.CibleId(), FDsn);
    } catch (const std::exception &) {
        // A rubric the norm does not know concerns no node in particular.
    }
    const int bloc = infos.BlocInt();
    // The cast from void* checks nothing: a node compared through Meme must carry a pointer that
    // is valid as a TEntiteId.
    auto *donnee = static_cast<TEntiteId *>(DonneeNoeud(Noeud));
    switch (image) {
    case imgEtablissement:
        // With establishments 4 and 9, a bloc 11 result resolved to 9 is dropped under node 4,
        // while a bloc 82 result is kept under both.
        return bloc == 82 || (bloc == 11 && Meme(donnee, infos.Etab()));
    case imgSalarie:
        // The employee alone is not enough: a result that resolves to this employee but sits in
        // another bloc, such as 40, is left to the other nodes.
        return Meme(donnee, infos.Sal()) && Parmi(bloc, {30, 31, 87, 88, 89});
    case imgContrat:
        return donnee && Parmi(bloc, {40, 41, 62, 63, 65, 70, 71}) && Meme(donnee, infos.CT());
    case imgBordereau:
        return bloc == 22 || bloc == 23;
    case imgVersement:
        // No bloc test here: whatever the bloc, the result is kept once it resolves to this
        // payment.
        return Meme(donnee, infos.Vers());
    case imgDestinataires:
        return bloc == 8;
    case imgVersementsOps:
        return bloc == 20 || bloc == 55;
    case imgOrganismes:
        return bloc == 15;
    case imgFiscal:
        return bloc == 42 || bloc == 44;
    case imgHonoraires:
        return infos.BeneficiaireHonoraire() != nullptr;
    case imgArret:
        return donnee && Meme(donnee, infos.DeclAT());
    case imgListeArrets:
        // The employee's list of stoppages: the results about any of them.
        return infos.DeclAT() && donnee &&
               infos.DeclAT()->SalarieId() ==
                   static_cast<TDeclarationSalarie *>(DonneeNoeud(Noeud))->SalarieId();
    default:
        return true;
    }
}

// Runs the control if asked, then reads the results from the cache, counts them for the selected
// node, fills the grid and sets the pane's title and captions. Without a control it only filters
// again what is stored.
void TFormDetailDsn::ChargerResultatCtrl(bool Controler)
{
    if (!FDsn || !FCache)
        return;
    // This exit comes before the control and before the counters are reset, so during such an
    // opening even Controler set to true runs nothing.
    if (Ouverture && FDsn->Etat() != 10) {
        // Opened read-only: the stored results show from the next node change on.
        PanelResultat->hide();
        return;
    }
    if (Controler) {
        try {
            // The order matters: a frame that refuses its validation throws here, so the service
            // is not called. After a run the cached results are invalidated, otherwise the read
            // below could list those from before the control.
            ValiderFrames();
            FCache->Service()->ControlerDsn(*FDsn);
            FCache->InvaliderResultatsCtrl(FDsn->Id());
            RafraichirAideControle();
        } catch (const Exception &e) {
            // The results stored before are listed all the same.
            Question(e.Message(), mtWarning, {mbOK});
        } catch (const std::exception &e) {
            Question(QString::fromUtf8(e.what()), mtWarning, {mbOK});
        }
    }
    if (Controler)
        FControleEffectue = true;
    CptErr = CptAvert = CptInfo = CptCorrig = 0;
    int total = 0; // over the whole declaration, whatever the node
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    QList<TResultatCtrl *> affiches;
    for (TResultatCtrl *r : *FCache->GetResultatsCtrl(FDsn->Id())) {
        // Skipped ahead of the total, so these results are neither listed nor counted, not even in
        // the title's figure for the whole declaration.
        if (FonctionsDsn::ResultatEmetteur(r->Segment()))
            continue;
        // Counted before the node filter; this is what lets the title tell a declaration without
        // results from a node without results.
        ++total;
        if (!ResultatRetenu(*r, noeud))
            continue;
        // Counted on top of the type's own counter: one error already opened gives CptErr 1 and
        // CptCorrig 1. The sum of the counters is therefore only good for a test against zero.
        if (r->Tag() != 0)
            ++CptCorrig;
        switch (r->TypeMsg()) {
        case TResultatCtrl::Avertissement:
            // The counter goes up even when the box is unticked, so the caption still tells how
            // many results the box hides.
            ++CptAvert;
            if (CheckBoxAvertis->isChecked())
                affiches.append(r);
            break;
        case TResultatCtrl::Information:
            ++CptInfo;
            if (CheckBoxInfos->isChecked())
                affiches.append(r);
            break;
        // Any type other than warning and information counts as an error. Only errors obey the
        // masking box: a warning already opened stays listed while its own box is ticked.
        default:
            ++CptErr;
            if (CheckBoxErreurs->isChecked() && !(r->Tag() != 0 && CheckBoxMasquer->isChecked()))
                affiches.append(r);
            break;
        }
    }
    // The row is read before Definir replaces the list, then restored if it still exists: row 2 of
    // 3 results stays 2, row 4 of 3 falls back to 0, and no current row (-1) also gives 0.
    const int ligne = QELLiveGridResulat->currentIndex().row();
    FModeleResultats->Definir(FCache, FDsn, affiches);
    if (!affiches.isEmpty())
        QELLiveGridResulat->setCurrentIndex(
            FModeleResultats->index(ligne >= 0 && ligne < affiches.size() ? ligne : 0, 1));
    // Once a control ran the pane stays, with its counts at zero when the declaration passed and its
    // title saying so: the user sees the control's answer instead of a pane that vanishes.
    const int comptes = CptErr + CptAvert + CptInfo + CptCorrig;
    // Until a control has run, the pane follows the node: it disappears on a node with no result
    // and comes back on one that has some.
    const bool visible = FControleEffectue || comptes > 0;
    PanelResultat->setVisible(visible);
    if (visible) {
        // With 5 results in the declaration and none on this node, total is 5 and comptes is 0,
        // which gives the third title with 5 in it.
        LabelResultat->setText(
            total == 0 ? u"Résultat(s) de la validation : aucune anomalie détectée"_s
            : comptes > 0
                ? u"Résultat(s) de la validation"_s
                : Conversions::Format(u"Résultat(s) de la validation : aucun sur cet élément, %d sur "
                                      "la déclaration"_s,
                                      {total}));
        LabelErreurs->setText(Conversions::Format(u"Erreurs (%d)"_s, {CptErr}));
        LabelInformations->setText(Conversions::Format(u"Informations (%d)"_s, {CptInfo}));
        LabelAvertissements->setText(Conversions::Format(u"Avertissements (%d)"_s, {CptAvert}));
        CheckBoxMasquer->setText(
            Conversions::Format(u"Masquer les erreurs déjà visualisées (%d)"_s, {CptCorrig}));
    }
}

// Prints what the grid lists, so the selected node and the ticked boxes also decide the content of
// the report.
void TFormDetailDsn::ImprimerErreurs()
{
    const QList<TResultatCtrl *> &affiches = FModeleResultats->Resultats();
    if (affiches.isEmpty()) {
        Question(u"Aucun message à imprimer."_s, mtInformation, {mbOK});
        return;
    }
    QString filtre;
    // Each result adds a "rubric=target;" pair, the last one included: rubric S21.G00.30.001 on
    // target 12 gives "S21.G00.30.001=12;".
    for (const TResultatCtrl *r : affiches)
        filtre += r->Segment() + u"="_s + QString::number(r->CibleId()) + u";"_s;
    const QString fichier = FCache->Service()->CreerEditionErreursDsn(FDsn->Id(), filtre);
    // Calling an empty std::function throws, hence the test before the replaceable preview is
    // used.
    if (AfficherEditionFichier)
        AfficherEditionFichier(u"Erreurs de la DSN"_s, fichier);
    else
        ApercuEdition::Afficher(u"Erreurs de la DSN"_s, fichier, this);
}

void TFormDetailDsn::ClicImageResultat(int Ligne)
{
    const TResultatCtrl *r = FModeleResultats->Resultat(Ligne);
    // Only a row with a picture in column 3 opens the document. An empty QVariant converts to 0
    // and would pass this test, so the model must answer a negative number for a row without
    // picture.
    if (r &&
        FModeleResultats->data(FModeleResultats->index(Ligne, 3), TModeleResultatsCtrl::RoleImage).toInt() >=
            0)
        FonctionsDsn::AfficherCdcDsn(*FCache, r->SegmentCdc(), FDsn->Phase());
}

void TFormDetailDsn::DoubleClicResultat()
{
    TResultatCtrl *r = FModeleResultats->Resultat(QELLiveGridResulat->currentIndex().row());
    // Without a target or a rubric there is nothing to jump to, and the result is not marked as
    // seen either.
    if (!r || r->CibleId() == 0 || r->SegmentCdc().isEmpty())
        return;
    // A non-zero tag makes the result count as already seen at the next load, where the masking
    // box can hide it. It is set before the jump, so it stays even if no node is found.
    if (r->Tag() == 0)
        r->SetTag(1);
    AllerAuResultat(r->SegmentCdc(), r->CibleId());
    FModeleResultats->Rafraichir();
}

// Compares addresses, unlike Meme, so Donnee must be the very object the node was given. A null
// Donnee finds a node of that picture created without data.
QTreeWidgetItem *TFormDetailDsn::TrouverNoeud(int Image, const void *Donnee) const
{
    for (QTreeWidgetItem *noeud : NoeudsEnOrdre())
        if (ImageNoeud(noeud) == Image && DonneeNoeud(noeud) == Donnee)
            return noeud;
    return nullptr;
}

// The bloc number gives four things: the node's picture, its data, the list to position in the
// frame and the row's Id. The node is then searched, with fallbacks, and selected before the list
// is positioned and the control focused. An exception from the resolution goes to the caller.
void TFormDetailDsn::AllerAuResultat(const QString &Segment, qint64 CibleId)
{
    TInfosResultatCtrl infos(FCache);
    infos.TrouverEntiteSegment(Segment, CibleId, FDsn);
    int image = -1;
    const void *donnee = nullptr;
    QString liste;
    qint64 idListe = 0;
    switch (infos.BlocInt()) {
    case 6:
        image = imgEntreprise;
        donnee = FCache->Entreprise();
        break;
    case 7:
        image = imgContacts;
        donnee = FDsn;
        liste = u"AdapterBindSourceContacts"_s;
        idListe = CibleId;
        break;
    case 8:
        image = imgDestinataires;
        break;
    case 11:
    case 82:
        image = imgEtablissement;
        donnee = infos.Etab();
        break;
    case 15:
        // The membership's row, in the list of its organism's kind, holds the rubric's value.
        image = imgOrganismes;
        // When no membership is resolved, the list name stays empty and the jump ends with the
        // ordinary focus step instead of the grid's.
        if (const TDeclarationContratCaisse *dcc = infos.DeclarationContratCaisse()) {
            idListe = dcc->Id();
            liste = EstOrganismeComplementaire(dcc) ? u"AdapterBindSourceOC"_s : u"AdapterBindSourceOP"_s;
        }
        break;
    case 20:
    case 55:
        image = imgVersementsOps;
        break;
    case 22:
    case 23:
        image = imgBordereau;
        donnee = infos.DeclarationContratCaisse();
        break;
    case 30:
    case 87:
    case 88:
    case 89:
        image = imgSalarie;
        donnee = infos.Sal();
        break;
    case 31:
        image = imgSalarie;
        donnee = infos.Sal();
        liste = u"AdapterBindSourceModif"_s;
        // An entity that was not resolved gives Id 0; the list is still named, so the frame is
        // asked to position on 0.
        idListe = infos.ModifSal() ? infos.ModifSal()->Id() : 0;
        break;
    case 32:
    case 33:
    case 35:
    case 43:
        image = imgHonoraires;
        break;
    case 34:
        image = imgContrat;
        donnee = infos.CT();
        liste = u"AdapterBindSourcePenibilite"_s;
        idListe = infos.Pen() ? infos.Pen()->Id() : 0;
        break;
    case 40:
    case 41:
    case 62:
    case 70:
    case 71:
    case 85:
        image = imgContrat;
        donnee = infos.CT();
        // The number alone cannot single out S21.G93.40, so the full bloc name is tested. Its
        // rubrics leave the list empty: the contract is selected and the control focused, with no
        // service line to position.
        if (infos.Rubrique().Bloc() != u"S21.G93.40"_s) {
            liste = u"AdapterBindSourceLigneService"_s;
            idListe = infos.LigneService() ? infos.LigneService()->Id() : 0;
        }
        break;
    case 42:
    case 44:
        image = imgFiscal;
        break;
    case 50:
        image = imgVersement;
        donnee = infos.Vers();
        break;
    case 51:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourceRem"_s;
        idListe = infos.Rem() ? infos.Rem()->Id() : 0;
        break;
    case 52:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourcePrime"_s;
        idListe = infos.Prime() ? infos.Prime()->Id() : 0;
        break;
    case 53:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourceActivite"_s;
        idListe = infos.Act() ? infos.Act()->Id() : 0;
        break;
    case 54:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourceRevenu"_s;
        idListe = infos.RB() ? infos.RB()->Id() : 0;
        break;
    case 56:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourceRegularisationPas"_s;
        idListe = infos.RegularisationPas() ? infos.RegularisationPas()->Id() : 0;
        break;
    case 60:
    case 66:
        image = imgArret;
        donnee = infos.DeclAT();
        break;
    case 63:
        image = imgContrat;
        donnee = infos.CT();
        liste = u"AdapterBindSourcePreavis"_s;
        idListe = infos.Preavis() ? infos.Preavis()->Id() : 0;
        break;
    case 65:
        image = imgContrat;
        donnee = infos.CT();
        liste = u"AdapterBindSourceSuspension"_s;
        idListe = infos.ST() ? infos.ST()->Id() : 0;
        break;
    case 78:
    case 79:
    case 81:
        image = imgVersement;
        donnee = infos.Vers();
        liste = u"AdapterBindSourceBaseAssujettie"_s;
        idListe = infos.BA() ? infos.BA()->Id() : 0;
        break;
    case 86:
        image = imgContrat;
        donnee = infos.CT();
        liste = u"AdapterBindSourceAnciennete"_s;
        idListe = infos.Anc() ? infos.Anc()->Id() : 0;
        break;
    default:
        return;
    }
    QTreeWidgetItem *noeud = TrouverNoeud(image, donnee);
    // A contract's node is drawn by its state; a base without payment node goes to its contract.
    if (!noeud && image == imgContrat) {
        // An excluded contract has picture 6, so the searches for 4 and 3 fail and the last one
        // finds it; the data is the same object in all three.
        noeud = TrouverNoeud(imgContratTermine, donnee);
        if (!noeud)
            noeud = TrouverNoeud(imgContratExclu, donnee);
    }
    // A stoppage shown in its employee's list: that list, placed on the stoppage.
    if (!noeud && image == imgArret && infos.DeclAT()) {
        for (QTreeWidgetItem *n : NoeudsEnOrdre()) {
            // The cast is made on every node but the pointer is only read once the picture has
            // matched; the order of the tests below must stay, since other nodes carry other
            // types.
            auto *sal = static_cast<TDeclarationSalarie *>(DonneeNoeud(n));
            if (ImageNoeud(n) == imgListeArrets && sal && sal->SalarieId() == infos.DeclAT()->SalarieId()) {
                noeud = n;
                liste = u"AdapterBindSourceArretTravails"_s;
                idListe = infos.DeclAT()->Id();
                break;
            }
        }
    }
    if (!noeud && infos.BlocInt() == 78 && infos.CT()) {
        noeud = TrouverNoeud(imgContrat, infos.CT());
        // The base list was chosen for the payment's frame, so it is dropped when the jump lands
        // on the contract.
        liste.clear();
    }
    if (!noeud)
        return;
    // Must come before any positioning: PositionnerListe and Focaliser act on the visible frame,
    // which follows the selected node.
    TreeViewDecl->setCurrentItem(noeud);
    if (TreeViewDecl->currentItem() != noeud)
        return; // the frame left refused its validation
    if (!liste.isEmpty())
        PositionnerListe(liste, idListe);
    // Blocs 79 and 81 use two lists: the base is positioned first, just above, then the component
    // or contribution in its own list.
    if (infos.BlocInt() == 79 && infos.CBA())
        PositionnerListe(u"AdapterBindSourceCpltBA"_s, infos.CBA()->Id());
    if (infos.BlocInt() == 81 && infos.CotPro())
        PositionnerListe(u"AdapterBindSourceCotPro"_s, infos.CotPro()->Id());
    if (liste == u"AdapterBindSourceOP"_s) {
        // The other organisms' grid: label, organism code and reference columns.
        const QString rubrique = Segment.mid(Segment.lastIndexOf(u'.') + 1);
        // Rubric S21.G00.15.001 goes to column 2, one ending in 002 to column 1, any other to
        // column 0. The function then returns, so no label is marked in red for this grid.
        if (TFrameDsn *frame = FrameVisible())
            frame->FocaliserControle(u"QELLiveGridOP"_s, rubrique == u"001"_s   ? 2
                                                         : rubrique == u"002"_s ? 1
                                                                                : 0);
        return;
    }
    Focaliser(Segment);
}

bool TFormDetailDsn::EstOrganismeComplementaire(const TDeclarationContratCaisse *Adhesion) const
{
    // The kind is held by the declared fund, not by the membership. A fund that is not found gives
    // false, and the membership is then sought in the other organisms' list.
    const TDeclarationCaisse *caisse =
        FCache->GetDeclarationsCaisses(FDsn->Id())->Trouver(Adhesion->DeclarationCaisseId());
    return caisse && caisse->TypeCaisse() == TCaisse::tcOrganismeComplementaire;
}

void TFormDetailDsn::PositionnerListe(const QString &Liste, qint64 Id)
{
    if (TFrameDsn *frame = FrameVisible())
        frame->PositionnerListe(Liste, Id);
}

// Looks up the rubric's control by name in the visible frame and focuses it. If there is no frame,
// or the frame lacks that control, nothing is focused or marked.
void TFormDetailDsn::Focaliser(const QString &Segment)
{
    TFrameDsn *frame = FrameVisible();
    if (!frame)
        return;
    const TComposantRC rc = TrouverComposantRC(Segment);
    QWidget *controle = frame->TrouverControle(rc.Composant);
    if (!controle)
        return;
    // For a grid the table gives the column to show; for another control, its label.
    bool colonneDonnee = false;
    // A LabelComp of "3" converts and gives column 3; a label's name does not convert, so -1 is
    // passed and the label is looked up and marked instead.
    const int colonne = rc.LabelComp.toInt(&colonneDonnee);
    frame->FocaliserControle(rc.Composant, colonneDonnee ? colonne : -1);
    if (!colonneDonnee)
        if (auto *label = qobject_cast<QLabel *>(frame->TrouverControle(rc.LabelComp))) {
            TFrameDsn::MarquerErreur(label);
        }
    // A checkbox is marked itself, in addition to any separate label marked above.
    if (auto *coche = qobject_cast<QCheckBox *>(controle)) {
        TFrameDsn::MarquerErreur(coche);
    }
}
