#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class TEntiteBase;

// Copies into Cible every property of its class that the class of Source also has under the same
// name, in the stored form (a date as its DSN text, an entered amount as its text), so that a text
// that does not read as a date still comes across unchanged. Id, the computed properties and those
// named in Exclues are left alone. The setters run: call it inside an initialisation to leave Cible
// not modified.
void CopierProprietesHomonymes(const TEntiteBase &Source, TEntiteBase &Cible,
                               const QList<QStringView> &Exclues = {});

// The letters a to z in capitals, every other character as it is (accented letters included): the
// form of names in display texts.
QString MajusculesAscii(QString Texte);
