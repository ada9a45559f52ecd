#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class TXPBitBtn;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A code chosen from "code=label" lines: a read-only box shows the code, " - " and the label, a
// "..." button opens the list picker and an optional clear button empties the code.
class TQELEditChoixListe : public QWidget
{
    Q_OBJECT

public:
    explicit TQELEditChoixListe(QWidget *Parent = nullptr);

    QString Code() const { return FCode; }
    // A new code is stored, shown, then OnCodeChanged is raised; the same code does nothing.
    void SetCode(const QString &Valeur);
    const QStringList &Liste() const { return FListe; }
    // Copies the lines and shows the code again.
    void SetListe(const QStringList &Valeur);
    QString NomFenetre() const { return FNomFenetre; }
    void SetNomFenetre(const QString &Valeur) { FNomFenetre = Valeur; }
    bool AfficherCode() const { return FAfficherCode; }
    void SetAfficherCode(bool Valeur);
    bool AfficherBouttonEffacer() const;
    void SetAfficherBouttonEffacer(bool Valeur);
    // Read-only disables the chooser; the clear button follows the chooser.
    bool ReadOnly() const;
    void SetReadOnly(bool Valeur);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Valeur);
    // The label shown (after the first " - " when the code is shown).
    QString Libelle() const;
    QString Text() const;

    QLineEdit *Edit() const { return FEdit; }
    TXPBitBtn *BoutonRecherche() const { return FButtonRecherche; }
    TXPBitBtn *BoutonEfface() const { return FButtonEfface; }

    std::function<void(TQELEditChoixListe *Sender)> OnCodeChanged;

    // As tall as a line edit of the same font, so that its buttons show whole in any layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Picks a code in the list picker; a confirmed choice becomes the code.
    virtual void ClicRecherche();
    virtual void ClicEffacer();

protected:
    // Right-aligned square button as high as the box.
    virtual void PlacerBouton(QWidget *Control);
    void focusInEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void AfficherCodeEnCours();

    QFrame *FPanel;
    QLineEdit *FEdit;
    QString FCode;
    TXPBitBtn *FButtonRecherche;
    TXPBitBtn *FButtonEfface;
    QStringList FListe;
    QString FNomFenetre;
    bool FAfficherCode = true;
    TEditCharCase FCharCase = ecNormal;
};
