#pragma once

#include <QString>

class QWidget;

// The preview of a report file the payroll service produced (a PDF file in the temporary folder):
// shown modally under its title, then deleted, also when it cannot be read.
namespace ApercuEdition {

void Afficher(const QString &Titre, const QString &Fichier, QWidget *Parent = nullptr);

} // namespace ApercuEdition
