#pragma once

// What the client component's assembly files share and nothing outside them uses: the service
// objects, the argument readers, the argument records' declaration and the services declared apart.

#include "platform/dotnet/Composant.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/MembresService.h"

#include <QString>

#include <memory>
#include <span>

namespace AssemblyClientInterne {

using namespace Qt::StringLiterals;

inline const QString TexteNet = u"System.String"_s;
inline const QString EntierNet = u"System.Int32"_s;

using TConnexionPartagee = std::shared_ptr<TConnexionClient>;

// The service objects: one session each.
class TObjetService : public TObjetNet, public TSessionNet
{
public:
    explicit TObjetService(const TTypeNet &Type)
        : TObjetNet(Type)
        , Connexion(std::make_shared<TConnexionClient>())
    {}
    ~TObjetService() override { Connexion->Deconnect(); }
    TConnexionClient &Session() override { return *Connexion; }
    TConnexionPartagee Connexion;
    // The list prepared by the last counting member.
    QList<TEnregistrementClient> Liste;
    QString TypeListe;
};

inline TObjetService &Service(TObjetNet &Objet)
{
    return static_cast<TObjetService &>(Objet);
}

inline QString Texte(std::span<TValeurNet> Arguments, size_t Index)
{
    return AttendreNet<gnString>(Arguments[Index], u"argument"_s);
}

inline qint32 Entier(std::span<TValeurNet> Arguments, size_t Index)
{
    return AttendreNet<gnInt32>(Arguments[Index], u"argument"_s);
}

// The members every service of the component has; the service sign-in takes the system account,
// checked against its file.
inline void DeclarerMembresCommuns(TTypeNet &Type)
{
    Type.Constructeur({}, [&Type](std::span<TValeurNet>) { return std::make_shared<TObjetService>(Type); });
    DeclarerMembresService(Type, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        return Service(Objet).Connexion->ConnectSysteme(Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3));
    });
}

void DeclarerSac(IRegistreNet &Registre, const QString &Nom,
                 const QList<std::pair<QString, TGenreNet>> &Proprietes);
// The authorised dossiers a dossier filter selects.
QList<TEnregistrementClient> DossiersFiltres(TConnexionClient &Connexion, const TValeurNet &Filtre);

// The services declared in AssemblyClientServices.cpp: the database tools, the progress, the payroll
// and the portal.
void DeclarerOutilsSql(IRegistreNet &Registre);
void DeclarerAvancement(IRegistreNet &Registre);
void DeclarerPaie(IRegistreNet &Registre);
void DeclarerPortail(IRegistreNet &Registre);

} // namespace AssemblyClientInterne
