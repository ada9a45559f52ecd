#pragma once

#include "templates/FichierMQT.h"

#include <QString>
#include <QStringList>

// A template as plain text, one line per header, band or element: the kind, then name=value pairs
// ("label x=40 y=40 l=300 h=30 texte=\"Bulletin\" police=Arial taille=16"). Every field of every
// record has its pair, so a template described and built again is the same file.
namespace DescriptionModele {

QStringList Decrire(const TEnregHeader &Header, const TListeBandes &Bandes);
// Builds the header, the bands and the elements (the elements joined to their bands). Raises
// Exception naming the line for a kind, a name or a value it does not know.
void Construire(const QStringList &Lignes, TEnregHeader &Header, TListeBandes &Bandes,
                TListeComposants &Composants);
// The template file Modele built from the description file Description (UTF-8). Raises Exception when
// the description cannot be read.
void EcrireModele(const QString &Description, const QString &Modele);

} // namespace DescriptionModele
