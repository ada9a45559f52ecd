/*
 * Builds the windows that edit a calculated field and a chart, and moves values between their
 * controls and the document. The first writes nothing until Appliquer, which puts every calculated
 * field back if the new formula closes a cycle. The second changes the chart while the user works
 * and relies on the bytes saved by Charger to undo it. Its current series is a working copy,
 * SerieEnCours plus the lines of FPoints, which EnregistrerSerieEnCours must store before another
 * series is loaded. FChargement is true while code fills the controls, so that their signals are
 * not taken for the user's changes.
 */
#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every element of the document, band by band, each band's in its list order.
QList<TCComposant *> ElementsDuModele()
{
    // Without a designer window the list is empty, so the loops over it simply do nothing.
    QList<TCComposant *> liste;
    if (TFormEdition *edition = TFormEdition::FormEdition)
        for (TCComposant *b : edition->FondDePage().Elements())
            liste << static_cast<TCBande *>(b)->ComposantsEnfants().Elements();
    return liste;
}

QPushButton *Bouton(QWidget *Parent, const QString &Nom, const QString &Texte)
{
    auto *bouton = new QPushButton(Texte, Parent);
    bouton->setObjectName(Nom);
    return bouton;
}

} // namespace

// --- calculated fields

TFormAssistantCalcul::TFormAssistantCalcul()
    : TFormAssistant(u"FormAssistantCalcul"_s, u"Assistant champs de calcul"_s)
{
    auto *formulaire = new QFormLayout;
    FNom = new QLineEdit(this);
    FNom->setObjectName(u"EditNom"_s);
    FNom->setMaxLength(128);
    FOperateur = new QComboBox(this);
    FOperateur->setObjectName(u"ComboOperateur"_s);
    // The position of each line is the value kept in TypeCalcul: 0, 1 or 2. Reordering the lines
    // would change the meaning of stored fields.
    FOperateur->addItems({u"Aucun"_s, u"Somme"_s, u"Différence"_s});
    formulaire->addRow(u"Nom du champ"_s, FNom);
    formulaire->addRow(u"Opérateur de groupe"_s, FOperateur);
    Contenu()->addLayout(formulaire);
    auto *ligne = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(u"Formule mathématique"_s, this));
    FFormule = new QPlainTextEdit(this);
    FFormule->setObjectName(u"MemoFormule"_s);
    gauche->addWidget(FFormule);
    auto *droite = new QVBoxLayout;
    droite->addWidget(new QLabel(u"Opérandes disponibles"_s, this));
    FOperandes = new QListWidget(this);
    FOperandes->setObjectName(u"ListeOperandes"_s);
    droite->addWidget(FOperandes);
    ligne->addLayout(gauche, 2);
    ligne->addLayout(droite, 1);
    Contenu()->addLayout(ligne);
    FRenommer = new QCheckBox(u"Mettre à jour le nom du champ dans les autres formules"_s, this);
    FRenommer->setObjectName(u"CaseRenommer"_s);
    Contenu()->addWidget(FRenommer);

    // textEdited is emitted for the user's typing but not for setText, so neither Charger nor the
    // correction made in NomModifie calls this again.
    connect(FNom, &QLineEdit::textEdited, this, [this] { NomModifie(); });
    connect(FFormule, &QPlainTextEdit::textChanged, this, [this] {
        // The formula keeps to 512 characters.
        if (FFormule->toPlainText().size() > 512) {
            // setPlainText emits textChanged, which would run this handler again from inside
            // itself. It also puts the cursor back at the start, hence the move to the end.
            const QSignalBlocker bloqueur(FFormule);
            FFormule->setPlainText(FFormule->toPlainText().left(512));
            FFormule->moveCursor(QTextCursor::End);
        }
    });
    connect(FOperandes, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *Item) { FFormule->insertPlainText(Item->text()); });
    FFormule->installEventFilter(this);
    FOperandes->installEventFilter(this);
}

void TFormAssistantCalcul::NomModifie()
{
    // Letters, digits, "_", "#", ";" and "=" only; a name never starts with a digit.
    QString nom = FNom->text();
    // Read before setText, which sends the cursor to the end. Typing "-" after "AB" gives position
    // 3 while the filtered text is "AB" again, so the position is limited to 2.
    const int curseur = FNom->cursorPosition();
    nom.removeIf([](QChar c) {
        return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                 c == u'_' || c == u'#' || c == u';' || c == u'=');
    });
    if (!nom.isEmpty() && nom.at(0).isDigit()) {
        Hooks::MessageOK(u"Le nom du calcul ne peut débuter par un chiffre !"_s, mtError);
        nom.remove(0, 1);
    }
    if (nom != FNom->text()) {
        FNom->setText(nom);
        FNom->setCursorPosition(std::min(curseur, int(nom.size())));
    }
}

bool TFormAssistantCalcul::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        // The point key types the decimal separator of the settings, so with a comma "1.5" is
        // entered as "1,5". Returning true keeps the editor from adding the point as well.
        if (Objet == FFormule && touche->text() == u"."_s) {
            FFormule->insertPlainText(QString(FormatSettings().DecimalSeparator));
            return true;
        }
        // The size test matters because keys such as the arrows carry an empty text, which
        // contains() would find in any string. With [TOTAL] current, "+" appends "+[TOTAL]" to the
        // end of the formula, wherever its cursor was.
        if (Objet == FOperandes && touche->text().size() == 1 && u"*+-/"_s.contains(touche->text())) {
            if (QListWidgetItem *operande = FOperandes->currentItem()) {
                FFormule->moveCursor(QTextCursor::End);
                FFormule->insertPlainText(touche->text() + operande->text());
            }
            // The operator is consumed even without a current line, so the list never takes it for
            // its own keyboard search.
            return true;
        }
    }
    return TFormAssistant::eventFilter(Objet, Event);
}

// Composant must be set before this runs, since it is read without a test. The operands are
// rebuilt at each call because the template may have changed since the window was last shown.
void TFormAssistantCalcul::Charger()
{
    FOperandes->clear();
    for (TCComposant *c : ElementsDuModele()) {
        TCChampDynamique *champ = c->ChampDynamique();
        // Elements without a dynamic field, and those whose TypeChamp is 0, are not offered as
        // operands.
        if (!champ || champ->TypeChamp == 0)
            continue;
        const QString operande = u'[' + champ->Code + u']';
        // Several elements can show the same field; its code is listed once.
        if (FOperandes->findItems(operande, Qt::MatchExactly).isEmpty())
            FOperandes->addItem(operande);
    }
    TFormEdition &edition = Edition();
    FNom->setText(Composant->Code);
    // The list has three lines, so a stored type above 2 is shown as the last one.
    FOperateur->setCurrentIndex(std::min<int>(Composant->TypeCalcul, 2));
    // The count is tested first so that the first band is not asked for in an empty document. The
    // operator can be chosen unless that band is of type tbFDP.
    FOperateur->setEnabled(edition.FondDePage().NbComposants() > 0 &&
                           edition.FondDePage().LComposant(1)->TypeBande() != TTypeBande::tbFDP);
    FFormule->setPlainText(Composant->Formule);
    // Kept for Appliquer, which looks for this name in the other formulas when the rename box is
    // checked.
    AncienNom = Composant->Code;
    FRenommer->setChecked(false);
    // A formula still to write is proposed as the sum of the fields selected before this one.
    const QList<TCComposant *> selection = edition.Selecteurs().Composants();
    const QString formule = FFormule->toPlainText();
    if ((formule == u"0"_s || formule.isEmpty()) && !selection.isEmpty()) {
        QStringList operandes;
        // The last element selected is left out, being taken as the field under edit. Selecting A,
        // then B, then this field proposes "[A]+[B]". Elements without a dynamic field are
        // skipped.
        for (int i = 0; i < selection.size() - 1; ++i)
            if (TCChampDynamique *champ = selection.at(i)->ChampDynamique())
                operandes << u'[' + champ->Code + u']';
        FFormule->setPlainText(operandes.join(u'+'));
    }
}

void TFormAssistantCalcul::Appliquer()
{
    // What OK changes, put back when the new formula closes a cycle of references.
    struct TAvant
    {
        TCCalcul *Champ;
        QString Code, Caption, Formule;
        std::uint8_t TypeCalcul;
    };
    // Taken before the first write. It covers every calculated field of the document and not just
    // this one, because the rename below may rewrite any of their formulas.
    QList<TAvant> avant{
        {Composant, Composant->Code, Composant->Caption, Composant->Formule, Composant->TypeCalcul}};
    for (TCComposant *c : ElementsDuModele())
        if (auto *calcul = dynamic_cast<TCCalcul *>(c); calcul && calcul != Composant)
            avant.append({calcul, calcul->Code, calcul->Caption, calcul->Formule, calcul->TypeCalcul});

    Composant->SetCode(FNom->text());
    // A combo box without a current line gives -1, which becomes 0 before the conversion to an
    // unsigned byte.
    Composant->TypeCalcul = static_cast<std::uint8_t>(std::max(FOperateur->currentIndex(), 0));
    // The editor separates lines with a single line feed; the document receives CR LF pairs and
    // upper case.
    Composant->Formule = FFormule->toPlainText().replace(u'\n', u"\r\n"_s).toUpper();
    if (FRenommer->isChecked() && Composant->Code != AncienNom) {
        // The brackets make the replacement match whole names: renaming NET to BRUT turns
        // "[NET]+[NETTO]" into "[BRUT]+[NETTO]". The new name is read back from Composant after
        // SetCode rather than from the control.
        const QString ancien = u'[' + AncienNom + u']';
        const QString nouveau = u'[' + Composant->Code + u']';
        // Plain calculated fields only: dynamic ones read their formula from the data.
        for (TCComposant *c : ElementsDuModele())
            if (typeid(*c) == typeid(TCCalcul)) {
                auto *calcul = static_cast<TCCalcul *>(c);
                calcul->Formule = QString(calcul->Formule).replace(ancien, nouveau).toUpper();
            }
    }
    // A field whose value depends on itself could never be computed: the formula is refused and the
    // window stays open on it.
    if (const QStringList cycle = CycleDeCalcul(*Composant, Composant->Formule); !cycle.isEmpty()) {
        // The check comes after the rename, so the fields have already been changed and all of
        // them are put back. The exception then skips the invalidation and the redraw below.
        for (const TAvant &a : std::as_const(avant)) {
            a.Champ->Code = a.Code;
            a.Champ->Caption = a.Caption;
            a.Champ->Formule = a.Formule;
            a.Champ->TypeCalcul = a.TypeCalcul;
        }
        throw Exception(u"Cette formule crée une référence circulaire entre les champs de calcul : %1"_s.arg(
            cycle.join(u" → "_s)));
    }
    // Any calculated field may depend on this one, directly or through others, so every kept
    // result is dropped before the redraw.
    for (const TAvant &a : std::as_const(avant))
        a.Champ->InvaliderResultat();
    Modifie();
    Edition().Rafraichir();
}

// --- charts

TFormAssistantGraph::TFormAssistantGraph()
    : TFormAssistant(u"FormAssistantGraph"_s, u"Assistant graphique"_s)
{
    FPages = new QTabWidget(this);
    FPages->setObjectName(u"PageControl"_s);
    Contenu()->addWidget(FPages);

    // Page "Graphique"
    auto *graphique = new QWidget;
    auto *g = new QVBoxLayout(graphique);
    auto *formulaire = new QFormLayout;
    FTitre = new QLineEdit(graphique);
    FTitre->setObjectName(u"EditTitre"_s);
    FTitre->setMaxLength(255);
    formulaire->addRow(u"Titre du graphique"_s, FTitre);
    auto *ligne3D = new QHBoxLayout;
    F3D = new QScrollBar(Qt::Horizontal, graphique);
    F3D->setObjectName(u"ScrollBar3D"_s);
    F3D->setRange(0, 100);
    FLibelle3D = new QLabel(graphique);
    FLibelle3D->setObjectName(u"Label3D"_s);
    ligne3D->addWidget(F3D);
    ligne3D->addWidget(FLibelle3D);
    formulaire->addRow(u"Pourcentage 3D:"_s, ligne3D);
    g->addLayout(formulaire);
    auto *couleurs = new QGroupBox(u"Couleurs"_s, graphique);
    auto *c = new QHBoxLayout(couleurs);
    QPushButton *fond = Bouton(couleurs, u"BoutonFond"_s, u"&Fond..."_s);
    QPushButton *volet = Bouton(couleurs, u"BoutonVolet"_s, u"&Volet..."_s);
    c->addWidget(fond);
    c->addWidget(volet);
    g->addWidget(couleurs);
    auto *series = new QGroupBox(u"Séries"_s, graphique);
    auto *s = new QHBoxLayout(series);
    FSeries = new QListWidget(series);
    FSeries->setObjectName(u"ListeSeries"_s);
    s->addWidget(FSeries);
    auto *boutonsSeries = new QVBoxLayout;
    QPushButton *nouveau = Bouton(series, u"BoutonNouveau"_s, u"&Nouveau..."_s);
    QPushButton *supprimer = Bouton(series, u"BoutonSupprimerSerie"_s, u"&Supprimer"_s);
    QPushButton *renommer = Bouton(series, u"BoutonRenommer"_s, u"&Renommer..."_s);
    boutonsSeries->addWidget(nouveau);
    boutonsSeries->addWidget(supprimer);
    boutonsSeries->addWidget(renommer);
    boutonsSeries->addStretch();
    s->addLayout(boutonsSeries);
    g->addWidget(series);
    FLegende = new QCheckBox(u"Affichage de la légende"_s, graphique);
    FLegende->setObjectName(u"CaseLegende"_s);
    g->addWidget(FLegende);
    FPages->addTab(graphique, u"Graphique"_s);

    // Page "Séries"
    auto *pageSeries = new QWidget;
    auto *p = new QVBoxLayout(pageSeries);
    FChoixSerie = new QComboBox(pageSeries);
    FChoixSerie->setObjectName(u"ComboSeries"_s);
    p->addWidget(FChoixSerie);
    auto *type = new QHBoxLayout;
    auto *typeGauche = new QVBoxLayout;
    typeGauche->addWidget(new QLabel(u"Type de série"_s, pageSeries));
    FTypes = new QListWidget(pageSeries);
    FTypes->setObjectName(u"ListeTypeSerie"_s);
    // The row is stored as TypeSerie, so this order belongs to the data: 0 for Histogramme, 1 for
    // Camembert, 2 for Lignes.
    FTypes->addItems({u"Histogramme"_s, u"Camembert"_s, u"Lignes"_s});
    FTypes->setMaximumHeight(64);
    typeGauche->addWidget(FTypes);
    type->addLayout(typeGauche);
    auto *typeDroite = new QVBoxLayout;
    QPushButton *couleurSerie = Bouton(pageSeries, u"BoutonCouleurSerie"_s, u"&Couleur..."_s);
    FMarques = new QCheckBox(u"Afficher la valeur des données"_s, pageSeries);
    FMarques->setObjectName(u"CaseMarques"_s);
    typeDroite->addWidget(couleurSerie);
    typeDroite->addWidget(FMarques);
    typeDroite->addStretch();
    type->addLayout(typeDroite);
    p->addLayout(type);
    auto *points = new QGroupBox(u"Liste des points de la série"_s, pageSeries);
    auto *pt = new QGridLayout(points);
    FPoints = new QListWidget(points);
    FPoints->setObjectName(u"ListePoints"_s);
    FChamps = new QComboBox(points);
    FChamps->setObjectName(u"ComboChamps"_s);
    pt->addWidget(FPoints, 0, 0, 5, 1);
    pt->addWidget(FChamps, 5, 0);
    QPushButton *ajouter = Bouton(points, u"BoutonAjouter"_s, u"&Ajouter"_s);
    QPushButton *haut = Bouton(points, u"BoutonHaut"_s, u"&Haut"_s);
    QPushButton *bas = Bouton(points, u"BoutonBas"_s, u"&Bas"_s);
    QPushButton *supprimerPoint = Bouton(points, u"BoutonSupprimerPoint"_s, u"&Supprimer"_s);
    pt->addWidget(haut, 0, 1);
    pt->addWidget(bas, 1, 1);
    pt->addWidget(supprimerPoint, 2, 1);
    pt->addWidget(ajouter, 5, 1);
    p->addWidget(points);
    QPushButton *appliquer = Bouton(pageSeries, u"BoutonAppliquer"_s, u"A&ppliquer"_s);
    p->addWidget(appliquer, 0, Qt::AlignRight);
    // This must remain the second tab: ChargerSeries enables or disables it by its index, 1.
    FPages->addTab(pageSeries, u"Séries"_s);

    // The controls of the chart itself write at once.
    connect(FTitre, &QLineEdit::textEdited, this, [this](const QString &Texte) {
        // No FChargement test is needed here: textEdited is not emitted when Charger sets the
        // title, unlike the signals of the scroll bar and check box below.
        Composant->Titre = Texte;
        Redessiner();
    });
    connect(F3D, &QScrollBar::valueChanged, this, [this](int Valeur) {
        // The label follows the bar even during loading; only the write to the chart is held back.
        FLibelle3D->setText(QString::number(Valeur) + u'%');
        if (FChargement)
            return;
        Composant->Pourcentage3D = Valeur;
        Redessiner();
    });
    connect(FLegende, &QCheckBox::toggled, this, [this](bool Valeur) {
        if (FChargement)
            return;
        Composant->Legende = Valeur;
        Redessiner();
    });
    connect(fond, &QPushButton::clicked, this, [this] {
        // The dialog works on a copy, and the chart takes the colour only once it is confirmed.
        TColor couleur = Composant->CouleurFond;
        if (ChoisirCouleur(couleur)) {
            Composant->CouleurFond = couleur;
            Redessiner();
        }
    });
    connect(volet, &QPushButton::clicked, this, [this] {
        TColor couleur = Composant->CouleurGraphe;
        if (ChoisirCouleur(couleur)) {
            Composant->CouleurGraphe = couleur;
            Redessiner();
        }
    });
    connect(nouveau, &QPushButton::clicked, this, [this] { Protege([this] { Nouveau(); }); });
    connect(supprimer, &QPushButton::clicked, this, [this] { Protege([this] { SupprimerSerie(); }); });
    connect(renommer, &QPushButton::clicked, this, [this] { Protege([this] { Renommer(); }); });

    // The series controls change the series being edited, written by the next store.
    connect(FChoixSerie, &QComboBox::currentIndexChanged, this, [this] {
        if (!FChargement)
            ChoixSerie();
    });
    connect(FTypes, &QListWidget::currentRowChanged, this, [this](int Ligne) {
        if (!FChargement && Ligne >= 0)
            SerieEnCours.TypeSerie = static_cast<std::uint8_t>(Ligne);
    });
    connect(FMarques, &QCheckBox::toggled, this, [this](bool Valeur) {
        if (!FChargement)
            SerieEnCours.Marques = Valeur ? u'V' : u'F';
    });
    // The dialog works directly on the working copy; the chart receives the colour when
    // EnregistrerSerieEnCours next runs.
    connect(couleurSerie, &QPushButton::clicked, this, [this] { ChoisirCouleur(SerieEnCours.Couleur); });
    connect(ajouter, &QPushButton::clicked, this, [this] { Protege([this] { AjouterPoint(); }); });
    connect(haut, &QPushButton::clicked, this, [this] { DeplacerElementListe(FPoints, true); });
    connect(bas, &QPushButton::clicked, this, [this] { DeplacerElementListe(FPoints, false); });
    connect(supprimerPoint, &QPushButton::clicked, this, [this] { SupprimerPoint(); });
    // Stores the series and redraws without closing the window, so Cancel can still undo it.
    connect(appliquer, &QPushButton::clicked, this, [this] { Protege([this] { Appliquer(); }); });
}

void TFormAssistantGraph::Redessiner()
{
    Modifie();
    Edition().Rafraichir();
}

// Composant must be set first. The order matters: controls, then an empty working series, then the
// series lists, and last the snapshot that reject restores.
void TFormAssistantGraph::Charger()
{
    FChargement = true;
    FTitre->setText(Composant->Titre);
    F3D->setValue(std::clamp<int>(Composant->Pourcentage3D, 0, 100));
    // Set explicitly because valueChanged is not emitted when the bar already holds this value.
    FLibelle3D->setText(QString::number(F3D->value()) + u'%');
    FLegende->setChecked(Composant->Legende);
    FChamps->clear();
    QStringList champs;
    for (TCComposant *element : ElementsDuModele()) {
        // A data field whose TypeChamp is 0 is left out, while calculated fields are listed
        // whatever their type.
        if (auto *rubrique = dynamic_cast<TCRubrique *>(element); rubrique && rubrique->TypeChamp != 0)
            champs << rubrique->Code;
        else if (auto *calcul = dynamic_cast<TCCalcul *>(element))
            champs << calcul->Code;
    }
    champs.sort();
    FChamps->addItems(champs);
    FPoints->clear();
    // The window is reused, so it may still hold a series of the chart shown before. An empty name
    // makes EnregistrerSerieEnCours do nothing; otherwise ChargerSeries could write the old series
    // into this chart when both have one of that name.
    SerieEnCours = TCSerie();
    SerieEnCours.NomSerie.clear();
    FChargement = false;
    ChargerSeries();
    // Nothing above has written to the chart, so these bytes are its state before any edit.
    Sauve = Composant->Copier();
}

void TFormAssistantGraph::ChargerSeries()
{
    // Adding the first line to the combo box already changes its index. The flag holds back that
    // signal, and ChoixSerie is then called once, when both lists are complete.
    FChargement = true;
    FChoixSerie->clear();
    FSeries->clear();
    // The chart numbers its series from 1 and the lists their rows from 0: series 1 is row 0.
    // Renommer relies on this correspondence.
    for (int i = 1; i <= Composant->NbSeries(); ++i) {
        const QString nom = Composant->LSeries(i).NomSerie;
        FChoixSerie->addItem(nom);
        FSeries->addItem(nom);
    }
    FChoixSerie->setCurrentIndex(FChoixSerie->count() > 0 ? 0 : -1);
    FChargement = false;
    ChoixSerie();
    FSeries->setCurrentRow(FSeries->count() > 0 ? 0 : -1);
    const bool series = Composant->NbSeries() > 0;
    FPages->setTabEnabled(1, series);
    if (!series) {
        const QSignalBlocker bloqueur(FTypes);
        FTypes->setCurrentRow(-1);
        FTypes->clearSelection();
    }
}

void TFormAssistantGraph::ChoixSerie()
{
    // Must come first: FPoints still holds the points of the series being left, and they are lost
    // once the list is cleared below.
    EnregistrerSerieEnCours();
    FChargement = true;
    // The guard lowers the flag on every way out, including an exception; left raised, it would
    // make the controls ignore the user.
    const auto fin = qScopeGuard([this] { FChargement = false; });
    const int numero =
        FChoixSerie->currentIndex() >= 0 ? Composant->RechercherSerie(FChoixSerie->currentText()) : -1;
    SerieEnCours = numero >= 1 ? Composant->LSeries(numero) : TCSerie();
    if (numero < 1)
        SerieEnCours.NomSerie.clear();
    FPoints->clear();
    QString point;
    for (const QChar c : SerieEnCours.Champs) {
        if (c == u'\\') {
            FPoints->addItem(point);
            point.clear();
        } else {
            point += c;
        }
    }
    if (!point.isEmpty())
        FPoints->addItem(point);
    FTypes->setCurrentRow(numero >= 1 ? SerieEnCours.TypeSerie : -1);
    FMarques->setChecked(SerieEnCours.Marques == u'V');
}

void TFormAssistantGraph::EnregistrerSerieEnCours()
{
    // An empty name means that no series is being edited.
    if (SerieEnCours.NomSerie.isEmpty())
        return;
    // The series is found by name and not by row. After SupprimerSerie the working copy may name a
    // series that is gone; the search then fails and nothing is written.
    const int numero = Composant->RechercherSerie(SerieEnCours.NomSerie);
    if (numero < 1)
        return;
    // Inverse of the split in ChoixSerie: the lines are joined in list order, so moving a line
    // changes the order of the points in the series.
    QString champs;
    for (int i = 0; i < FPoints->count(); ++i)
        champs += FPoints->item(i)->text() + u'\\';
    SerieEnCours.Champs = champs;
    Composant->ESeries(numero, SerieEnCours);
    Modifie();
}

void TFormAssistantGraph::Nouveau()
{
    QString nom = u"Sans nom"_s;
    if (!Saisir(u"Ajout d'une série"_s, u"Saisissez le nom de la série:"_s, nom))
        return;
    // The name is the key by which RechercherSerie finds a series, so a second one is refused,
    // even if it differs only by case.
    for (int i = 0; i < FSeries->count(); ++i)
        if (FSeries->item(i)->text().compare(nom, Qt::CaseInsensitive) == 0) {
            Hooks::MessageOK(u"Ce nom est déjà utilisé !"_s, mtError);
            return;
        }
    TCSerie serie;
    serie.NomSerie = nom;
    // Starts as the first line of FTypes, with its values shown. Colours are laid out as BBGGRR,
    // so 255 is 0000FF, pure red.
    serie.TypeSerie = 0;
    serie.Couleur = 255;
    serie.Marques = u'V';
    // The series being edited is kept before the chart's text changes.
    EnregistrerSerieEnCours();
    Composant->AjouterSerie(serie);
    // Rebuilds both lists and makes the first series current, which is not necessarily the one
    // just added.
    ChargerSeries();
    Redessiner();
}

void TFormAssistantGraph::SupprimerSerie()
{
    QListWidgetItem *ligne = FSeries->currentItem();
    if (!ligne)
        return;
    // The line deleted is that of the first page, which may differ from the series edited on the
    // second. The edits are stored first because ChargerSeries reloads the working copy from the
    // chart.
    EnregistrerSerieEnCours();
    Composant->EffacerSerie(Composant->RechercherSerie(ligne->text()));
    ChargerSeries();
    Redessiner();
}

void TFormAssistantGraph::Renommer()
{
    const int ligne = FSeries->currentRow();
    if (ligne < 0)
        return;
    const QString ancien = FSeries->item(ligne)->text();
    QString nom = ancien;
    if (!Saisir(u"Changement du nom de la série"_s, u"Nouveau nom"_s, nom) || nom.isEmpty())
        return;
    // Two series of one name could no longer be told apart.
    for (int i = 0; i < FSeries->count(); ++i)
        if (i != ligne && FSeries->item(i)->text().compare(nom, Qt::CaseInsensitive) == 0) {
            Hooks::MessageOK(u"Ce nom est déjà utilisé !"_s, mtError);
            return;
        }
    // Stored under the old name, before it changes, and before the series is read: the copy taken
    // next then includes the latest edits and writing it back does not lose them.
    EnregistrerSerieEnCours();
    TCSerie serie = Composant->LSeries(ligne + 1);
    serie.NomSerie = nom;
    Composant->ESeries(ligne + 1, serie);
    // The working copy must follow the rename; with the old name, its later edits would find no
    // series to go to.
    if (SerieEnCours.NomSerie == ancien)
        SerieEnCours.NomSerie = nom;
    FSeries->item(ligne)->setText(nom);
    {
        const QSignalBlocker bloqueur(FChoixSerie);
        if (ligne < FChoixSerie->count())
            FChoixSerie->setItemText(ligne, nom);
    }
    Composant->MAJSeries();
    Redessiner();
}

void TFormAssistantGraph::AjouterPoint()
{
    if (FChamps->currentIndex() < 0)
        return;
    QString libelle;
    if (!Saisir(u"Ajout d'un point"_s, u"Saisissez le nom du point:"_s, libelle))
        return;
    // A point is the field, a hyphen and the quoted label: field CA with label Ventes gives
    // CA-"Ventes". It stays in the list until the series is next stored.
    FPoints->addItem(FChamps->currentText() + u"-\""_s + libelle + u'"');
}

void TFormAssistantGraph::SupprimerPoint()
{
    const int ligne = FPoints->currentRow();
    if (ligne < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete FPoints->takeItem(ligne);
    FPoints->setCurrentRow(FPoints->count() > 0 ? 0 : -1);
}

void TFormAssistantGraph::DeplacerElementListe(QListWidget *Liste, bool Haut)
{
    const QList<QListWidgetItem *> choisis = Liste->selectedItems();
    if (choisis.size() != 1)
        return;
    const int source = Liste->row(choisis.first());
    // With three lines, moving row 0 up gives -1, hence row 2, and moving row 2 down gives 3,
    // hence row 0.
    int cible = Haut ? source - 1 : source + 1;
    if (cible < 0)
        cible = Liste->count() - 1;
    else if (cible >= Liste->count())
        cible = 0;
    // The items stay in place and exchange their texts. When the move wraps round, the first and
    // last lines are swapped and those between do not shift. A single line is exchanged with
    // itself.
    const QString texte = Liste->item(source)->text();
    Liste->item(source)->setText(Liste->item(cible)->text());
    Liste->item(cible)->setText(texte);
    Liste->setCurrentRow(cible);
    Liste->item(cible)->setSelected(true);
}

void TFormAssistantGraph::Appliquer()
{
    EnregistrerSerieEnCours();
    Composant->MAJSeries();
    Redessiner();
}

void TFormAssistantGraph::Valider()
{
    try {
        // On failure the window stays open and Sauve is kept, so Cancel can still restore the
        // chart.
        Appliquer();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
        return;
    }
    // The edits are now accepted; dropping the snapshot leaves nothing for a later reject to put
    // back.
    Sauve.clear();
    accept();
}

// Qt also calls this for the Escape key and the window's close button, so they undo the edits just
// as Cancel does.
void TFormAssistantGraph::reject()
{
    // The chart was changed in place: it takes back what it had when the window was shown.
    if (Composant && !Sauve.isEmpty()) {
        // The block reads from the bytes of Sauve, which is therefore cleared only after the chart
        // has been restored.
        Composant->Coller(TBlocLecture(Sauve.constData(), int(Sauve.size())));
        try {
            Composant->MAJSeries();
        } catch (const Exception &) {
            // The chart as it was shown: drawn as it can be.
        }
        if (TFormEdition::FormEdition)
            TFormEdition::FormEdition->Rafraichir();
    }
    Sauve.clear();
    TFormAssistant::reject();
}
