#pragma once

#include <QString>

// The one module that sets the program's rich-text layer to French. The program has no word
// processor of its own yet: the module records the language and the localisation switch, which the
// rich-text layer reads when it comes.
class TDataModuleRTF
{
public:
    // The process-wide instance, created on first call.
    static TDataModuleRTF *ObtenirInstance();
    static void LibererInstance();

    // The language becomes "FR", localisation is switched on and the localised texts are reloaded
    // (counted in Rechargements).
    void Initialiser();

    const QString &Langue() const { return FLangue; }
    bool LocalisationActive() const { return FLocalisationActive; }
    int Rechargements() const { return FRechargements; }

private:
    TDataModuleRTF() = default;

    QString FLangue;
    bool FLocalisationActive = false;
    int FRechargements = 0;
};

// Shorthand for TDataModuleRTF::ObtenirInstance().
TDataModuleRTF *DataModuleRTF();
