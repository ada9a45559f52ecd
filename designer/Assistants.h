#pragma once

#include "designer/Feuille.h"
#include "ui/windows/QELCreerFiches.h"

#include <QDialog>

#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TFormEdition;

// The assistants: small windows that edit one element, or the template as a whole, of the current
// designer window. Each is created once for the run and reused; showing it reloads its controls from
// the document, OK writes them back before the window closes, and Cancel writes nothing.
class TFormAssistant : public QDialog
{
    Q_OBJECT

public:
    TFormAssistant(const QString &Nom, const QString &Titre);

    // The controls from the document, as each show loads them.
    virtual void Charger() {}
    // The controls into the document; an exception keeps the window open and writes nothing more.
    virtual void Appliquer() {}
    // Loads the controls and runs the window modally; its result.
    int Executer();

    QPushButton *BoutonOk() const { return FOk; }
    QPushButton *BoutonAnnuler() const { return FAnnuler; }

    // What the assistants ask the user, replaceable for scripted runs: a modal run (after loading),
    // a text (false when cancelled), a colour (false when cancelled) and a file to open (empty when
    // cancelled).
    static std::function<int(TFormAssistant &)> SurExecuter;
    static std::function<bool(const QString &Titre, const QString &Invite, QString &Texte)> SurSaisir;
    static std::function<bool(TColor &Couleur)> SurChoisirCouleur;
    static std::function<QString(const QString &Filtre, const QString &Depart)> SurChoisirFichier;
    static bool Saisir(const QString &Titre, const QString &Invite, QString &Texte);
    // The colour dialog with the custom colours of the colour store, which it writes back when
    // confirmed.
    static bool ChoisirCouleur(TColor &Couleur);
    static QString ChoisirFichier(const QString &Filtre, const QString &Depart);

protected:
    // The window's content, above the buttons.
    QVBoxLayout *Contenu() const { return FContenu; }
    // The designer window served; the assistants open only from one.
    static TFormEdition &Edition();
    // The designer's document now has changes to save.
    static void Modifie();
    virtual void Valider();
    // Runs a control's effect; a failure is shown and the window stays as it is.
    static void Protege(const std::function<void()> &Effet);

private:
    QVBoxLayout *FContenu = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FAnnuler = nullptr;
};

// The text label assistant, modeless: every change of the text goes to the label at once; Cancel
// puts back the label as it was when the window was shown.
class TFormAssistantLabel : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantLabel();
    TCLabel *Composant = nullptr;
    void Charger() override;
    // Loads and shows the window without waiting.
    void Montrer();
    QPlainTextEdit *Memo() const { return FMemo; }
    void reject() override;

protected:
    TFormAssistantLabel(const QString &Nom, const QString &Titre);
    void changeEvent(QEvent *Event) override;
    void Valider() override;
    virtual int Limite() const;
    void TexteModifie();
    // Forgets the snapshot and hides.
    void Liberer();

    QPlainTextEdit *FMemo = nullptr;
    QByteArray Sauve;
    bool FDialogueEnCours = false;
    QMetaObject::Connection FFinEdition;
};

// The oriented label assistant: the label assistant with the angle.
class TFormAssistantXLabel : public TFormAssistantLabel
{
    Q_OBJECT

public:
    TFormAssistantXLabel();
    void Charger() override;
    QSpinBox *Angle() const { return FAngle; }

protected:
    int Limite() const override { return 255; }

private:
    QSpinBox *FAngle = nullptr;
};

// The dynamic field's code.
class TFormAssistantDyna : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantDyna();
    TCDyna *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    QLineEdit *FCode = nullptr;
};

// The system field's kind: date, time, local or global page number.
class TFormAssistantSysteme : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantSysteme();
    TCSysteme *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    QListWidget *FListe = nullptr;
};

// The dynamic calculated field's merge field, response field and key.
class TFormAssistantCalculDyna : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantCalculDyna();
    TCCalculDyna *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    QLineEdit *FChamp = nullptr;
    QLineEdit *FReponse = nullptr;
    QLineEdit *FCle = nullptr;
};

// The data field's merge field, key and size.
class TFormAssistantChamps : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantChamps();
    TCRubrique *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;
    // The words a merge field had better not be named.
    static const QStringList &MotsReservesSQL();

private:
    QLineEdit *FChamp = nullptr;
    QLineEdit *FCle = nullptr;
    QLineEdit *FTaille = nullptr;
};

// The button's caption and instructions.
class TFormAssistantBouton : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantBouton();
    TCBouton *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    QLineEdit *FLibelle = nullptr;
    QPlainTextEdit *FInstructions = nullptr;
};

// The figures' motif, outline width and outline colour, for every figure of the selection.
class TFormAssistantShape : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantShape();
    TCShape *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;
    // The brush style of each motif button, 1 to 8.
    static TBrushStyle StyleMotif(int Motif);
    TColor Couleur = clBlack;

private:
    QButtonGroup *FMotifs = nullptr;
    QWidget *FGroupeMotifs = nullptr;
    QComboBox *FLargeur = nullptr;
};

// The size of the selected elements, or of a band's height, in centimetres or pixels.
class TFormAssistantComposant : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantComposant();
    TCComposant *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    void Remplir();
    int Lire(const QString &Texte) const;
    QComboBox *FUnite = nullptr;
    QLineEdit *FLargeur = nullptr;
    QLineEdit *FHauteur = nullptr;
};

// The style anchor of the selected elements.
class TFormAssistantStyle : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantStyle();
    TCComposant *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;
    static const QStringList &Styles();

private:
    QListWidget *FListe = nullptr;
};

// The alignment of the selected texts.
class TFormAssistantMiseEnForme : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantMiseEnForme();
    TCComposant *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

private:
    QListWidget *FListe = nullptr;
};

// The display kind and custom format of the selected dynamic fields, previewed on the focused one.
class TFormAssistantTypeDeDonnees : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantTypeDeDonnees();
    TCComposant *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;
    void done(int Resultat) override;
    static const QStringList &Types();

private:
    void Apercu();
    QListWidget *FListe = nullptr;
    QLineEdit *FFormat = nullptr;
    QString SauveCaption;
};

// The calculated field's name, group operator and formula, with the template's numeric fields as
// operands and the rename carried into the other calculated fields' formulas.
class TFormAssistantCalcul : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantCalcul();
    TCCalcul *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;
    QListWidget *Operandes() const { return FOperandes; }
    QPlainTextEdit *Formule() const { return FFormule; }

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void NomModifie();
    QLineEdit *FNom = nullptr;
    QComboBox *FOperateur = nullptr;
    QPlainTextEdit *FFormule = nullptr;
    QListWidget *FOperandes = nullptr;
    QCheckBox *FRenommer = nullptr;
    QString AncienNom;
};

// The chart's title, depth, colours and legend, and its series with their points; the chart changes
// as the controls do, and Cancel gives it back what it had when the window was shown.
class TFormAssistantGraph : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantGraph();
    TCChart *Composant = nullptr;
    void Charger() override;
    void reject() override;
    // Moves the selected line one place up or down, the first and last places wrapping round.
    static void DeplacerElementListe(QListWidget *Liste, bool Haut);

protected:
    void Valider() override;

private:
    void ChargerSeries();
    void ChoixSerie();
    void EnregistrerSerieEnCours();
    void Redessiner();
    void Nouveau();
    void SupprimerSerie();
    void Renommer();
    void AjouterPoint();
    void SupprimerPoint();
    void Appliquer() override;

    QTabWidget *FPages = nullptr;
    QLineEdit *FTitre = nullptr;
    QScrollBar *F3D = nullptr;
    QLabel *FLibelle3D = nullptr;
    QCheckBox *FLegende = nullptr;
    QListWidget *FSeries = nullptr;
    QComboBox *FChoixSerie = nullptr;
    QListWidget *FTypes = nullptr;
    QCheckBox *FMarques = nullptr;
    QListWidget *FPoints = nullptr;
    QComboBox *FChamps = nullptr;
    TCSerie SerieEnCours;
    QByteArray Sauve;
    bool FChargement = false;
};

// The template's name, author, comments and password.
class TFormAssistantEtat : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantEtat();
    void Charger() override;
    void Appliquer() override;

private:
    QLineEdit *FNomEtat = nullptr;
    QLineEdit *FAuteur = nullptr;
    QPlainTextEdit *FCommentaires = nullptr;
    QCheckBox *FUtiliserMDP = nullptr;
    QLineEdit *FMDP = nullptr;
};

// The template's comment file.
class TFormAssistantCommentaires : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantCommentaires();
    void Charger() override;
    void Appliquer() override;

private:
    QLineEdit *FFichier = nullptr;
};

// A break band's field, page break and record reading; the field list comes from the template's
// table or source query.
class TFormAssistantRupture : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantRupture();
    TCRupture *Composant = nullptr;
    void Charger() override;
    void Appliquer() override;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    QListWidget *FListe = nullptr;
    QLineEdit *FChamp = nullptr;
    QCheckBox *FSautPage = nullptr;
    QCheckBox *FLecture = nullptr;
};

// Which data fields the fill-in sheet lets the user change, interact with, or only shows.
class TFormAssistantTabulations : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantTabulations();
    void Charger() override;
    void Appliquer() override;

private:
    QListWidget *FModifiables = nullptr;
    QListWidget *FInteraction = nullptr;
    QListWidget *FDisponibles = nullptr;
};

// The step of the designer's magnetic grid.
class TFormAssistantGrille : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantGrille();
    void Charger() override;
    void Appliquer() override;
    // The step in pixels chosen so far.
    int Pas = 0;

private:
    QButtonGroup *FPas = nullptr;
    QLineEdit *FMillimetres = nullptr;
};

// Search and replace in the texts of the selected elements: a field's code (a calculated field's code,
// "\" and formula, searched as one text), any other text element's caption, and with the check box a
// field's custom format.
class TFormAssistantRemplacer : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantRemplacer();
    void Appliquer() override;
    // Replaces every occurrence of Chercher (case-sensitive; an empty text never occurs) by Remplacer
    // in the texts of the selection's text elements, each occurrence once; the number of elements
    // changed.
    static int RemplacerDansSelection(TFormEdition &Edition, const QString &Chercher,
                                      const QString &Remplacer, bool DansFormat);
    QLineEdit *Chercher() const { return FChercher; }
    QLineEdit *Remplacer() const { return FRemplacer; }
    QCheckBox *DansFormat() const { return FFormat; }

private:
    QLineEdit *FChercher = nullptr;
    QLineEdit *FRemplacer = nullptr;
    QCheckBox *FFormat = nullptr;
};

// Selects every element of the kinds chosen in its list, and says how many.
class TFormAssistantSelection : public TFormAssistant
{
    Q_OBJECT

public:
    TFormAssistantSelection();
    void Appliquer() override;
    // The list's lines and the kind each selects, in list order.
    static const QList<std::pair<QString, TCClass>> &Types();
    // Removes every selection frame, selects the elements of the chosen lines' kinds and shows the
    // total; that total.
    int SelectionnerTypes();
    QListWidget *Liste() const { return FListe; }

private:
    QListWidget *FListe = nullptr;
};

namespace Assistants {

// The assistant of that class, created once for the run.
template<class F>
F &Fiche()
{
    static F *fiche = nullptr;
    ObtenirCreerFiches().CreerFiche(fiche);
    return *fiche;
}

// Opens the element's assistant by its class (no plug-in involved); nothing for a class without one.
void Ouvrir(TFormEdition &Edition, TCComposant *Composant);
// The commands that open an assistant on the designer's selection or document.
void Dimensions(TFormEdition &Edition);
void Style(TFormEdition &Edition);
void MiseEnForme(TFormEdition &Edition);
void TypeDeDonnees(TFormEdition &Edition);
void Etat(TFormEdition &Edition);
void Commentaires(TFormEdition &Edition);
void Rupture(TFormEdition &Edition);
void Tabulations(TFormEdition &Edition);
void Grille(TFormEdition &Edition);
void Remplacer(TFormEdition &Edition);
void Selection(TFormEdition &Edition);

// The colour dialogs' custom colours, kept in the settings store ("ColorA=BBGGRR" lines) for every
// colour dialog of the designer.
void ChargerCouleursPerso();
void EnregistrerCouleursPerso();

} // namespace Assistants
