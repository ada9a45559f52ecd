#pragma once

#include "base/Currency.h"
#include "base/RegistryStore.h"

#include <QString>
#include <QStringList>

// Everyday helpers under short names: amounts in French words, numeric-text tests, and one-line
// forwards to the utility groups of the base library.

// The amount in French words, in the program's style (no plural "s" on cent, vingt, million or
// milliard). With Devise: first letter in upper case, the currency after it and, when there are
// cents, ", et " and the cents in digits followed by Centimes ("Mille deux cent trente-quatre
// Euros, et 50 Cents"). Without Devise: the words with a leading blank, no cents. Raises
// EInvalidArgument beyond 15 digits.
QString MontantEnLettres(const QString &Devise, const QString &Centimes, Currency Montant);

// Digits and decimal separators only, a leading "-" allowed and, with EspacesAutorises, blanks
// after the first character; empty texts and "-" alone are not numbers.
bool EstNumerique(const QString &Texte, bool EspacesAutorises);
bool EstVideOuNumerique(const QString &Texte);

int ConvertirEnEntierStrict(const QString &Texte);
Currency ConvertirChaineEnEntierArrondi(const QString &Texte);
QString ExtraireElement(QString &Chaine, QChar Separateur);
QString ExtraireElementChaine(QString &Chaine, const QString &Separateur);
// Replaces every occurrence of Ancien (only the first unless Tous); the count of occurrences found.
int RemplacerTexte(QString &Texte, const QString &Ancien, const QString &Nouveau, bool Tous);
// The text, or two double quotes when it is empty.
QString ValeurOuGuillemets(const QString &Texte);
QString SeparateurCSV();
// The first position whose element equals Texte (ignoring the case of a to z unless SensibleCasse),
// -1 when none.
int IndexDansListe(const QString &Texte, const QStringList &Liste, bool SensibleCasse);
// The file's size in bytes; raises EFOpenError when it cannot be opened.
qint64 TailleFichier(const QString &Fichier);

QString DecrypterMotDePasseStocke(const QString &Texte, quint8 Cle);
QString FormaterMemo(const QString &Memo);
QString ConvertirOEMEnChar(const QString &Texte);

// The folder exists and, unless RelatifAutorise, its path is absolute.
bool RepertoireExiste(const QString &Chemin, bool RelatifAutorise);
// The four parts of a file's version; all 0 when it has none.
void VersionFichier(const QString &Fichier, int &Majeure, int &Mineure, int &SousVersion, int &Construction);
// Opens the PDF document with the desktop's default PDF program; with "Page=<n>" in Options, at that
// page when that program is one whose page option is known (Evince, Atril, Xreader, Okular, Zathura),
// else at its start. Other options (a zoom, a search) are not passed on.
void OuvrirDocumentPdf(const QString &Fichier, const QString &Options);
int NbJoursDuMois(int Mois, int Annee);

bool ParametreExiste(const QString &Param);
QString LireParametre(const QString &Param);
void SignalerErreur(const QString &Chaine);
void EcrireTrace(const QString &Methode, const QString &Chaine);
bool TraceActive();
QString LireRegistre(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree);
void LancerProgramme(const QString &Programme, const QString &Parametres, bool VerifExistance);
bool CheminRelatif(const QString &Chemin);
QString ObtenirCheminBureau();
QString NomExecutable();
