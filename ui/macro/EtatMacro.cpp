/*
 * One static state holds the macro being played, and the functions here read or change it through
 * Etat(). Loading sets the flag, the lines and the index together; the player then reads the
 * current line and advances the index, which may run past the last line. Readers rely on
 * MacroEnCours to know whether the index still points at a line.
 */
#include "ui/macro/EtatMacro.h"

namespace EtatMacro {

namespace {

struct TEtat
{
    bool Chargee = false;
    QStringList Lignes;
    int Index = 0;
    QStringList CompteRendu;
    int Delai = 100;
    bool AfficherNoms = false;
};

TEtat &Etat()
{
    static TEtat etat;
    return etat;
}

} // namespace

void DefinirLignesMacro(const QStringList &Lignes)
{
    Etat().Chargee = true;
    Etat().Lignes = Lignes;
    Etat().Index = 0;
}

// The report, the delay and the names flag outlive the macro; only its lines and position go.
void LibererLignesMacro()
{
    Etat().Chargee = false;
    Etat().Lignes.clear();
    Etat().Index = 0;
}

bool LignesMacroChargees()
{
    return Etat().Chargee;
}

const QStringList &LignesMacro()
{
    return Etat().Lignes;
}

int IndexMacro()
{
    return Etat().Index;
}

void SetIndexMacro(int Valeur)
{
    Etat().Index = Valeur;
}

bool MacroEnCours()
{
    // With 3 lines, index 3 means the macro has ended although it is still loaded.
    return Etat().Chargee && Etat().Index >= 0 && Etat().Index < Etat().Lignes.size();
}

QString LigneMacroEnCours()
{
    return MacroEnCours() ? Etat().Lignes.at(Etat().Index) : QString();
}

void ConsommerLigneMacro()
{
    ++Etat().Index;
}

void DecouperLigne(const QString &Ligne, QString &Mot, QString &Reste)
{
    // "A B C" gives "A" and "B C".
    const qsizetype blanc = Ligne.indexOf(u' ');
    Mot = blanc < 0 ? Ligne : Ligne.left(blanc);
    Reste = blanc < 0 ? QString() : Ligne.mid(blanc + 1);
}

int DelaiMacro()
{
    return Etat().Delai;
}

void SetDelaiMacro(int Valeur)
{
    Etat().Delai = Valeur;
}

bool AfficherNoms()
{
    return Etat().AfficherNoms;
}

void SetAfficherNoms(bool Valeur)
{
    Etat().AfficherNoms = Valeur;
}

void AjouterCompteRendu(const QString &Texte)
{
    if (Texte.isEmpty())
        return;
    QString ligne = Texte;
    Etat().CompteRendu.append(ligne.remove(u'"'));
}

const QStringList &CompteRenduMacro()
{
    return Etat().CompteRendu;
}

void ViderCompteRendu()
{
    Etat().CompteRendu.clear();
}

} // namespace EtatMacro
