// A collaborator's own program speaking the component service's wire directly, which a test runs as
// another system user: one request per line read on standard input, fields separated by tabs, one
// answer per line on standard output.
//   creer TYPE                      -> "OK #<id>" or "NON <message>"
//   appeler ID METHODE ARG...       -> "OK <value>" or "NON <message>"
//   lire ID PROPRIETE               -> idem
// An argument is "s:text", "b:true"/"b:false", "i:<int32>", "p:<product>" or "o:<id>" (an object of the
// connection, of the type its creation answered). A value answered prints as its text, "true"/"false", its
// number,
// "#<id>" for an object, "null" for none.
#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace FilService;
using namespace Qt::StringLiterals;

namespace {

QString Texte(const TValeurFil &Valeur)
{
    if (const auto *t = std::get_if<QString>(&Valeur))
        return *t;
    if (const auto *b = std::get_if<bool>(&Valeur))
        return *b ? u"true"_s : u"false"_s;
    if (const auto *i = std::get_if<qint32>(&Valeur))
        return QString::number(*i);
    if (const auto *i = std::get_if<qint64>(&Valeur))
        return QString::number(*i);
    if (const auto *o = std::get_if<TObjetFil>(&Valeur))
        return u"#"_s + QString::number(o->Id);
    return u"null"_s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s <socket>\n", argv[0]);
        return 2;
    }
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, argv[1], sizeof adresse.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0) {
        std::printf("NON service injoignable : %s\n", std::strerror(errno));
        return 1;
    }
    QHash<quint64, QString> types;
    std::string ligne;
    while (std::getline(std::cin, ligne)) {
        const QStringList champs = QString::fromStdString(ligne).split(u'\t');
        TMessageFil requete;
        const QString &verbe = champs.at(0);
        if (verbe == u"creer"_s && champs.size() == 2) {
            requete = {RequeteFil::Creer, champs.at(1), qint64(NumeroSignature({}))};
        } else if (verbe == u"lire"_s && champs.size() == 3) {
            const quint64 id = champs.at(1).toULongLong();
            requete = {RequeteFil::Lire, TObjetFil{id, types.value(id)}, champs.at(2), false};
        } else if (verbe == u"appeler"_s && champs.size() >= 3) {
            const quint64 id = champs.at(1).toULongLong();
            QStringList parametres;
            TMessageFil arguments;
            for (const QString &a : champs.mid(3)) {
                const QString v = a.mid(2);
                if (a.startsWith(u"s:"_s)) {
                    parametres << u"System.String"_s;
                    arguments << v;
                } else if (a.startsWith(u"b:"_s)) {
                    parametres << u"System.Boolean"_s;
                    arguments << (v == u"true"_s);
                } else if (a.startsWith(u"p:"_s)) {
                    parametres << u"QELVeyClientCOM.TypeProduit"_s;
                    arguments << qint32(v.toInt());
                } else if (a.startsWith(u"i:"_s)) {
                    parametres << u"System.Int32"_s;
                    arguments << qint32(v.toInt());
                } else {
                    parametres << types.value(v.toULongLong());
                    arguments << TObjetFil{v.toULongLong(), types.value(v.toULongLong())};
                }
            }
            requete = {RequeteFil::Appeler, TObjetFil{id, types.value(id)}, champs.at(2),
                       qint64(NumeroSignature(parametres))};
            requete << arguments;
        } else {
            std::printf("NON commande inconnue\n");
            std::fflush(stdout);
            continue;
        }
        try {
            Envoyer(fd, requete);
            const std::optional<TMessageFil> reponse = Recevoir(fd);
            if (!reponse) {
                std::printf("NON connexion fermée\n");
                return 1;
            }
            const bool ok = !reponse->isEmpty() && reponse->front() == TValeurFil(true);
            const QString valeur = reponse->size() > 1 ? Texte(reponse->at(1)) : QString();
            if (ok && verbe == u"creer"_s)
                if (const auto *o = std::get_if<TObjetFil>(&reponse->at(1)))
                    types.insert(o->Id, o->Type);
            std::printf("%s %s\n", ok ? "OK" : "NON", qPrintable(valeur.simplified()));
        } catch (const std::exception &e) {
            std::printf("NON %s\n", e.what());
        }
        std::fflush(stdout);
    }
    ::close(fd);
    return 0;
}
