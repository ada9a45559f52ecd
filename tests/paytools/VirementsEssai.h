#pragma once

// What the transfer tests share: a dossier of three establishments whose employees are paid by
// transfer, the bank that pays them, and the checks of a SEPA file against its ISO 20022 schema.
#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace VirementsEssai {

using namespace Qt::StringLiterals;

inline QString Donnees(const QString &Nom)
{
    return CheminEssai("TEST_DATA_DIR") + u"/"_s + Nom;
}

inline QByteArray Lire(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares a written file with the expected one; QEL_GARDER_SORTIES names a folder where the files
// written are copied, to review a change of format.
inline void Comparer(const QString &Ecrit, const QString &Attendu)
{
    const QString garde = qEnvironmentVariable("QEL_GARDER_SORTIES");
    if (!garde.isEmpty())
        QFile::copy(Ecrit, garde + u'/' + QFileInfo(Attendu).fileName());
    EXPECT_EQ(Lire(Ecrit), Lire(Donnees(Attendu))) << Attendu.toStdString();
}

// The bank of the transfers; its emitter number is one character too long, cut in every record.
inline NET::QELVeyClientCOM::TypeBanque Banque()
{
    NET::QELVeyClientCOM::TypeBanque b;
    b.Libelle = u"Banque Populaire Rives"_s;
    b.IBAN = u"FR76 1020 7000 0104 0401 2345 680"_s;
    b.BIC = u"CCBPFRPPMTG"_s;
    b.RUM = u"1234567"_s;
    b.RelationId = 7001;
    return b;
}

// The statements of the dossier: establishments 1 to 3, employees 1 to 8 with their contract, their
// December payslip (net pay on rubric 9950) and its tracking row; employee 5 has no BIC, 8 a bad key.
inline QStringList Dossier()
{
    return {
        u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, ETAB_I_JOUR_REGLEMENT, "
        "ETAB_LIBELLE_VIREMENT) VALUES (1, 'Boulangerie Dupont et Fils Siège', '552100554', '00013', 28, "
        "'Salaire décembre 2026'), (2, 'Dupont Atelier', '552100554', '00021', 0, 'Salaires'), "
        "(3, 'Dupont Boutique', '552100554', '00039', 31, 'Paie')"_s,
        u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, SAL_PRENOM, SAL_IBAN, SAL_BIC, "
        "SAL_REGLEMENT) VALUES "
        "(1, 'Dupont', '', 'Hélène', 'FR7630006000011234567890189', 'AGRIFRPP882', '01'), "
        "(2, 'Martin', 'Martin-Lefèvre', 'Jean-Christophe Alexandre', 'FR7630003012340005000123471', "
        "'SOGEFRPP', '01'), "
        "(3, 'Roux', '', 'Zoé', 'FR76 1131 5000 0130 0012 3456 701', 'CEPAFRPP131', '01'), "
        "(4, 'Petit', '', 'Hugo', 'FR7618206000426543210001276', 'AGRIFRPP882', '01'), "
        "(5, 'Sans', '', 'Bic', 'FR7630004008230001005214423', '', '01'), "
        "(6, 'Müller', '', 'Jörg', 'DE89370400440532013000', 'COBADEFFXXX', '01'), "
        "(7, 'Non', '', 'Choisi', 'FR7630004008230001005214423', 'BNPAFRPP', '01'), "
        "(8, 'Mauvaise', '', 'Cle', 'FR7630006000011234567890180', 'AGRIFRPP882', '01')"_s,
        u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID) VALUES (1, 1, 1), (2, 2, 1), (3, 3, 1), (4, 4, 2), "
        "(5, 5, 2), (6, 6, 3), (7, 7, 1), (8, 8, 3)"_s,
        u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 1, '20261201', "
        "'20261231'), (2, 2, '20261201', '20261231'), (3, 3, '20261201', '20261231'), (4, 4, '20261201', "
        "'20261231'), (5, 5, '20261201', '20261231'), (6, 6, '20261201', '20261231'), (7, 7, '20261201', "
        "'20261231'), (8, 8, '20261201', '20261231'), (9, 1, '20261101', '20261130')"_s,
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_7) VALUES (1, 9950, 1234.5), (2, 9950, "
        u"10.004), "
        "(3, 9950, 10.004), (4, 9950, 0), (5, 9950, 99), (6, 9950, 2500), (7, 9950, 1), (8, 9950, 5), "
        "(9, 9950, 1100), (1, 5000, 300)"_s,
        u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID) VALUES ('202612', 1, 1), "
        "('202612', 2, 2), ('202612', 3, 3), ('202612', 4, 4), ('202612', 5, 5), ('202612', 6, 6), "
        "('202612', 7, 7), ('202612', 8, 8), ('202611', 1, 9)"_s,
        // Advances of December for employees 1 and 6.
        u"INSERT INTO VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR) VALUES (141, '202612', 1, "
        "'300.50'), (141, '202612', 6, '200')"_s,
    };
}

// A session of the program on the dossier's payroll base.
inline std::unique_ptr<TQELPaieDossier> CreerSession(const ServeurMariaDB::BaseTemporaire &Paie)
{
    return std::make_unique<TQELPaieDossier>(u"D01"_s, Paie.Nom(),
                                             BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                             BasesSuperviseur::Connexion(Paie));
}

// The dossier's payroll base on the server's temporary base, its tables made and filled.
inline std::unique_ptr<TQELPaieDossier> CreerDossier(const ServeurMariaDB::BaseTemporaire &Paie)
{
    BasesSuperviseur::CreerTables(Paie, u"DB_PAIE.STRUCT"_s);
    for (const QString &s : Dossier())
        BasesSuperviseur::Executer(Paie, s);
    return CreerSession(Paie);
}

// xmllint's verdict on a file against one of the schemas kept under tests/data/sepa; empty when valid.
inline QString ErreursSchema(const QString &Fichier, const QString &Schema)
{
    QProcess p;
    p.start(u"xmllint"_s, {u"--noout"_s, u"--schema"_s, Donnees(u"sepa/"_s + Schema), Fichier});
    if (!p.waitForFinished(60000))
        return u"xmllint did not finish"_s;
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

} // namespace VirementsEssai
