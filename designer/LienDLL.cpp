/*
 * Forwards the designer's calls to one C library opened with dlopen. Charger resolves the routines
 * into a single table for the whole process; Decharger closes the library and empties the table.
 * The wrappers copy texts into fixed short-string buffers, call through the table and turn
 * rewritten buffers back into QString. They do not test the table, so they need a Charger that
 * returned true and no Decharger since, which DLLPresente tells. EntreesMenu only parses text and
 * needs no library.
 */
#include "designer/LienDLL.h"

#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/QELChaine.h"
#include "base/QELLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using TChaine = std::array<unsigned char, 256>;

using TProcedure = void (*)();
using TAssistantCalculDyna = bool (*)(const unsigned char *, unsigned char *, int, unsigned char *, int,
                                      unsigned char *, int);
using TAssistantRubrique = bool (*)(const unsigned char *, unsigned char *, int, unsigned char *, int, int *);
using TAssistantChamp = bool (*)(unsigned char *, int);
using TAssistantDyna = bool (*)(const unsigned char *, unsigned char *, int);
using TAssistantEtat = bool (*)(const unsigned char *, unsigned char *, int, unsigned char *, int,
                                unsigned char *, int, unsigned char *, int, bool *);
using TApres = void (*)(const unsigned char *, const unsigned char *, const unsigned char *,
                        const unsigned char *, const unsigned char *, const unsigned char *);
using TListeMenus = void (*)(unsigned char *);
using TAppelerMenu = void (*)(int, const unsigned char *, const unsigned char *, unsigned char *, int);
using TAvantImprimer = void (*)(const unsigned char *, const unsigned char *, unsigned char *, int);
using TAvantSupprimer = void (*)(const unsigned char *, const unsigned char *, const unsigned char *);

// Handle is null exactly when no library is in use: Charger stores the table only once every
// pointer is found, so a non-null Handle means that all the routines can be called.
struct TRoutines
{
    void *Handle = nullptr;
    TProcedure InitialiserDLL = nullptr;
    TProcedure TerminerDLL = nullptr;
    TAssistantCalculDyna AssistantCalculDyna = nullptr;
    TAssistantRubrique AssistantRubrique = nullptr;
    TAssistantChamp AssistantChamp = nullptr;
    TAssistantDyna AssistantDyna = nullptr;
    TAssistantEtat AssistantEtat = nullptr;
    TApres ApresChargement = nullptr;
    TApres ApresSauvegarde = nullptr;
    TListeMenus ListeMenusAssChampDyn = nullptr;
    TAppelerMenu AppelerMenuAssChampDyn = nullptr;
    TAvantImprimer AvantImprimerChampDyn = nullptr;
    TAvantSupprimer AvantSupprimerChampDyn = nullptr;
};

TRoutines &Routines()
{
    static TRoutines routines;
    return routines;
}

// A text as a short string (the base library's error above 255 characters).
TChaine Chaine(const QString &Texte)
{
    // A text that is too long raises here, before the copy, so the octets, length byte included,
    // fit the 256 bytes; the rest of the array stays zero.
    QByteArray octets;
    QELChaine::ConvertirEnShortString(Texte, octets);
    TChaine c{};
    std::memcpy(c.data(), octets.constData(), size_t(octets.size()));
    return c;
}

QString Texte(const TChaine &C)
{
    // The first byte is the length, at most 255, so the read ends at index 255 at the latest
    // whatever the library wrote there. No terminating zero is needed.
    return CodePage::FromAnsi(QByteArray(reinterpret_cast<const char *>(C.data() + 1), C[0]));
}

// T is deduced from the field passed in, so the symbol takes the signature declared for that
// field: a routine whose parameters change in the library needs its alias changed too. Nom is
// looked up as exported, hence the unmangled C names.
template<class T>
bool Trouver(void *Handle, const char *Nom, T &Routine)
{
    Routine = reinterpret_cast<T>(dlsym(Handle, Nom));
    return Routine != nullptr;
}

void Journal(const QString &Texte)
{
    QELLog::Ecrire(u"LienDLL"_s, Texte);
}

} // namespace

namespace LienDLL {

QString DossierPlugins()
{
    return QCoreApplication::applicationDirPath() + u"/plugins-editeur"_s;
}

bool Charger(const QStringList &Arguments, const QString &Dossier)
{
    // Runs before the arguments are read: a call without the switch, or with a refused name, still
    // leaves the former library unloaded.
    Decharger();
    QString valeur;
    bool trouve = false;
    for (const QString &argument : Arguments)
        if (argument.left(5).toUpper() == u"/DLL:"_s) {
            // For "/dll:outils.so" the first colon is at index 4, which leaves "outils.so"; only
            // the first 255 characters are kept.
            valeur = argument.mid(argument.indexOf(u':') + 1).left(255);
            trouve = true;
            break;
        }
    if (!trouve)
        return false;
    // Only a library of the program's own plug-in folder is ever loaded: the switch names it.
    const QString nom = QFileInfo(valeur).fileName();
    // Any folder part makes the name differ from valeur: "sub/x.so" gives "x.so" and is refused.
    // The name ".." needs its own test because fileName returns it unchanged.
    if (nom.isEmpty() || nom != valeur || nom == u".."_s) {
        Journal(u"Bibliothèque refusée hors du dossier des extensions : %1"_s.arg(valeur));
        return false;
    }
    const QString chemin = QDir(Dossier).filePath(nom);
    if (!QFileInfo(chemin).isFile()) {
        Journal(u"Bibliothèque introuvable : %1"_s.arg(chemin));
        return false;
    }
    // RTLD_NOW resolves the library's own undefined symbols here, so a missing one fails at
    // loading and not in the middle of a later call; RTLD_LOCAL keeps its symbols out of the
    // lookup of libraries loaded afterwards.
    void *handle = dlopen(QFile::encodeName(chemin).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror returns the message of the last failure and clears it, so it is read at once and
        // only once.
        Journal(u"Bibliothèque non chargée : %1"_s.arg(QString::fromLocal8Bit(dlerror())));
        return false;
    }
    TRoutines r;
    r.Handle = handle;
    // The search stops at the first missing name. The pointers go into the local r, so a failure
    // leaves the shared table empty.
    const bool complete = Trouver(handle, "InitialiserDLL", r.InitialiserDLL) &&
                          Trouver(handle, "TerminerDLL", r.TerminerDLL) &&
                          Trouver(handle, "AssistantCalculDyna", r.AssistantCalculDyna) &&
                          Trouver(handle, "AssistantRubrique", r.AssistantRubrique) &&
                          Trouver(handle, "AssistantChamp", r.AssistantChamp) &&
                          Trouver(handle, "AssistantDyna", r.AssistantDyna) &&
                          Trouver(handle, "AssistantEtat", r.AssistantEtat) &&
                          Trouver(handle, "ApresChargement", r.ApresChargement) &&
                          Trouver(handle, "ApresSauvegarde", r.ApresSauvegarde) &&
                          Trouver(handle, "ListeMenusAssChampDyn", r.ListeMenusAssChampDyn) &&
                          Trouver(handle, "AppelerMenuAssChampDyn", r.AppelerMenuAssChampDyn) &&
                          Trouver(handle, "AvantImprimerChampDyn", r.AvantImprimerChampDyn) &&
                          Trouver(handle, "AvantSupprimerChampDyn", r.AvantSupprimerChampDyn);
    // A library without all its routines would be called through a null address: it is not used.
    if (!complete) {
        Journal(u"Bibliothèque incomplète : %1"_s.arg(chemin));
        dlclose(handle);
        return false;
    }
    // Stored before InitialiserDLL runs, so DLLPresente already answers true during that call.
    Routines() = r;
    r.InitialiserDLL();
    return true;
}

void Decharger()
{
    TRoutines &r = Routines();
    if (!r.Handle)
        return;
    // The order matters: TerminerDLL is code of the library and must run while it is still loaded,
    // and the reset then drops pointers that no longer lead anywhere. A second call finds Handle
    // null and returns.
    r.TerminerDLL();
    dlclose(r.Handle);
    r = TRoutines{};
}

bool DLLPresente()
{
    return Routines().Handle != nullptr;
}

bool AssistantCalculDyna(const QString &NomFichier, QString &ChampDeFusion, QString &ChampDeReponse,
                         QString &CleDeFusion)
{
    // The texts go through local buffers, so a refusal leaves the caller's strings as they were.
    // The 255 passed with a buffer is its room for characters, without the length byte.
    const TChaine nom = Chaine(NomFichier);
    TChaine fusion = Chaine(ChampDeFusion);
    TChaine reponse = Chaine(ChampDeReponse);
    TChaine cle = Chaine(CleDeFusion);
    if (!Routines().AssistantCalculDyna(nom.data(), fusion.data(), 255, reponse.data(), 255, cle.data(), 255))
        return false;
    // The library may return up to 255 characters, but only the first 64 of this text are kept.
    ChampDeFusion = Texte(fusion).left(64);
    ChampDeReponse = Texte(reponse);
    CleDeFusion = Texte(cle);
    return true;
}

bool AssistantRubrique(const QString &NomFichier, QString &ChampDeFusion, QString &CleDeFusion,
                       int &TailleChamp)
{
    const TChaine nom = Chaine(NomFichier);
    TChaine fusion = Chaine(ChampDeFusion);
    TChaine cle = Chaine(CleDeFusion);
    int taille = TailleChamp;
    if (!Routines().AssistantRubrique(nom.data(), fusion.data(), 255, cle.data(), 255, &taille))
        return false;
    ChampDeFusion = Texte(fusion);
    CleDeFusion = Texte(cle);
    // Sizes 0 to 255 are accepted; -1 or 256 raises ERangeError and TailleChamp keeps its former
    // value.
    if (taille < 0 || taille > 255)
        throw ERangeError(u"Taille de champ hors limites : %1"_s.arg(taille));
    TailleChamp = taille;
    return true;
}

bool AssistantChamp(QString &ChampDeFusion)
{
    TChaine fusion = Chaine(ChampDeFusion);
    if (!Routines().AssistantChamp(fusion.data(), 255))
        return false;
    ChampDeFusion = Texte(fusion);
    return true;
}

bool AssistantDyna(const QString &NomFichier, QString &Code)
{
    const TChaine nom = Chaine(NomFichier);
    // A code of 300 characters is sent as its first 128 instead of raising in Chaine; the answer
    // may use all 255.
    TChaine code = Chaine(Code.left(128));
    if (!Routines().AssistantDyna(nom.data(), code.data(), 255))
        return false;
    Code = Texte(code);
    return true;
}

bool AssistantEtat(const QString &NomFichier, QString &NomEtat, QString &Auteur, QString &Commentaires,
                   QString &MotDePasse, bool &UtiliserMDP)
{
    const TChaine nom = Chaine(NomFichier);
    TChaine etat = Chaine(NomEtat);
    TChaine auteur = Chaine(Auteur);
    TChaine commentaires = Chaine(Commentaires);
    TChaine mdp = Chaine(MotDePasse);
    // The flag gets a local copy like the texts: the library may change it and then refuse, and
    // UtiliserMDP must not follow.
    bool utiliser = UtiliserMDP;
    const bool accepte = Routines().AssistantEtat(nom.data(), etat.data(), 255, auteur.data(), 255,
                                                  commentaires.data(), 255, mdp.data(), 255, &utiliser);
    // The clear password leaves no copy behind.
    const QString retour = Texte(mdp);
    mdp.fill(0);
    if (!accepte)
        return false;
    NomEtat = Texte(etat);
    Auteur = Texte(auteur);
    Commentaires = Texte(commentaires);
    MotDePasse = retour;
    UtiliserMDP = utiliser;
    return true;
}

void ApresChargement(const QString &NomFichier, const QString &NomEtat, const QString &Auteur,
                     const QString &Commentaires)
{
    const TChaine vide{};
    // The temporary buffers live until the end of this full expression, so their pointers hold
    // while the routine runs and not after: the library must copy what it wants to keep.
    Routines().ApresChargement(Chaine(NomFichier).data(), Chaine(NomEtat).data(), Chaine(Auteur).data(),
                               Chaine(Commentaires).data(), vide.data(), vide.data());
}

void ApresSauvegarde(const QString &NomFichier, const QString &NomEtat, const QString &Auteur,
                     const QString &Commentaires)
{
    const TChaine vide{};
    Routines().ApresSauvegarde(Chaine(NomFichier).data(), Chaine(NomEtat).data(), Chaine(Auteur).data(),
                               Chaine(Commentaires).data(), vide.data(), vide.data());
}

QString ListeMenusAssChampDyn()
{
    TChaine liste{};
    // No maximum length is passed here: the routine gets the 256 bytes of a short string and has
    // to keep to that format by itself.
    Routines().ListeMenusAssChampDyn(liste.data());
    return Texte(liste);
}

void AppelerMenuAssChampDyn(int Tag, const QString &NomFichier, const QString &Commentaires, QString &Code)
{
    // Not cut, unlike in AvantImprimerChampDyn: a Code above 255 characters raises before the
    // library is called. The routine returns no verdict, so Code is rewritten after each call.
    TChaine code = Chaine(Code);
    Routines().AppelerMenuAssChampDyn(Tag, Chaine(NomFichier).data(), Chaine(Commentaires).data(),
                                      code.data(), 255);
    Code = Texte(code);
}

void AvantImprimerChampDyn(const QString &NomFichier, const QString &Commentaires, QString &Code)
{
    TChaine code = Chaine(Code.left(128));
    Routines().AvantImprimerChampDyn(Chaine(NomFichier).data(), Chaine(Commentaires).data(), code.data(),
                                     255);
    Code = Texte(code);
}

void AvantSupprimerChampDyn(const QString &NomFichier, const QString &Commentaires, const QString &Code)
{
    Routines().AvantSupprimerChampDyn(Chaine(NomFichier).data(), Chaine(Commentaires).data(),
                                      Chaine(Code).data());
}

QList<TEntreeMenu> EntreesMenu(const QString &Liste)
{
    // Only these keys count, in this exact spelling: "f5" or "F10" leaves Touche at 0, and the
    // entry is still kept.
    static const QStringList touches = {u"F3"_s, u"F4"_s, u"F5"_s,  u"F6"_s, u"F7"_s,
                                        u"F8"_s, u"F9"_s, u"F11"_s, u"F12"_s};
    QList<TEntreeMenu> entrees;
    QString reste = Liste;
    while (!reste.isEmpty()) {
        const qsizetype fin = reste.indexOf(u';');
        const QString entree = fin < 0 ? reste : reste.left(fin);
        // A final semicolon adds no entry, since reste is then empty; two in a row give an entry
        // with an empty caption.
        reste = fin < 0 ? QString() : reste.mid(fin + 1);
        TEntreeMenu e;
        // The first colon splits: "A:B:F5" gives the caption "A" and the key text "B:F5", which
        // matches no key.
        const qsizetype deux = entree.indexOf(u':');
        e.Libelle = deux < 0 ? entree : entree.left(deux);
        const QString touche = deux < 0 ? QString() : entree.mid(deux + 1);
        // Qt numbers its function keys in a row: "F5" gives Key_F1 + 5 - 1, which is Key_F5.
        if (touches.contains(touche))
            e.Touche = Qt::Key_F1 + touche.mid(1).toInt() - 1;
        entrees << e;
    }
    return entrees;
}

} // namespace LienDLL
