#pragma once

#include <QString>
#include <QStringList>

// Connects the user interface to the layers below it: the base library's messages go through the
// program's message box, the macro player asked for at start-up is installed and started, the data
// layer's long treatments run behind the wait window, the web-service engine's connection problems go
// through the connection-problem window, the forms created on demand are freed when the main loop
// ends, every new font of the process takes the default face (DefinirPoliceParDefaut), Qt's own
// texts (file dialogs, standard buttons) are in French, and every window is kept inside its screen
// (TQelMultiEcrans::InstallerGardeEcran). The
// program's main calls it once, after creating the application object and before the first window.
void InitialiserInterface();

// Loads Qt's own French texts (file dialogs, standard buttons, context menus) from Qt's translations
// folder; false when they are not installed (the texts stay English, and the log says so).
bool ChargerTraductionsQt();

// The face the windows are drawn with, "Segoe UI". Linux machines rarely have it: then the first
// installed face of PolicesDeRemplacement, the nearest in shape and width first. "Liberation Sans"
// shares Arial's widths, close to Segoe UI's, so texts fit the sizes the windows were laid out for;
// "DejaVu Sans" is wider, and comes only after it.
inline const QString PolicePrincipale = QStringLiteral("Segoe UI");
inline const QStringList PolicesDeRemplacement = {QStringLiteral("Liberation Sans"),
                                                  QStringLiteral("DejaVu Sans")};

// The face chosen among the installed ones (spelt as installed); empty when none of them is
// installed, and the platform's default face stays.
QString ChoisirPoliceParDefaut(const QStringList &PolicesInstallees);
// Makes the chosen face the face of every new font of the process (the size stays the platform's);
// returns it.
QString DefinirPoliceParDefaut();
