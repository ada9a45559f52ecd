// The client component's outside texts: a connection string given at launch ("-CONNEXION="), read
// with the installation's key and with a key made from the input, and the system account file.
#include "FuzzSupport.h"

#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"

#include <QFile>

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    static const QByteArray cle = ChaineConnexion::CleDepuisTexte(QStringLiteral("cle-de-test"));
    Essayer([&] { ChaineConnexion::Decrypter(texte, cle); });
    Essayer([&] { ChaineConnexion::Decrypter(texte, ChaineConnexion::CleDepuisTexte(texte.left(16))); });
    // A string that decrypts, with the input as its fields, must read back.
    Essayer([&] {
        TChaineConnexion chaine;
        chaine.CodeDossier = texte;
        chaine.BDD = texte.left(8);
        ChaineConnexion::Decrypter(ChaineConnexion::Crypter(chaine, cle), cle);
    });

    const QString chemin = FuzzSupport::Fichier(data, size, QStringLiteral("compte.conf"));
    QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner);
    Essayer([&] { CompteSysteme::Lire(chemin); });
    return 0;
}
