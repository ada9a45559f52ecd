/*
 * A modal prompt asks for one whole number. The caller sets the title, label and starting value on
 * the shared instance, calls Executer, then reads Valeur if it answered true. Typing is filtered
 * key by key in eventFilter, and done checks the complete text again when OK is pressed.
 */
#include "ui/richtext/FormRTFSelectionValeur.h"

#include "ui/richtext/SignetsRTF.h"
#include "ui/windows/QELCreerFiches.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormRTFSelectionValeur::TFormRTFSelectionValeur()
    : TQELForm(nullptr, Qt::Dialog)
{
    setObjectName(u"FormRTFSelectionValeur"_s);
    setWindowTitle(u"Largeur de colonne"_s);
    auto *principal = new QVBoxLayout(this);
    FLibelle = new QLabel(u"Largeur de colonne :"_s, this);
    principal->addWidget(FLibelle);
    FEdition = new QLineEdit(this);
    FEdition->setObjectName(u"EditValeur"_s);
    FEdition->installEventFilter(this);
    principal->addWidget(FEdition);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *ok = new QPushButton(u"&OK"_s, this);
    ok->setDefault(true);
    auto *annuler = new QPushButton(u"A&nnuler"_s, this);
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    principal->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(annuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormRTFSelectionValeur *TFormRTFSelectionValeur::Instance()
{
    static TFormRTFSelectionValeur *fiche = nullptr;
    ObtenirCreerFiches().CreerFiche(fiche);
    return fiche;
}

void TFormRTFSelectionValeur::SetLibelle(const QString &Valeur)
{
    FLibelle->setText(Valeur);
}

// A result of 0 can mean a typed 0 or a text that is no integer; after a successful Executer it
// can only be a real 0.
int TFormRTFSelectionValeur::Valeur() const
{
    bool ok = false;
    const int v = FEdition->text().toInt(&ok);
    return ok ? v : 0;
}

void TFormRTFSelectionValeur::SetValeur(int Valeur)
{
    FEdition->setText(QString::number(Valeur));
}

bool TFormRTFSelectionValeur::Executer()
{
    return exec() == mrOk;
}

// Both buttons end here, so this check guards the OK path. It is needed despite the key filter: an
// empty field, pasted letters or a number too large for int, such as 99999999999, all make toInt
// fail. Returning without the base call keeps the window open.
void TFormRTFSelectionValeur::done(int Resultat)
{
    if (Resultat == mrOk) {
        bool ok = false;
        FEdition->text().toInt(&ok);
        if (!ok) {
            BoiteRTF::Afficher(u"La valeur saisie est incorrecte!"_s, mtWarning, TMsgDlgButtons{mbOK});
            FEdition->setFocus();
            return;
        }
    }
    TQELForm::done(Resultat);
}

void TFormRTFSelectionValeur::showEvent(QShowEvent *Event)
{
    TQELForm::showEvent(Event);
    FEdition->setFocus();
    FEdition->selectAll();
}

bool TFormRTFSelectionValeur::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet != FEdition || Event->type() != QEvent::KeyPress)
        return TQELForm::eventFilter(Objet, Event);
    auto *touche = static_cast<QKeyEvent *>(Event);
    const QString texte = touche->text();
    // Keys without text, such as the arrows, and control characters, such as Backspace or Enter,
    // go on to the edit.
    if (texte.isEmpty() || texte.at(0).unicode() < 0x20)
        return false;
    // Returning true swallows the key. isDigit also accepts digits of other scripts, hence the
    // upper bound at '9'.
    return !texte.at(0).isDigit() || texte.at(0).unicode() > u'9';
}
