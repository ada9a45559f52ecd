#pragma once

#include "templates/FichierMQT.h"

#include <QFile>
#include <QString>

#include <memory>

// The print-to-file device: every printed page becomes a template file of its own, named after a base
// name, ".mqt" and the page number, holding the template's header and the records of the bands and
// elements printed on that page.
class TIVFImprimante
{
public:
    // Number of the page file being written, from 1; -1 before the first document.
    int NbPages = -1;
    QString NomFichier;
    TEnregHeader Header;

    // Opens page file 1 of a document.
    void DebutDocument(const QString &Nom, const TEnregHeader &H);
    void NouvellePage();
    void FinDocument();
    // Appends the element's record to the current page file.
    void Imprimer(const TCComposant &Composant);
    // The name of page file N.
    QString NomPage(int Numero) const;

private:
    void OuvrirPage();

    std::unique_ptr<QFile> FB;
};
