#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TChoixEnreg;
class TDataSet;
class TDataSource;
class TQELDataBase;

// "Ajout d'une ligne de bulletin": one kind of payslip line (a rubrique) and which of its amounts
// become columns of a payroll data extraction, each under a column title.
class TFormAjoutLigneBulletin : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAjoutLigneBulletin(QWidget *Parent = nullptr);
    ~TFormAjoutLigneBulletin() override;

    // Reads the lines of the dossier's payslips (labels, the common base's long label standing for an
    // empty one; SchemaCommun names the common payroll base) and shows the dialog; true after "OK".
    bool AfficherFeuille(TQELDataBase *BaseDossier, const QString &SchemaCommun,
                         const QStringList &ListeElementsDejaSelec);
    // What AfficherFeuille does before showing the dialog: the titles already used kept, the payslip
    // lines offered (LIBELLE, RUB_ID) read, the dialog cleared.
    void Preparer(TQELDataBase *BaseDossier, const QString &SchemaCommun,
                  const QStringList &ListeElementsDejaSelec);
    TDataSet *Lignes() const { return FLignes.get(); }
    // The "..." chooser over Lignes(), set up as the button shows it.
    TChoixEnreg &ChoixLigne();
    // The chooser's "...": the current line of Lignes() chosen.
    void ChoisirLigneCourante();
    // "OK": false, with a warning, when the choice is incomplete or a title already used.
    bool Valider();

    // One line per chosen amount: "<rubrique>_LB_R_MT_<n>=<title>_<caption>".
    const QStringList &ListeLigneBull() const { return FListeLigneBull; }

    QLineEdit *EditLibelleBull = nullptr;
    QLineEdit *EditTitreColonne = nullptr;
    QList<QCheckBox *> Cases;

private:
    void Vider();

    QStringList FListeLigneBull;
    QStringList FListeElementsDejaSelec;
    std::unique_ptr<TDataSet> FLignes;
    // Declared after the lines: the chooser's window, bound to them, goes first.
    std::unique_ptr<TDataSource> FSourceLignes;
    std::unique_ptr<TChoixEnreg> FChoix;
    int FRubrique = 0;
};

// "Choisir un modèle de bulletin": one of the payslip templates of the templates folder.
class TFormChoixModeleBull : public QDialog
{
    Q_OBJECT

public:
    explicit TFormChoixModeleBull(const QString &RepEtat, QWidget *Parent = nullptr);

    // The modal result; after "Valider" MQTModifiable is the chosen template's file name.
    int AfficherFeuille(QString &MQTModifiable);
    // The file name of the combo box's current entry; empty when the folder has none.
    QString Choix() const;

    QComboBox *ComboBoxModeleBull = nullptr;

private:
    QStringList FListeMQT;
};
