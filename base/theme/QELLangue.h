#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Translation of the program's texts through a dictionary: each row holds a context, the source
// text, then one column per language (language 1 first).
namespace QELLangue {

// The translation of Chaine in its context into language Index. Index 0 is the program's own
// language: Chaine unchanged, no dictionary needed. Texts without a translation come back as they
// are. Raises Exception "Aucun dictionnaire de défini, traduction impossible !" when a
// translation is asked and no dictionary source was given.
QString Traduire(const QString &Contexte, const QString &Chaine, quint8 Index);

// Gives the dictionary's rows (none: no dictionary); they are loaded on the next translation
// asked. Rows whose key collides with an earlier one are left out and reported to the log.
void DefinirSourceDictionnaire(const std::optional<QList<QStringList>> &Lignes);

// Gives the rows of a dictionary file as the source: UTF-8 text, one row a line, its columns separated
// by ";" (context, source text, then language 1, 2...), the first line naming the columns. A missing or
// unreadable file gives no dictionary (false, logged).
bool ChargerDictionnaire(const QString &Fichier);

} // namespace QELLangue
