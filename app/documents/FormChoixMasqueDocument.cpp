/*
 * Edits one document-name mask in a modal dialog, with a line edit for the mask and a list of
 * placeholders that a double click inserts. The static table behind Balises() feeds both the list
 * and the insertion, so a list row and a table index stand for the same placeholder. A showing
 * goes through Preparer, which sets the title and the text, then through exec, whose result
 * decides what is handed back.
 */
#include "app/documents/FormChoixMasqueDocument.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormChoixMasqueDocument::TFormChoixMasqueDocument(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(u"Masque de document"_s);
    auto *disposition = new QVBoxLayout(this);
    EditMasque = new QLineEdit(this);
    ListeBalises = new QListWidget(this);
    // Rows follow the order of the table and the list is not sorted, which InsererBalise relies
    // on: row 3 of the list is entry 3 of Balises().
    for (const auto &[balise, description] : Balises())
        ListeBalises->addItem(balise + u" : "_s + description);
    disposition->addWidget(new QLabel(u"Masque"_s, this));
    disposition->addWidget(EditMasque);
    disposition->addWidget(ListeBalises);
    auto *boutons = new QDialogButtonBox(this);
    boutons->addButton(u"&OK"_s, QDialogButtonBox::AcceptRole);
    boutons->addButton(u"&Annuler"_s, QDialogButtonBox::RejectRole);
    disposition->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ListeBalises, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *Item) { InsererBalise(ListeBalises->row(Item)); });
    // Every tag and its description whole, a dozen of them in sight: the list's own default size cut
    // them and the window's title.
    const int cadre = 2 * ListeBalises->frameWidth();
    // Computed once the rows are in, since the size hints come from them. The scroll bar's width
    // is added so that it takes no room from the text; with the 18 placeholders of the table, 12
    // rows show and the other 6 scroll.
    ListeBalises->setMinimumSize(
        ListeBalises->sizeHintForColumn(0) + cadre + ListeBalises->verticalScrollBar()->sizeHint().width(),
        ListeBalises->sizeHintForRow(0) * qMin(int(ListeBalises->count()), 12) + cadre);
}

const QList<std::pair<QString, QString>> &TFormChoixMasqueDocument::Balises()
{
    static const QList<std::pair<QString, QString>> balises{
        {u"[CODE_DOSSIER]"_s, u"Code du dossier"_s},
        {u"[DATE_DEB]"_s, u"Date de début"_s},
        {u"[DATE_FIN]"_s, u"Date de fin"_s},
        {u"[ETAB_DEB]"_s, u"Premier établissement du filtre (Vide si non filtré)"_s},
        {u"[ETAB_FIN]"_s, u"Dernier établissement du filtre (Vide si non filtré)"_s},
        {u"[CATEGORIE_DEB]"_s, u"Première catégorie du filtre (Vide si non filtré)"_s},
        {u"[CATEGORIE_FIN]"_s, u"Dernière catégorie du filtre (Vide si non filtré)"_s},
        {u"[SERVICE_EQUIPE_DEB]"_s, u"Premier service du filtre (Vide si non filtré)"_s},
        {u"[SERVICE_EQUIPE_FIN]"_s, u"Dernier service du filtre (Vide si non filtré)"_s},
        {u"[ETAB_FOURCHETTE]"_s, u"Fourchette des établissements du filtre (Vide si non filtré)"_s},
        {u"[CATEGORIE_FOURCHETTE]"_s, u"Fourchette des catégories du filtre (Vide si non filtré)"_s},
        {u"[SERVICE_FOURCHETTE]"_s, u"Fourchette des services du filtre (Vide si non filtré)"_s},
        {u"[ETAB_MATRICULE]"_s, u"Matricule de l'établissement"_s},
        {u"[SAL_MATRICULE]"_s, u"Matricule du salarié"_s},
        {u"[SAL_NOM]"_s, u" Nom du salarié"_s},
        {u"[SAL_PRENOM]"_s, u"Prénom du salarié"_s},
        {u"[BUL_DATE_DEB]"_s, u"Date de début du bulletin"_s},
        {u"[BUL_DATE_FIN]"_s, u"Date de fin du bulletin"_s},
    };
    return balises;
}

bool TFormChoixMasqueDocument::AfficherFeuille(const QString &Fonction, const QString &Masque,
                                               QString &NouveauMasque)
{
    Preparer(Fonction, Masque);
    // Cancelling and confirming an emptied mask both give an empty string and false, so the caller
    // cannot tell them apart and no empty mask comes out of here.
    NouveauMasque = exec() == QDialog::Accepted ? EditMasque->text() : QString();
    return !NouveauMasque.isEmpty();
}

void TFormChoixMasqueDocument::Preparer(const QString &Fonction, const QString &Masque)
{
    setWindowTitle(u"Masque de document - "_s + Fonction);
    EditMasque->setText(Masque);
}

void TFormChoixMasqueDocument::InsererBalise(int Index)
{
    // An index outside the table is ignored. QLineEdit::insert replaces the selected text, if
    // there is some, instead of adding beside it.
    if (Index >= 0 && Index < Balises().size())
        EditMasque->insert(Balises().at(Index).first);
}
