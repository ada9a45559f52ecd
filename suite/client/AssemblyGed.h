#pragma once

#include "suite/client/service/FilService.h"

#include <functional>

class IRegistreNet;
class TConnexionClient;
class TDocumentsPaie;
class TObjetNet;
class TStockDocuments;
class TTypeNet;

// The document store's types of the component's assembly ("QELVeyClientCOM.Ged").
void DeclarerGed(IRegistreNet &Registre);

// What the payroll service's document members work on: its session, the store over it and the
// payroll product's documents in that store.
struct TDocumentsServicePaie
{
    TConnexionClient &Connexion;
    TStockDocuments &Stock;
    TDocumentsPaie &Documents;
};
using TAccesDocumentsPaie = std::function<TDocumentsServicePaie(TObjetNet &)>;

// Adds to the payroll service's type its members over the store: the nodes of the DSN files and
// return reports, the move of a deposited DSN file into the history, the payroll documents found by
// criteria, the templates and the partner's documents and token. The store's records must be declared.
void DeclarerDocumentsPaie(TTypeNet &Type, TAccesDocumentsPaie Acces);

// The manual filing's chooser across the component's service: in the service, the store asks the
// program (QuestionService, set by the service); in the program, RepondreChoixClassement shows the
// chooser and gives the answer.
using TQuestionService = FilService::TMessageFil (*)(const FilService::TMessageFil &);
void DefinirQuestionService(TQuestionService Question);
FilService::TMessageFil RepondreChoixClassement(const FilService::TMessageFil &Question);
