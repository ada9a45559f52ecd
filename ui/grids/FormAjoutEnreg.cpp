/*
 * Asks for the key of a new record in a box whose typed and pasted characters are filtered before
 * they go in. An event filter on the box catches key presses, the paste shortcut and the context
 * menu; both ways of pasting end in CollerFiltre, which shares Filtrer with the single keys.
 * DoShow puts the preset code back whenever the window is shown, and OK is enabled only while the
 * text holds something other than blanks.
 */
#include "ui/grids/FormAjoutEnreg.h"

#include "base/QELChaine.h"
#include "ui/buttons/XPBitBtn.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormAjoutEnreg::TFormAjoutEnreg(QWidget *Parent)
    : TFicheMacro(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"FormAjoutEnreg"_s);
    setWindowTitle(u"Ajouter"_s);
    auto *disposition = new QVBoxLayout(this);
    LabelClePrimaire = new QLabel(this);
    LabelClePrimaire->setObjectName(u"LabelClePrimaire"_s);
    disposition->addWidget(LabelClePrimaire);
    MaskEditClePrimaire = new QLineEdit(this);
    MaskEditClePrimaire->setObjectName(u"MaskEditClePrimaire"_s);
    QPalette palette = MaskEditClePrimaire->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 128));
    MaskEditClePrimaire->setPalette(palette);
    MaskEditClePrimaire->installEventFilter(this);
    // A dropped text would pass the key filter.
    MaskEditClePrimaire->setAcceptDrops(false);
    LabelClePrimaire->setBuddy(MaskEditClePrimaire);
    disposition->addWidget(MaskEditClePrimaire);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonOK = new TXPBitBtn(u"&OK"_s, this);
    BoutonOK->setObjectName(u"XPBitBtnOK"_s);
    BoutonOK->setDefault(true);
    // The box starts empty and textChanged is emitted only on a change, so the initial state is
    // set by hand.
    BoutonOK->setEnabled(false);
    BoutonAnnuler = new TXPBitBtn(u"A&nnuler"_s, this);
    BoutonAnnuler->setObjectName(u"XPBitBtnAnnuler"_s);
    bas->addWidget(BoutonOK);
    bas->addWidget(BoutonAnnuler);
    disposition->addLayout(bas);
    connect(BoutonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(MaskEditClePrimaire, &QLineEdit::textChanged, this,
            [this](const QString &Texte) { BoutonOK->setEnabled(!Texte.trimmed().isEmpty()); });
}

void TFormAjoutEnreg::DoShow()
{
    TFicheMacro::DoShow();
    MaskEditClePrimaire->setText(FCode);
    // setText emits nothing when the box already holds this text, so the button cannot rely on the
    // textChanged connection here.
    BoutonOK->setEnabled(!FCode.trimmed().isEmpty());
    MaskEditClePrimaire->setFocus();
    MaskEditClePrimaire->selectAll();
}

// OnKeyPress replaces the whole default rule, including the change of a space into "_". The
// character is edited in place, so callers must test it for null afterwards.
void TFormAjoutEnreg::Filtrer(QChar &Cle) const
{
    if (OnKeyPress)
        OnKeyPress(Cle);
    else if (Cle == u' ')
        Cle = u'_';
    else
        QELChaine::CaracteresCodeAutorise(Cle, FCarDiese, false);
}

void TFormAjoutEnreg::CollerFiltre()
{
    // The result is built first and inserted once. With no OnKeyPress, a clipboard of "12 34" and
    // a line end gives the filter five characters: the space turns into "_" and the line end never
    // reaches it.
    QString texte;
    for (QChar c : QGuiApplication::clipboard()->text()) {
        // Line ends and other control characters are no part of a key.
        if (c.unicode() < 0x20)
            continue;
        Filtrer(c);
        if (!c.isNull())
            texte += c;
    }
    MaskEditClePrimaire->insert(texte);
}

bool TFormAjoutEnreg::eventFilter(QObject *Objet, QEvent *Evenement)
{
    if (Objet != MaskEditClePrimaire)
        return TFicheMacro::eventFilter(Objet, Evenement);
    if (Evenement->type() == QEvent::ContextMenu) {
        // The menu's "Paste" goes through the key filter as Ctrl+V does.
        QPointer<QMenu> menu = MaskEditClePrimaire->createStandardContextMenu();
        if (QAction *coller = menu->findChild<QAction *>(u"edit-paste"_s)) {
            // Without this the standard paste would run too and insert the unfiltered text.
            disconnect(coller, &QAction::triggered, nullptr, nullptr);
            connect(coller, &QAction::triggered, this, &TFormAjoutEnreg::CollerFiltre);
        }
        menu->exec(static_cast<QContextMenuEvent *>(Evenement)->globalPos());
        delete menu;
        return true;
    }
    if (Evenement->type() != QEvent::KeyPress)
        return TFicheMacro::eventFilter(Objet, Evenement);
    auto *touche = static_cast<QKeyEvent *>(Evenement);
    if (touche->matches(QKeySequence::Paste)) {
        CollerFiltre();
        return true;
    }
    const QString texte = touche->text();
    // Keys without a printable character (moves, deletion, shortcuts) keep their ordinary work.
    if (texte.size() != 1 || (texte.at(0).unicode() < 0x20 && texte.at(0).unicode() != 0x08) ||
        (touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TFicheMacro::eventFilter(Objet, Evenement);
    QChar cle = texte.at(0);
    Filtrer(cle);
    if (cle.isNull())
        return true;
    // An unchanged character is left to the box's own key handling. A changed one, such as a space
    // turned into "_", is inserted here and the original key consumed, or both would appear.
    if (cle == texte.at(0))
        return false;
    MaskEditClePrimaire->insert(QString(cle));
    return true;
}
