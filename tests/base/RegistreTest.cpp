/*
 * These tests cover the registry emulation, from typed values in memory down to the files on disk.
 * TRegistre holds an ordered list of typed values and exchanges it with a key through Charger and
 * Enregistrer, while QELRegistre reads or writes one value at a time and TRegistreIni adds
 * sections. What is written under HKEY_CURRENT_USER lands in one user file that outlives the test
 * that wrote it, so a new test should use its own key path or expect earlier values.
 * HKEY_LOCAL_MACHINE is read from a separate file and refuses writes.
 */
#include "base/Registre.h"
#include "base/PrivateTemp.h"
#include "base/QELRegistre.h"
#include "base/QELSysteme.h"
#include "base/RegistreIni.h"
#include "base/RegistryStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(TRegistre, ChampAddsTheDefaultsKindOnce)
{
    TRegistre registre;
    EXPECT_EQ(registre.Chemin(), u"Software\\VIMEL-TURSK"_s);
    // The C++ type of the default picks the class of the new value: false gives a TValRegBoolean,
    // a number or a text would give another kind.
    TValReg &pdf = registre.Champ(u"Pdf"_s, false);
    EXPECT_NE(dynamic_cast<TValRegBoolean *>(&pdf), nullptr);
    EXPECT_FALSE(pdf.AsBoolean());
    EXPECT_EQ(&registre.Champ(u"Pdf"_s, 1), &pdf); // an existing value keeps its kind
    EXPECT_TRUE(registre.Existe(u"Pdf"_s));
    // In memory, names are case-sensitive, unlike value names looked up in the store, where COPIES
    // finds Copies.
    EXPECT_FALSE(registre.Existe(u"pdf"_s));
    EXPECT_EQ(registre.Count(), 1);
}

TEST(TRegistre, ValuesConvertByKind)
{
    struct Cas
    {
        QString texte;
        bool booleen;
    };
    // Only vrai, true and 1 read as true; other text is false without an error. So "2" is false as
    // text, although a non-zero integer such as -3 reads true.
    const Cas cas[] = {{u"vrai"_s, true}, {u"True"_s, true}, {u"1"_s, true}, {u"oui"_s, false},
                       {u"0"_s, false},   {u""_s, false},    {u"2"_s, false}};
    for (const Cas &c : cas) {
        EXPECT_EQ(TValRegString(u"V"_s, c.texte).AsBoolean(), c.booleen) << qPrintable(c.texte);
        // The value starts as the opposite of what is expected, so the check fails if SetAsString
        // leaves it alone. For "oui" it starts true and must become false.
        TValRegBoolean b(u"B"_s, !c.booleen);
        b.SetAsString(c.texte);
        EXPECT_EQ(b.AsBoolean(), c.booleen) << qPrintable(c.texte);
    }

    TValRegString texte(u"Nombre"_s, u"12a"_s);
    try {
        // A text with a numeric start is not cut down to 12; the whole text must be an integer.
        texte.AsInteger();
        FAIL() << "EGestionRegistre attendue";
    } catch (const EGestionRegistre &e) {
        EXPECT_EQ(e.Message(), u"La clé de registre \"Nombre\" n'est pas une valeur entière correcte !"_s);
    }
    texte.SetAsBoolean(true);
    EXPECT_EQ(texte.AsString(), u"TRUE"_s);

    TValRegInteger entier(u"N"_s, 7);
    entier.SetAsString(u"abc"_s); // kept silently
    EXPECT_EQ(entier.AsInteger(), 7);
    entier.SetAsString(u"-3"_s);
    EXPECT_EQ(entier.AsInteger(), -3);
    EXPECT_TRUE(entier.AsBoolean());
    EXPECT_EQ(TValRegBoolean(u"B"_s, true).AsString(), u"TRUE"_s);
}

TEST(TRegistre, SaveAndLoadKeepOrderAndTypes)
{
    {
        TRegistre registre;
        registre.SetChemin(u"Software\\VIMEL-TURSK\\Impression"_s);
        registre.Champ(u"Pdf"_s, true);
        registre.Champ(u"Dossier"_s, u"/home/paie"_s);
        registre.Champ(u"Copies"_s, -2);
        registre.Champ(u"Aa"_s, u"premier écrit en dernier"_s);
        registre.Enregistrer();
        // Copies already exists, so the default 0 is ignored and 3 replaces -2. The second save
        // must overwrite in place: a value appended again would change the count or the order
        // checked below.
        registre.Champ(u"Copies"_s, 0).SetAsInteger(3);
        registre.Enregistrer();
    }
    TRegistre relu;
    relu.SetChemin(u"software\\vimel-tursk\\IMPRESSION"_s); // key paths ignore case
    // Charger replaces the list rather than adding to it: this value is gone after loading, which
    // leaves 4 values and not 5.
    relu.Champ(u"Ancien"_s, 1);
    relu.Charger();
    ASSERT_EQ(relu.Count(), 4);
    EXPECT_EQ(relu.Valeur(0).Nom(), u"Pdf"_s);
    EXPECT_EQ(relu.Valeur(1).Nom(), u"Dossier"_s);
    EXPECT_EQ(relu.Valeur(2).Nom(), u"Copies"_s);
    EXPECT_EQ(relu.Valeur(3).Nom(), u"Aa"_s);
    // A boolean comes back as an integer and still reads true.
    EXPECT_NE(dynamic_cast<TValRegInteger *>(&relu.Valeur(0)), nullptr);
    EXPECT_TRUE(relu.Valeur(0).AsBoolean());
    EXPECT_EQ(relu.Valeur(1).AsString(), u"/home/paie"_s);
    EXPECT_EQ(relu.Valeur(2).AsInteger(), 3);
    EXPECT_EQ(relu.Valeur(3).AsString(), u"premier écrit en dernier"_s);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Impression"_s, u"COPIES"_s),
              u"3"_s);
}

TEST(TRegistre, RawBytesReadAsAFlagAndMissingKeysAreCreated)
{
    TRegistryKey cle;
    ASSERT_TRUE(cle.Ouvrir(HKEY_CURRENT_USER, u"Software\\Essai\\Binaire"_s, true));
    // The length is given because the data starts with a zero byte, where a plain literal would
    // end. One non-zero byte anywhere is enough for true, here the second; the four zero bytes
    // below read false.
    ASSERT_TRUE(cle.EcrireBinaire(u"Drapeau"_s, QByteArray("\0\1", 2)));
    ASSERT_TRUE(cle.EcrireBinaire(u"Zero"_s, QByteArray(4, '\0')));
    TRegistre registre;
    registre.SetChemin(u"Software\\Essai\\Binaire"_s);
    registre.Charger();
    ASSERT_EQ(registre.Count(), 2);
    EXPECT_TRUE(registre.Valeur(0).AsBoolean());
    EXPECT_FALSE(registre.Valeur(1).AsBoolean());

    TRegistre vide;
    vide.SetChemin(u"Software\\Essai\\Nouvelle"_s);
    // Loading a key that does not exist creates it and leaves the list empty. Opening it
    // afterwards with false, which does not create, proves that it is there.
    vide.Charger();
    EXPECT_EQ(vide.Count(), 0);
    TRegistryKey creee;
    EXPECT_TRUE(creee.Ouvrir(HKEY_CURRENT_USER, u"Software\\Essai\\Nouvelle"_s, false));
}

TEST(QELRegistre, ReadWriteAndTheReadOnlyMachineStore)
{
    const QString cle = u"Software\\VIMEL-TURSK\\Global"_s;
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, u"Absente"_s), QString());
    // A missing key reads like a missing value: empty text, no exception.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, u"Software\\Absente"_s, u"Tracer"_s), QString());
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, u"ZoomAppli"_s, u"125"_s);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, u"zoomappli"_s, u"150"_s); // same value
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, u"SOFTWARE\\vimel-tursk\\global"_s, u"ZoomAppli"_s),
              u"150"_s);

    // The machine's keys come from the file a setting names, and are never written.
    const QString machine = PrivateTemp::Folder() + u"/machine.ini"_s;
    EXPECT_FALSE(QELSysteme::EstExecutionMSIX());
    {
        // The block matters: QSettings writes its file when destroyed, before the setting below
        // points to it. A key's values sit under "(valeurs)" as a QSettings array, with a size and
        // entries numbered from 1.
        QSettings fichier(machine, QSettings::IniFormat);
        fichier.setValue(u"SOFTWARE/Brantolis/(valeurs)/size"_s, 1);
        fichier.setValue(u"SOFTWARE/Brantolis/(valeurs)/1/Nom"_s, u"MSIX"_s);
        fichier.setValue(u"SOFTWARE/Brantolis/(valeurs)/1/Type"_s, u"REG_SZ"_s);
        fichier.setValue(u"SOFTWARE/Brantolis/(valeurs)/1/Donnee"_s, u"OUI"_s);
    }
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(u"FichierRegistreMachine"_s, machine);
    // The same call answered false a few lines earlier, so the result must not be cached across a
    // change of the setting.
    EXPECT_TRUE(QELSysteme::EstExecutionMSIX());
    // The file's bytes are kept so that the end of the test can show that the refused writes left
    // no trace, not even a reformatting.
    const QByteArray avant = [&] {
        QFile f(machine);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_THROW(QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Brantolis"_s, u"MSIX"_s, u"NON"_s),
                 EGestionRegistre);
    // The refusal does not depend on the key being there: this one is absent from the machine
    // file.
    EXPECT_THROW(QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Autre"_s, u"X"_s, u"1"_s),
                 EGestionRegistre);
    TRegistre registre;
    registre.SetRootKey(HKEY_LOCAL_MACHINE);
    registre.SetChemin(u"SOFTWARE\\Brantolis"_s);
    registre.Charger();
    EXPECT_EQ(registre.Champ(u"MSIX"_s, QString()).AsString(), u"OUI"_s);
    EXPECT_THROW(registre.Enregistrer(), EGestionRegistre);
    QFile f(machine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), avant);
}

// The user's file holds secrets (the support archives' password, bank details): whatever the umask, it
// is created private to the user, and a file an older version left readable by others is made private
// at the next write.
TEST(QELRegistre, TheUsersFileIsPrivateToTheUser)
{
    const QString fichier = RegistryStore::FichierUtilisateur();
    QFile::remove(fichier);
    // With umask 022 a file created in the usual way gets 0644, so the 0600 expected below can
    // only come from the store itself. The umask belongs to the whole process, hence the saved
    // value.
    const mode_t umaskAvant = umask(022);
    // Returns the permission bits alone, or -1 when the file cannot be examined, which matches no
    // expected mode.
    const auto mode = [&] {
        struct stat st = {};
        return stat(QFile::encodeName(fichier).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"MotDePasse"_s, u"secret"_s);
    EXPECT_EQ(mode(), 0600);
    ASSERT_EQ(chmod(QFile::encodeName(fichier).constData(), 0644), 0);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"MotDePasse"_s, u"autre"_s);
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"MotDePasse"_s),
              u"autre"_s);
    umask(umaskAvant);
}

// Read together, integers answer as each read alone does: stored numbers, texts that read as numbers,
// and the default for a text that does not, a missing value or a missing section.
TEST(TRegistreIni, IntegersReadTogetherAnswerAsEachAlone)
{
    TRegistreIni registre(u"Software\\Essai\\Entiers"_s);
    registre.WriteInteger(u"Grille"_s, u"Tri"_s, 3);
    registre.WriteString(u"Grille"_s, u"Ordre"_s, u" -1 "_s);
    registre.WriteString(u"Grille"_s, u"Texte"_s, u"haut"_s);
    const QStringList noms = {u"Tri"_s, u"Ordre"_s, u"Texte"_s, u"Absente"_s};
    // The default 7 differs from each stored number, so a fallback shows: " -1 " is trimmed and
    // gives -1, while "haut" and the missing name give 7. Results follow the order of the names.
    const QList<qint32> ensemble = registre.ReadIntegers(u"Grille"_s, noms, 7);
    EXPECT_EQ(ensemble, (QList<qint32>{3, -1, 7, 7}));
    for (int i = 0; i < noms.size(); ++i)
        EXPECT_EQ(ensemble.at(i), registre.ReadInteger(u"Grille"_s, noms.at(i), 7)) << qPrintable(noms.at(i));
    EXPECT_EQ(registre.ReadIntegers(u"Absente"_s, noms, 0), (QList<qint32>{0, 0, 0, 0}));
}
