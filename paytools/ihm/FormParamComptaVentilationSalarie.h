#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

// "Ventilation par salarié": how the accounts split per employee get their employee suffix (none, the
// employee number, the name, or the name and first name) and how long it is. The setting is the text
// "kind;name part;first-name part" (OD_VENTILATION_SALARIE), every length from 0 to 12.
class TFormParamComptaVentilationSalarie : public QDialog
{
    Q_OBJECT

public:
    enum TTypeSuffixe { tsAucun, tsMatricule, tsNom, tsNomPrenom };
    static const QStringList SuffixesCompte;

    explicit TFormParamComptaVentilationSalarie(QWidget *Parent = nullptr);

    // Shows a dialog for the dossier; on OK, Parametre takes the new setting. LongueurMatricule gives
    // the longest employee number of the dossier when "Matricule" is chosen without length.
    static int AfficherFeuille(const QString &AdrCode, int LgCompte, QString &Parametre,
                               std::function<int()> LongueurMatricule, QWidget *Parent = nullptr);

    void ChargerParametre(const QString &Parametre);
    QString ParametreSaisi() const;
    int LongueurCompte() const;
    int LongueurSuffixe() const;
    int LongueurPrenom() const;
    void SetLongueurCompte(int Valeur);
    void SetLongueurSuffixe(int Valeur);
    void SetLongueurPrenom(int Valeur);
    static TTypeSuffixe TypeSuffixe(const QString &Texte);
    void ComboBoxSuffixeChange();
    // The checks of a closing with OK; false, after the warning, when the dialog must stay open.
    bool Controler();

    QComboBox *ComboBoxSuffixe() const { return FSuffixe; }
    QLineEdit *EditLgCompte() const { return FLgCompte; }
    QLineEdit *EditLgSuffixe() const { return FLgSuffixe; }
    QLineEdit *EditLgPrenom() const { return FLgPrenom; }
    QWidget *PanelSuffixe() const { return FPanelSuffixe; }
    QWidget *PanelPrenom() const { return FPanelPrenom; }

    std::function<int()> LongueurMatricule;
    // Warnings; by default the message box.
    std::function<void(const QString &Texte)> Message;

    void accept() override;

private:
    QString FAdrCode;
    QComboBox *FSuffixe;
    QLineEdit *FLgCompte;
    QLineEdit *FLgSuffixe;
    QLineEdit *FLgPrenom;
    QWidget *FPanelSuffixe;
    QWidget *FPanelPrenom;
};

// Enables or disables a control and, recursively, every control it holds.
void ActiverControle(QWidget *Control, bool Enabled);
