#pragma once

#include "platform/report/Canvas.h"

#include <QColor>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class TCComposant;
class TFormEdition;

// The designer's element context menus (texts, figures, pictures, OLE elements, the others) and the
// commands they hold beyond the clipboard and the z-order: colours, fonts, transparency and automatic
// size, and the transformation of a data field into a dynamic calculated field and back.
class TMenusElements
{
public:
    // MenuLabel: the window's text menu, which the plug-in's entries follow.
    TMenusElements(TFormEdition *Edition, QMenu *MenuLabel);

    QMenu *MenuLabel() const { return FMenuLabel; }
    QMenu *MenuShape() const { return FMenuShape; }
    QMenu *MenuImage() const { return FMenuImage; }
    QMenu *MenuOle() const { return FMenuOle; }
    QMenu *MenuComposant() const { return FMenuComposant; }
    // The menu of the focused element's kind; null when no element is focused.
    QMenu *MenuPour(TCComposant *Composant) const;
    // Sets the check marks and the entries shown for the focused element, as when the menu opens.
    void PreparerMenu(QMenu *Menu);
    QAction *Entree(QMenu *Menu, const QString &Libelle) const;

    // The colour of the selected elements (their font colour with ModeFonte), from the focused one's.
    void ChoisirCouleur(bool ModeFonte);
    void CouleurBande();
    // The focused element's font, given to every selected text.
    void FonteClick();
    // Each selected element of the kind takes the opposite of the focused element's state.
    void TransparentLabel();
    void TailleAutomatiqueLabel();
    void TransparenceImage();
    void TailleAutomatiqueOle();
    // The focused data field becomes a dynamic calculated field, or the other way round, after a
    // confirmation.
    void TransformerTypeComposant();

    // The colour and font dialogs, replaceable for scripted runs: the chosen value, none when
    // cancelled. The custom colours are read from and written to the settings store around the
    // colour dialog.
    static std::function<std::optional<QColor>(const QColor &Depart)> SurChoisirCouleur;
    static std::function<std::optional<TFont>(const TFont &Depart)> SurChoisirFonte;

private:
    std::optional<QColor> DialogueCouleur(const QColor &Depart);
    QMenu *CreerMenu(const QString &Nom);
    void AjouterAssistant(QMenu *Menu);
    void AjouterPlans(QMenu *Menu);

    TFormEdition *FEdition;
    QMenu *FMenuLabel;
    QMenu *FMenuShape = nullptr;
    QMenu *FMenuImage = nullptr;
    QMenu *FMenuOle = nullptr;
    QMenu *FMenuComposant = nullptr;
};
