/*
 * Two modeless dialogs act on one rich-text editor: one finds and replaces text, the other inserts
 * characters from a grid of buttons. Both hold the editor through a QPointer and test it before
 * use, so a click after the editor is gone does nothing. Suivant moves the editor's own selection,
 * and Remplacer relies on that selection to know which occurrence to change. ToutRemplacer works
 * on the document directly.
 */
#include "ui/richtext/FormRTFRecherche.h"

#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/richtext/SignetsRTF.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormRTFRecherche::TFormRTFRecherche(TEditeurTexteRTF *Editeur, QWidget *Parent)
    : QDialog(Parent)
    , FEditeur(Editeur)
{
    setObjectName(u"FormRTFRecherche"_s);
    setModal(false);
    auto *grille = new QGridLayout(this);
    FRecherche = new QLineEdit(this);
    FRemplacement = new QLineEdit(this);
    auto *libelleRemplacement = new QLabel(u"Remplacer par :"_s, this);
    FCasse = new QCheckBox(u"Respecter la casse"_s, this);
    grille->addWidget(new QLabel(u"Rechercher :"_s, this), 0, 0);
    grille->addWidget(FRecherche, 0, 1);
    grille->addWidget(libelleRemplacement, 1, 0);
    grille->addWidget(FRemplacement, 1, 1);
    grille->addWidget(FCasse, 2, 1);
    auto *boutons = new QVBoxLayout;
    auto *suivant = new QPushButton(u"&Suivant"_s, this);
    suivant->setDefault(true);
    auto *remplacer = new QPushButton(u"&Remplacer"_s, this);
    auto *tout = new QPushButton(u"&Tout remplacer"_s, this);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    for (QPushButton *b : {suivant, remplacer, tout, fermer})
        boutons->addWidget(b);
    boutons->addStretch();
    grille->addLayout(boutons, 0, 2, 4, 1);
    // Afficher shows or hides these four together; a widget added for replacing belongs in this
    // list too.
    FPourRemplacer = {libelleRemplacement, FRemplacement, remplacer, tout};
    connect(suivant, &QPushButton::clicked, this, &TFormRTFRecherche::Suivant);
    connect(remplacer, &QPushButton::clicked, this, &TFormRTFRecherche::Remplacer);
    connect(tout, &QPushButton::clicked, this, &TFormRTFRecherche::ToutRemplacer);
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
}

void TFormRTFRecherche::Afficher(bool Remplacer)
{
    setWindowTitle(Remplacer ? u"Remplacer"_s : u"Rechercher"_s);
    for (QWidget *w : FPourRemplacer)
        w->setVisible(Remplacer);
    if (FEditeur && FEditeur->textCursor().hasSelection())
        FRecherche->setText(FEditeur->textCursor().selectedText());
    show();
    raise();
    FRecherche->setFocus();
    FRecherche->selectAll();
}

QTextDocument::FindFlags TFormRTFRecherche::Options() const
{
    return FCasse->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
}

// The search starts past the current selection, so repeated calls step from match to match. When
// it fails, the caret goes to the top for a second pass: after the last of three matches, that
// pass selects the first.
bool TFormRTFRecherche::Suivant()
{
    if (!FEditeur || FRecherche->text().isEmpty())
        return false;
    if (FEditeur->find(FRecherche->text(), Options()))
        return true;
    QTextCursor debut = FEditeur->textCursor();
    debut.movePosition(QTextCursor::Start);
    FEditeur->setTextCursor(debut);
    if (FEditeur->find(FRecherche->text(), Options()))
        return true;
    BoiteRTF::Afficher(u"Le texte « %1 » est introuvable."_s.arg(FRecherche->text()), mtInformation,
                       TMsgDlgButtons{mbOK});
    return false;
}

void TFormRTFRecherche::Remplacer()
{
    if (!FEditeur)
        return;
    QTextCursor curseur = FEditeur->textCursor();
    const Qt::CaseSensitivity casse = FCasse->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The selection is replaced if it equals the search text under the chosen case rule, so other
    // text picked by hand is not overwritten. With no match selected, the click just finds one.
    if (curseur.hasSelection() && curseur.selectedText().compare(FRecherche->text(), casse) == 0)
        curseur.insertText(FRemplacement->text());
    Suivant();
}

int TFormRTFRecherche::ToutRemplacer()
{
    if (!FEditeur || FRecherche->text().isEmpty())
        return 0;
    QTextDocument *document = FEditeur->document();
    QTextCursor curseur(document);
    // The edit block makes all the replacements a single undo step.
    curseur.beginEditBlock();
    int nombre = 0;
    for (QTextCursor trouve = document->find(FRecherche->text(), 0, Options()); !trouve.isNull();
         trouve = document->find(FRecherche->text(), trouve, Options())) {
        // insertText leaves the cursor behind the new text, where the next find resumes. Replacing
        // "a" by "aa" in "aba" thus gives "aabaa" and a count of 2, without matching the inserted
        // text again.
        trouve.insertText(FRemplacement->text());
        ++nombre;
    }
    curseur.endEditBlock();
    return nombre;
}

TFormRTFSymboles::TFormRTFSymboles(TEditeurTexteRTF *Editeur, QWidget *Parent)
    : QDialog(Parent)
    , FEditeur(Editeur)
{
    setObjectName(u"FormRTFSymboles"_s);
    setWindowTitle(u"Caractères spéciaux"_s);
    setModal(false);
    auto *grille = new QGridLayout(this);
    const QString caracteres = Caracteres();
    for (int i = 0; i < caracteres.size(); ++i) {
        auto *bouton = new QToolButton(this);
        bouton->setText(caracteres.mid(i, 1));
        bouton->setMinimumSize(28, 28);
        // The character is captured by value because the loop's variables are gone when the click
        // comes.
        connect(bouton, &QToolButton::clicked, this, [this, c = caracteres.mid(i, 1)] {
            if (FEditeur)
                FEditeur->insertPlainText(c);
        });
        grille->addWidget(bouton, i / 10, i % 10);
    }
}

QString TFormRTFSymboles::Caracteres()
{
    // Each character must fit one UTF-16 unit, since the constructor cuts the string into pieces
    // of length one.
    return u"€£$¢¥§¶©®™°±×÷½¼¾¹²³µ«»‹›“”‘’„…–—•·‰†‡¬¦¡¿ÀÂÇÈÉÊËÎÏÔÙÛÜŒœÆæß"_s;
}
