#pragma once

#include "base/Exception.h"

#include <QString>

// Certification (signature and protection) of exported PDF files by the suite's document-signing
// client, a program installed apart and found through the user's settings. The PDF's password reaches
// the client through a password file beside the PDF, never on its command line.

QEL_DECLARE_EXCEPTION(EGestionQELVorlesk, Exception);

// Reads the client's install folder from the user's settings and remembers it; false when the key or
// the value is missing or empty (the client is then not installed).
bool LireRepertoireInstallationVorlesk();
// The session number to give the client: the stored session plus one; 1 when the key is missing or the
// stored value is not an integer.
int NumeroSessionVorlesk();
// Has the client certify the PDF (full path) under MotDePasse, or MotDePasseDefaut when MotDePasse is
// empty: writes "MdpDoc.ini" in the PDF's folder, runs the client and waits for it. True when the
// client reports success (exit code 2); raises EGestionQELVorlesk otherwise, and when the install
// folder was not read first.
bool CertifierFichierVorlesk(const QString &Fichier, const QString &MotDePasse,
                             const QString &MotDePasseDefaut);

// The client's program file in its install folder, and the name of the password file; the client
// stand-in shares them.
inline QString NomProgrammeVorlesk()
{
    return QStringLiteral("QELVorleskClt.exe");
}
inline QString NomFichierMotDePasseVorlesk()
{
    return QStringLiteral("MdpDoc.ini");
}
