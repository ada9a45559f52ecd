/*
 * Holds the designer's forms that edit the open document's settings: its description and password,
 * its comment file, the active break band, the tab level of its fields and the step of the
 * magnetic grid. Each form builds its widgets in its constructor, fills them from the document in
 * Charger and writes them back in Appliquer, so what is typed stays in the form until then.
 * Appliquer marks the change by clearing Enregistre, or through Modifie for a break band. The
 * functions in Assistants set TFormEdition::FormEdition before they call Executer, and the break
 * band form also needs its Composant by then.
 */
#include "base/Hooks.h"
#include "base/QELChaine.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Raises the base library's error for a text no header field can hold.
void VerifierTexte(const QString &Texte)
{
    // The bytes are dropped: the conversion runs only for the error it can raise.
    QByteArray octets;
    QELChaine::ConvertirEnShortString(Texte, octets);
}

// QLineEdit applies the length limit to text set by code as well as to typing. The parent owns the
// edit, so callers never delete it.
QLineEdit *Edit(QWidget *Parent, const QString &Nom, int Longueur)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Nom);
    edit->setMaxLength(Longueur);
    return edit;
}

} // namespace

// --- the document description

TFormAssistantEtat::TFormAssistantEtat()
    : TFormAssistant(u"FormAssistantEtat"_s, u"Description du document"_s)
{
    auto *formulaire = new QFormLayout;
    FNomEtat = Edit(this, u"EditNomEtat"_s, 50);
    FAuteur = Edit(this, u"EditAuteur"_s, 50);
    FCommentaires = new QPlainTextEdit(this);
    FCommentaires->setObjectName(u"MemoCommentaires"_s);
    formulaire->addRow(u"Nom de l'état"_s, FNomEtat);
    formulaire->addRow(u"Identification de l'auteur"_s, FAuteur);
    formulaire->addRow(u"Commentaires"_s, FCommentaires);
    Contenu()->addLayout(formulaire);
    auto *protection = new QGroupBox(u"Protection du document"_s, this);
    auto *p = new QVBoxLayout(protection);
    FUtiliserMDP = new QCheckBox(u"Utiliser un mot de passe"_s, protection);
    FUtiliserMDP->setObjectName(u"CaseMotDePasse"_s);
    // The password never shows in the clear.
    FMDP = Edit(protection, u"EditMotDePasse"_s, 20);
    FMDP->setEchoMode(QLineEdit::Password);
    p->addWidget(FUtiliserMDP);
    p->addWidget(FMDP);
    Contenu()->addWidget(protection);
    // This signal comes only when the box changes state, which is why Charger also sets the
    // enabled state itself.
    connect(FUtiliserMDP, &QCheckBox::toggled, FMDP, &QWidget::setEnabled);
}

void TFormAssistantEtat::Charger()
{
    const TEnregHeader &h = Edition().Informations();
    FNomEtat->setText(h.NomEtat);
    FAuteur->setText(h.Auteur);
    // The header keeps its line ends as CR LF while the edit works with LF alone; Appliquer makes
    // the opposite change. The text is copied first because replace works in place and the header
    // is const here.
    FCommentaires->setPlainText(QString(h.Commentaires).replace(u"\r\n"_s, u"\n"_s));
    FUtiliserMDP->setChecked(h.UtiliserMDP);
    // Appliquer stores the password through this same function, so the form relies on a second
    // pass undoing the first.
    FMDP->setText(TFormEdition::BrouillerMotDePasseModele(h.MDP));
    // If the box was already in the right state, setChecked emits nothing and the edit would keep
    // the state left by an earlier display.
    FMDP->setEnabled(h.UtiliserMDP);
}

void TFormAssistantEtat::Appliquer()
{
    const QString commentaires = FCommentaires->toPlainText().replace(u'\n', u"\r\n"_s);
    // Checked before the header is touched: if this raises, the document keeps all its old values
    // and its Enregistre flag.
    VerifierTexte(commentaires);
    TFormEdition &edition = Edition();
    TEnregHeader &h = edition.Informations();
    edition.Enregistre = false;
    // The edits stop at 50 characters, so these cuts at 64 shorten nothing unless that limit is
    // raised.
    h.NomEtat = FNomEtat->text().left(64);
    h.Auteur = FAuteur->text().left(64);
    h.Commentaires = commentaires;
    h.UtiliserMDP = FUtiliserMDP->isChecked();
    // Kept even while unused, so that ticking the box again finds it.
    h.MDP = TFormEdition::BrouillerMotDePasseModele(FMDP->text()).left(64);
    // Comes after the header is filled, so that the title is updated with the new values in place.
    edition.MAJTitre();
}

// --- the comment file

TFormAssistantCommentaires::TFormAssistantCommentaires()
    : TFormAssistant(u"FormAssistantCommentaires"_s, u"Assistant commentaires"_s)
{
    auto *ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(u"Nom du fichier"_s, this));
    FFichier = new QLineEdit(this);
    FFichier->setObjectName(u"EditFichier"_s);
    ligne->addWidget(FFichier, 1);
    auto *parcourir = new QPushButton(u"..."_s, this);
    parcourir->setObjectName(u"BoutonParcourir"_s);
    ligne->addWidget(parcourir);
    Contenu()->addLayout(ligne);
    // An empty answer means that no file was chosen, and the name already in the edit stays.
    connect(parcourir, &QPushButton::clicked, this, [this] {
        const QString fichier = ChoisirFichier(u"Fichiers commentaires (*.cmt)"_s, FFichier->text());
        if (!fichier.isEmpty())
            FFichier->setText(fichier);
    });
}

void TFormAssistantCommentaires::Charger()
{
    const TEnregHeader &h = Edition().Informations();
    // A folder written with backslashes is joined with one.
    const QString separateur = h.CheminCom.contains(u'\\') && !h.CheminCom.contains(u'/') ? u"\\"_s : u"/"_s;
    // Without a folder the file name stands alone, with no separator in front, so that Appliquer
    // finds no folder in it either. With "C:\Docs" and "notes.cmt" the edit shows
    // "C:\Docs\notes.cmt".
    FFichier->setText(h.CheminCom.isEmpty() ? h.FichierCom : h.CheminCom + separateur + h.FichierCom);
}

void TFormAssistantCommentaires::Appliquer()
{
    const QString chemin = FFichier->text();
    // Both kinds of separator count and the last one wins, whichever it is; -1 means there is no
    // folder. In "C:\Docs\notes.cmt" it is at 7, which gives the folder "C:\Docs" and the file
    // "notes.cmt".
    const qsizetype separateur = std::max(chemin.lastIndexOf(u'/'), chemin.lastIndexOf(u'\\'));
    // For "C:\notes.cmt" this gives "C:", and for "/notes.cmt" an empty text. Neither names the
    // root any more, so the test below takes one character more and gets "C:\" and "/".
    QString dossier = separateur < 0 ? QString() : chemin.left(separateur);
    // A root keeps its separator.
    if (separateur >= 0 &&
        (dossier.isEmpty() || QRegularExpression(u"^[A-Za-z]:$"_s).match(dossier).hasMatch()))
        dossier = chemin.left(separateur + 1);
    // With no separator this is mid(0), the whole text.
    const QString fichier = chemin.mid(separateur + 1);
    // Both parts are checked before either is stored, so an error cannot leave a new folder beside
    // an old file name.
    VerifierTexte(dossier);
    VerifierTexte(fichier);
    TFormEdition &edition = Edition();
    edition.Enregistre = false;
    edition.Informations().CheminCom = dossier;
    edition.Informations().FichierCom = fichier;
}

// --- break bands

TFormAssistantRupture::TFormAssistantRupture()
    : TFormAssistant(u"FormAssistantRupture"_s, u"Assistant bande de rupture"_s)
{
    Contenu()->addWidget(new QLabel(u"Choix d'un champ"_s, this));
    FListe = new QListWidget(this);
    FListe->setObjectName(u"ListeChamps"_s);
    Contenu()->addWidget(FListe);
    // The field can also be typed, so a name missing from the list, or an empty list, does not
    // block the form.
    FChamp = Edit(this, u"EditChamp"_s, 128);
    Contenu()->addWidget(FChamp);
    FSautPage = new QCheckBox(u"Saut de page"_s, this);
    FSautPage->setObjectName(u"CaseSautPage"_s);
    FLecture = new QCheckBox(u"Lecture de l'enregistrement"_s, this);
    FLecture->setObjectName(u"CaseLecture"_s);
    Contenu()->addWidget(FSautPage);
    Contenu()->addWidget(FLecture);
    connect(FListe, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *Item) { FChamp->setText(Item->text()); });
    // The filter sees the list's keys before the list does, which lets the space bar do the same
    // as a double click.
    FListe->installEventFilter(this);
}

bool TFormAssistantRupture::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == FListe && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        if (QListWidgetItem *ligne = FListe->currentItem())
            FChamp->setText(ligne->text());
        // The space is consumed even when no row is current, so the list never handles it itself.
        return true;
    }
    return TFormAssistant::eventFilter(Objet, Event);
}

// The field names come from the table when the header names one, otherwise from the source file
// that belongs to the document. With neither, the list stays empty and no error is shown.
void TFormAssistantRupture::Charger()
{
    FListe->clear();
    TFormEdition &edition = Edition();
    const TEnregHeader &h = edition.Informations();
    QStringList champs;
    try {
        if (!h.Table.isEmpty()) {
            UtilsEditeur::ObtenirNomsChamps(h.Alias, h.Table, QString(), champs);
        } else {
            // Here the table argument is empty and the text of the source file is passed in its
            // place.
            const QString source = UtilsEditeur::ObtenirFichierSrc(edition.NomFichier());
            if (!source.isEmpty() && QFileInfo::exists(source))
                UtilsEditeur::ObtenirNomsChamps(h.Alias, QString(), UtilsEditeur::LireFichierTexte(source),
                                                champs);
        }
    } catch (const Exception &e) {
        // The band's settings stay editable without the list.
        Hooks::MessageOK(e.Message(), mtError);
        // The call may have added some names before it failed; a partial list is not shown.
        champs.clear();
    }
    FListe->addItems(champs);
    // Case is ignored in the search, and the first match becomes the current row. The edit below
    // gets the stored name whether or not it was found.
    for (int i = 0; i < FListe->count(); ++i)
        if (FListe->item(i)->text().compare(Composant->Champ, Qt::CaseInsensitive) == 0) {
            FListe->setCurrentRow(i);
            break;
        }
    FChamp->setText(Composant->Champ);
    FSautPage->setChecked(Composant->NouvellePage);
    FLecture->setChecked(Composant->Lecture);
}

// Composant is the band that Assistants::Rupture set before running the form; it must still exist
// here.
void TFormAssistantRupture::Appliquer()
{
    Composant->Champ = FChamp->text();
    Composant->Lecture = FLecture->isChecked();
    Composant->NouvellePage = FSautPage->isChecked();
    // Called once the three settings are in the band and before the redraw.
    Modifie();
    Edition().Rafraichir();
}

// --- modifiable fields

namespace {

// Lines moved from one list to the end of another, in their order: the selected ones or all.
void Deplacer(QListWidget *Source, QListWidget *Cible, bool Tous)
{
    // The index moves on only past a line that stays, since removing one brings the next to the
    // same place. With A, B, C and A and C selected, A goes at 0, B is then at 0 and stays, and C
    // goes at 1. Source and Cible must differ, or moving all would never end.
    for (int i = 0; i < Source->count();) {
        QListWidgetItem *ligne = Source->item(i);
        if (Tous || ligne->isSelected()) {
            Cible->addItem(ligne->text());
            // takeItem hands the line over to the caller, so it must be deleted here.
            delete Source->takeItem(i);
        } else {
            ++i;
        }
    }
}

// Compares the whole code, not a part of it, and ignores case.
bool Contient(const QListWidget *Liste, const QString &Code)
{
    for (int i = 0; i < Liste->count(); ++i)
        if (Liste->item(i)->text().compare(Code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TFormAssistantTabulations::TFormAssistantTabulations()
    : TFormAssistant(u"FormAssistantTabulations"_s, u"Assistant champs modifiables"_s)
{
    auto *grille = new QGridLayout;
    // The lists take the even columns of the grid, leaving columns 1 and 3 for the buttons that
    // move lines between two neighbours.
    const auto liste = [this, grille](const QString &Nom, const QString &Titre, int Colonne) {
        grille->addWidget(new QLabel(Titre, this), 0, Colonne);
        auto *l = new QListWidget(this);
        l->setObjectName(Nom);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grille->addWidget(l, 1, Colonne);
        return l;
    };
    FModifiables = liste(u"ListeModifiables"_s, u"Champs modifiables"_s, 0);
    FInteraction = liste(u"ListeInteraction"_s, u"Champs d'interaction"_s, 2);
    FDisponibles = liste(u"ListeDisponibles"_s, u"Champs disponibles"_s, 4);
    // Between each pair: "<<" and "<" towards the left list, ">" and ">>" towards the right one.
    const auto boutons = [this, grille](QListWidget *Gauche, QListWidget *Droite, const QString &Nom,
                                        int Colonne) {
        auto *colonne = new QVBoxLayout;
        colonne->addStretch();
        const struct
        {
            QString Texte;
            bool VersGauche;
            bool Tous;
        } definitions[] = {
            {u"<<"_s, true, true}, {u"<"_s, true, false}, {u">"_s, false, false}, {u">>"_s, false, true}};
        for (const auto &d : definitions) {
            auto *bouton = new QPushButton(d.Texte, this);
            // The name combines the pair, the direction and the extent: "<<" in the first pair is
            // "BoutonModifGaucheTous", and ">" in the second is "BoutonInterDroite".
            bouton->setObjectName(Nom + (d.VersGauche ? u"Gauche"_s : u"Droite"_s) +
                                  (d.Tous ? u"Tous"_s : QString()));
            // Capturing by value copies the entry d refers to. A capture by reference would point
            // into the definitions array, which is gone by the time of a click.
            connect(bouton, &QPushButton::clicked, this, [=] {
                if (d.VersGauche)
                    Deplacer(Droite, Gauche, d.Tous);
                else
                    Deplacer(Gauche, Droite, d.Tous);
            });
            colonne->addWidget(bouton);
        }
        colonne->addStretch();
        grille->addLayout(colonne, 1, Colonne);
    };
    boutons(FModifiables, FInteraction, u"BoutonModif"_s, 1);
    // There is no direct way between the two outer lists: a line going from one to the other
    // passes through FInteraction.
    boutons(FInteraction, FDisponibles, u"BoutonInter"_s, 3);
    Contenu()->addLayout(grille);
}

void TFormAssistantTabulations::Charger()
{
    // The form can be filled again, so the lines of an earlier display go first.
    FModifiables->clear();
    FInteraction->clear();
    FDisponibles->clear();
    for (TCComposant *b : Edition().FondDePage().Elements()) {
        // The break bands' fields are never offered.
        if (dynamic_cast<TCRupture *>(b))
            continue;
        // The cast is unchecked: the page background must hold nothing but bands.
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (auto *rubrique = dynamic_cast<TCRubrique *>(c)) {
                // Fields are listed by code with no search for duplicates, so a code used by two
                // fields appears twice.
                switch (rubrique->NiveauTab) {
                case TNiveauTab::ntModif:
                    FModifiables->addItem(rubrique->Code);
                    break;
                case TNiveauTab::ntInter:
                    FInteraction->addItem(rubrique->Code);
                    break;
                default:
                    FDisponibles->addItem(rubrique->Code);
                    break;
                }
            }
    }
}

void TFormAssistantTabulations::Appliquer()
{
    TFormEdition &edition = Edition();
    edition.Enregistre = false;
    // The level is found by code, so all fields with the same code get the same one. FModifiables
    // is searched first: a code present in two lists becomes ntModif. Break bands are not skipped
    // here, and a field of theirs whose code is in neither of the first two lists gets ntDispo.
    for (TCComposant *b : edition.FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (auto *rubrique = dynamic_cast<TCRubrique *>(c))
                rubrique->NiveauTab = Contient(FModifiables, rubrique->Code)   ? TNiveauTab::ntModif
                                      : Contient(FInteraction, rubrique->Code) ? TNiveauTab::ntInter
                                                                               : TNiveauTab::ntDispo;
}

// --- the magnetic grid

namespace {
// Steps in pixels, in the order of the form's first six rows. They match 96 pixels to the inch,
// rounded: 1/6 gives 16, 1/10 gives 9.6 and so 10, 1/20 gives 4.8 and so 5.
constexpr int kPasGrille[] = {16, 12, 10, 8, 6, 5};
// Row of the free step, one past the last index of kPasGrille. Adding a fixed step means changing
// the table, this value and the row labels together.
constexpr int kAutrePas = 6;
} // namespace

TFormAssistantGrille::TFormAssistantGrille()
    : TFormAssistant(u"FormAssistantGrille"_s, u"Assistant grille magnétique"_s)
{
    auto *groupe = new QGroupBox(u"Pas"_s, this);
    auto *g = new QVBoxLayout(groupe);
    FPas = new QButtonGroup(this);
    const QStringList lignes = {u"1/6 de pouce"_s,  u"1/8 de pouce"_s,  u"1/10 de pouce"_s,
                                u"1/12 de pouce"_s, u"1/16 de pouce"_s, u"1/20 de pouce"_s,
                                u"Autre (en mm)"_s};
    for (int i = 0; i < lignes.size(); ++i) {
        auto *radio = new QRadioButton(lignes.at(i), groupe);
        radio->setObjectName(u"RadioPas%1"_s.arg(i));
        // The button's id is its row, which later serves as the index into kPasGrille.
        FPas->addButton(radio, i);
        g->addWidget(radio);
    }
    Contenu()->addWidget(groupe);
    auto *ligne = new QHBoxLayout;
    FMillimetres = Edit(this, u"EditMillimetres"_s, 1);
    // With one character at most, the free step goes from 0 to 9 millimetres; the pattern also
    // accepts an empty edit.
    FMillimetres->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]?"_s), FMillimetres));
    ligne->addWidget(FMillimetres);
    ligne->addWidget(new QLabel(u"Millimètres"_s, this));
    ligne->addStretch();
    Contenu()->addLayout(ligne);
    // idClicked answers only to the user, so setChecked in Charger does not come through here.
    // Choosing the last row leaves Pas alone until a digit is typed.
    connect(FPas, &QButtonGroup::idClicked, this, [this](int Ligne) {
        FMillimetres->setEnabled(Ligne == kAutrePas);
        if (Ligne < kAutrePas)
            Pas = kPasGrille[Ligne];
    });
    connect(FMillimetres, &QLineEdit::textChanged, this, [this](const QString &Texte) {
        // A blank edit is a digit about to be typed: the step stays.
        bool ok = false;
        // The conversion expects centimetres, hence the division: 5 typed is passed as 0.5.
        const int millimetres = Texte.trimmed().toInt(&ok);
        if (ok)
            Pas = UtilsEditeur::CentimetresEnPixels(millimetres / 10.0);
    });
}

void TFormAssistantGrille::Charger()
{
    const int pas = Edition().TailleGrille();
    {
        // The edit shows the step rounded to whole millimetres. Its signal is held back so that
        // this is not taken for typing, and the exact step goes into Pas below.
        const QSignalBlocker bloqueur(FMillimetres);
        FMillimetres->setText(QString::number(qRound(UtilsEditeur::PixelsEnCentimetres(pas) * 10)));
    }
    Pas = pas;
    FMillimetres->setEnabled(false);
    // The position found is also the button's id: a step of 8 is at index 3, the row "1/12 de
    // pouce".
    const int *trouve = std::find(std::begin(kPasGrille), std::end(kPasGrille), pas);
    if (trouve != std::end(kPasGrille))
        FPas->button(int(trouve - std::begin(kPasGrille)))->setChecked(true);
    else
        FMillimetres->setEnabled(true);
}

void TFormAssistantGrille::Appliquer()
{
    TFormEdition &edition = Edition();
    // Closing the form with the same step must not mark the document as changed.
    if (Pas != edition.TailleGrille())
        edition.Enregistre = false;
    edition.SetTailleGrille(Pas);
}

// --- the commands

namespace Assistants {

void Etat(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantEtat>().Executer();
}

void Commentaires(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantCommentaires>().Executer();
}

void Rupture(TFormEdition &Edition)
{
    // The cast also gives null when no band is active, so the form opens only on a break band.
    auto *bande = dynamic_cast<TCRupture *>(Edition.BandeActive());
    if (!bande)
        return;
    TFormEdition::FormEdition = &Edition;
    TFormAssistantRupture &fiche = Fiche<TFormAssistantRupture>();
    // Must come before Executer, because Charger and Appliquer read the band through this pointer.
    fiche.Composant = bande;
    fiche.Executer();
}

void Tabulations(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantTabulations>().Executer();
}

void Grille(TFormEdition &Edition)
{
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantGrille>().Executer();
}

} // namespace Assistants
