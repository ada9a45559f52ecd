// qel_calc: the stand-in calculation service on a loopback port.
#include "suite/calc/ServiceCalcul.h"

#include "base/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Exits with 2 for a state that is not an integer, with 1 when the port is invalid or listening
// fails, and otherwise with the event loop's result.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(u"Service de calcul de démonstration"_s);
    options.addHelpOption();
    const QCommandLineOption adresse(u"adresse"_s, u"Adresse d'écoute (127.0.0.1 par défaut)"_s, u"adresse"_s,
                                     u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"Port d'écoute (0 : un port libre)"_s, u"port"_s, u"0"_s);
    const QCommandLineOption fichier(u"etats"_s, u"Fichier JSON des états, relu à chaque demande"_s,
                                     u"fichier"_s);
    const QCommandLineOption communication(u"communication"_s, u"État de la communication (0 ou 1)"_s,
                                           u"etat"_s);
    const QCommandLineOption programme(u"programme"_s, u"État de la version du programme (0 ou 1)"_s,
                                       u"etat"_s);
    const QCommandLineOption parametrage(u"parametrage"_s, u"État du paramétrage (0 ou 1)"_s, u"etat"_s);
    options.addOptions({adresse, port, fichier, communication, programme, parametrage});
    options.process(application);

    QTextStream erreur(stderr);
    TServiceCalcul service;
    TEtatsCalcul etats;
    // The pointers lead into etats, so an option left out keeps its default of 1.
    for (const auto &[option, etat] :
         {std::pair{&communication, &etats.CommunicationEtat}, std::pair{&programme, &etats.ProgrammeEtat},
          std::pair{&parametrage, &etats.ParametrageEtat}}) {
        if (!options.isSet(*option))
            continue;
        bool ok = false;
        *etat = options.value(*option).toInt(&ok);
        if (!ok) {
            erreur << "qel_calc: état invalide pour --" << option->names().constFirst() << "\n";
            return 2;
        }
    }
    service.SetEtats(etats);
    // The file wins over the options member by member: --communication 0 still holds when the file
    // has no CommunicationEtat.
    service.SetFichierEtats(options.value(fichier));
    bool ok = false;
    // Read as a wider number so that the range is checked before the cast: 70000 would otherwise
    // wrap to port 4464. A negative number or a text clears ok.
    const uint numero = options.value(port).toUInt(&ok);
    TServeurCalcul serveur(service);
    if (!ok || numero > 65535 || !serveur.Ecouter(options.value(adresse), quint16(numero))) {
        erreur << "qel_calc: écoute impossible sur " << options.value(adresse) << ":" << options.value(port)
               << "\n";
        return 1;
    }
    // With port 0 the system chooses, so the real port is asked of the server. Qt::endl flushes,
    // so that a program reading the output through a pipe gets the line before the event loop
    // starts.
    QTextStream(stdout) << "qel_calc: port " << serveur.serverPort() << Qt::endl;
    return application.exec();
}
