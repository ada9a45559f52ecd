#pragma once

// The single-entity controls of the editing frames, made with their object names.
#include "dsn/ihm/ListeValeurDsn.h"
#include "model/cache/FonctionsDsn.h"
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
