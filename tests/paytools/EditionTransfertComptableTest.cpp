// The accounting entries report over a dossier base of the private MariaDB server: its rows (errors
// first, entries by number, lines by account), its printed totals against the sum of its lines, and the
// preview it opens, offscreen.
#include "paytools/ihm/EditionTransfertComptable.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "templates/IntegrationQR.h"
#include "templates/apercu/Previsualisation.h"
#include "tests/paytools/EditionsEssai.h"
#include "tests/paytools/VirementsEssai.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TLigneEcritureCompta Ligne(const QString &Compte, double Debit, double Credit)
{
    return {31,
            Compte,
            u"Compte "_s + Compte,
            u"Paie 12/2026"_s,
            Currency::FromDouble(Debit),
            Currency::FromDouble(Credit)};
}

// The code is built from the establishment number, E9 for 9; the entry rows of an establishment
// unknown to the dossier show it in brackets in place of a matricule.
TEcritureCompta Ecriture(int Etab, const QString &Libelle, QList<TLigneEcritureCompta> Lignes)
{
    return {Etab, u"E%1"_s.arg(Etab), u"OD"_s, Libelle, 2026, 12, std::move(Lignes)};
}

// The report's rows come from Liste, while Dossier supplies the labels and matricules of the
// establishments. Env provides the common base and puts the report settings back when the test
// ends.
class EditionTransfertComptable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Paie);
        ASSERT_TRUE(Env.Creer());
        Dossier = VirementsEssai::CreerDossier(Paie);
        // Gives establishment 1 the matricule M1 expected in the rows and in the printed heading.
        BasesSuperviseur::Executer(Paie, u"UPDATE ETABLISSEMENT SET ETAB_MATRICULE = CONCAT('M', ETAB_ID)"_s);
        // Establishment 1: two results, the first with two entries (lines given out of account order)
        // and two messages, the second with an entry of the same number and one message; establishment 9
        // is not in the dossier.
        Liste = {
            {1,
             {Ecriture(1, u"Salaires"_s, {Ligne(u"641000"_s, 1000.1, 0), Ligne(u"421000"_s, 0, 1000.1)}),
              Ecriture(1, u"Acomptes"_s, {Ligne(u"425000"_s, 0, 300), Ligne(u"421000"_s, 300, 0)})},
             u"Journal non paramétré.\r\nRubrique 5000 déséquilibrée.\r\n"_s},
            {1,
             {Ecriture(1, u"Charges"_s, {Ligne(u"645000"_s, 125.5, 0), Ligne(u"431000"_s, 0, 125.5)})},
             u"Compte 999 absent"_s},
            {9, {Ecriture(9, u"Salaires"_s, {Ligne(u"641000"_s, 10, 0)})}, u"Dossier comptable inconnu"_s},
        };
    }

    std::unique_ptr<TParamsEdition> Params()
    {
        return TAppelMoteurEdition::RecupererParamsPourEtab(
            *Dossier, Env.BaseCPaie(), TAppelMoteurEdition::ObtenirPeriode(u"202612"_s), 0);
    }

    // Members are destroyed in reverse order, so Dossier goes before the base it was created on.
    ServeurMariaDB::BaseTemporaire Paie;
    EditionsEssai::TEnvironnement Env;
    std::unique_ptr<TQELPaieDossier> Dossier;
    TListeRetoursCompta Liste;
};

TEST_F(EditionTransfertComptable, LignesTrieesErreursEnTete)
{
    // Declared before the form, which receives a plain pointer, so that the parameters outlive it.
    auto params = Params();
    TFormEditionTransfertComptable f;
    f.Initialiser(params.get(), {}, nullptr);
    f.SetListeResultat(Liste);
    f.Charger();
    QStringList lignes;
    TDataSet &t = *f.GetKbmMemTable();
    for (t.First(); !t.Eof(); t.Next()) {
        const auto v = [&t](const char16_t *Champ) {
            return t.FieldByName(QString::fromUtf16(Champ))->AsString();
        };
        // An error row has no amount.
        const auto montant = [&t](const char16_t *Champ) {
            // Null is kept apart from zero: an error row shows an empty amount, an entry line
            // without a debit shows 0.
            TField *c = t.FieldByName(QString::fromUtf16(Champ));
            return c->IsNull() ? QString() : QString::number(c->AsCurrency().ToDouble());
        };
        lignes << QStringList{v(u"EtabId"),         v(u"EtabMatricule"), v(u"EtabLibelle"),
                              v(u"NumeroEcriture"), v(u"CodeCompte"),    v(u"LibelleEcriture"),
                              v(u"DateEcriture"),   montant(u"Debit"),   montant(u"Credit"),
                              v(u"MessageErreur")}
                      .join(u'|');
    }
    const QString e1 = u"1|M1|Boulangerie Dupont et Fils Siège|"_s;
    // Entries are numbered from 0 within each result, so Salaires and Charges both get 0 and
    // Acomptes gets 1. Error rows take minus the result's rank: -1, -2, then -3 for establishment
    // 9. Their account column holds a 13-digit message number starting from zero, and the trailing
    // line break of the first result's text makes no third message.
    EXPECT_EQ(lignes,
              (QStringList{
                  // The second result's message (-2) before the first's (-1), numbered in their order.
                  e1 + u"-2|0000000000000|||||Compte 999 absent "_s,
                  e1 + u"-1|0000000000000|||||Journal non paramétré. "_s,
                  e1 + u"-1|0000000000001|||||Rubrique 5000 déséquilibrée. "_s,
                  // Entries of both results numbered 0 together, their lines by account.
                  e1 + u"0|421000|Salaires|12/2026|0|1000.1|"_s,
                  e1 + u"0|431000|Charges|12/2026|0|125.5|"_s,
                  e1 + u"0|641000|Salaires|12/2026|1000.1|0|"_s,
                  e1 + u"0|645000|Charges|12/2026|125.5|0|"_s,
                  e1 + u"1|421000|Acomptes|12/2026|300|0|"_s,
                  e1 + u"1|425000|Acomptes|12/2026|0|300|"_s,
                  u"9|[9]|Etablissement non trouvé|-3|0000000000000|||||Dossier comptable inconnu "_s,
                  u"9|[E9]|Etablissement non trouvé|0|641000|Salaires|12/2026|10|0|"_s,
              }))
        << lignes.join(u'\n').toStdString();

    // The printed totals are the sums of the lines: per entry group and per establishment.
    f.Imprimer();
    ASSERT_GE(f.Rapport().NbPages(), 1);
    const QStringList textes = f.Rapport().Texte().split(u'\n');
    // In the printed text a label is followed by its debit and its credit, one per line. The bound
    // on i + 2 keeps the lookahead within the list.
    const auto montants = [&](const QString &Libelle) {
        QStringList r;
        for (int i = 0; i + 2 < textes.size(); ++i)
            if (textes[i] == Libelle)
                r << textes[i + 1] + u" / "_s + textes[i + 2];
        return r;
    };
    const auto paire = [](double Debit, double Credit) {
        return EtatBandes::FormaterMasque(Debit, u"#,###,##0.00"_s) + u" / "_s +
               EtatBandes::FormaterMasque(Credit, u"#,###,##0.00"_s);
    };
    // Entry 0 of establishment 1 adds up both results: 1000.1 + 125.5 = 1125.6 on each side. The
    // error rows bring no total of their own, so exactly three pairs are expected.
    EXPECT_EQ(montants(u"Total de l'écriture"_s),
              (QStringList{paire(1125.6, 1125.6), paire(300, 300), paire(10, 0)}));
    // 1125.6 + 300 = 1425.6 for establishment 1; establishment 9 has its one debit of 10.
    EXPECT_EQ(montants(u"Total de l'établissement"_s), (QStringList{paire(1425.6, 1425.6), paire(10, 0)}));
    for (const QString &attendu :
         {u"Établissement M1 - Boulangerie Dupont et Fils Siège"_s, u"Erreur"_s, u"Compte 999 absent "_s,
          u"Salaires du journal OD - 12/2026"_s, u"Libellé de ligne d'écriture"_s, u"125,50"_s,
          u"Établissement [9] - Etablissement non trouvé"_s, u"D01 - Boulangerie Dupont"_s,
          u"Cabinet Durand"_s, u"Page - 1"_s})
        EXPECT_TRUE(textes.contains(attendu)) << attendu.toStdString();
}

// Afficher: the report in the preview monitor, stamps forbidden, pages rendered; nothing to print said.
TEST_F(EditionTransfertComptable, ApercuEtListeVide)
{
    int pages = 0;
    // Starts as true, as pages starts at 0, so that the checks at the end fail if the replacement
    // viewer is not called.
    bool tampons = true;
    QString titre;
    // A copy, not a reference: the next statement overwrites the stored viewer, and this one is
    // put back after the two calls.
    const auto ancien = TFormEditionTransfertComptable::Afficheur();
    TFormEditionTransfertComptable::Afficheur() = [&](std::unique_ptr<TPrevisualisationGenerique> Prev,
                                                      std::unique_ptr<TUtilitaireGed>) {
        // A failed ASSERT leaves the lambda and not the test; pages then stays 0, so the check
        // after the calls fails as well.
        ASSERT_TRUE(Prev->ChargerLesEtats());
        ASSERT_EQ(Prev->Paginer(false), riDocImprimes);
        pages = Prev->NbPages(0);
        tampons = Prev->Moniteur()->AutoriserFiligrane();
        titre = Prev->NomEtats().value(0);
        // The title is read before this empties the list. The preview is then destroyed and the QR
        // list cleared, which the final Count of 0 relies on.
        Prev->ViderListeEtats();
        Prev.reset();
        ListeIntegrationQR::Vider();
    };
    QStringList messages;
    const auto message = [&](const QString &T) { messages << T; };
    const QDate d(2026, 12, 1), f(2026, 12, 31);
    TFormEditionTransfertComptable::Afficher(*Dossier, Env.BaseCPaie(), d, f, Liste, u"Transfert comptable"_s,
                                             message);
    // An empty list must give the message without opening the viewer: titre still holds the first
    // call's title afterwards, and messages has a single entry.
    TFormEditionTransfertComptable::Afficher(*Dossier, Env.BaseCPaie(), d, f, {}, u"Vide"_s, message);
    TFormEditionTransfertComptable::Afficheur() = ancien;
    EXPECT_GE(pages, 1);
    EXPECT_FALSE(tampons);
    EXPECT_EQ(titre, u"Transfert comptable"_s);
    EXPECT_EQ(messages, QStringList{u"Aucune information à imprimer"_s});
    EXPECT_EQ(ListeIntegrationQR::Count(), 0);
}

} // namespace
