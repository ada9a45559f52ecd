// The service's allow-list against the component's assembly, in a process of its own: registering the
// assembly's types here points the assembly's own type table at this test's registry.
#include "suite/client/AccesService.h"
#include "suite/client/service/SessionService.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QFile>

#include <dlfcn.h>

using namespace Qt::StringLiterals;

// The allow-list and the assembly agree: every member it names exists, every type of the assembly is
// in it, and what it leaves out is exactly what the program keeps local or never calls.
TEST(AccesServiceTest, LaListeCouvreLAssembly)
{
    void *module =
        ::dlopen(QFile::encodeName(CheminEssai("ASSEMBLY_CLIENT")).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    using TEnregistrer = void (*)(IRegistreNet &);
    const auto enregistrer =
        reinterpret_cast<TEnregistrer>(::dlsym(module, "qel_veyclient_enregistrer_interne"));
    ASSERT_NE(enregistrer, nullptr);
    ASSERT_NE(::dlsym(module, "qel_veyclient_autoriser"), nullptr);
    TRegistreService registre;
    enregistrer(registre);
    QStringList jamais;
    for (auto service = AccesService::Services().cbegin(); service != AccesService::Services().cend();
         ++service) {
        const TTypeNet *type = registre.Type(service.key());
        ASSERT_NE(type, nullptr) << service.key().toStdString();
        QSet<QString> declares{AccesService::Constructeur};
        for (const QString &nom : type->Methodes.keys() + type->Proprietes.keys() + type->Champs.keys())
            declares.insert(nom);
        for (const QString &membre : service->keys())
            EXPECT_TRUE(declares.contains(membre)) << (service.key() + u'.' + membre).toStdString();
        for (const QString &nom : std::as_const(declares))
            if (!service->contains(nom))
                jamais << QString(service.key()).section(u'.', -1) + u'.' + nom;
    }
    jamais.sort();
    QStringList attendus;
    for (const QString &type :
         {u"QELAvancement"_s, u"QELConnexion"_s, u"QELCorvane"_s, u"QELERP"_s, u"QELGed"_s, u"QELZendesk"_s})
        for (const QString &membre : {u"ConnectCnx"_s, u"SetHandleFenetreParent"_s, u"getDLLDirectorys"_s,
                                      u"isNomade"_s, u"setLog"_s})
            attendus << type + u'.' + membre;
    for (const QString &type : {u"QELAvancement"_s, u"QELCorvane"_s, u"QELERP"_s, u"QELZendesk"_s})
        for (const QString &membre :
             {u"ConnectService"_s, u"DeconnectMaintenance"_s, u"SupprimerConnexionSystemeEnAttente"_s,
              u"SupprimerConnexionVeyEnAttente"_s, u"isMySQLAccessible"_s})
            attendus << type + u'.' + membre;
    for (const QString &membre : {u"DeconnectMaintenance"_s, u"SupprimerConnexionSystemeEnAttente"_s,
                                  u"SupprimerConnexionVeyEnAttente"_s, u"isMySQLAccessible"_s})
        attendus << u"QELGed."_s + membre;
    attendus << u"QELConnexion.ConnectMaintenanceavecIHM"_s << u"QELConnexion.ConnectavecIHM"_s
             << u"QELOutilsSql.setLog"_s << u"QELPaieTransfertCompta.EstConnecte"_s
             << u"VeyQELPaie.RecupererProfilAcces"_s;
    attendus.sort();
    EXPECT_EQ(jamais.join(u'\n').toStdString(), attendus.join(u'\n').toStdString());
    // Every other type of the assembly is a record the program reads or fills.
    for (const QString &nom : AccesService::Valeurs())
        EXPECT_NE(registre.Type(nom), nullptr) << nom.toStdString();
    for (const QString &nom : registre.Noms())
        EXPECT_TRUE(nom.startsWith(u"System."_s) || AccesService::Services().contains(nom) ||
                    AccesService::Valeurs().contains(nom))
            << nom.toStdString();
}
