#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The program's parameter string: the command-line arguments gathered into one string of tokens, each
// after one blank. A switch is a whole argument without "=", upper-cased; a named value is its name
// upper-cased, "=" and the value as typed. Blanks inside a token are stored as "ÿ" so that blanks keep
// separating tokens. Every part of the program looks switches and values up here without regard to
// case (letters a to z); sign-in code adds values at run time. Main thread only.
namespace QELParametre {

// Builds the string from the arguments that follow the program's path and traces it under the method
// "Paramètres", the values of passwords and connection strings masked.
void Initialiser(const QStringList &Arguments);

QString ObtenirChaineComplete();
// Whether Param occurs anywhere in the string, letters a to z folded: "/NOMS" also matches a longer
// token beginning with it.
bool Existe(const QString &Param);
// The value after Param and Separateur up to the next SepParams (at most 512 characters from Param);
// empty when Param is absent or its token holds no separator.
QString Lire(const QString &Param, QChar Separateur = u'=', QChar SepParams = u' ');

// Append one blank, Param and Valeur for each parameter. Unless IgnorerEspaces, blanks in Param become
// "ÿ"; blanks in a value always do, so that a value reads back whole.
void Ajouter(const QString &Param, bool IgnorerEspaces = false);
void Ajouter(const QString &Param, const QString &Valeur, bool IgnorerEspaces = false);
void Ajouter(const QStringList &Params, bool IgnorerEspaces = false);
// Raises ERangeError when the lists differ in length.
void Ajouter(const QStringList &Params, const QStringList &Valeurs, bool IgnorerEspaces = false);

// Replaces every occurrence of Param followed by its current value (exact case) by Param and Valeur.
// An empty Param names nothing: Remplacer and Supprimer then leave the string as it is.
void Remplacer(const QString &Param, const QString &Valeur, QChar Separateur = u'=');
void AjouterOuRemplacer(const QString &Param, const QString &Valeur, QChar Separateur = u'=');
// Removes every occurrence of Param followed by its current value; the blank before it stays.
void Supprimer(const QString &Param, QChar Separateur = u'=');
void ToutSupprimer();
void ToutSupprimerEtAjouter(const QString &Param, bool IgnorerEspaces = false);
void ToutSupprimerEtAjouter(const QString &Param, const QString &Valeur, bool IgnorerEspaces = false);
void ToutSupprimerEtAjouter(const QStringList &Params, bool IgnorerEspaces = false);
void ToutSupprimerEtAjouter(const QStringList &Params, const QStringList &Valeurs,
                            bool IgnorerEspaces = false);

} // namespace QELParametre
