/*
 * Carries out the payslip commands of the dashboard's employees grid. The constructor makes the
 * menu entries and shortcuts and fills Operations with the functions that reach the dossier's
 * base, the payslips and the DSN. A command takes a copy of the current row with LigneCourante,
 * asks its question if it has one, then works inside Executer, which shows errors and reloads the
 * grids. Devalider notes in FDsnARetablir a monthly declaration that it made disappear;
 * RetablirDsnMensuelle, called after a validation from the grid or from the preview, uses that
 * note to make it again.
 */
#include "app/CommandesBulletins.h"

#include "app/SourcesSuperviseur.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ControlesDSD.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "documents/FormPrevisuBulletin.h"
#include "documents/GestionBulletins.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "ui/forms/ChoixEnreg.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/FormErreurs.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace CommandesBulletins {

TContexteModeles ContexteCycle(const QString &CodeDossier)
{
    TServeurQELPaie *serveur = GetServeurQELPaie();
    // One client serves all contexts. Being static, it outlives this call, which the raw pointer
    // put in c.Ged needs.
    static TClientGedVey ged(Vey());
    TContexteModeles c;
    c.CodeDossier = CodeDossier;
    c.BaseDossier = serveur->GetDossier(CodeDossier);
    c.BaseSuperviseur = serveur->BaseCSuperviseur();
    c.RepEtat = GetConfigSuperviseur()->RepEtat();
    c.Ged = &ged;
    return c;
}

TContexteEditionBulletin Contexte(const QString &Code)
{
    TServeurQELPaie *serveur = GetServeurQELPaie();
    TContexteEditionBulletin c;
    c.Modeles = ContexteCycle(Code);
    c.BaseCommune = serveur->BaseCPaieQEL();
    c.RepBmp = GetConfigSuperviseur()->RepBMP();
    // When no dossier comes back, the address fields keep their defaults and the rest of the
    // context is still returned.
    if (const auto d = Vey().RecupererDossierComplet(Code)) {
        c.Dossier.Adresse1 = d->adresse1();
        c.Dossier.Adresse2 = d->adresse2();
        c.Dossier.Adresse3 = d->adresse3();
        c.Dossier.CodePostal = d->codePostal();
        c.Dossier.Ville = d->ville();
    }
    return c;
}

namespace {

TContextePrevisuBulletin ContextePrevisu(const TContexteEditionBulletin &Edition)
{
    TContextePrevisuBulletin c;
    c.Modeles = Edition.Modeles;
    c.BaseCommune = Edition.BaseCommune;
    // The dossier code is copied into the callbacks: they go with the preview, which is still open
    // after the caller's context has gone.
    c.ModeleContrat = [code = Edition.Modeles.CodeDossier](const QString &Type, int IdContrat) {
        return Vey().RecupererModeleContrat(code, Type, IdContrat).DaaId;
    };
    c.SupprimerDocument = [code = Edition.Modeles.CodeDossier](const QString &DaaId) {
        Vey().SupprimerDocumentGed(DaaId.toLongLong(), code);
    };
    c.DemanderPlanDeClassement = [](QString &Cle, QString &Valeur) {
        return DemanderPlanDeClassement(Cle, Valeur);
    };
    return c;
}

} // namespace

TFormPrevisuBulletin *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                          const QString &FichierPDF, int TypeDeTri,
                                          std::function<void()> SurValidation)
{
    const TContexteEditionBulletin contexte = Contexte(Vue.CodeDossier());
    auto edition = TGestionEditionBulletin::GenererBulletins(contexte, Vue.AdresseId(), int(EtaId),
                                                             Vue.PeriodeAffichee(), int(CttId), TypeDeTri);
    // The wrapper drops the edition argument that the caller has no use for. It is set before the
    // edition is handed to the preview, since the local pointer is moved from there.
    if (SurValidation)
        edition->SurValidation = [SurValidation](TGestionEditionBulletin *) { SurValidation(); };
    // Told before the test for an empty result, so that the user learns the reasons even when no
    // payslip at all could be made and no preview opens.
    if (!edition->BulletinsNonProduits().isEmpty()) {
        QStringList lignes;
        for (const TBulletinNonProduit &n : edition->BulletinsNonProduits())
            lignes << u"%1 : %2"_s.arg(n.Salarie, n.Raison);
        AfficherListeErreurs(lignes, false, u"Bulletins non produits"_s, Vue.CodeDossier(),
                             u"Bulletins non produits"_s);
    }
    // This return also protects the front() below, which must not be called on an empty list of
    // groups.
    if (edition->Groupes().empty())
        return nullptr;
    if (!FichierPDF.isEmpty()) {
        // The reference points into the edition, so the PDF is written before Adopter takes the
        // edition over.
        auto &premier = *edition->Groupes().front()->Editions().front();
        EditionsPDF::ImprimerPDF(premier, FichierPDF);
    }
    auto *apercu = new TFormPrevisuBulletin(nullptr, ContextePrevisu(contexte));
    apercu->Adopter(std::move(edition));
    apercu->Previsualiser(true);
    return apercu;
}

TFormPrevisuBulletin *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                               qint64 CttId, const QString &Periode,
                                               const QString &FichierPDF)
{
    const TContexteEditionBulletin contexte = Contexte(CodeDossier);
    auto edition =
        TGestionEditionBulletin::GenererBulletins(contexte, IdAdresse, int(EtaId), Periode, int(CttId), 1);
    // The first rich-text document: its group and its place among the group's documents.
    int groupe = -1;
    int index = -1;
    // The test on groupe ends the outer loop, as the break only leaves the inner one. If the first
    // group has no such document and the second has one in third place, the result is groupe 1 and
    // index 2.
    for (std::size_t g = 0; g < edition->Groupes().size() && groupe < 0; ++g) {
        const auto &editions = edition->Groupes()[g]->Editions();
        for (std::size_t e = 0; e < editions.size(); ++e)
            if (editions[e]->EstCMT()) {
                groupe = int(g);
                index = int(e);
                if (!FichierPDF.isEmpty())
                    EditionsPDF::ImprimerPDF(*editions[e], FichierPDF);
                break;
            }
    }
    if (groupe < 0)
        return nullptr;
    auto *apercu = new TFormPrevisuBulletin(nullptr, ContextePrevisu(contexte));
    apercu->Adopter(std::move(edition));
    apercu->Previsualiser(true);
    apercu->AllerAuGroupe(groupe);
    // Set after the group has been chosen, because index counts places within that group and means
    // nothing in another one.
    apercu->Frame()->TabControlEditions->setCurrentIndex(index);
    return apercu;
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    // Nothing keeps the pointer: the constructor makes the object a child of Vue, which deletes it
    // along with itself.
    new TCommandesBulletins(Vue);
}

} // namespace CommandesBulletins

// --- the employees grid's payslip commands -----------------------------------------------------------

namespace {

// The grid's cell is a number above 0.
bool Positif(const QString &Texte)
{
    // Empty or non-numeric text converts to 0, so a row without an ID counts as an establishment
    // row.
    return Texte.toLongLong() > 0;
}

} // namespace

TCommandesBulletins::TCommandesBulletins(TFrameSuperviseurDossier &Vue)
    : QObject(&Vue)
    , FVue(Vue)
{
    setObjectName(u"CommandesBulletins"_s);
    // For commands whose slot takes no argument. The actions belong to the dashboard, while the
    // connections end with this object.
    const auto action = [this](const QString &Nom, const QString &Texte,
                               void (TCommandesBulletins::*Slot)()) {
        auto *a = new QAction(Texte, &FVue);
        a->setObjectName(Nom);
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    MenuItemVisualiserBulletin = action(u"MenuItemVisualiserBulletin"_s, u"Visualiser bulletin"_s,
                                        &TCommandesBulletins::VisualiserBulletins);
    // The two marking entries are made by hand because they share one method and differ only by
    // the value passed to it.
    MenuItemBulletinVu = new QAction(u"Bulletin vu"_s, &FVue);
    MenuItemBulletinVu->setObjectName(u"MenuItemBulletinVu"_s);
    connect(MenuItemBulletinVu, &QAction::triggered, this, [this] { MarquerVu(true); });
    MenuItemBulletinNonVu = new QAction(u"Bulletin non vu"_s, &FVue);
    MenuItemBulletinNonVu->setObjectName(u"MenuItemBulletinNonVu"_s);
    connect(MenuItemBulletinNonVu, &QAction::triggered, this, [this] { MarquerVu(false); });
    MenuItemRecalculerBulletin = action(u"MenuItemRecalculerBulletin"_s, u"Recalculer le bulletin "_s,
                                        &TCommandesBulletins::Recalculer);
    MenuItemValidation =
        action(u"MenuItemValidation"_s, u"Valider bulletin"_s, &TCommandesBulletins::Valider);
    MenuItemDevaliderBulletin =
        action(u"MenuItemDevaliderBulletin"_s, u"Dévalider bulletin"_s, &TCommandesBulletins::Devalider);
    MenuItemRouvrirSaisie =
        action(u"MenuItemRouvrirSaisie"_s, u"Rouvrir la saisie"_s, &TCommandesBulletins::RouvrirSaisie);
    FVue.AjouterEntreesSalarie({MenuItemVisualiserBulletin, MenuItemBulletinVu, MenuItemBulletinNonVu},
                               nullptr);
    // The preparation is handed over with this second group only, but PreparerMenu sets the
    // entries of both groups.
    FVue.AjouterEntreesSalarie(
        {MenuItemRecalculerBulletin, MenuItemValidation, MenuItemDevaliderBulletin, MenuItemRouvrirSaisie},
        [this](int Ligne) { PreparerMenu(Ligne); });

    ActionValiderEtablissement = action(u"ActionValiderEtablissement"_s, u"Valider un établissement..."_s,
                                        &TCommandesBulletins::ValiderUnEtablissement);
    ActionValiderEtablissement->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F3));
    // The shortcut answers when the focus is on the dashboard or on any widget inside it; the
    // grid's two shortcuts below answer only when the grid itself has the focus.
    ActionValiderEtablissement->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FVue.addAction(ActionValiderEtablissement);
    // Alt+V and Alt+D in the grid click the entries, whatever the menu last showed.
    TGrilleSalaries *grille = FVue.GrilleSalaries();
    const auto raccourci = [grille, this](QKeyCombination Touches, void (TCommandesBulletins::*Slot)()) {
        // Separate actions are needed because Qt ignores the shortcut of a hidden or disabled
        // action, and the menu entries are left in whatever state their last row gave them.
        // Valider therefore checks the payslip's state itself instead of relying on the menu.
        auto *a = new QAction(grille);
        a->setShortcut(QKeySequence(Touches));
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, Slot);
        grille->addAction(a);
    };
    raccourci(Qt::ALT | Qt::Key_V, &TCommandesBulletins::Valider);
    raccourci(Qt::ALT | Qt::Key_D, &TCommandesBulletins::Devalider);
    // The icon's row is made current first, since VisualiserBulletins works on the current row and
    // takes no row number.
    grille->SurVoirBulletins = [this](int Ligne) {
        FVue.GrilleSalaries()->SetRow(Ligne);
        VisualiserBulletins();
    };
    grille->SurValiderEtablissement = [this](int Ligne) {
        FVue.GrilleSalaries()->SetRow(Ligne);
        ValiderBulletinsEtablissement(Cellule(u"ETA_ID"_s, Ligne).toLongLong(),
                                      FVue.GrilleSalaries()->Libelle(Ligne));
    };

    // The program's own operations.
    QPointer<TFrameSuperviseurDossier> vue(&FVue);
    // These three are read at each call, not once here, so the operations follow the dossier and
    // period the dashboard shows at that moment. Once the dashboard is gone they give an empty
    // text or 0.
    const auto code = [vue] { return vue ? vue->CodeDossier() : QString(); };
    const auto periode = [vue] { return vue ? vue->PeriodeAffichee() : QString(); };
    const auto adresse = [vue] { return vue ? vue->AdresseId() : 0; };
    Operations.DatesValidationEtab = [code, periode](qint64 Etab) {
        QStringList dates;
        auto q = GetServeurQELPaie()->GetDossier(code())->CreerQuery(
            u"Select DSB_DATE_BUL_VALIDATION from donnees_superviseur_bulletin as DSB inner join CONTRAT as "
            "CTT on CTT.CTT_ID = DSB.CTT_ID where DSB_PERIODE = :PERIODE and ETAB_ID= :ETAB order by CTT.CTT_ID"_s,
            {{u"PERIODE"_s, periode()}, {u"ETAB"_s, Etab}});
        // One entry per row, with an empty text for a null date, in the order of the contract ids.
        // BulletinsValides and RetablirDsnMensuelle compare two such lists place by place, so
        // neither the order nor the empty entries may be dropped.
        for (; !q->Eof(); q->Next())
            dates << (q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString());
        return dates;
    };
    Operations.PeriodeEnCours = [adresse] { return TGestionAD::PeriodeEnCoursDossier(qint64(adresse())); };
    Operations.BulletinsPeriodeSuivante = [adresse](const QString &Suivante) {
        return TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(adresse(), Suivante) > 0;
    };
    Operations.Visualiser = [vue](qint64 Etab, qint64 Ctt, int TypeDeTri,
                                  std::function<void()> SurValidation) {
        // One payslip preview at a time: a new one replaces the one before.
        static QPointer<TFormPrevisuBulletin> apercu;
        // The former preview is closed before the new payslips are made, so it is gone even when
        // the new request finds nothing to show.
        if (apercu)
            apercu->close();
        apercu = CommandesBulletins::VisualiserBulletins(*vue, Etab, Ctt, QString(), TypeDeTri,
                                                         std::move(SurValidation));
        return !apercu.isNull();
    };
    Operations.Marquer = [code, periode](qint64 Etab, qint64 Ctt, bool Vu) {
        // The same choice returns in the operations below: an id above 0 selects the contract's
        // function, and 0 the one for the whole establishment.
        if (Ctt > 0)
            Vu ? TGestionBulletin::BulletinVu(code(), periode(), int(Ctt))
               : TGestionBulletin::BulletinNonVu(code(), periode(), QString::number(Ctt));
        else
            Vu ? TGestionBulletin::BulletinEtabVu(code(), periode(), int(Etab))
               : TGestionBulletin::BulletinEtabNonVu(code(), periode(), int(Etab));
    };
    Operations.BloquerDsn = [code, periode, adresse](qint64 Etab) {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        return TGestionEditionBulletin::BloquerDSNEtab(
            serveur->GetDossier(code()), serveur->BaseCSuperviseur(), periode(), adresse(), int(Etab));
    };
    Operations.ConfirmerRemplacementDsn = [code, periode](qint64 Etab, qint64 Ctt) {
        return TGestionBulletin::ConfirmerRemplacementDsn(*GetServeurQELPaie()->GetDossier(code()), code(),
                                                          periode(), int(Etab), int(Ctt));
    };
    Operations.Valider = [code, periode, adresse](qint64 Etab, qint64 Ctt, bool DsdBloquer, bool Remplacer) {
        // Built at each validation rather than kept, so that the bases and the address printed on
        // the payslips are those of the dossier shown now.
        const TContexteEditionBulletin c = CommandesBulletins::Contexte(code());
        if (Ctt > 0)
            return TGestionBulletin::ValiderContrat(c, adresse(), int(Etab), int(Ctt), periode(), DsdBloquer,
                                                    Remplacer);
        return TGestionBulletin::ValiderEtab(c, periode(), int(Etab), adresse(), DsdBloquer, Remplacer);
    };
    Operations.ControlerDsn = [code, periode, adresse](qint64 Etab, qint64 Ctt, const QString &Nom) {
        return Ctt > 0 ? TGestionDSD::ControlerDSNsContratPourDevalid(code(), periode(), Nom, Etab, Ctt,
                                                                      adresse())
                       : TGestionDSD::ControlerDSNsEtabPourDevalid(code(), periode(), Nom, Etab);
    };
    // The declarations are removed after the payslips have been devalidated; if the devalidation
    // throws, they stay. The removal takes -1 for the whole establishment, unlike the other
    // operations: contract 40 is passed as 40, but 0 becomes -1.
    Operations.Devalider = [code, periode, adresse](qint64 Etab, qint64 Ctt) {
        const TContexteModeles c = CommandesBulletins::ContexteCycle(code());
        if (Ctt > 0)
            TGestionBulletin::DevaliderContrat(c, adresse(), periode(), QString::number(Ctt));
        else
            TGestionBulletin::DevaliderEtab(c, adresse(), periode(), int(Etab));
        // The DSN records the devalidation makes obsolete, of any nature.
        TGestionDSD::SupprimerDernieresDSNs(code(), periode(), adresse(), Etab, Ctt > 0 ? Ctt : -1, 0, 0);
    };
    Operations.Recalculer = [code, periode, adresse](qint64 Etab, qint64 Ctt) {
        const TContexteModeles c = CommandesBulletins::ContexteCycle(code());
        if (Ctt > 0)
            TGestionBulletin::RecalculContrat(c, periode(), QString::number(Ctt), adresse());
        else
            TGestionBulletin::RecalculerEtab(c, periode(), int(Etab), adresse());
    };
    Operations.Invalider = [code, periode](qint64 Etab, qint64 Ctt) {
        const TContexteModeles c = CommandesBulletins::ContexteCycle(code());
        if (Ctt > 0)
            TGestionBulletin::InvaliderContrat(c, periode(), QString::number(Ctt));
        else
            TGestionBulletin::InvaliderEtab(c, periode(), int(Etab));
    };
    Operations.DsnMensuellePresente = [code, periode](qint64 Etab) {
        // One record in any of the three scopes is enough, and the search stops at the first one
        // found.
        for (TDsdChamp champ : {dsdcTotale, dsdcPartielleGene, dsdcPartielleAgri})
            if (TGestionDSD::GetEntDerniereDSN(code(), Etab, 0, 0, periode(), 1, champ))
                return true;
        return false;
    };
    Operations.CreerDsnMensuelle = [code, periode, adresse](qint64 Etab, bool DsdBloquer) {
        TGestionDSD::CreerDSNMensuelle(code(), Etab, periode(), adresse(), DsdBloquer, false);
    };
    Operations.ChoisirEtablissement = [code]() -> std::optional<qint64> {
        auto q = GetServeurQELPaie()->GetDossier(code())->CreerQuery(
            u"select ETAB_ID, ETAB_MATRICULE as Code, ETAB_LIBELLE as Libelle from etablissement"_s);
        // The id is hidden from the user but must stay in the query, as it is the value returned
        // below.
        q->FieldByName(u"ETAB_ID"_s)->SetVisible(false);
        TDataSource source;
        source.SetDataSet(q.get());
        TChoixEnreg choix;
        choix.Titre = u"Valider l'établissement sélectionné"_s;
        choix.TitreGrille = true;
        choix.Dimensionnable = false;
        choix.SetDataSource(&source);
        if (!choix.Executer())
            return std::nullopt;
        // Read from the query's current record after the dialog has closed, so the query has to
        // outlive both the source and the chooser. Being declared first, it is destroyed last.
        return q->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
    };
}

QString TCommandesBulletins::Cellule(const QString &Colonne, int Ligne) const
{
    return FVue.GrilleSalaries()->Valeur(Colonne, Ligne);
}

// A copy of the row's values, so a command keeps its target while a question is open and while the
// grids reload. With ID "12" and CTT_ID "40" it gives Contrat true and Ctt 40; with an empty ID it
// gives Ctt 0, which turns the command into one on the whole establishment, whatever CTT_ID holds.
TCommandesBulletins::TLigne TCommandesBulletins::LigneCourante() const
{
    TLigne l;
    l.Ligne = FVue.GrilleSalaries()->Row();
    l.Contrat = Positif(Cellule(u"ID"_s, l.Ligne));
    l.Etab = Cellule(u"ETA_ID"_s, l.Ligne).toLongLong();
    l.Ctt = l.Contrat ? Cellule(u"CTT_ID"_s, l.Ligne).toLongLong() : 0;
    l.Nom = Cellule(u"SALARIE"_s, l.Ligne).trimmed();
    return l;
}

void TCommandesBulletins::Executer(const std::function<void()> &Action)
{
    // The action runs to its end before the reload. A return inside it leaves the action alone, so
    // the grids are also reloaded when the user refuses half-way.
    ErreurProgramme::Proteger(&FVue, Action);
    FVue.ChargerGrilles();
}

void TCommandesBulletins::PreparerMenu(int Ligne)
{
    TGrilleSalaries *g = FVue.GrilleSalaries();
    const bool contrat = Positif(Cellule(u"ID"_s, Ligne));
    const bool voir = g->IconeCellule(TGrilleSalaries::cVOIR_BUL, Ligne) >= 0;
    const bool vu = Cellule(u"BUL_VU"_s, Ligne).toInt() > 0;
    const bool date = !Cellule(u"VALID_BUL"_s, Ligne).isEmpty();
    // Worked out for establishment rows only, which spares a query on contract rows. It stays true
    // on those, where the visibility rule for devalidation looks at the row's own date instead.
    bool aucunValide = true;
    if (!contrat)
        for (const QString &d : Operations.DatesValidationEtab(Cellule(u"ETA_ID"_s, Ligne).toLongLong()))
            aucunValide = aucunValide && d.isEmpty();
    if (contrat) {
        MenuItemBulletinVu->setText(u"Bulletin vu"_s);
        MenuItemValidation->setText(u"Valider bulletin"_s);
        MenuItemBulletinNonVu->setText(u"Bulletin non vu"_s);
        MenuItemRouvrirSaisie->setText(u"Rouvrir la saisie"_s);
        MenuItemDevaliderBulletin->setText(u"Dévalider bulletin"_s);
        MenuItemRecalculerBulletin->setText(u"Recalculer bulletin"_s);
    } else {
        MenuItemBulletinVu->setText(u"Bulletins vus"_s);
        MenuItemValidation->setText(u"Valider bulletins"_s);
        MenuItemRouvrirSaisie->setText(u"Rouvrir la saisie"_s);
        MenuItemBulletinNonVu->setText(u"Bulletins non vus"_s);
        MenuItemDevaliderBulletin->setText(u"Dévalider bulletins"_s);
        MenuItemRecalculerBulletin->setText(u"Recalculer bulletins"_s);
    }
    // At most one of the two marking entries shows, and neither does on an establishment row,
    // although its captions are set above.
    MenuItemBulletinVu->setVisible(contrat && voir && !vu);
    MenuItemBulletinNonVu->setVisible(contrat && voir && vu);
    MenuItemVisualiserBulletin->setVisible(voir);
    const bool valider =
        (contrat && !date) || (!contrat && g->IconeCellule(TGrilleSalaries::cVALID_BUL, Ligne) >= 0);
    // A period older than the current one whose next period has payslips cannot go back.
    const QString P = FVue.PeriodeAffichee();
    // The periods are compared as numbers. The search for payslips in the next period is made only
    // when the displayed period is older than the current one.
    const bool suivanteCalculee = Operations.PeriodeEnCours().toInt() > P.toInt() &&
                                  Operations.BulletinsPeriodeSuivante(TGestionPeriode::PeriodeSuivante(P));
    MenuItemValidation->setVisible(valider);
    // A payslip still to calculate cannot be validated: the entry is shown greyed rather than offered
    // (Alt+V still says why).
    MenuItemValidation->setEnabled(!contrat || Cellule(u"BUL_ETAT"_s, Ligne).toInt() > 3);
    // Recalculating and reopening follow the validation entry: a contract row that already has a
    // validation date offers none of the three, only the devalidation.
    MenuItemRecalculerBulletin->setVisible(valider && !suivanteCalculee);
    MenuItemRouvrirSaisie->setVisible(valider && !suivanteCalculee);
    // On an establishment row one validated payslip is enough. With the dates "" and "03/05",
    // aucunValide ends up false and the entry shows; the validation entry may show beside it, as
    // that one depends on the row's icon.
    MenuItemDevaliderBulletin->setVisible(((contrat && date) || (!contrat && !aucunValide)) &&
                                          !suivanteCalculee);
}

void TCommandesBulletins::VisualiserBulletins()
{
    const TLigne l = LigneCourante();
    // The same test as for the entry's visibility, repeated because the method can be called
    // without going through the menu.
    if (FVue.GrilleSalaries()->IconeCellule(TGrilleSalaries::cVOIR_BUL, l.Ligne) < 0)
        return;
    // The payslips follow the grid: by code when it is sorted on "Code", else by name; a validation
    // made in the preview shows in the grids at once.
    const int tri = FVue.GrilleSalaries()->ColonneTri() == TGrilleSalaries::cMATRICULE ? 0 : 1;
    // The preview calls this long after the present method has returned, hence the guarded
    // pointers and the copied establishment id instead of references. The declaration is restored
    // first so that the reload shows it, and an error while restoring it is shown without
    // preventing the reload.
    const auto recharger = [vue = QPointer<TFrameSuperviseurDossier>(&FVue),
                            commandes = QPointer<TCommandesBulletins>(this), etab = l.Etab] {
        if (commandes)
            ErreurProgramme::Proteger(vue, [&] { commandes->RetablirDsnMensuelle(etab); });
        if (vue)
            vue->ChargerGrilles();
    };
    Executer([&] {
        // Decides between one contract and the whole establishment, and the marking below follows
        // the same choice. Contract 40 with BUL_ETAT 5 opens alone; with BUL_ETAT 2 and NB_BUL 0
        // the id becomes 0 and the establishment's payslips are shown and marked.
        const bool avecBulletin =
            Cellule(u"BUL_ETAT"_s, l.Ligne).toInt() > 3 || Cellule(u"NB_BUL"_s, l.Ligne).toInt() > 0;
        // The preview is a window: it is made, shown and painted on the interface's thread, never behind
        // the wait window, whose work runs on a thread of its own (a window made there ended the
        // program at its first paint). The wait cursor tells that the payslips are being made.
        bool montre = false;
        {
            // The guard gives the cursor back even if the preview throws, and the inner block ends
            // before the message below, which must not appear under a wait cursor.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            montre = Operations.Visualiser(l.Etab, avecBulletin && l.Ctt > 0 ? l.Ctt : 0, tri, recharger);
        }
        if (montre)
            Operations.Marquer(l.Etab, avecBulletin ? l.Ctt : 0, true);
        else
            QelMessageDlg::Afficher(u"Aucun bulletin à afficher pour cette période."_s, mtInformation,
                                    TMsgDlgButtons{mbOK}, 0, mrOk, &FVue);
    });
}

void TCommandesBulletins::MarquerVu(bool Vu)
{
    const TLigne l = LigneCourante();
    Executer([&] { Operations.Marquer(l.Etab, l.Ctt, Vu); });
}

void TCommandesBulletins::Valider()
{
    const TLigne l = LigneCourante();
    const QString etat = Cellule(u"BUL_ETAT"_s, l.Ligne);
    // This test has to come before the numeric one: an empty text converts to 0 and would wrongly
    // ask for a calculation on an establishment row.
    if (etat.isEmpty()) {
        // The establishment's header row names it by its title, so that the question comes before its
        // payslips are all filed.
        ValiderBulletinsEtablissement(l.Etab, FVue.GrilleSalaries()->Libelle(l.Ligne));
        return;
    }
    // The same limit as the one that greys the menu entry: 3 is refused, 4 goes on. Alt+V reaches
    // this message even when the entry is greyed.
    if (etat.toInt() <= 3) {
        QelMessageDlg::Afficher(u"Veuillez calculer le bulletin avant cette opération"_s, mtWarning,
                                TMsgDlgButtons{mbOK}, 0, mrOk, &FVue);
        return;
    }
    // Only the current period's payslips and the next one's are validated: an older one is said so
    // before the question, rather than confirmed and then left as it was.
    const QString P = FVue.PeriodeAffichee(), enCours = Operations.PeriodeEnCours();
    // The whole-establishment path has returned earlier, so this limit on periods concerns a
    // single payslip only.
    if (P != enCours && P != TGestionPeriode::PeriodeSuivante(enCours)) {
        QelMessageDlg::Afficher(
            u"Le bulletin de %1 ne peut plus être validé : seuls les bulletins de la "
            "période en cours (%2) et de la suivante se valident."_s.arg(
                TGestionPeriode::DateFormatAffichage(P), TGestionPeriode::DateFormatAffichage(enCours)),
            mtInformation, TMsgDlgButtons{mbOK}, 0, mrOk, &FVue);
        return;
    }
    if (QelMessageDlg::Afficher(u"Voulez-vous valider le bulletin du salarié "_s + l.Nom + u" ?"_s,
                                mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mrCancel, &FVue) != mrOk)
        return;
    ValiderAvecAttente(l.Etab, l.Ctt, u"Patientez"_s,
                       u"%1 - Validation du bulletin en cours..."_s.arg(l.Nom));
}

void TCommandesBulletins::ValiderBulletinsEtablissement(qint64 IdEtab, const QString &Nom)
{
    if (!Nom.isEmpty() &&
        QelMessageDlg::Afficher(
            u"Voulez-vous valider les bulletins de l'établissement %1 ?\r\nLes bulletins vont "
            "être générés dans la GED et la DSN va se calculer.\r\nCette opération peut "
            "prendre quelques minutes."_s.arg(Nom),
            mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mrCancel, &FVue) != mrOk)
        return;
    // Passing 0 as the contract makes the question about the DSN, the validation and its report
    // cover the whole establishment.
    ValiderAvecAttente(IdEtab, 0, u"Validation"_s, u"Validation des bulletins en cours..."_s);
}

void TCommandesBulletins::ValiderAvecAttente(qint64 Etab, qint64 Ctt, const QString &Titre,
                                             const QString &Libelle)
{
    Executer([&] {
        // Asked before the wait window: its thread shows no question, nor any message.
        const bool remplacer = Operations.ConfirmerRemplacementDsn(Etab, Ctt);
        QString compteRendu;
        // The work writes to compteRendu and reads the other locals by reference, so the call must
        // not return before the work is over. BloquerDsn is evaluated inside it too, behind the
        // wait window.
        Hooks::ExecuterAttente(
            [&] { compteRendu = Operations.Valider(Etab, Ctt, Operations.BloquerDsn(Etab), remplacer); },
            Titre, Libelle);
        // Comes after the validation because it reads the validation dates again from the base,
        // and before the end of the action so that the reload shows a declaration made again.
        RetablirDsnMensuelle(Etab);
        if (!compteRendu.isEmpty())
            QelMessageDlg::Afficher(compteRendu, mtWarning, TMsgDlgButtons{mbOK}, 0, mrOk, &FVue);
    });
}

void TCommandesBulletins::ValiderUnEtablissement()
{
    std::optional<qint64> etab;
    // A chooser that fails or is cancelled stops here. Executer is not used for this part, as
    // nothing has changed that would call for a reload.
    if (!ErreurProgramme::Proteger(&FVue, [&] { etab = Operations.ChoisirEtablissement(); }) || !etab)
        return;
    ValiderBulletinsEtablissement(*etab, QString());
}

void TCommandesBulletins::Devalider()
{
    const TLigne l = LigneCourante();
    Executer([&] {
        // The check comes before anything is read or changed: a refusal leaves the payslips, the
        // declarations and FDsnARetablir as they were.
        if (!Operations.ControlerDsn(l.Etab, l.Ctt, l.Nom))
            return;
        // One payslip's devalidation removes the establishment's monthly declaration: it is made again
        // once the payslip is validated again (an establishment's validation makes it by itself).
        const bool mensuelle = l.Ctt > 0 && Operations.DsnMensuellePresente(l.Etab);
        // Must be read before the devalidation, which clears the very date to be remembered. With
        // three validated payslips the list is true, true, true, whichever one is devalidated
        // next.
        const QList<bool> valides = mensuelle ? BulletinsValides(l.Etab) : QList<bool>();
        Operations.Devalider(l.Etab, l.Ctt);
        // The note is made only if the declaration was there before and is gone now. A second
        // payslip devalidated afterwards finds no declaration, so the first list stays, and both
        // payslips must be valid again. Devalidating the whole establishment drops the note, since
        // its later validation makes the declaration itself.
        const QPair<QString, qint64> cle{FVue.PeriodeAffichee(), l.Etab};
        if (mensuelle && !Operations.DsnMensuellePresente(l.Etab))
            FDsnARetablir.insert(cle, valides);
        else if (l.Ctt == 0)
            FDsnARetablir.remove(cle);
    });
}

// Place i stands for the i-th contract by id, as DatesValidationEtab returns them, so two lists
// taken at different times can be compared.
QList<bool> TCommandesBulletins::BulletinsValides(qint64 Etab) const
{
    QList<bool> valides;
    for (const QString &d : Operations.DatesValidationEtab(Etab))
        valides << !d.isEmpty();
    return valides;
}

void TCommandesBulletins::RetablirDsnMensuelle(qint64 Etab)
{
    const QPair<QString, qint64> cle{FVue.PeriodeAffichee(), Etab};
    // The iterator points into the hash and is no longer valid once an entry is removed, so
    // attendue must not be read after the removals below.
    const auto attendue = FDsnARetablir.constFind(cle);
    if (attendue == FDsnARetablir.constEnd())
        return;
    // The declaration already exists, made by the validation or in another way: the note has
    // served and a second declaration must not be made.
    if (Operations.DsnMensuellePresente(Etab)) {
        FDsnARetablir.remove(cle);
        return;
    }
    // The same payslips valid again, not as many: another payslip validated meanwhile brings back
    // nothing, and the declaration made then would stop the devalidations that follow.
    const QList<bool> valides = BulletinsValides(Etab);
    // With true, false, true noted and true, true, false found, two payslips are valid each time,
    // yet the third is missing: nothing is made and the note waits for the next validation.
    // Payslips that were not valid before are ignored. A list that has become shorter reads as
    // false past its end, which also means waiting.
    for (qsizetype i = 0; i < attendue->size(); ++i)
        if (attendue->at(i) && !valides.value(i))
            return;
    // Removed before the creation, so a note leads to one attempt at most.
    FDsnARetablir.remove(cle);
    Operations.CreerDsnMensuelle(Etab, Operations.BloquerDsn(Etab));
}

void TCommandesBulletins::Recalculer()
{
    const TLigne l = LigneCourante();
    if (QelMessageDlg::Afficher(u"Êtes-vous sûr de vouloir recalculer ?"_s, mtConfirmation,
                                TMsgDlgButtons{mbYes, mbNo}, 0, mrNo, &FVue) != mrYes)
        return;
    // On an establishment row l.Ctt is 0 and all its payslips are recalculated, though the
    // question is worded the same for both kinds of row.
    Executer([&] { Operations.Recalculer(l.Etab, l.Ctt); });
}

void TCommandesBulletins::RouvrirSaisie()
{
    const TLigne l = LigneCourante();
    if (QelMessageDlg::Afficher(u"Êtes-vous sûr de vouloir rouvrir la saisie ?"_s, mtConfirmation,
                                TMsgDlgButtons{mbYes, mbNo}, 0, mrNo, &FVue) != mrYes)
        return;
    // Reopening the input is done by the Invalider operation, for the contract or, with 0, for the
    // establishment; the reload that follows shows the new state.
    Executer([&] { Operations.Invalider(l.Etab, l.Ctt); });
}
