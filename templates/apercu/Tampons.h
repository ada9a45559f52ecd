#pragma once

#include "base/theme/Couleurs.h"
#include "platform/report/Canvas.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class TQELDataBase;

// Stamps: short texts printed at an angle at chosen places of a document's pages, defined in the table
// TAMPON of the supervisor base.
namespace Tampons {

// The name under which the data access layer knows the base that holds TAMPON; the program sets it to
// the supervisor base once signed in.
QString NomBase();
void DefinirNomBase(const QString &Nom);
// The base of that name; raises when none is registered.
TQELDataBase &Base();

// One stamp row.
struct TTampon
{
    QString Code;
    QString Libelle;
    int Angle = 0;
    QString Fonte = QStringLiteral("Arial");
    TColor Couleur = clBlack;
    QString Style;
    int Taille = 10;
    bool HG = false;
    bool HD = false;
    bool BG = false;
    bool BD = false;
    bool Milieu = false;
    bool Relief = false;
    bool ArrierePlan = false;
};

// The row of that code (bound, never spliced into the statement); false when there is none.
bool Lire(const QString &Code, TTampon &Tampon);
QList<TTampon> Lister();
// Writes the row (added when new); raises "La fonte est obligatoire !" or "Le libellé est
// obligatoire !" before writing anything.
void Ecrire(const TTampon &Tampon);
// Refuses a predefined stamp (code starting with "#"): "Tampon prédéfini, impossible de le supprimer !".
void Supprimer(const QString &Code);

enum TPositionTampon { ptHautGauche, ptHautDroite, ptBasGauche, ptBasDroite, ptMilieu };
// The box of a caption of w x h pixels at that angle (plus one with relief), placed on a page of PW x PH.
TRect PlacementTampon(int Angle, int LargeurTexte, int HauteurTexte, bool Relief, int LargeurPage,
                      int HauteurPage, TPositionTampon Position);

} // namespace Tampons

// The stamp chooser "Choix d'un filigrane": true with the chosen code.
bool ChoisirTampon(QString &Code, QWidget *Parent = nullptr);
// The stamp settings window "Paramétrage des filigranes", modal.
void ParametrerTampons(QWidget *Parent = nullptr);

// A label drawn at an angle, with an optional grey relief one pixel right and down.
class TXLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TXLabel(QWidget *Parent = nullptr);
    int Angle() const { return FAngle; }
    // Brought between -180 and 180.
    void SetAngle(int Valeur);
    bool Relief() const { return FRelief; }
    void SetRelief(bool Valeur);

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    int FAngle = 0;
    bool FRelief = false;
};

// F7 / F8 (with Shift: first / last) on a form move through its records; Enter may move the focus on.
class TGestionClavier : public QObject
{
    Q_OBJECT

public:
    enum TTypeDeplacement { tdFirst, tdPrior, tdNext, tdLast };
    // Watches the form's keys.
    explicit TGestionClavier(QWidget *Form);
    bool Entree = false;
    std::function<void(TTypeDeplacement)> Deplacer;
    std::function<void(TTypeDeplacement)> SurAvantDeplacementEnreg;
    std::function<void(TTypeDeplacement)> SurApresDeplacementEnreg;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    QWidget *FForm;
};

class TFormChoixTampon : public QDialog
{
    Q_OBJECT

public:
    explicit TFormChoixTampon(QWidget *Parent = nullptr);
    // Shows the window; the chosen code, empty after a cancel.
    QString Executer();
    QTableWidget *Grille() const { return FGrille; }
    void Charger();

private:
    QTableWidget *FGrille = nullptr;
    QList<Tampons::TTampon> FTampons;
};

class TFormParamTampon : public QDialog
{
    Q_OBJECT

public:
    explicit TFormParamTampon(QWidget *Parent = nullptr);
    void Charger();
    // The row shown; saves the pending edit first. False when the row was refused.
    bool Valider();
    void Aller(int Index);
    // The navigator's and F7 / F8's moves.
    void Deplacer(TGestionClavier::TTypeDeplacement D);
    int Index() const { return FIndex; }

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Resultat) override;

private:
    void Afficher();
    void Lire(Tampons::TTampon &T) const;
    void Apercu();
    void Ajouter();
    void SupprimerCourant();
    void Chercher();
    void ChoisirFonte();

    QList<Tampons::TTampon> FTampons;
    int FIndex = -1;
    bool FModifie = false;
    bool FChargement = false;
    QListWidget *FListe = nullptr;
    QLineEdit *FCode = nullptr;
    QLineEdit *FLibelle = nullptr;
    QSpinBox *FAngle = nullptr;
    QLabel *FFonte = nullptr;
    QCheckBox *FHG = nullptr;
    QCheckBox *FHD = nullptr;
    QCheckBox *FBG = nullptr;
    QCheckBox *FBD = nullptr;
    QCheckBox *FMilieu = nullptr;
    QCheckBox *FRelief = nullptr;
    QCheckBox *FArrierePlan = nullptr;
    TXLabel *FApercu = nullptr;
    Tampons::TTampon FCourant;
};
