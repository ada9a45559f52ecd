// A store's filing run in a process of its own, for the test that kills it between its file written
// and its rows committed: arguments account file, server, base, dossier, node and file to file; the
// password of the collaborator "A" on standard input. Once the rows are inserted and the file has its
// final name, it prints "avant validation" and its session's id, and waits for standard input to end,
// which never comes before the test kills it. Exit code 1 when the filing failed before that point.

#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/StockDocuments.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7) {
        std::cerr << "usage: AideClassement account-file server base dossier node file < password"
                  << std::endl;
        return 2;
    }
    std::string motDePasse;
    std::getline(std::cin, motDePasse);
    TConnexionClient cnx(arguments[1]);
    if (!cnx.Connect(u"A"_s, QString::fromStdString(motDePasse), arguments[2], arguments[3])) {
        std::cerr << cnx.ErrMsgComplet().toStdString() << std::endl;
        return 1;
    }
    TStockDocuments stock(cnx);
    if (!stock.SetCodeDossier(arguments[4])) {
        std::cerr << cnx.ErrMsgComplet().toStdString() << std::endl;
        return 1;
    }
    stock.AvantValidation = [](TMariaDBConnexion &Session) {
        std::cout << "avant validation " << Session.IdSession() << std::endl;
        std::string reste;
        while (std::getline(std::cin, reste)) {
        }
    };
    TDocumentStocke document;
    document.ArbogedId = arguments[5].toLongLong();
    document.DocNom = u"bulletin"_s;
    document.DateCreation = u"20240131120000"_s;
    document.Criteres = {{u"TYPEDOC"_s, {}, u"BULLETIN"_s}};
    if (stock.Ajouter(document, arguments[6]) == 0) {
        std::cerr << cnx.ErrMsgComplet().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
