#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The outside files the report component prints, read into rows. Both raise std::runtime_error with a
// clear message on input they cannot take; neither ever resolves anything outside the bytes given.
namespace LectureEditions {

// A DSN file, one rubric a line ("code,'value'", CR LF or LF; UTF-8, else Latin-1): one row per
// non-blank line: its number, the rubric and the value, or an empty rubric and the line as it stands.
QList<QStringList> LignesDsn(const QByteArray &Octets);

// The elements of a partial-activity statement's employee, in column order.
const QStringList &ElementsActivitePartielle();
// A partial-activity statement (FICHIER / LISTESALARIE / SALARIE): one row per employee, the
// elements' texts in the order above. Raises for a document that is not well formed or whose root is
// not FICHIER.
QList<QStringList> SalariesActivitePartielle(const QByteArray &Xml);

} // namespace LectureEditions
