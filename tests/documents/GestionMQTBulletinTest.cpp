/*
 * Checks which payslip template file is picked when up to five places may name one: payslip,
 * contract, establishment, dossier and cabinet, in that order. The fixture writes those places in
 * the demo's bases and empty template files in a temporary folder, then compares the name of the
 * file chosen. No store client is put in the context, so templates held there cannot be served.
 * The places are wiped after each test.
 */
#include "documents/GestionMQTBulletin.h"
#include "base/Exception.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A templates folder of its own and the payslip places set per test, cleared after.
class GestionMQTBulletin_ : public DonneesDemo::AvecDonneesDemo
{
protected:
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        if (IsSkipped())
            return;
        C.CodeDossier = D().Bases.CodeDossier();
        // Raw pointers into the demo data, which keeps the bases; C.Ged is left as it is, without
        // a store.
        C.BaseDossier = D().Dossier.get();
        C.BaseSuperviseur = D().Superviseur.get();
        C.RepEtat = FRep.filePath(u"etats"_s);
        QDir().mkpath(C.RepEtat);
        // The payslip has to belong to contract A, because Choix passes that contract and this
        // payslip together.
        FBulletin = D().Dossier
                        ->CreerQuery(u"SELECT MIN(BUL_ID) FROM BULLETIN WHERE CTT_ID = :C"_s,
                                     {{u"C"_s, D().ContratA}})
                        ->Fields(0)
                        ->AsInteger();
    }
    void TearDown() override
    {
        // There is nothing to clean when the demo data was not created, for instance after a skip.
        if (!FDonnees)
            return;
        // These updates have no WHERE: all rows are cleared, whichever payslip, contract or
        // establishment a test had set.
        D().Dossier->ExecuterSQL(u"UPDATE BULLETIN SET BUL_MODELE = ''"_s);
        D().Dossier->ExecuterSQL(u"UPDATE CONTRAT SET CTT_MODELE_BULLETIN = ''"_s);
        D().Dossier->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_MODELE_BULLETIN = ''"_s);
        D().Dossier->ExecuterSQL(u"DELETE FROM PARAM_DOSSIER"_s);
        D().Superviseur->ExecuterSQL(u"DELETE FROM PARAM_CABINET"_s);
    }
    // Creates an empty template, in the templates folder unless another is named. It returns void
    // because ASSERT_TRUE can only be used in such a function.
    void Modele(const QString &Nom, const QString &Dossier = QString())
    {
        const QString rep = Dossier.isEmpty() ? C.RepEtat : Dossier;
        QDir().mkpath(rep);
        QFile f(QDir(rep).filePath(Nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Writes all five places on each call, so nothing from an earlier case remains; an empty
    // string means the place names no template.
    void Places(const QString &Bulletin, const QString &Contrat, const QString &Etab, const QString &Dossier,
                const QString &Cabinet)
    {
        D().Dossier->ExecuterSQL(u"UPDATE BULLETIN SET BUL_MODELE = :M WHERE BUL_ID = :ID"_s,
                                 {{u"M"_s, Bulletin}, {u"ID"_s, FBulletin}});
        D().Dossier->ExecuterSQL(u"UPDATE CONTRAT SET CTT_MODELE_BULLETIN = :M WHERE CTT_ID = :ID"_s,
                                 {{u"M"_s, Contrat}, {u"ID"_s, D().ContratA}});
        D().Dossier->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_MODELE_BULLETIN = :M WHERE ETAB_ID = :ID"_s,
                                 {{u"M"_s, Etab}, {u"ID"_s, D().Etab}});
        GestionMQTBulletin::SetMQTDossier(C, Dossier);
        GestionMQTBulletin::SetMQTCabinet(C, Cabinet);
    }
    // Only the file name is returned, as the templates are empty and their content could not tell
    // them apart.
    QString Choix()
    {
        return QFileInfo(GestionMQTBulletin::GetFichierMQT(C, int(D().Etab), int(D().ContratA), FBulletin))
            .fileName();
    }

    QTemporaryDir FRep;
    TContexteModeles C;
    int FBulletin = 0;
};

} // namespace

TEST_F(GestionMQTBulletin_, LaPremierePlaceQuiNommeUnFichierPresentGagne)
{
    for (const QString &f : {u"Paie.mqt"_s, u"Contrat.mqt"_s, u"Etab.mqt"_s, u"Dossier.mqt"_s,
                             u"Cabinet.mqt"_s, u"Bulletin.mqt"_s, u"ABulletinX.mqt"_s})
        Modele(f);
    // Placed one level above "etats", so "../Secret.mqt" points at a file that exists: the case
    // shows a refusal, not a missing file.
    Modele(u"Secret.mqt"_s, FRep.path());
    struct Cas
    {
        QStringList Places;
        QString Attendu;
    };
    // When no place gives a usable file the answer is "Bulletin.mqt", preferred to
    // "ABulletinX.mqt" although that one sorts first.
    const Cas cas[] = {
        {{u"Paie.mqt"_s, u"Contrat.mqt"_s, u"Etab.mqt"_s, u"Dossier.mqt"_s, u"Cabinet.mqt"_s}, u"Paie.mqt"_s},
        {{u"absent.mqt"_s, u"Contrat.mqt"_s, u"Etab.mqt"_s, u"Dossier.mqt"_s, u"Cabinet.mqt"_s},
         u"Contrat.mqt"_s},
        {{u""_s, u""_s, u"ETAB.MQT"_s, u"Dossier.mqt"_s, u""_s}, u"Etab.mqt"_s}, // without regard to case
        {{u""_s, u""_s, u""_s, u"Dossier.mqt"_s, u"Cabinet.mqt"_s}, u"Dossier.mqt"_s},
        {{u""_s, u""_s, u""_s, u""_s, u"cabinet.mqt"_s}, u"Cabinet.mqt"_s},
        // A name leading out of the templates folder is never taken.
        {{u"../Secret.mqt"_s, u""_s, u""_s, u""_s, u""_s}, u"Bulletin.mqt"_s},
        // The store's template cannot be fetched without the store: the search goes on.
        {{u"-1.mqt"_s, u""_s, u""_s, u"-1.mqt"_s, u"-1.mqt"_s}, u"Bulletin.mqt"_s},
    };
    for (const Cas &c : cas) {
        Places(c.Places[0], c.Places[1], c.Places[2], c.Places[3], c.Places[4]);
        EXPECT_EQ(Choix(), c.Attendu) << c.Places.join(u',').toStdString();
    }
}

TEST_F(GestionMQTBulletin_, SansRienDeDefiniLePremierModeleDeBulletinDuDossier)
{
    // The templates folder is new and empty here, so even the last resort finds nothing and the
    // call throws.
    EXPECT_THROW(Choix(), Exception);
    try {
        Choix();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Echec de récupération d'un modèle de bulletin valide"_s);
    }
    Modele(u"bulletin2.mqt"_s);
    Modele(u"ABulletinX.mqt"_s);
    Modele(u"Autre.mqt"_s);
    // The list keeps names containing "bulletin" in any case and sorts them; "Autre.mqt" is left
    // out.
    EXPECT_EQ(GestionMQTBulletin::GetListeMQTRepEtat(C.RepEtat),
              QStringList({u"ABulletinX.mqt"_s, u"bulletin2.mqt"_s}));
    EXPECT_EQ(Choix(), u"ABulletinX.mqt"_s);
    Modele(u"BULLETIN.MQT"_s);
    // A file named exactly "bulletin.mqt", in any case, goes before the first of the sorted list.
    EXPECT_EQ(Choix(), u"BULLETIN.MQT"_s);
    EXPECT_EQ(GestionMQTBulletin::GetMQTDossier(C), QString());
    GestionMQTBulletin::SetMQTDossier(C, u"Perso.mqt"_s);
    // The name is read back although no such file exists: the presence of the file matters when
    // choosing, not when setting.
    EXPECT_EQ(GestionMQTBulletin::GetMQTDossier(C), u"Perso.mqt"_s);
}
