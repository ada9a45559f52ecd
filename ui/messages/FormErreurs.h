#pragma once

#include "ui/previews/QRTexte.h"
#include "ui/windows/QELForm.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class TXPBitBtn;

// "Contrôles": a list of control messages or problems. It prints them, opens the document or address
// linked to a line on a double click and, when asked, lets the user continue or cancel the treatment
// that produced them.
class TFormErreurs : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormErreurs(QWidget *Parent = nullptr);

    // Whether "&Continuer" shows; the close button then reads "A&nnuler", else "&Fermer".
    bool BoutonContinuer() const { return FBoutonContinuer; }
    void SetBoutonContinuer(bool Valeur);

    // The window's links become a copy of Liens (line index to link); nothing changes without them.
    void AlimenterDictionnaireLienErreur(const QMap<int, QString> *Liens);
    const QMap<int, QString> &DictionnaireLienErreur() const { return FDictionnaireLienErreur; }

    // Opens the link of a line, when it has one.
    void OuvrirLien(int Ligne);
    // "&Imprimer...": previews the lines under the window's caption, or warns that there is nothing.
    void Imprimer();

    // Shows the list modally: true when closed with "&Continuer". While a macro is played the list is
    // only shown for a second, its lines go to the macro's report, and the answer is true only for an
    // empty list.
    bool AfficherFeuille();

    // How a link is opened (default: documents and http(s) addresses with the desktop's program;
    // anything else, a program in particular, is refused and logged). Process-wide; an empty function
    // puts the default back.
    using TOuvrirLien = std::function<void(const QString &Lien)>;
    static void DefinirOuvrirLien(TOuvrirLien Ouvrir);

    QListWidget *ListBoxErreurs = nullptr;
    TXPBitBtn *BitBtnImprimer = nullptr;
    TXPBitBtn *BitBtnContinuer = nullptr;
    TXPBitBtn *BitBtnFermer = nullptr;
    TQRTexte QRTexte;

private:
    bool FBoutonContinuer = false;
    QMap<int, QString> FDictionnaireLienErreur;
};

// Shows Lignes in a "Contrôles" window captioned Titre (see TFormErreurs::AfficherFeuille); Encadre1 and
// Encadre2 are the frame texts of its printout.
bool AfficherListeErreurs(const QStringList &Lignes, bool BoutonContinuer, const QString &Encadre1,
                          const QString &Encadre2, const QString &Titre);
