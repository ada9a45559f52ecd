/*
 * Replays macro actions on Qt objects: sending a key, entering text, clicking, giving the focus or
 * choosing an index. One table maps an action and a Qt class to a handler, and Appliquer climbs
 * from the object's class to its bases until it finds one, so the closest class wins.
 * EnregistrerAction adds to or replaces entries of that same table. ActionSelonNom and
 * TrouverComposant turn the words of a macro into the action and the object that Appliquer takes.
 */
#include "ui/macro/ActionsMacro.h"

#include "base/Conversions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <queue>

using namespace Qt::StringLiterals;

namespace ActionsMacro {

namespace {

using TCle = std::pair<TActionMacro, const QMetaObject *>;

// Sends a key press without a release or a modifier. Arrows and function keys carry no text; a
// word that is neither a known name nor a single character sends nothing.
void Touche(QObject *Composant, const QString &Argument)
{
    static const std::pair<const char16_t *, int> Fleches[] = {
        {u"BAS", Qt::Key_Down}, {u"HAUT", Qt::Key_Up}, {u"DROITE", Qt::Key_Right}, {u"GAUCHE", Qt::Key_Left}};
    int touche = 0;
    QString texte;
    for (const auto &[nom, code] : Fleches)
        if (Argument == QStringView(nom))
            touche = code;
    // Zero means no key found yet, so an arrow skips this loop and a match ends it. "F5" gives
    // Key_F1 + 4; "F" alone matches nothing here and is sent later as a letter.
    for (int f = 1; touche == 0 && f <= 12; ++f)
        if (Argument == u"F"_s + QString::number(f))
            touche = Qt::Key_F1 + f - 1;
    if (touche == 0) {
        if (Argument == u"ESPACE"_s) {
            touche = Qt::Key_Space;
            texte = u" "_s;
        } else if (Argument == u"ENTRER"_s) {
            touche = Qt::Key_Return;
            texte = u"\r"_s;
        } else if (Argument.size() == 1) {
            // Qt's codes for letters are those of the capitals, while the text keeps the case
            // given: "a" sends Key_A with the text "a".
            touche = Argument.at(0).toUpper().unicode();
            texte = Argument;
        } else {
            return;
        }
    }
    QKeyEvent evenement(QEvent::KeyPress, touche, Qt::NoModifier, texte);
    // sendEvent delivers the event before it returns, so an event on the stack is enough;
    // postEvent would need one on the heap.
    QCoreApplication::sendEvent(Composant, &evenement);
}

// Sets a state instead of toggling: "VRAI" checks, any other argument unchecks. setChecked emits
// toggled on a change but not clicked, and Qt refuses to uncheck the current button of an
// exclusive group.
void CocherBouton(QObject *Composant, const QString &Argument)
{
    static_cast<QAbstractButton *>(Composant)->setChecked(Argument == u"VRAI"_s);
}

// The index is a position in the group's list of buttons, not a button id. With three buttons, 0
// to 2 check one, -1 clears the choice and any other number does nothing.
void IndexGroupe(QObject *Composant, const QString &Argument)
{
    auto *groupe = static_cast<QButtonGroup *>(Composant);
    const int index = Conversions::StrToInt(Argument);
    const QList<QAbstractButton *> boutons = groupe->buttons();
    if (index >= 0 && index < boutons.size()) {
        boutons.at(index)->setChecked(true);
    } else if (index == -1 && groupe->checkedButton()) {
        // An exclusive group never lets its last button go by itself.
        const bool exclusif = groupe->exclusive();
        groupe->setExclusive(false);
        groupe->checkedButton()->setChecked(false);
        groupe->setExclusive(exclusif);
    }
}

// Built at the first call, so a registration made during static initialisation already finds the
// table complete. The static_casts in the handlers rely on Appliquer, which calls a handler only
// for an object whose class is, or derives from, the class in the key.
std::map<TCle, TTraitementAction> &Traitements()
{
    static std::map<TCle, TTraitementAction> traitements = [] {
        std::map<TCle, TTraitementAction> t;
        t[{amTouche, &QWidget::staticMetaObject}] = Touche;
        t[{amSaisir, &QLineEdit::staticMetaObject}] = [](QObject *c, const QString &a) {
            auto *edit = static_cast<QLineEdit *>(c);
            edit->setText(TexteSaisi(edit->text(), a));
        };
        t[{amSaisir, &QTextEdit::staticMetaObject}] = [](QObject *c, const QString &a) {
            auto *edit = static_cast<QTextEdit *>(c);
            // The whole content is set again even for an addition, so any formatting in a
            // QTextEdit is lost.
            edit->setPlainText(TexteSaisi(edit->toPlainText(), a));
        };
        t[{amSaisir, &QPlainTextEdit::staticMetaObject}] = [](QObject *c, const QString &a) {
            auto *edit = static_cast<QPlainTextEdit *>(c);
            edit->setPlainText(TexteSaisi(edit->toPlainText(), a));
        };
        t[{amCliquer, &QAbstractButton::staticMetaObject}] = [](QObject *c, const QString &) {
            static_cast<QAbstractButton *>(c)->click();
        };
        // Both classes derive from QAbstractButton; their own entries are found first and keep
        // them from the plain click above.
        t[{amCliquer, &QCheckBox::staticMetaObject}] = CocherBouton;
        t[{amCliquer, &QRadioButton::staticMetaObject}] = CocherBouton;
        t[{amCliquer, &QAction::staticMetaObject}] = [](QObject *c, const QString &) {
            static_cast<QAction *>(c)->trigger();
        };
        // Toggles the box of the current item; with no current item, or one the user cannot check,
        // nothing happens. A partly checked item becomes checked.
        t[{amCliquer, &QListWidget::staticMetaObject}] = [](QObject *c, const QString &) {
            QListWidgetItem *element = static_cast<QListWidget *>(c)->currentItem();
            if (element && (element->flags() & Qt::ItemIsUserCheckable))
                element->setCheckState(element->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        };
        t[{amFocaliser, &QWidget::staticMetaObject}] = [](QObject *c, const QString &) {
            static_cast<QWidget *>(c)->setFocus();
        };
        // Besides the focus, the first row under the view's root becomes current, so that
        // following keys have a row to start from. An empty list only takes the focus.
        t[{amFocaliser, &QListView::staticMetaObject}] = [](QObject *c, const QString &) {
            auto *liste = static_cast<QListView *>(c);
            liste->setFocus();
            if (liste->model() && liste->model()->rowCount(liste->rootIndex()) > 0)
                liste->setCurrentIndex(liste->model()->index(0, 0, liste->rootIndex()));
        };
        t[{amIndex, &QComboBox::staticMetaObject}] = [](QObject *c, const QString &a) {
            auto *liste = static_cast<QComboBox *>(c);
            const int index = Conversions::StrToInt(a);
            liste->setCurrentIndex(index);
            // Qt emits activated only for a choice made by the user, so it is sent by hand for
            // slots that listen to it. It goes out even if the index was already current.
            Q_EMIT liste->activated(index);
        };
        t[{amIndex, &QButtonGroup::staticMetaObject}] = IndexGroupe;
        t[{amIndex, &QTabWidget::staticMetaObject}] = [](QObject *c, const QString &a) {
            static_cast<QTabWidget *>(c)->setCurrentIndex(Conversions::StrToInt(a));
        };
        t[{amIndex, &QTabBar::staticMetaObject}] = [](QObject *c, const QString &a) {
            static_cast<QTabBar *>(c)->setCurrentIndex(Conversions::StrToInt(a));
        };
        return t;
    }();
    return traitements;
}

} // namespace

// A leading "+" appends: "AB" with "+CD" gives "ABCD", taking at most 255 characters after the
// sign. Without it the argument replaces the text whole, and an empty one clears it.
QString TexteSaisi(const QString &Actuel, const QString &Argument)
{
    return Argument.startsWith(u'+') ? Actuel + Argument.mid(1, 255) : Argument;
}

// The match is exact and case-sensitive: "Index" is refused. On false, Action keeps the value it
// had.
bool ActionSelonNom(const QString &Nom, TActionMacro &Action)
{
    static const std::pair<const char16_t *, TActionMacro> Noms[] = {{u"TOUCHE", amTouche},
                                                                     {u"SAISIR", amSaisir},
                                                                     {u"CLIQUER", amCliquer},
                                                                     {u"FOCALISER", amFocaliser},
                                                                     {u"INDEX", amIndex}};
    for (const auto &[nom, action] : Noms)
        if (Nom == QStringView(nom)) {
            Action = action;
            return true;
        }
    return false;
}

// An entry already present for the same pair is replaced, built-in ones included. The handler also
// serves derived classes that have no closer entry for the action.
void EnregistrerAction(TActionMacro Action, const QMetaObject &Classe, TTraitementAction Traitement)
{
    Traitements()[{Action, &Classe}] = std::move(Traitement);
}

// Composant must not be null, so a failed TrouverComposant has to be caught by the caller. A class
// chain without a handler ends silently.
void Appliquer(QObject *Composant, TActionMacro Action, const QString &Argument)
{
    // A click accepts only these words or no argument; "DROITE", for instance, does nothing.
    if (Action == amCliquer && !Argument.isEmpty() && Argument != u"GAUCHE"_s && Argument != u"VRAI"_s &&
        Argument != u"FAUX"_s)
        return;
    const std::map<TCle, TTraitementAction> &traitements = Traitements();
    // For a click, a QPushButton has no entry of its own and reaches QAbstractButton's, while a
    // QCheckBox stops at its own.
    for (const QMetaObject *classe = Composant->metaObject(); classe; classe = classe->superClass()) {
        const auto trouve = traitements.find({Action, classe});
        if (trouve != traitements.end()) {
            trouve->second(Composant, Argument);
            return;
        }
    }
}

QList<QObject *> ComposantsFenetre(QObject *Fenetre)
{
    // Breadth first, so that the form's own controls come before those of its frames.
    QList<QObject *> composants;
    std::queue<const QObject *> aVoir;
    aVoir.push(Fenetre);
    while (!aVoir.empty()) {
        const QObject *objet = aVoir.front();
        aVoir.pop();
        for (QObject *enfant : objet->children()) {
            // A dialog is neither listed nor queued, so its whole subtree is left out. Fenetre
            // itself is not tested and may be a dialog.
            if (qobject_cast<QDialog *>(enfant))
                continue; // another window, with controls of its own
            composants.append(enfant);
            aVoir.push(enfant);
        }
    }
    return composants;
}

// The case of the name is ignored. When several objects share it, the first in breadth-first order
// wins, so the one nearest the window is returned.
QObject *TrouverComposant(QWidget *Fenetre, const QString &Nom)
{
    // Unnamed objects have an empty objectName, and an empty search would return the first of
    // them.
    if (Nom.isEmpty())
        return nullptr;
    const QList<QObject *> composants = ComposantsFenetre(Fenetre);
    const auto trouve = std::find_if(composants.begin(), composants.end(), [&Nom](const QObject *c) {
        return c->objectName().compare(Nom, Qt::CaseInsensitive) == 0;
    });
    return trouve == composants.end() ? nullptr : *trouve;
}

} // namespace ActionsMacro
