#pragma once

#include "base/MAPCollection.h"

#include <QString>
#include <memory>

// Names the return addresses of a stack trace from the linker map file of the program.
class TQELExceptionAnalyzer
{
public:
    // Loads the map file; a missing file raises an Exception naming it.
    explicit TQELExceptionAnalyzer(const QString &fichierMap);
    ~TQELExceptionAnalyzer();

    // `pile` holds addresses separated by blanks ("$401A2B" or decimal); each one the map can name
    // gives one line "symbol : $displacement (ligne L, debut fonction ligne S)" ended by CR LF.
    // An item that is no number raises EConvertError.
    QString ObtenirPileAppel(const QString &pile) const;

    const TMAPCollection &Map() const { return *FMap; }

private:
    QString ResoudreAdresse(const QString &adresse) const;

    std::unique_ptr<TMAPCollection> FMap;
};
