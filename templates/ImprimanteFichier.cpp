/*
 * Writes a print run as a series of template files, one per page. DebutDocument keeps the base
 * name and header and opens page 1, NouvellePage closes one file and opens the next with the same
 * header, and Imprimer appends records to the open file. Base "f" gives "f.mqt1", then "f.mqt2".
 */
#include "templates/ImprimanteFichier.h"

#include "base/Exception.h"

using namespace Qt::StringLiterals;

QString TIVFImprimante::NomPage(int Numero) const
{
    return NomFichier + u".mqt"_s + QString::number(Numero);
}

void TIVFImprimante::OuvrirPage()
{
    auto fichier = std::make_unique<QFile>(NomPage(NbPages));
    if (!fichier->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(
            u"Création du fichier impossible : %1 (%2)"_s.arg(fichier->fileName(), fichier->errorString()));
    FB = std::move(fichier);
    EcrireEnteteEtat(*FB, Header);
}

void TIVFImprimante::DebutDocument(const QString &Nom, const TEnregHeader &H)
{
    FinDocument();
    NomFichier = Nom;
    Header = H;
    NbPages = 1;
    OuvrirPage();
}

void TIVFImprimante::NouvellePage()
{
    FinDocument();
    ++NbPages;
    OuvrirPage();
}

void TIVFImprimante::FinDocument()
{
    if (!FB)
        return;
    // The file is closed and released before the error is raised, so a failed write leaves no page
    // open and a second call returns at once.
    const bool ecrit = FB->flush();
    FB->close();
    const QString nom = FB->fileName();
    FB.reset();
    if (!ecrit)
        throw EInOutError(u"Écriture du fichier impossible : %1"_s.arg(nom));
}

void TIVFImprimante::Imprimer(const TCComposant &Composant)
{
    if (!FB)
        throw EInOutError(u"Aucun fichier de page ouvert"_s);
    Composant.Ecrire(*FB);
}
