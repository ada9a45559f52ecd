#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The designer's optional plug-in library: named by the "/DLL:" switch, loaded from the program's
// plug-in folder only, its thirteen routines called where the designer offers them. The routines are
// C functions; texts travel as 256-byte short strings (a length byte, then at most 255 Windows-1252
// characters), the ones the library may rewrite with their maximum length after them.
namespace LienDLL {

// The program's plug-in folder: "plugins-editeur" beside the program.
QString DossierPlugins();
// Loads the library the first "/DLL:" argument names (the switch in any case), by its file name in
// Dossier; a path that leaves the folder, a missing file or a library without all thirteen routines
// is not loaded (and logged). InitialiserDLL is called once loaded.
bool Charger(const QStringList &Arguments, const QString &Dossier = DossierPlugins());
// TerminerDLL, then the library unloaded.
void Decharger();
bool DLLPresente();

// Each routine as the designer calls it: true when the library accepted, the texts then rewritten.
bool AssistantCalculDyna(const QString &NomFichier, QString &ChampDeFusion, QString &ChampDeReponse,
                         QString &CleDeFusion);
bool AssistantRubrique(const QString &NomFichier, QString &ChampDeFusion, QString &CleDeFusion,
                       int &TailleChamp);
bool AssistantChamp(QString &ChampDeFusion);
bool AssistantDyna(const QString &NomFichier, QString &Code);
bool AssistantEtat(const QString &NomFichier, QString &NomEtat, QString &Auteur, QString &Commentaires,
                   QString &MotDePasse, bool &UtiliserMDP);
void ApresChargement(const QString &NomFichier, const QString &NomEtat, const QString &Auteur,
                     const QString &Commentaires);
void ApresSauvegarde(const QString &NomFichier, const QString &NomEtat, const QString &Auteur,
                     const QString &Commentaires);
QString ListeMenusAssChampDyn();
void AppelerMenuAssChampDyn(int Tag, const QString &NomFichier, const QString &Commentaires, QString &Code);
void AvantImprimerChampDyn(const QString &NomFichier, const QString &Commentaires, QString &Code);
void AvantSupprimerChampDyn(const QString &NomFichier, const QString &Commentaires, const QString &Code);

// The library's menu list "Caption:F5;Other;..." as entries: caption and function key (0 when none).
struct TEntreeMenu
{
    QString Libelle;
    int Touche = 0;
};
QList<TEntreeMenu> EntreesMenu(const QString &Liste);

} // namespace LienDLL
