#pragma once

#include <QString>
#include <memory>

// Where a generated DSN file is filed: the document store's folder "DSN à déposer" of the dossier, under
// the criterion DSN_ID with the declaration's Id. The program gives it to the DSN assembly, which only
// sees this interface; a failure raises (the generated file stays where it was written).
class IClassementDsn
{
public:
    virtual ~IClassementDsn() = default;
    // Periode is the declaration's month "yyyyMM"; Dossier the store's folder by its name.
    virtual void Classer(const QString &Fichier, const QString &CodeDossier, const QString &Periode,
                         const QString &Dossier, const QString &Critere, const QString &Valeur) = 0;
};

// The DSN assembly's entry point that sets the filing (null: generation files nothing), found by name in
// the loaded library.
using TDefinirClassementDsn = void (*)(const std::shared_ptr<IClassementDsn> &Classement);
inline constexpr const char *NomDefinirClassementDsn = "qel_dsn_definir_classement";
