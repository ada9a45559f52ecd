#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TRapport;

// The layout of a printable text list: on every page the title at the top, the lines below it, and a
// footer with the date, "- " and the time on the left and "Page - " with the page number on the
// right. A line that is "#SDP" once trimmed is not printed and starts a new page for the lines that
// follow it. Lines wider than the page are wrapped, at blanks where they can be.
namespace MiseEnPageTexte {

inline const QString SautDePage = QStringLiteral("#SDP");

// Lays out the list into the report (emptied first), stamped with Moment.
void MettreEnPage(TRapport &Rapport, const QString &Titre, const QStringList &Lignes,
                  const QDateTime &Moment = QDateTime::currentDateTime());

} // namespace MiseEnPageTexte
