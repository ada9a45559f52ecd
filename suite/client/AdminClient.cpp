// The client component's administration command: creates its base, cabinets, dossiers, banks,
// collaborators, rights and payroll parameters, writes the system account file and sets passwords.
// Passwords are read from the terminal (without echo) or from standard input, never from the
// command line, where other users could see them.

#include "suite/client/AdministrationClient.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Messages go to standard error in the terminal's own encoding, which leaves standard output
// unused by the commands here.
void Ecrire(const QString &Texte)
{
    std::cerr << Texte.toLocal8Bit().constData() << std::endl;
}

// One line of standard input; at a terminal, asked for and typed without echo.
QString LireMotDePasse(const QString &Invite)
{
    // Decides between two ways of reading: at a terminal the prompt is shown and echo is switched
    // off, while from a pipe or a file the line is read without either.
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios ancien{};
    if (terminal) {
        std::cerr << Invite.toLocal8Bit().constData() << std::flush;
        ::tcgetattr(STDIN_FILENO, &ancien);
        // Changes a copy, so that ancien keeps the settings to put back after the reading. Only
        // the echo flag differs; line editing goes on working. TCSAFLUSH also discards what was
        // typed before the prompt.
        termios sansEcho = ancien;
        sansEcho.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho);
    }
    std::string ligne;
    std::getline(std::cin, ligne);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &ancien);
        // The Enter key was not echoed either, so the line is ended by hand.
        std::cerr << std::endl;
    }
    QString texte = QString::fromUtf8(ligne.data(), qsizetype(ligne.size()));
    // getline removes only the '\n': a piped line ending in "\r\n" would otherwise leave a '\r' as
    // the last character of the password.
    if (texte.endsWith(u'\r'))
        texte.chop(1);
    // Overwrites the bytes that were read, and has to come after the conversion, which would
    // otherwise yield only null characters.
    std::fill(ligne.begin(), ligne.end(), '\0');
    return texte;
}

// Turns the repeated --valeur options into columns and values. Only the first equals sign
// separates, so "ppc_x=a=b" gives PPC_X with the value "a=b". The column is trimmed and put in
// upper case, the value is kept as typed, and the last of several values for one column wins.
QVariantHash Valeurs(const QStringList &Options)
{
    QVariantHash valeurs;
    for (const QString &option : Options) {
        const qsizetype egal = option.indexOf(u'=');
        // Refuses both a missing equals sign (-1) and one in first place (0), which would leave no
        // column name.
        if (egal <= 0)
            throw Exception(u"Valeur attendue sous la forme COLONNE=VALEUR : %1"_s.arg(option));
        valeurs.insert(option.left(egal).trimmed().toUpper(), option.mid(egal + 1));
    }
    return valeurs;
}

// Shown when no command is given, after an unknown command and in the --help text. Executer tests
// the command names on its own, so a command added there has to be added here too.
const char *const Usage =
    "Commandes :\n"
    "  compte-systeme LOGIN                  écrit le fichier du compte système (mot de passe lu), avec le\n"
    "                                        serveur et la base du composant (--serveur, --base) et, sur\n"
    "                                        cette machine, la socket du serveur et son utilisateur système\n"
    "                                        (--socket, --serveur-utilisateur)\n"
    "  installation                          inscrit le serveur et la base du composant (--serveur, --base,\n"
    "                                        --socket, --serveur-utilisateur) dans le fichier du compte\n"
    "                                        système, les seuls que son service connecte\n"
    "  compte-utilisateur UTILISATEUR COLLABORATEUR\n"
    "                                        associe l'utilisateur du système (nom ou uid) au collaborateur "
    ":\n"
    "                                        ses programmes ouvrent sans connexion la chaîne de lancement\n"
    "                                        de ce collaborateur chiffrée par la clé de l'installation\n"
    "  retirer-compte-utilisateur UTILISATEUR\n"
    "  cle-chiffrement                       crée la clé des chaînes de connexion ($QEL_VEYCLIENT_CLE)\n"
    "  creer-base                            crée la base du composant ou la complète\n"
    "  cabinet CODE NOM                      ajoute un cabinet\n"
    "  dossier CODE NOM CABINET              ajoute un dossier au cabinet\n"
    "  banque DOSSIER                        ajoute une banque au dossier (--valeur BQ_...=...)\n"
    "  collaborateur CODE NOM PRENOM         ajoute un collaborateur (--niveau N)\n"
    "  mot-de-passe CODE                     définit le mot de passe du collaborateur (mot de passe lu)\n"
    "  bloquer CODE | debloquer CODE         bloque ou rétablit l'accès du collaborateur (debloquer remet\n"
    "                                        aussi à zéro ses échecs de connexion)\n"
    "  droit-cabinet COLLABORATEUR CABINET   donne un droit sur le cabinet\n"
    "  droit-dossier COLLABORATEUR DOSSIER   donne un droit sur le dossier\n"
    "  retirer-droit-cabinet COLLABORATEUR CABINET\n"
    "  retirer-droit-dossier COLLABORATEUR DOSSIER\n"
    "  droit-administration COLLABORATEUR    donne le droit de créer et mettre à jour les bases de ses\n"
    "                                        dossiers par le composant\n"
    "  retirer-droit-administration COLLABORATEUR\n"
    "  portefeuille COLLABORATEUR DOSSIER    met le dossier dans le portefeuille du collaborateur\n"
    "  parametres-paie CABINET               paramètres de paie du cabinet (--valeur PPC_...=...)\n"
    "  adresse CLE VALEUR                    réglage du composant : REPERTOIRE_COMMUN, CORVANE, ZENDESK...,\n"
    "                                        et pour les échecs de connexion CONNEXION_DELAI_MS (1000),\n"
    "                                        CONNEXION_DELAI_MAX_MS (30000), CONNEXION_ECHECS_MAX (10)\n";

// Runs one command and returns the exit code: 0 when done, 2 when the command is missing or
// unknown. Other failures leave as exceptions, which main turns into 1. The commands that only
// touch the account file or the key return early; the rest share one TAdministrationClient.
int Executer(const QCommandLineParser &Parser)
{
    const QStringList arguments = Parser.positionalArguments();
    if (arguments.isEmpty()) {
        Ecrire(QString::fromUtf8(Usage));
        return 2;
    }
    const QString commande = arguments.first();
    const QStringList args = arguments.mid(1);
    // Demands the exact number of arguments and must run before any args.at, which needs a valid
    // index. "dossier A1 Nom" has two where three are needed, so it raises "dossier attend 3
    // argument(s)".
    const auto exiger = [&](qsizetype nombre) {
        if (args.size() != nombre)
            throw Exception(u"%1 attend %2 argument(s)"_s.arg(commande).arg(nombre));
    };
    const QString cheminCompte =
        Parser.value(u"config"_s).isEmpty() ? CompteSysteme::CheminParDefaut() : Parser.value(u"config"_s);
    if (commande == u"compte-systeme"_s || commande == u"installation"_s) {
        // The installation's server and base, the only ones its service connects, with the account.
        TCompteSysteme compte;
        // compte-systeme fills a new account without reading the existing file, while installation
        // starts from the one stored there and so keeps its login, password and user associations.
        if (commande == u"compte-systeme"_s) {
            exiger(1);
            compte.Login = args.at(0);
            compte.Password = LireMotDePasse(u"Mot de passe du compte système : "_s);
        } else {
            exiger(0);
            compte = CompteSysteme::Lire(cheminCompte);
        }
        // Written on both paths, even when the options are left out: installation without
        // --serveur stores the default localhost:3306 over the earlier server.
        compte.Serveur = Parser.value(u"serveur"_s);
        compte.Base = Parser.value(u"base"_s);
        // The server on this host, authenticated by its socket and the system user it runs as.
        if (Parser.isSet(u"socket"_s) || Parser.isSet(u"serveur-utilisateur"_s)) {
            // Giving either option sets both fields, so the one left out becomes empty and the
            // pair is incomplete. With neither option, installation keeps the pair read from the
            // file.
            compte.Socket = Parser.value(u"socket"_s);
            compte.UtilisateurServeur = Parser.value(u"serveur-utilisateur"_s);
        }
        CompteSysteme::Ecrire(cheminCompte, compte);
        // Read back as the service reads it: a socket without its user, or the reverse, is refused now.
        CompteSysteme::Lire(cheminCompte);
        // The returned value is not used; the call is made only for its check of the account.
        CompteSysteme::UidServeur(compte);
        return 0;
    }
    if (commande == u"compte-utilisateur"_s || commande == u"retirer-compte-utilisateur"_s) {
        const bool ajout = commande == u"compte-utilisateur"_s;
        exiger(ajout ? 2 : 1);
        // Reads the whole account, changes one association and writes it all back, so the other
        // settings stay in the file.
        TCompteSysteme compte = CompteSysteme::Lire(cheminCompte);
        if (ajout)
            compte.Collaborateurs.insert(args.at(0), args.at(1));
        else if (compte.Collaborateurs.remove(args.at(0)) == 0)
            throw Exception(u"L'utilisateur %1 n'est associé à aucun collaborateur"_s.arg(args.at(0)));
        // Not reached when there was nothing to remove: the exception above leaves the file
        // unwritten.
        CompteSysteme::Ecrire(cheminCompte, compte);
        return 0;
    }
    if (commande == u"cle-chiffrement"_s) {
        exiger(0);
        ChaineConnexion::CreerCle(ChaineConnexion::CheminCle());
        return 0;
    }
    // Parsed for each remaining command, so a malformed --valeur stops even one that does not use
    // these columns, and does so before the account file is read.
    const QVariantHash valeurs = Valeurs(Parser.values(u"valeur"_s));
    // The server and base passed here come from the options, with their defaults when left out,
    // and not from the fields stored in the account file. An installation on another server
    // therefore needs --serveur on these commands too.
    TAdministrationClient admin(CompteSysteme::Lire(cheminCompte), Parser.value(u"serveur"_s),
                                Parser.value(u"base"_s));
    if (commande == u"creer-base"_s) {
        exiger(0);
        admin.CreerBase();
    } else if (commande == u"cabinet"_s) {
        exiger(2);
        admin.AjouterCabinet(args.at(0), args.at(1), valeurs);
    } else if (commande == u"dossier"_s) {
        exiger(3);
        admin.AjouterDossier(args.at(0), args.at(1), args.at(2), valeurs);
    } else if (commande == u"banque"_s) {
        exiger(1);
        admin.AjouterBanque(args.at(0), valeurs);
    } else if (commande == u"collaborateur"_s) {
        exiger(3);
        // An omitted --niveau gives "0", which converts; ok is false only for a text that is not
        // an integer, such as "abc".
        bool ok = false;
        const int niveau = Parser.value(u"niveau"_s).toInt(&ok);
        if (!ok)
            throw Exception(u"Niveau invalide : %1"_s.arg(Parser.value(u"niveau"_s)));
        admin.AjouterCollaborateur(args.at(0), args.at(1), args.at(2), niveau, valeurs);
    } else if (commande == u"mot-de-passe"_s) {
        // The count is checked before the password is asked for. A password typed after the code
        // would make two arguments and be refused here.
        exiger(1);
        admin.DefinirMotDePasse(args.at(0), LireMotDePasse(u"Mot de passe de %1 : "_s.arg(args.at(0))));
    } else if (commande == u"bloquer"_s || commande == u"debloquer"_s) {
        exiger(1);
        // One method serves both commands: true blocks, false restores.
        admin.Bloquer(args.at(0), commande == u"bloquer"_s);
    } else if (commande == u"droit-cabinet"_s) {
        exiger(2);
        admin.DonnerDroitCabinet(args.at(0), args.at(1));
    } else if (commande == u"droit-dossier"_s) {
        exiger(2);
        admin.DonnerDroitDossier(args.at(0), args.at(1));
    } else if (commande == u"retirer-droit-cabinet"_s) {
        exiger(2);
        admin.RetirerDroitCabinet(args.at(0), args.at(1));
    } else if (commande == u"retirer-droit-dossier"_s) {
        exiger(2);
        admin.RetirerDroitDossier(args.at(0), args.at(1));
    } else if (commande == u"droit-administration"_s) {
        exiger(1);
        admin.DonnerDroitAdministration(args.at(0));
    } else if (commande == u"retirer-droit-administration"_s) {
        exiger(1);
        admin.RetirerDroitAdministration(args.at(0));
    } else if (commande == u"portefeuille"_s) {
        exiger(2);
        admin.AjouterPortefeuille(args.at(0), args.at(1));
    } else if (commande == u"parametres-paie"_s) {
        exiger(1);
        admin.DefinirParametresPaie(args.at(0), valeurs);
    } else if (commande == u"adresse"_s) {
        exiger(2);
        admin.DefinirAdresse(args.at(0), args.at(1));
    } else {
        // Reached only once the account file has been read, so a problem raised there is reported
        // in place of the unknown command.
        Ecrire(u"Commande inconnue : %1\n"_s.arg(commande) + QString::fromUtf8(Usage));
        return 2;
    }
    // Printed only after the command has succeeded, since an exception skips this loop; warnings
    // do not change the exit code.
    for (const QString &avertissement : admin.Avertissements())
        Ecrire(u"Avertissement : "_s + avertissement);
    return 0;
}

} // namespace

// Declares the options, then hands the parsed line to Executer and turns its exceptions into a
// message and exit code 1, apart from the 2 used for a wrong command.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Administration du composant client"_s);
    parser.addHelpOption();
    parser.addOption({u"config"_s, u"Fichier du compte système (0600)."_s, u"fichier"_s});
    parser.addOption(
        {u"serveur"_s, u"Serveur MariaDB, hôte ou hôte:port."_s, u"adresse"_s, u"localhost:3306"_s});
    parser.addOption({u"base"_s, u"Base du composant."_s, u"nom"_s, u"QELVEYCLIENT"_s});
    // This option and the next have no default, so that Executer can tell with isSet whether they
    // were given.
    parser.addOption(
        {u"socket"_s, u"Socket Unix du serveur de l'installation sur cette machine."_s, u"chemin"_s});
    parser.addOption({u"serveur-utilisateur"_s,
                      u"Utilisateur du système (nom ou uid) sous lequel tourne ce serveur."_s,
                      u"utilisateur"_s});
    parser.addOption({u"niveau"_s, u"Niveau du collaborateur."_s, u"n"_s, u"0"_s});
    parser.addOption({u"valeur"_s, u"Colonne supplémentaire, COLONNE=VALEUR (répétable)."_s, u"valeur"_s});
    parser.addPositionalArgument(u"commande"_s, QString::fromUtf8(Usage));
    // Ends the program itself on --help or an unknown option, so Executer sees only options that
    // were declared.
    parser.process(application);
    try {
        return Executer(parser);
    } catch (const std::exception &e) {
        Ecrire(u"Erreur : "_s + QString::fromUtf8(e.what()));
        return 1;
    }
}
