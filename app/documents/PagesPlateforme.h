#pragma once

#include <QString>

#include <functional>

class TVeyClientSuperviseur;

// The signed-in addresses of the online payroll portal, asked of the client component; empty when the
// portal's address is not set. The caller appends its own query parameters.
class IAdressesPlateforme
{
public:
    virtual ~IAdressesPlateforme() = default;
    virtual QString GetURLDossier(const QString &CodeDossier) = 0;
    virtual QString GetURLEtablissement(const QString &CodeDossier, const QString &Id) = 0;
    virtual QString GetURLSalarie(const QString &CodeDossier, const QString &Id) = 0;
    virtual QString GetURLContrat(const QString &CodeDossier, const QString &Id) = 0;
    virtual QString GetUrlVariablesContrat(const QString &CodeDossier, const QString &Id) = 0;
};

// The addresses through the front end's online-platform wrapper: a session of the dossier, carrying a
// session variable that names the record.
class TAdressesPlateformeVey : public IAdressesPlateforme
{
public:
    explicit TAdressesPlateformeVey(TVeyClientSuperviseur &Vey)
        : FVey(Vey)
    {}
    QString GetURLDossier(const QString &CodeDossier) override;
    QString GetURLEtablissement(const QString &CodeDossier, const QString &Id) override;
    QString GetURLSalarie(const QString &CodeDossier, const QString &Id) override;
    QString GetURLContrat(const QString &CodeDossier, const QString &Id) override;
    QString GetUrlVariablesContrat(const QString &CodeDossier, const QString &Id) override;

private:
    QString Session(const QString &CodeDossier, const QString &Variable, const QString &Id);
    TVeyClientSuperviseur &FVey;
};

// The platform pages a dossier's dashboard opens.
enum TPagePlateforme {
    ppAccesSorbell,
    ppFicheEtablissement,
    ppFicheSalarie,
    ppFicheContrat,
    ppVariablesContrat
};

// The employees grid's current row.
struct TLigneSalarie
{
    qint64 EtaId = 0;
    qint64 SalId = 0;
    qint64 CttId = 0;
};

namespace PagesPlateforme {

// The page's full address; empty for the contract variables of a row without contract. Raises
// Exception when the portal's address is not set.
QString Adresse(IAdressesPlateforme &Adresses, TPagePlateforme Page, const QString &CodeDossier,
                const TLigneSalarie &Ligne);

// Opens the page with the system's handler (http and https addresses only); raises Exception when the
// portal's address is not set or the address is refused. Ouvrir replaces the system's handler.
void Ouvrir(IAdressesPlateforme &Adresses, TPagePlateforme Page, const QString &CodeDossier,
            const TLigneSalarie &Ligne, const std::function<bool(const QString &)> &Ouvrir = {});

} // namespace PagesPlateforme
