// The production stand-in's command: one pass over the dossiers, or a pass every few seconds with
// --boucle. It reaches the server with the system account of the component's 0600 file, so that no
// password travels on its command line.
#include "base/QELException.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"
#include "suite/production/Production.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

// Goes to the error output in the locale's encoding and is flushed line by line, so a looping run
// shows its messages as each pass ends.
void Ecrire(const QString &Texte)
{
    std::cerr << Texte.toLocal8Bit().constData() << std::endl;
}

// Gives 0 when no dossier failed, else 1. A failure inside one dossier is kept in the report and
// the next dossier still runs; a failure outside that loop (connection, common bases, list of
// dossiers) leaves as an exception and ends the pass.
int Passe(TProduction &Production, const TParametresProduction &Parametres, const QString &BaseClient,
          const QStringList &Codes)
{
    // The pass reads the common bases and the dossiers' bases with the system account: nothing
    // planted there may run with its rights.
    TMariaDBParametres serveur = Parametres.Serveur;
    // No base is selected, since this one connection serves the checks of the common bases and of
    // each dossier's two bases.
    serveur.Base.clear();
    TMariaDBConnexion controle;
    controle.Connecter(serveur);
    ComptesCollaborateurs::ControlerBasesCommunes(controle);
    TBilanProduction bilan;
    for (const auto &[code, adrId] : Production.Dossiers(BaseClient))
        if (Codes.isEmpty() || Codes.contains(code, Qt::CaseInsensitive)) {
            try {
                // Must stay ahead of TraiterDossier: if it throws, the catch below records the
                // dossier, which is then not processed in this pass.
                ComptesCollaborateurs::ControlerBases(
                    controle, {Parametres.PrefixePaie + code, Parametres.PrefixeDsn + code},
                    u"Les bases du dossier %1"_s.arg(code));
                Production.TraiterDossier(code, adrId, bilan);
            } catch (const std::exception &e) {
                const auto *ex = dynamic_cast<const Exception *>(&e);
                bilan.Erreurs << code + u" : "_s + (ex ? ex->Message() : QString::fromUtf8(e.what()));
            }
        }
    for (const QString &erreur : std::as_const(bilan.Erreurs))
        Ecrire(u"Erreur : "_s + erreur);
    // A pass that had nothing to do prints no summary, so a loop does not fill the output.
    if (bilan.BulletinsCalcules + bilan.DsnCalculees + bilan.DsnGenerees + bilan.DsnEnErreur > 0)
        Ecrire(
            u"Production : %1 bulletin(s) calculé(s), %2 DSN calculée(s), %3 DSN générée(s), %4 en erreur"_s
                .arg(bilan.BulletinsCalcules)
                .arg(bilan.DsnCalculees)
                .arg(bilan.DsnGenerees)
                .arg(bilan.DsnEnErreur));
    return bilan.Erreurs.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Production de paie : bulletins, calcul et génération des DSN demandés"_s);
    parser.addHelpOption();
    parser.addOption({u"config"_s, u"Fichier du compte système (0600)."_s, u"fichier"_s});
    parser.addOption(
        {u"serveur"_s, u"Serveur MariaDB, hôte ou hôte:port."_s, u"adresse"_s, u"localhost:3306"_s});
    parser.addOption({u"base"_s, u"Base du composant client."_s, u"nom"_s, u"QELVEYCLIENT"_s});
    parser.addOption({u"sortie"_s, u"Dossier des fichiers DSN générés."_s, u"dossier"_s});
    parser.addOption({u"assemblies"_s, u"Dossier du composant DSN."_s, u"dossier"_s});
    parser.addOption({u"commun"_s, u"Dossier commun (structures des bases)."_s, u"dossier"_s});
    parser.addOption({u"boucle"_s, u"Une passe toutes les N secondes, jusqu'à l'arrêt."_s, u"N"_s});
    parser.addPositionalArgument(u"dossiers"_s, u"Codes des dossiers (tous par défaut)."_s);
    // Ends the process by itself on --help or an unknown option; nothing below runs then.
    parser.process(application);
    try {
        TParametresProduction p;
        p.Serveur = ParametresServeur(parser.value(u"config"_s), parser.value(u"serveur"_s));
        p.RepertoireDsn = parser.value(u"sortie"_s);
        p.RepertoireAssemblies = parser.value(u"assemblies"_s);
        p.RepertoireCommun = parser.value(u"commun"_s);
        // Production takes its own copy of the settings: a field of p changed after this line
        // would reach Passe but not production.
        TProduction production(p);
        bool ok = false;
        // Without --boucle the value is empty and ok is false, hence the isSet test beside it:
        // "--boucle 0" and "--boucle abc" are refused, an absent option is not.
        const int secondes = parser.value(u"boucle"_s).toInt(&ok);
        if (parser.isSet(u"boucle"_s) && (!ok || secondes <= 0))
            throw Exception(u"Délai invalide : %1"_s.arg(parser.value(u"boucle"_s)));
        if (!parser.isSet(u"boucle"_s))
            return Passe(production, p, parser.value(u"base"_s), parser.positionalArguments());
        // Passe's result is dropped, so a failed dossier does not stop the loop, whereas an
        // exception that leaves Passe ends the process with 1. The delay runs from the end of a
        // pass: with N at 30 and a pass of 40 seconds, passes start 70 seconds apart.
        for (;;) {
            Passe(production, p, parser.value(u"base"_s), parser.positionalArguments());
            QThread::sleep(secondes);
        }
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Ecrire(u"Erreur : "_s + (ex ? ex->Message() : QString::fromUtf8(e.what())));
        return 1;
    }
}
