/*
 * Fills a schema with a small payroll declaration through the service's own saves, and turns what
 * comes back into plain lists that tests can compare. A test obtains a service from Service,
 * passes it to Creer, and may then call AjouterOrganismes on the returned object to hang more
 * records on the same declaration. Parents are stored before children, because a child is linked
 * by the key its parent holds after being saved. The object itself keeps only three keys; the
 * records live in the database.
 */
#pragma once

#include "base/DateSerial.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "dal/engines/MariaDBConnexion.h"
#include "model/entities/Caisse.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/EntrepriseMillesime.h"
#include "model/entities/Versement.h"
#include "tests/support/CheminsEssai.h"

#include <QString>

// Each row of a statement's result, its values as text ("NULL" for a null).
inline QList<QStringList> Lire(TMariaDBConnexion &Cnx, const QString &Sql)
{
    TMariaDBResultat r(Cnx, Sql, true);
    QList<QStringList> lignes;
    while (r.Suivant()) {
        QStringList ligne;
        // The null test comes first, so a null shows as the word NULL and can be told from an
        // empty text when rows are compared.
        for (int i = 0; i < r.NbColonnes(); ++i)
            ligne << (r.EstNull(i) ? QStringLiteral("NULL") : r.Texte(i));
        lignes << ligne;
    }
    return lignes;
}

// The Ids of a list the service returned, in its order.
template<class T>
QList<qint64> Ids(const TServiceQelPaieAbstrait::PListe<T> &Liste)
{
    QList<qint64> ids;
    // Only the keys are copied out, so the result stays usable when the caller passes a temporary
    // list that is destroyed straight afterwards. The list pointer is dereferenced unchecked and
    // must not be null.
    for (const T *r : *Liste)
        ids << r->Id();
    return ids;
}

// A monthly declaration of February 2024 stored through the service: the company and its
// establishment, then per employee one contract, one payment, NbElements remunerations and one base
// with NbCotisations contribution lines. Every value is one the norm accepts.
struct TDeclarationEssai
{
    qint64 DsnId = 0;
    qint64 PremierSalarieId = 0; // the first declared employee's record
    // The first employee's payment, to which AjouterOrganismes attaches the gross income. It stays
    // 0 when Creer is asked for no employee.
    qint64 PremierVersementId = 0;

    // The service on Schema with a cabinet and a collaborator that the sending blocks name.
    static std::unique_ptr<TServiceQelPaieCT> Service(const TMariaDBParametres &P, const QString &Schema,
                                                      const QString &CodeDossier = QStringLiteral("1"))
    {
        TServiceQelPaieCT::DefinirRepertoireAssemblies(CheminEssai("REPERTOIRE_ASSEMBLIES_DSN"));
        TCabinet cabinet;
        cabinet.SetSiren(QStringLiteral("123456789"));
        cabinet.SetNic(QStringLiteral("00012"));
        cabinet.SetRs(QStringLiteral("CABINET D'ESSAI"));
        TCollaborateur collaborateur;
        collaborateur.SetNomPrenom(QStringLiteral("Dupont Jean"));
        collaborateur.SetCode(QStringLiteral("JD"));
        // Host and port travel as one text, host:port. The cabinet and the collaborator are locals
        // passed by address, so they can be read only while this call runs.
        return TServiceQelPaieCT::CreateMySql({}, false, false, P.Hote + u':' + QString::number(P.Port),
                                              Schema, Schema, P.Utilisateur, P.MotDePasse, {}, {}, &cabinet,
                                              &collaborateur, CodeDossier);
    }

    // Adds to the declaration a contact, a complementary organism with one membership, one payment
    // and one contribution slip of two aggregated contributions, a contribution of the establishment,
    // and a gross income to the first payment.
    void AjouterOrganismes(TServiceQelPaieCT &Service) const
    {
        // Needs an object returned by Creer with at least one employee, since both DsnId and
        // PremierVersementId are used as links below.
        TContactDsn contact;
        contact.SetDsnId(DsnId);
        contact.SetNom(QStringLiteral("Martin Paul"));
        contact.SetTypeContact(QStringLiteral("01"));
        Service.Stocker(contact);
        TDeclarationCaisse caisse;
        caisse.SetDsnId(DsnId);
        caisse.SetOpsId(QStringLiteral("P0942"));
        caisse.SetTypeCaisseStr(QStringLiteral("09"));
        Service.Stocker(caisse);
        TDeclarationContratCaisse adhesion;
        // The membership takes the key of the organism just stored, and the slip below takes the
        // membership's; moving a save after its key is read would break the chain.
        adhesion.SetDeclarationCaisseId(caisse.Id());
        adhesion.SetReference(QStringLiteral("CTR-01"));
        adhesion.SetPersonnelCouvert(QStringLiteral("01"));
        adhesion.SetIdTech(QStringLiteral("1"));
        Service.Stocker(adhesion);
        TVersementOps paiement;
        paiement.SetDeclarationCaisseId(caisse.Id());
        paiement.SetMontantCalc(321.5);
        paiement.SetDateDeb(DateSerial::EncodeDate(2024, 2, 1));
        // 2024 is a leap year, so the 29th closes the month.
        paiement.SetDateFin(DateSerial::EncodeDate(2024, 2, 29));
        paiement.SetModePaiment(QStringLiteral("02"));
        Service.Stocker(paiement);
        TBordereauCotisation bordereau;
        bordereau.SetDeclarationContratCaisseId(adhesion.Id());
        bordereau.SetDateDebRatt(DateSerial::EncodeDate(2024, 2, 1));
        bordereau.SetDateFinRatt(DateSerial::EncodeDate(2024, 2, 29));
        Service.Stocker(bordereau);
        for (double montant : {100.0, 21.5}) {
            // A new object on each pass keeps the second line from carrying the key of the first.
            // The two differ only by amount, 100 and 21.5.
            TCotisationAgregee ca;
            ca.SetBordereauCotisationId(bordereau.Id());
            ca.SetCode(QStringLiteral("001"));
            ca.SetAssQual(QStringLiteral("920"));
            ca.SetAssMontantCalc(1000);
            ca.SetCotMontantCalc(montant);
            Service.Stocker(ca);
        }
        TCotisationEtablissement ce;
        // Linked to the membership directly, beside the slip and not under it.
        ce.SetDeclarationContratCaisseId(adhesion.Id());
        ce.SetCode(QStringLiteral("001"));
        ce.SetMontantCalc(12);
        Service.Stocker(ce);
        TRevenuBrut revenu;
        revenu.SetVersementId(PremierVersementId);
        revenu.SetTypeRevenu(QStringLiteral("02"));
        revenu.SetMontantCalc(45);
        Service.Stocker(revenu);
    }

    // Creer(Service, 3, 2, 2) stores 3 employees, 3 contracts, 3 payments, 6 remunerations, 3
    // bases and 6 contribution lines. With no employee, only the establishment, the company and
    // the declaration are stored.
    static TDeclarationEssai Creer(TServiceQelPaieCT &Service, int NbSalaries, int NbElements = 1,
                                   int NbCotisations = 1)
    {
        TDeclarationEssai d;
        TEtablissement etab;
        etab.SetCode(QStringLiteral("E1"));
        etab.SetNic(QStringLiteral("00011"));
        etab.SetApe(QStringLiteral("6920Z"));
        // Stored first: the company, the declaration and every contract refer to its key.
        Service.Stocker(etab);
        TEntreprise entreprise;
        entreprise.SetSiren(QStringLiteral("987654321"));
        entreprise.SetEtablissementId(etab.Id());
        Service.Stocker(entreprise);
        TDsnDossier dsn;
        dsn.SetNature(QStringLiteral("01"));
        dsn.SetTypeDsn(QStringLiteral("01"));
        dsn.SetFraction(11);
        dsn.SetNumOrdre(QStringLiteral("42"));
        dsn.SetChamp(QStringLiteral("01"));
        dsn.SetDateMois(DateSerial::EncodeDate(2024, 2, 1));
        dsn.SetEtablissementId(etab.Id());
        Service.Stocker(dsn);
        d.DsnId = dsn.Id();
        for (int s = 0; s < NbSalaries; ++s) {
            TDeclarationSalarie sal;
            sal.SetDsnId(dsn.Id());
            // Employee and contract numbers are made up here, not keys given by a save. 1000 + s
            // ties the employee to the contract, and 5000 + s ties the contract to its payment, so
            // each pair must change together.
            sal.SetSalarieId(1000 + s);
            // The counter is padded to five digits, which keeps 13 characters up to s = 99999: s =
            // 7 gives 1800175100007. The digits 80 and 01 agree with the birth date set below.
            sal.SetNir(QStringLiteral("18001751%1").arg(s, 5, 10, QLatin1Char('0')));
            sal.SetNomFam(QStringLiteral("SALARIE%1").arg(s));
            sal.SetPrenom(QStringLiteral("Prénom"));
            sal.SetCivilite(QStringLiteral("01"));
            sal.SetNaissanceDate(DateSerial::EncodeDate(1980, 1, 17));
            Service.Stocker(sal);
            if (s == 0)
                d.PremierSalarieId = sal.Id();
            TDeclarationContrat ct;
            ct.SetDsnId(dsn.Id());
            ct.SetSalarieId(1000 + s);
            ct.SetContratId(5000 + s);
            ct.SetEtablissementId(etab.Id());
            ct.SetDateDeb(DateSerial::EncodeDate(2020, 1, 1));
            ct.SetNature(QStringLiteral("01"));
            ct.SetNumero(QStringLiteral("C%1").arg(s));
            ct.SetInclure(true);
            Service.Stocker(ct);
            TVersement vers;
            vers.SetDsnId(dsn.Id());
            // The payment finds its contract through this number, not through ct.Id().
            vers.SetContratId(5000 + s);
            vers.SetDate(DateSerial::EncodeDate(2024, 2, 29));
            vers.SetNetFiscalCalc(2000);
            vers.SetNetVerseCalc(1900.5);
            vers.SetNumero(1);
            Service.Stocker(vers);
            if (s == 0)
                d.PremierVersementId = vers.Id();
            for (int e = 0; e < NbElements; ++e) {
                TRemuneration rem;
                rem.SetVersementId(vers.Id());
                rem.SetDateDeb(DateSerial::EncodeDate(2024, 2, 1));
                rem.SetDateFin(DateSerial::EncodeDate(2024, 2, 29));
                rem.SetTypeRem(QStringLiteral("001"));
                // Amounts rise by one per line, 500, 501, 502, so the lines of one payment can be
                // told apart; they start again at 500 for the next employee.
                rem.SetMontantCalc(500 + e);
                Service.Stocker(rem);
            }
            // One base per payment whatever NbElements is; its 2500 is fixed, not summed from the
            // remunerations.
            TBaseAssujettie base;
            base.SetVersementId(vers.Id());
            base.SetCode(QStringLiteral("02"));
            base.SetMontantCalc(2500);
            Service.Stocker(base);
            for (int c = 0; c < NbCotisations; ++c) {
                TCotisationProportionnelle cot;
                cot.SetBaseAssujettieId(base.Id());
                cot.SetCode(QStringLiteral("001"));
                cot.SetAssMontantCalc(2500);
                // 10, 11, 12 and so on, distinct within a base for the same reason.
                cot.SetCotMontantCalc(10 + c);
                Service.Stocker(cot);
            }
        }
        return d;
    }
};
