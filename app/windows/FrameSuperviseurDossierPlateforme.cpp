// The dashboard's commands that leave the payroll bases: the online platform's pages, the cabinet's
// annexes, the contract documents of the document store and the partner download.
#include "app/windows/FrameSuperviseurDossier.h"

#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuUtil.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The employees grid's menu entries of this family: object name, caption, on a contract row (else on
// an establishment row).
struct TEntreeSalarie
{
    const char16_t *Nom;
    const char16_t *Libelle;
    bool SurContrat;
};

const TEntreeSalarie EntreesSalarie[] = {
    {u"MenuItemFicheEtablissement", u"Fiche établissement", false},
    {u"MenuItemFicheContrat", u"Fiche contrat", true},
    {u"MenuItemFicheSalarie", u"Fiche salarié", true},
    {u"MenuItemVariablesContrat", u"Variables contrat", true},
    {u"MenuItemSuppContratSal", u"Supprimer contrat", true},
};

qint64 Id(const TLigneGrille *Ligne, int Col)
{
    return Ligne ? Ligne->Cellule(Col).toLongLong() : 0;
}

} // namespace

void TFrameSuperviseurDossier::CreerCommandesPlateforme()
{
    auto *ruban = new QWidget;
    ruban->setObjectName(u"QELMenuRubanMenu"_s);
    auto *ligne = new QHBoxLayout(ruban);
    ligne->setContentsMargins(0, 0, 0, 0);
    const auto bouton = [&](const QString &Nom, const QString &Texte, const QString &Image, QMenu *Menu) {
        TQELMenuBouton *b = TQELMenuUtil::CreerBoutonRuban(Nom, Texte, QString(), Image, Menu);
        ligne->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    TQELMenuBouton *sorbell =
        bouton(u"QELMenuBoutonVoirDossier"_s, u"Sorbell"_s, u"Portail_salarie"_s, nullptr);
    // The caption is the portal's name only: the tip says what a click does.
    sorbell->setToolTip(u"Ouvre l'accès Sorbell : la page du dossier sur le portail en ligne Sorbell, "
                        "dans le navigateur"_s);
    connect(sorbell, &QPushButton::clicked, this, [this] { CommandePlateforme(u"Accès Sorbell"_s); });

    // A drop-down opens only while the dossier is not being restored.
    const auto deroulant = [&](const QString &Nom, const QString &Texte, const QString &Image, QMenu *Menu) {
        TQELMenuBouton *b = bouton(Nom, Texte, Image, Menu);
        b->OnClick = [this, b, Menu] { b->SetDropDownMenu(MenuAutorise() ? Menu : nullptr); };
    };
    FMenuEditions = new QMenu(this);
    FMenuEditions->setObjectName(u"PopupMenuEditions"_s);
    // The annexes are read again each time the menu opens.
    connect(FMenuEditions, &QMenu::aboutToShow, this, [this] {
        if (SurOuvertureEditions)
            Proteger([this] { SurOuvertureEditions(*FMenuEditions); });
    });
    deroulant(u"QELMenuBoutonEditions"_s, u"Éditions"_s, u"Commun\\Imprimer"_s, FMenuEditions);

    FMenuParametres = new QMenu(this);
    FMenuParametres->setObjectName(u"PopupMenuParam"_s);
    deroulant(u"QELMenuBoutonParametres"_s, u"Paramètres"_s, u"Commun\\Parametres"_s, FMenuParametres);

    FMenuExportation = new QMenu(this);
    FMenuExportation->setObjectName(u"PopupMenuExportation"_s);
    QAction *activite = FMenuExportation->addAction(u"Activité partielle..."_s);
    activite->setObjectName(u"ActivitePartielle"_s);
    connect(activite, &QAction::triggered, this, [this] {
        if (SurActivitePartielle)
            Proteger(SurActivitePartielle);
    });
    deroulant(u"QELMenuBoutonExport"_s, u"Exportation"_s, u"Commun\\Exporter"_s, FMenuExportation);

    FMenuImportation = new QMenu(this);
    FMenuImportation->setObjectName(u"PopupMenuImportation"_s);
    connect(FMenuImportation->addAction(u"Documents Ulmar..."_s), &QAction::triggered, this,
            [this] { CommandePlateforme(u"Documents Ulmar..."_s); });
    QAction *import = FMenuImportation->addAction(u"Import signalétique DSN"_s);
    import->setObjectName(u"ImportsignaltiqueDSN"_s);
    connect(import, &QAction::triggered, this, [this] {
        if (SurImportSignaletique)
            Proteger(SurImportSignaletique);
    });
    // Asked again at each opening: a dossier whose current period moved on refuses the import.
    connect(FMenuImportation, &QMenu::aboutToShow, this, [this, import] {
        bool autorise = true;
        if (ImportSignaletiqueAutorise && !Proteger([&] { autorise = ImportSignaletiqueAutorise(); }))
            autorise = false;
        import->setEnabled(autorise && SurImportSignaletique);
    });
    deroulant(u"QELmenuBoutonImport"_s, u"Importation"_s, u"Commun\\Importer"_s, FMenuImportation);
    ligne->addStretch();
    if (auto *disposition = qobject_cast<QVBoxLayout *>(layout()))
        disposition->insertWidget(0, ruban);

    FMenuSalarie = new QMenu(this);
    FMenuSalarie->setObjectName(u"PopupMenuSalarie"_s);
    for (const TEntreeSalarie &e : EntreesSalarie) {
        QAction *action = FMenuSalarie->addAction(QString::fromUtf16(e.Libelle));
        action->setObjectName(QString::fromUtf16(e.Nom));
        const QString commande = action->text();
        connect(action, &QAction::triggered, this, [this, commande] { CommandePlateforme(commande); });
    }
    // The grid's one menu: the other command families add their entries to it (AjouterEntreesSalarie)
    // rather than answer the right click themselves.
    FSalaries->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FSalaries, &QWidget::customContextMenuRequested, this, [this](const QPoint &Position) {
        const int ligneGrille = FSalaries->rowAt(Position.y());
        if (ligneGrille < FSalaries->FixedRows() || !FSalaries->LigneAffichee(ligneGrille) || !MenuAutorise())
            return;
        FSalaries->SetRow(ligneGrille);
        QMenu *menu = nullptr;
        if (Proteger([&] { menu = MenuSalarie(ligneGrille); }))
            menu->popup(FSalaries->viewport()->mapToGlobal(Position));
    });
    // The menu stays open while the dashboard reloads itself (the production's work done): its entries
    // act on the grid's current row, which the reload keeps on the same establishment or contract. A row
    // the reload took away closes the menu, and the user is told, rather than an entry acting on the row
    // that came to its place.
    FSalaries->SurRecharge = [this] {
        if (!FLigneMenu || !FMenuSalarie->isVisible())
            return;
        const int ligne = FSalaries->LigneDe(FLigneMenu->EtaId, FLigneMenu->Id);
        // Still shown: its entries prepared again for what the row shows now.
        if (ligne >= 0) {
            FSalaries->SetRow(ligne);
            if (!Proteger([&] { MenuSalarie(ligne); }))
                FMenuSalarie->hide();
            return;
        }
        FMenuSalarie->hide();
        const QString libelle = std::exchange(FLigneMenu, std::nullopt)->Libelle;
        // Told once the reload is over: a message's own event loop inside it would let another one in.
        QMetaObject::invokeMethod(
            this,
            [this, libelle] {
                QelMessageDlg::Afficher(
                    u"La ligne « %1 » n'est plus affichée après le rechargement du tableau de bord : le "
                    "menu ouvert sur elle est refermé sans rien faire."_s.arg(libelle),
                    mtInformation, TMsgDlgButtons{mbOK}, 0, mrOk, this);
            },
            Qt::QueuedConnection);
    };
}

void TFrameSuperviseurDossier::AjouterEntreesSalarie(const QList<QAction *> &Entrees,
                                                     std::function<void(int Ligne)> Preparer)
{
    FMenuSalarie->addSeparator();
    FMenuSalarie->addActions(Entrees);
    if (Preparer)
        FPreparationsMenuSalarie.push_back(std::move(Preparer));
}

bool TFrameSuperviseurDossier::MenuAutorise()
{
    // A lock that cannot be read keeps the menus shut: the error says why.
    bool restauration = false;
    if (!Proteger([&] { restauration = RestaurationEnCours && RestaurationEnCours(); }))
        return false;
    if (!restauration)
        return true;
    QelMessageDlg::Afficher(u"Action impossible, une restauration sur ce dossier est en cours !"_s,
                            mtInformation, TMsgDlgButtons{mbOK}, 0, mrOk, this);
    return false;
}

TFrameSuperviseurDossier::TIdsLigne TFrameSuperviseurDossier::IdsLigneCourante() const
{
    const TLigneGrille *ligne = FSalaries->LigneAffichee(FSalaries->Row());
    return {Id(ligne, TGrilleSalaries::cETA_ID), Id(ligne, TGrilleSalaries::cSAL_ID),
            Id(ligne, TGrilleSalaries::cCTT_ID)};
}

QMenu *TFrameSuperviseurDossier::MenuSalarie(int ARow)
{
    FLigneMenu = TLigneMenu{FSalaries->Valeur(u"ETA_ID"_s, ARow).toLongLong(),
                            FSalaries->Valeur(u"ID"_s, ARow).toLongLong(), FSalaries->Libelle(ARow)};
    // A contract row has a tracking id; an establishment header row, with or without employees, has none.
    const bool contrat = FSalaries->Valeur(u"ID"_s, ARow).toLongLong() > 0;
    // The frame's own entries come first, in the table's order; the families' entries follow.
    for (int i = 0; i < int(std::size(EntreesSalarie)); ++i)
        FMenuSalarie->actions().at(i)->setVisible(EntreesSalarie[i].SurContrat == contrat);
    for (const auto &preparer : FPreparationsMenuSalarie)
        preparer(ARow);
    return FMenuSalarie;
}

void TFrameSuperviseurDossier::CommandePlateforme(const QString &Commande)
{
    if (SurCommandePlateforme)
        Proteger([&] { SurCommandePlateforme(Commande, IdsLigneCourante()); });
}
