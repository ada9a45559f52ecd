#pragma once

#include <QString>
#include <QStringList>

// A key=value configuration file, read once. Empty lines and lines beginning with "#" are ignored;
// names and values are trimmed of blanks and control characters.
class TFichierConfig
{
public:
    // Loads the file (byte-order mark honoured, else the ANSI code page). Raises EFOpenError when the
    // file is missing or unreadable.
    explicit TFichierConfig(const QString &nomFichier);

    // The value of the first line whose name equals Cle ignoring case; empty when there is none.
    QString GetValeur(const QString &Cle) const;

private:
    QStringList FFichier; // cleaned lines "name=value"
};

// Loads "QelClient.Config" from the program's folder (name matched without regard to case) when it
// exists; called once at start-up, after TQelGestionFichier::Initialiser.
void ChargerFichierConfigClient();
// The configuration beside the program, or null when there is none.
const TFichierConfig *FichierConfigClient();
