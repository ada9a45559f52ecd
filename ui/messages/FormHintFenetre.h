#pragma once

#include "ui/previews/QRTexte.h"
#include "ui/windows/QELForm.h"

#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class TXPBitBtn;

// "Information": a borderless rounded popup placed on a control, showing a text with copy and preview
// buttons. It closes (and frees itself) as soon as it loses the focus (a click elsewhere), on any key
// and on its close image.
class TFormHintFenetre : public TQELForm
{
    Q_OBJECT

public:
    // With Controle, the top-left corner goes to the control's centre (kept in LeftSave and TopSave);
    // without, the window is centred on the screen. TitreEd, CadreEd1 and CadreEd2 title and frame the
    // printout; EvtApercu, when set, replaces the printout on "Aperçu".
    TFormHintFenetre(QWidget *Controle, const QString &Texte, bool Visible, const QString &TitreEd,
                     const QString &CadreEd1, const QString &CadreEd2, std::function<void()> EvtApercu = {});

    // The size a text needs: each line measured by Largeur, a line wider than 502 (with its 48 of
    // margins over 550) counting for (width div 502) + 1 lines; the widest line + 48, at most 550 and
    // 80 for a line narrower than 32; HauteurLigne per line + 36, at most 170.
    static QSize TailleTexte(const QStringList &Lignes, const std::function<int(const QString &)> &Largeur,
                             int HauteurLigne);

    // The memo's text, then the window shows.
    void SetTexteInfos(const QString &Texte);
    // Rounds the window's corners, keeps it inside the desktop and sizes the memo.
    void Redimensionner();
    // "Copier": the text to the clipboard. "Aperçu": the window hides, the preview runs, the window
    // closes.
    void Copier();
    void Apercu();

    int LeftSave = 0;
    int TopSave = 0;
    QPlainTextEdit *MemoHint = nullptr;
    TXPBitBtn *XPBitBtnApercu = nullptr;
    TXPBitBtn *XPBitBtnCopier = nullptr;
    QLabel *VirtualImageFermer = nullptr;
    TQRTexte QRTexteNote;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    std::function<void()> FEvtApercu;
    bool FApercuEnCours = false;
};

// Shows Texte for Controle (see TFormHintFenetre). Left -2 keeps the placement, -1 centres the window
// horizontally on the control, any other value is used as is; Top likewise with the heights.
TFormHintFenetre *AfficherHintFenetre(QWidget *Controle, int Left, int Top, const QString &Texte,
                                      const QString &TitreEd, const QString &CadreEd1,
                                      const QString &CadreEd2);
// The same keeping the placement.
TFormHintFenetre *AfficherHintFenetre(QWidget *Controle, const QString &Texte, const QString &TitreEd,
                                      const QString &CadreEd1 = QString(),
                                      const QString &CadreEd2 = QString());
