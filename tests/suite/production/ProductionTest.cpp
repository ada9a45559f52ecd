#include "suite/production/Production.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "dal/StructureBase.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "suite/client/BaseClient.h"
#include "tests/dal/ServeurMariaDB.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

void Creer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Struct)
{
    TStructureBase s;
    s.ChargerFichier(QStringLiteral(QEL_COMMON_DIR) + u"/base/"_s + Struct);
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        cnx.Executer(instruction);
}

void Executer(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(Sql);
}

QStringList Lignes(const ServeurMariaDB::BaseTemporaire &Base, const QString &Sql)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    TMariaDBResultat r(cnx, Sql);
    QStringList lignes;
    while (r.Suivant()) {
        QStringList valeurs;
        for (int i = 0; i < r.NbColonnes(); ++i)
            valeurs << r.Texte(i);
        lignes << valeurs.join(u'|');
    }
    return lignes;
}

} // namespace

// A dossier of one establishment with two contracts, one entered after the month: a request of the month
// is built with the one present, controlled and, once validated, generated into a file; a request on an
// establishment the dossier lacks and a deposit without declaration fail with their reason, and the
// payslips and the progress flags of the month are settled.
TEST(Production, RequestGoesFromWaitingToAGeneratedDeclaration)
{
    ServeurMariaDB::BaseTemporaire sup, commune, paie, dsn;
    QEL_EXIGER_SERVEUR_MARIADB(sup);
    Creer(sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    Creer(paie, u"DB_PAIE.STRUCT"_s);
    Executer(paie, u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
                   "ETAB_APE) VALUES (1, 'E1', 'Atelier', '987654321', '00011', '6920Z')"_s);
    Executer(paie, u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, SAL_NIR, "
                   "SAL_DATE_NAISSANCE) VALUES (1, 'MARTIN', 'Anne', 'Mme', '280017512345678', '19800117'), "
                   "(2, 'DURAND', 'Paul', 'M.', '180017512345678', '19850203')"_s);
    Executer(paie, u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NUM_CONTRAT, CTT_DATE_ENTREE, "
                   "CTT_DATE_SORTIE, CTT_NATURE_CONTRAT) VALUES (10, 1, 1, 'C1', '20200101', '', '01'), "
                   "(11, 2, 1, 'C2', '20240301', '', '01')"_s);
    Executer(paie, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES "
                   "('202402', 10, 0), ('202401', 10, 0), ('202402', 11, 5)"_s);
    Executer(paie,
             u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, ETAB_ID, DSD_I_ETAT, DSD_PERIODE, DSD_NATURE, "
             "DSD_TYPE, DSD_CHAMP) VALUES (1, 1, 10, '202402', '01', '01', '01'), "
             "(2, 7, 10, '202402', '01', '01', '01'), (3, 1, 60, '202401', '01', '01', '01')"_s);
    Executer(sup,
             u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_BULLETIN_A_CALCULER, "
             "AD_DSN_A_CALCULER, AD_DSN_A_GENERER) VALUES (5, '202402', 1, 1, 1), (6, '202402', 1, 1, 1)"_s);

    QTemporaryDir sortie;
    TParametresProduction p;
    p.Serveur = sup.Parametres();
    p.BaseSuperviseur = sup.Nom();
    p.BaseCommune = commune.Nom();
    // The dossier's code is empty: its bases are the prefixes themselves.
    p.PrefixePaie = paie.Nom();
    p.PrefixeDsn = dsn.Nom();
    p.RepertoireDsn = sortie.path();
    p.RepertoireAssemblies = QStringLiteral(QEL_REPERTOIRE_ASSEMBLIES_DSN);
    TProduction production(p);

    TBilanProduction bilan;
    production.TraiterDossier(QString(), 5, bilan);
    EXPECT_EQ(bilan.BulletinsCalcules, 1);
    EXPECT_EQ(bilan.DsnCalculees, 1);
    EXPECT_EQ(bilan.DsnEnErreur, 2);
    EXPECT_EQ(Lignes(paie, u"SELECT DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT FROM DONNEES_SUPERVISEUR_BULLETIN "
                           "ORDER BY DSB_ID"_s),
              (QStringList{u"202402|10|4"_s, u"202401|10|0"_s, u"202402|11|5"_s}));
    EXPECT_EQ(Lignes(sup, u"SELECT ADR_ID, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, AD_DSN_A_GENERER "
                          "FROM AVANCEMENT_DOSSIER ORDER BY ADR_ID"_s),
              (QStringList{u"5|0|0|1"_s, u"6|1|1|1"_s}));

    const QStringList etats = Lignes(paie, u"SELECT DSD_ID, DSD_I_ETAT, DSN_ID, DSD_MEMO_COMMENTAIRE FROM "
                                           "DONNEES_SUPERVISEUR_DSN ORDER BY DSD_ID"_s);
    ASSERT_EQ(etats.size(), 3);
    const QStringList premier = etats[0].split(u'|');
    EXPECT_TRUE(premier[1] == u"30"_s || premier[1] == u"40"_s || premier[1] == u"50"_s)
        << premier[1].toStdString();
    const qint64 dsnId = premier[2].toLongLong();
    ASSERT_GT(dsnId, 0);
    EXPECT_TRUE(etats[1].startsWith(u"2|20|0|"_s) && etats[1].contains(u"Établissement 7"_s))
        << etats[1].toStdString();
    EXPECT_TRUE(etats[2].startsWith(u"3|60|0|Aucune déclaration"_s)) << etats[2].toStdString();

    {
        const TMariaDBParametres s = sup.Parametres();
        TServiceQelPaieCT::DefinirRepertoireAssemblies(QStringLiteral(QEL_REPERTOIRE_ASSEMBLIES_DSN));
        TCabinet cabinet;
        TCollaborateur collaborateur;
        const auto service = TServiceQelPaieCT::CreateMySql(
            {}, false, false, s.Hote + u':' + QString::number(s.Port), commune.Nom(), dsn.Nom(),
            s.Utilisateur, s.MotDePasse, {}, {}, &cabinet, &collaborateur, u"1"_s);
        const auto contrats = service->RecupDeclarationContratsParDsnId(dsnId);
        ASSERT_EQ(contrats->Count(), 1);
        EXPECT_EQ(contrats->Items(0)->ContratId(), 10);
    }

    // Validated for deposit, the declaration is generated.
    Executer(paie, u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 60 WHERE DSD_ID = 1"_s);
    TBilanProduction depot;
    production.TraiterDossier(QString(), 5, depot);
    EXPECT_EQ(depot.DsnGenerees, 1);
    const QStringList genere =
        Lignes(paie, u"SELECT DSD_I_ETAT, DSN_ID, DSD_MEMO_COMMENTAIRE FROM DONNEES_SUPERVISEUR_DSN "
                     "WHERE DSD_ID = 1"_s)
            .value(0)
            .split(u'|');
    ASSERT_EQ(genere.size(), 3);
    EXPECT_EQ(genere[0], u"90"_s);
    EXPECT_EQ(genere[1].toLongLong(), dsnId);
    EXPECT_TRUE(QFileInfo::exists(genere[2])) << genere[2].toStdString();
    EXPECT_TRUE(genere[2].startsWith(sortie.path()));
    EXPECT_EQ(Lignes(sup, u"SELECT AD_DSN_A_GENERER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 5"_s),
              QStringList{u"0"_s});
}
