#pragma once

// The single-entity controls of the editing frames, made with their object names.
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/grids/EditChoixListe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace ControlesCadre {

inline QLabel *Libelle(QWidget *Parent, const QString &Nom, const QString &Texte)
{
    auto *label = new QLabel(Texte, Parent);
    label->setObjectName(Nom);
    return label;
}

inline QLineEdit *Edit(QWidget *Parent, const QString &Nom, int Longueur = 0)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Nom);
    if (Longueur > 0)
        edit->setMaxLength(Longueur);
    return edit;
}

inline QComboBox *Combo(QWidget *Parent, const QString &Nom)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(Nom);
    combo->setEditable(false);
    return combo;
}

inline TQELEditChoixListe *Choix(QWidget *Parent, const QString &Nom, bool BoutonEffacer = true)
{
    auto *choix = new TQELEditChoixListe(Parent);
    choix->setObjectName(Nom);
    choix->SetNomFenetre(QStringLiteral("Sélection"));
    choix->SetAfficherBouttonEffacer(BoutonEffacer);
    return choix;
}

// Label and control side by side on the next row of Grille.
inline void Placer(QGridLayout *Grille, QLabel *Label, QWidget *Controle, int Colonne = 0)
{
    const int ligne = Grille->rowCount();
    Grille->addWidget(Label, ligne, Colonne);
    Grille->addWidget(Controle, ligne, Colonne + 1);
}

inline void Selectionner(QComboBox *Combo, const QString &Code)
{
    Combo->setCurrentIndex(ListeValeurDsn::IndexValeurComboBox(Code, Combo));
}

// The role of an item that stands for a stored code missing from the list.
inline constexpr int RoleCodeGarde = Qt::UserRole + 1;

// Selects Code; a code that the list does not hold (a value of another phase of the norm) gets an
// item of its own showing it as it stands, so that saving gives it back unless the user changes it.
inline void SelectionnerEnGardant(QComboBox *Combo, const QString &Code)
{
    int index = ListeValeurDsn::IndexValeurComboBox(Code, Combo);
    if (index < 0 && !Code.isEmpty()) {
        Combo->addItem(Code);
        index = Combo->count() - 1;
        Combo->setItemData(index, Code, RoleCodeGarde);
    }
    Combo->setCurrentIndex(index);
}

// The code of the selected item, the kept code included.
inline QString ValeurGardee(const QComboBox *Combo)
{
    const QString garde = Combo->currentData(RoleCodeGarde).toString();
    return garde.isEmpty() ? ListeValeurDsn::ValeurComboBox(Combo) : garde;
}

// The country rule of an address: the postcode for France (or no country), the foreign distribution
// code otherwise; the hidden one of the two is emptied.
inline void AppliquerRegleDuPays(const QString &Pays, QLineEdit *EditCP, QLabel *LabelCP,
                                 QLineEdit *EditEtranger, QLabel *LabelEtranger)
{
    const bool france = FonctionsDsn::EstCodePaysFrance(Pays);
    EditCP->setVisible(france);
    LabelCP->setVisible(france);
    EditEtranger->setVisible(!france);
    LabelEtranger->setVisible(!france);
    if (france)
        EditEtranger->clear();
    else
        EditCP->clear();
}

} // namespace ControlesCadre
