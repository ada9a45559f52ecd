#pragma once

// The reports' data (DonneesEditionsEssai) with the pay journal's and the paid-leave lines the demo
// seeds, employees' social-security numbers, a woman who left the first establishment long ago, an
// employee without number and an establishment without contract.
#include "tests/reports/DonneesEditionsEssai.h"

#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"

namespace DonneesEditions {

class AvecDonneesPaie : public AvecDonneesEditions
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesEditions::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        EditionsDemo::PeuplerCommunePaie(commune);
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        // The demo's order: the social-security contributions among the others, before the totals.
        EditionsDemo::PeuplerSecuriteSociale(dossier);
        EditionsDemo::PeuplerPaie(dossier);
        dossier.Executer(
            u"UPDATE SALARIE SET SAL_NIR = '1800375123456' WHERE SAL_ID = %1"_s.arg(FDonnees->Salarie));
        dossier.Executer(
            u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR) VALUES "
            "('00043', 'MARTIN', 'Claire', '2850575123457'), ('00044', 'DURAND', 'Paul', '')"_s);
        dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) SELECT "
                         "SAL_ID, %1, '19990101', '20051231' FROM SALARIE WHERE SAL_MATRICULE IN ('00043', "
                         "'00044')"_s.arg(FDonnees->Etab));
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E3', 'Entrepôt')"_s);
        Etab3 = dossier.DernierIdInsere();
    }

    // The sum of an amount of a contract's lines of a rubrique range in February 2024 (printable
    // rubriques only).
    double SommeSQL(qint64 Ctt, const QString &Montant, int De, int A)
    {
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT SUM(l.%1) FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE "
            "b.CTT_ID = :CTT AND b.BUL_DATE_DEB >= '20240201' AND b.BUL_DATE_FIN <= '20240229' AND l.RUB_ID "
            "BETWEEN :DE AND :A AND l.RUB_ID IN (SELECT RUB_ID FROM %2.RUBRIQUE WHERE RUB_B_IMPRIMER = 1)"_s
                .arg(Montant, D().Bases.Commun.Nom()),
            {{u"CTT"_s, Ctt}, {u"DE"_s, De}, {u"A"_s, A}});
        return q->Fields(0)->AsFloat();
    }

    static inline qint64 Etab3 = 0;
};

} // namespace DonneesEditions
