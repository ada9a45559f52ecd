#pragma once

// The reports' payroll data (DonneesPaieEssai) with an establishment of its own, E9, whose figures the
// individual and tax sheets, the personnel register and the average headcount are checked against:
// - Jean (a man) under contract 1 since 2023, paid March to May 2024; March holds a zero and a
//   non-zero social-security base, miscellaneous additions and the deduction between them; May only an
//   advance of 0.40;
// - Léa (a woman), a trainee of contract 2 from 16 March to 15 June 2024 with her tutor, paid in April;
// - Marc (a man) under contract 3 from 16 June 2024, half-time, paid June to December;
// - Anne (a woman) under contract 4 since 2020 and contract 5 from January 2024, both full-time, paid in
//   January and December 2024.
// The DSN labels of the codes the register meets are in the common base.
#include "tests/reports/DonneesPaieEssai.h"

#include <QDate>

namespace DonneesEditions {

class AvecDonneesFiches : public AvecDonneesPaie
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        commune.Executer(
            u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LGMIN, DC_LGMAX, DC_NATURE, DC_PAGECDC, DC_DATATYPE, "
            "DC_I_PHASE) VALUES ('S21.G00.40.014', 2, 2, 'X', 1, 'MODALITE', 3)"_s);
        commune.Executer(
            u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES "
            "('NATURE_CTT', '02', 'Contrat à durée déterminée', 3), ('NATURE_CTT', '29', "
            "'Convention de stage', 3), ('MODALITE', '10', 'Temps plein', 3), ('MODALITE', '20', "
            "'Temps partiel', 3)"_s);
        TMariaDBConnexion c;
        c.Connecter(FDonnees->Bases.Dossier.Parametres());
        c.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NIC) VALUES ('E9', 'Atelier', "
            "'00099')"_s);
        Etab9 = c.DernierIdInsere();
        const auto salarie = [&c](const QString &Matricule, const QString &Nom, const QString &Prenom,
                                  const QString &Titre, const QString &Nir) {
            c.Executer(
                u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_TITRE, SAL_NIR, "
                "SAL_DATE_NAISSANCE, SAL_TYPE_TITRE_SEJOUR, SAL_NUM_TITRE_SEJOUR) VALUES ('%1', '%2', "
                "'%3', '%4', '%5', '19900412', '', '')"_s.arg(Matricule, Nom, Prenom, Titre, Nir));
            return c.DernierIdInsere();
        };
        const qint64 jean = salarie(u"90001"_s, u"BERNARD"_s, u"Jean"_s, u"01"_s, u"1900475123456"_s);
        const qint64 lea = salarie(u"90002"_s, u"PETIT"_s, u"Léa"_s, u"02"_s, u"2020475123456"_s);
        const qint64 marc = salarie(u"90003"_s, u"ROUX"_s, u"Marc"_s, u"01"_s, u"7900475123456"_s);
        const qint64 anne = salarie(u"90004"_s, u"FAURE"_s, u"Anne"_s, u"02"_s, u"2800475123456"_s);
        c.Executer(u"UPDATE SALARIE SET SAL_TYPE_TITRE_SEJOUR = '02', SAL_NUM_TITRE_SEJOUR = 'A123' WHERE "
                   "SAL_ID = %1"_s.arg(marc));
        const auto contrat = [&c](qint64 Sal, const QString &Entree, const QString &Sortie,
                                  const QString &Nature, const QString &Modalite) {
            c.Executer(
                u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
                u"CTT_NATURE_CONTRAT, "
                "CTT_MODALITE_EXERCICE, CTT_LIBELLE_EMPLOI, CTT_PRENOM_TUTEUR, CTT_NOM_TUTEUR) VALUES (%1, "
                "%2, '%3', '%4', '%5', '%6', 'Tourneur', '', '')"_s.arg(Sal)
                    .arg(Etab9)
                    .arg(Entree, Sortie, Nature, Modalite));
            return c.DernierIdInsere();
        };
        Ctt1 = contrat(jean, u"20230101"_s, QString(), u"01"_s, u"10"_s);
        Ctt2 = contrat(lea, u"20240316"_s, u"20240615"_s, u"29"_s, u"10"_s);
        c.Executer(
            u"UPDATE CONTRAT SET CTT_PRENOM_TUTEUR = 'Paul', CTT_NOM_TUTEUR = 'LEROY' WHERE CTT_ID = %1"_s
                .arg(Ctt2));
        Ctt3 = contrat(marc, u"20240616"_s, QString(), u"01"_s, u"20"_s);
        Ctt4 = contrat(anne, u"20200101"_s, QString(), u"01"_s, u"10"_s);
        Ctt5 = contrat(anne, u"20240101"_s, QString(), u"01"_s, u"10"_s);
        const auto bulletin = [&c](qint64 Ctt, int Mois,
                                   std::initializer_list<std::tuple<int, int, double>> Lignes) {
            const QDate d(2024, Mois, 1);
            c.Executer(
                u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES (%1, '%2', "
                "'%3', '%3')"_s.arg(Ctt)
                    .arg(d.toString(u"yyyyMMdd"_s),
                         QDate(2024, Mois, d.daysInMonth()).toString(u"yyyyMMdd"_s)));
            const qint64 bul = c.DernierIdInsere();
            for (const auto &[rub, col, v] : Lignes)
                c.Executer(
                    u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_%3) VALUES (%1, %2, %4)"_s.arg(bul)
                        .arg(rub)
                        .arg(col)
                        .arg(v, 0, 'f', 4));
        };
        bulletin(Ctt1, 3,
                 {{2000, 1, 151.67},
                  {2001, 3, 2000},
                  {2100, 1, 0},
                  {2102, 1, 2000},
                  {2104, 1, 1900},
                  {6500, 3, 100},
                  {6552, 3, 30},
                  {6560, 3, 5},
                  {9950, 7, 1500}});
        bulletin(Ctt1, 4, {{2001, 3, 2000}, {2100, 1, 1800}, {9950, 7, 1500}});
        bulletin(Ctt1, 5, {{6900, 3, 0.40}});
        bulletin(Ctt2, 4, {{2001, 3, 500}, {2104, 1, 500}, {9950, 7, 400}});
        for (int m = 6; m <= 12; ++m)
            bulletin(Ctt3, m, {{9950, 7, 700}});
        for (const qint64 ctt : {Ctt4, Ctt5})
            for (const int m : {1, 12})
                bulletin(ctt, m, {{9950, 7, 1000}});
    }

    static inline qint64 Etab9 = 0;
    static inline qint64 Ctt1 = 0, Ctt2 = 0, Ctt3 = 0, Ctt4 = 0, Ctt5 = 0;
};

} // namespace DonneesEditions
