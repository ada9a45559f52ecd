#pragma once

// The structure files (".STRUCT") that describe a database: a "#STRUCTURE" line carrying the
// version, the column lines, a "#INDEX" line and the index lines, a "#TABLES" line and the table
// names. This reads the sections; what a line of a section means is its reader's.

#include <QString>
#include <QStringList>

#include <functional>

namespace LectureStructure {

enum class TSection { Champs, Index, Tables };

// Goes through the lines, each one trimmed of blanks and control characters (the program's
// older files may end lines with them), empty ones skipped: the "#STRUCTURE" line goes to
// Version and opens the columns, "#INDEX" and "#TABLES" open their sections, every other line goes to
// Ligne with the section it stands in (the columns until a heading says otherwise).
void Parcourir(const QStringList &Lignes, const std::function<void(const QString &)> &Version,
               const std::function<void(TSection, const QString &)> &Ligne);

} // namespace LectureStructure
