/*
 * Asks for a bookmark name in a window that is kept between uses. A caller sets a proposed name,
 * shows the window, and reads the name back if it was closed with OK. Typed keys pass through an
 * event filter that converts or refuses characters before the edit sees them, while the OK button
 * follows whether the edit is empty.
 */
#include "ui/richtext/FormRTFAjoutSignet.h"

#include "base/Hooks.h"
#include "base/QELChaine.h"
#include "ui/windows/QELCreerFiches.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormRTFAjoutSignet::TFormRTFAjoutSignet()
    : TQELForm(nullptr, Qt::Dialog)
{
    setObjectName(u"FormRTFAjoutSignet"_s);
    setWindowTitle(u"Ajout d'un signet"_s);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(new QLabel(u"Nom du signet :"_s, this));
    FEdition = new QLineEdit(this);
    FEdition->setObjectName(u"EditSignet"_s);
    FEdition->setMaxLength(68);
    FEdition->installEventFilter(this);
    principal->addWidget(FEdition);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    FOK = new QPushButton(u"&OK"_s, this);
    FOK->setDefault(true);
    auto *annuler = new QPushButton(u"A&nnuler"_s, this);
    boutons->addWidget(FOK);
    boutons->addWidget(annuler);
    principal->addLayout(boutons);
    connect(FOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(annuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(FEdition, &QLineEdit::textChanged, this,
            [this] { FOK->setEnabled(!FEdition->text().isEmpty()); });
    FOK->setEnabled(false);
}

TFormRTFAjoutSignet *TFormRTFAjoutSignet::Instance()
{
    static TFormRTFAjoutSignet *fiche = nullptr;
    ObtenirCreerFiches().CreerFiche(fiche);
    return fiche;
}

QString TFormRTFAjoutSignet::Signet() const
{
    return FEdition->text().trimmed();
}

void TFormRTFAjoutSignet::SetSignet(const QString &Valeur)
{
    // Text set from code does not go through the key filter, so the upper-casing is done here.
    FEdition->setText(QELChaine::ConvertirEnMajuscule(Valeur).trimmed());
}

bool TFormRTFAjoutSignet::AfficherFeuille()
{
    return exec() == mrOk;
}

void TFormRTFAjoutSignet::showEvent(QShowEvent *Event)
{
    TQELForm::showEvent(Event);
    FEdition->setFocus();
    // The window is reused and textChanged is sent only when the text differs, so the button's
    // state is set again at each showing.
    FOK->setEnabled(!FEdition->text().isEmpty());
}

bool TFormRTFAjoutSignet::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet != FEdition || Event->type() != QEvent::KeyPress)
        return TQELForm::eventFilter(Objet, Event);
    auto *touche = static_cast<QKeyEvent *>(Event);
    const QString texte = touche->text();
    // Keys without a printable character go on to the edit and the window, so Enter, Tab and the
    // arrows keep their effect.
    if (touche->key() == Qt::Key_Backspace || texte.isEmpty() || texte.at(0).unicode() < 0x20 ||
        touche->key() == Qt::Key_Left || touche->key() == Qt::Key_Right)
        return false;
    // "a" is inserted as "A" and a blank as "_", while "é" falls outside the ranges and inserts
    // nothing. Using insert respects the maximum length and replaces the selected text.
    QChar c = texte.at(0);
    if (c == u' ')
        c = u'_';
    else if (c >= u'a' && c <= u'z')
        c = c.toUpper();
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
        FEdition->insert(QString(c));
    // The key is consumed whether or not it was accepted; otherwise the edit would insert the raw
    // character itself.
    return true;
}
