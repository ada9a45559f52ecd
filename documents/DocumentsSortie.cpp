// The documents that follow a payslip in its group: the work certificate and the final-settlement
// receipt of a leaver, and the re-employment letter of a contract whose event of the period calls for
// one. Each is a rich-text model printed inside a page template of the templates folder, its merge data
// built here from the rows of the payslip being prepared.
#include "documents/DocumentsSortie.h"
#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELFormater.h"
#include "base/UtilsGeneraux.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/EditionBulletins.h"
#include "documents/GestionMQTBulletin.h"
#include "documents/InfosVariable.h"
#include "documents/ParamDocument.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QDir>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// "yyyymmdd" shown "dd/mm/yyyy"; anything else as it stands.
QString DateStockee(const QString &Date)
{
    // Only the length is tested: "20240315" becomes "15/03/2024", and an empty date stays empty.
    if (Date.size() != 8)
        return Date;
    return Date.mid(6, 2) + u'/' + Date.mid(4, 2) + u'/' + Date.left(4);
}

// A date as the program writes short dates.
QString TexteDate(const QDate &Date)
{
    return Conversions::DateToStr(Date.isValid() ? DateSerial::FromQDate(Date) : 0);
}

} // namespace

namespace DocumentsSortie {

QString Civilite(const QString &Titre)
{
    // "01" is the declarations' code of a man; "M." the same title as the demo's data spell it.
    return Titre == u"01"_s || Titre == u"M."_s ? u"Monsieur"_s : u"Madame"_s;
}

TTMonCMT TypeCertificat(const QString &MotifFin, const QList<int> &TypesAffiliations)
{
    // Tested before the affiliation types, so these three reasons win whatever the payslip's
    // affiliations are.
    if (MotifFin == u"088"_s || MotifFin == u"035"_s || MotifFin == u"037"_s || TypesAffiliations.isEmpty())
        return TTMonCMT::CertificatTravailSansPorta;
    // Types {1} give the provident kind, {4} the health kind and {1, 4} the full one. A list
    // holding neither 1 nor 4, such as {2}, also ends on the full kind.
    const bool prevoyance = TypesAffiliations.contains(1), mutuelle = TypesAffiliations.contains(4);
    if (prevoyance && !mutuelle)
        return TTMonCMT::CertificatTravailPrevo;
    if (mutuelle && !prevoyance)
        return TTMonCMT::CertificatTravailMutu;
    return TTMonCMT::CertificatTravail;
}

// The default covers the full certificate and also the kinds that are no certificate, so the
// argument should come from TypeCertificat.
int TypeDeCertificat(TTMonCMT Type)
{
    switch (Type) {
    case TTMonCMT::CertificatTravailSansPorta:
        return 1;
    case TTMonCMT::CertificatTravailPrevo:
        return 2;
    case TTMonCMT::CertificatTravailMutu:
        return 3;
    default:
        return 0;
    }
}

QDate JourBascule(int MoisBascule, const QString &Periode)
{
    int annee = Periode.left(4).toInt();
    // For period "202405", month 3 comes before 5 and gives 28/02/2025, while month 6 gives
    // 31/05/2024. The period's own month stays in the same year: month 5 gives 30/04/2024.
    if (MoisBascule < Periode.mid(4, 2).toInt())
        ++annee;
    // QDate refuses a month outside 1 to 12, for instance the 0 of a line without a value, and the
    // null date then goes back to the caller.
    const QDate premier(annee, MoisBascule, 1);
    return premier.isValid() ? premier.addDays(-1) : QDate();
}

QDate DateReport(const QString &Periode)
{
    const QDate debut(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    const QDate dernier(debut.year(), debut.month(), debut.daysInMonth());
    // addMonths keeps the day number but cuts it to the length of the target month: for "202401",
    // 31/01/2024 becomes 30/04/2025, and the added day gives 01/05/2025.
    return dernier.addMonths(15).addDays(1);
}

} // namespace DocumentsSortie

// Registers a model file for deletion: the destructor removes from disk each path of this list, so
// only working copies belong here, not a shared model. Empty and repeated paths are left out.
void TGestionEditionBulletin::RetenirFichierCMT(const QString &Fichier)
{
    if (!Fichier.isEmpty() && !FListeFichierCMT.contains(Fichier))
        FListeFichierCMT << Fichier;
}

QString TGestionEditionBulletin::FichierEtatSortie(const QString &Nom) const
{
    const QString f = GestionMQTBulletin::FichierDuRepertoire(FContexte.Modeles.RepEtat, Nom);
    // When the search of the templates folder gives nothing, the plain path in that folder is
    // used, so an absent template raises nothing at this point.
    return f.isEmpty() ? QDir(FContexte.Modeles.RepEtat).filePath(Nom) : f;
}

// The order of the two calls is the order of the documents in the group. Both read the current
// payslip, contract, employee and establishment rows, so Positionner must have run for this
// payslip; either may add nothing.
void TGestionEditionBulletin::PreparerDocumentsSortie(TGroupeBulletin *Groupe)
{
    DocumentsDeSortie(Groupe);
    CourrierReprise(Groupe);
}

void TGestionEditionBulletin::AvantSauvegardeDocument(TEditionCMT *Document, int IdContrat)
{
    // The document's own contract: the contract table's current row is the one last printed, which the
    // preview may have moved to another contract since.
    const QString fichier = ParamDocument::SauvegarderContratDocument(FContexte.Modeles, Document->FichierCMT,
                                                                      TypeModeleCMT(Document->TypeDeCMT),
                                                                      IdContrat, EditeurModele);
    // The document now prints from the saved file. The path it had before stays in the deletion
    // list if it was registered, so both copies go at the end of the run.
    Document->FichierCMT = fichier;
    RetenirFichierCMT(fichier);
}

// Adds the certificate and the settlement receipt when the current payslip is the one of the
// contract's last month. The merge rows are filled at once from the current rows, because those
// rows move on with the next payslip.
void TGestionEditionBulletin::DocumentsDeSortie(TGroupeBulletin *Groupe)
{
    TDataSet *bul = FKbmMemTableBulletin.get();
    TDataSet *ctt = FKbmMemTableContrat.get();
    TDataSet *sal = FKbmMemTableSalarie.get();
    TDataSet *etab = FKbmMemTableEtab.get();
    const QString motif = Valeur(ctt, u"CTT_MOTIF_FIN"_s);
    const QString sortie = Valeur(ctt, u"CTT_DATE_SORTIE"_s);
    // A regularisation payslip gets no leaving documents, nor does a contract without end reason
    // or end date. The first six characters are year and month: an exit on "20240315" matches a
    // payslip ending on "20240331", but not one ending on "20240430".
    if (!Valeur(bul, u"BUL_PERIODE_REGUL"_s).isEmpty() || motif.isEmpty() || sortie.isEmpty() ||
        sortie.left(6) != Valeur(bul, u"BUL_DATE_FIN"_s).left(6))
        return;
    TQELDataBase *base = FContexte.Modeles.BaseDossier->Base();
    const int bulId = bul->FieldByName(u"BUL_ID"_s)->AsInteger();
    const int cttId = Valeur(ctt, u"CTT_ID"_s).toInt();
    const QString etabId = Valeur(ctt, u"ETAB_ID"_s);
    // The rows common to both documents. Codes and columns do not always share a name: SAL_NOM
    // takes the birth name, and ETAB_RAISON_SOCIAL takes the establishment's label.
    const auto salarie = [&](TEditionCMT *D) {
        D->AjouterTexte(u"SAL_PRENOM"_s, Valeur(sal, u"SAL_PRENOM"_s));
        D->AjouterTexte(u"SAL_NOM"_s, Valeur(sal, u"SAL_NOM_NAISSANCE"_s));
        D->AjouterTexte(u"SAL_ADRESSE"_s, Valeur(sal, u"SAL_NUM_LIB_VOIE"_s));
        D->AjouterTexte(u"SAL_COMMUNE"_s, Valeur(sal, u"SAL_VILLE"_s));
        D->AjouterTexte(u"SAL_CP"_s, Valeur(sal, u"SAL_CODE_POSTAL"_s));
        D->AjouterTexte(u"ETAB_RAISON_SOCIAL"_s, Valeur(etab, u"ETAB_LIBELLE"_s));
        D->AjouterTexte(u"ETAB_ADRESSE"_s, Valeur(etab, u"ETAB_NUM_LIB_VOIE"_s));
        D->AjouterTexte(u"ETAB_CP"_s, Valeur(etab, u"ETAB_CODE_POSTAL"_s));
        D->AjouterTexte(u"ETAB_COMMUNE"_s, Valeur(etab, u"ETAB_VILLE"_s));
    };
    // The contract id is captured by value, as the callback runs later, when a model is edited and
    // this method has long returned. It also holds this object, so the documents must not outlive
    // it; the destructor clears the groups itself.
    const auto sauvegarde = [this, cttId](TEditionCMT *D) { AvantSauvegardeDocument(D, cttId); };

    // The work certificate, of the kind the end reason and the employee's affiliations give.
    QList<int> affiliations;
    // For these three reasons TypeCertificat answers without looking at the affiliations, so the
    // query is spared. The two lists of reasons must stay the same.
    if (motif != u"088"_s && motif != u"035"_s && motif != u"037"_s) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT ADH_I_TYPE_OPS FROM ADHESION ADH INNER JOIN ADHESION_LIGNE AL on AL.ADH_ID = ADH.ADH_ID "
            "INNER JOIN CONTRAT_ADHESION_LIGNE CAL on CAL.AL_ID = AL.AL_ID INNER JOIN LIGNE_BULLETIN LB on "
            "LB.AFF_ID = CAL.CAL_ID AND BUL_ID = :BUL"_s,
            {{u"BUL"_s, bulId}});
        // One type can come back several times, once per payslip line joined to it; TypeCertificat
        // only asks whether a type is present, so repeats change nothing.
        for (; !q->Eof(); q->Next())
            affiliations << q->Fields(0)->AsInteger();
    }
    const TTMonCMT type = DocumentsSortie::TypeCertificat(motif, affiliations);
    const QString modeleCertificat = ParamDocument::RecupererDocumentCertificat(
        FContexte.Modeles, DocumentsSortie::TypeDeCertificat(type), cttId);
    // Without a model there is no certificate, whereas the receipt further down is added in either
    // case.
    if (!modeleCertificat.isEmpty()) {
        RetenirFichierCMT(modeleCertificat);
        TEditionCMT *d = Groupe->AjouterCertificatTravail(u"Certificat de travail"_s,
                                                          FichierEtatSortie(u"Certificat_Travail.mqt"_s),
                                                          modeleCertificat, FPeriode.left(6));
        // AjouterCertificatTravail creates the plain kind. The real kind has to be set here, since
        // AvantSauvegardeDocument derives from it the type under which an edited model is stored.
        d->TypeDeCMT = type;
        d->AvantSauvegarde = sauvegarde;
        auto sign = RequeteDocuments::Ouvrir(
            base, u"SELECT SIGN_NOM_PRENOM, SIGN_QUALITE FROM SIGNATAIRE WHERE ETAB_ID = :ETAB"_s,
            {{u"ETAB"_s, etabId.toLongLong()}});
        // The first signatory row returned is used. Without one the codes still get a row with an
        // empty text, so the model finds them in the merge table.
        d->AjouterTexte(u"SIGN_NOM_PRENOM"_s, sign->IsEmpty() ? QString() : sign->Fields(0)->AsString());
        d->AjouterTexte(u"SIGN_QUALITE"_s, sign->IsEmpty() ? QString() : sign->Fields(1)->AsString());
        salarie(d);
        d->AjouterTexte(u"LIBELLE_CONTRAT"_s, Valeur(ctt, u"CTT_LIBELLE_EMPLOI"_s));
        // A contract without entry date gets no row at all for this code, unlike the signatory
        // codes, which get an empty one.
        if (const QString entree = Valeur(ctt, u"CTT_DATE_ENTREE"_s); !entree.isEmpty())
            d->AjouterTexte(u"DATE_DEBUT_CONTRAT"_s, DateStockee(entree));
        d->AjouterTexte(u"DATE_FIN_CONTRAT"_s, DateStockee(sortie));
    }

    // The final settlement, always: the leaver's rows, then up to twelve detailed items of the family.
    const QString modeleSolde = ParamDocument::RecupererDocumentSolde(FContexte.Modeles, cttId);
    RetenirFichierCMT(modeleSolde);
    TEditionCMT *solde = Groupe->AjouterSoldeToutCompte(u"Solde de tout compte"_s,
                                                        FichierEtatSortie(u"RECU_SOLDE_TOUT_COMPTE.mqt"_s),
                                                        modeleSolde, FPeriode.left(6));
    solde->TypeDeCMT = TTMonCMT::SoldeToutCompte;
    solde->AvantSauvegarde = sauvegarde;
    salarie(solde);
    solde->AjouterTexte(u"DATE_FIN_CONTRAT"_s, DateStockee(sortie));
    // Twelve slots, filled from the first: those left unused print empty and are no missing value.
    for (int i = 1; i <= 12; ++i)
        for (const QString &code : {u"DETAIL_NET_%1"_s.arg(i), u"MONTANT_NET_%1"_s.arg(i)}) {
            // The rows are created before any item is known because detailler goes through
            // ModifierTexte, which raises on a code that has no row.
            solde->AjouterTexte(code, QString());
            solde->CodesFacultatifs << code;
        }
    // The family's items compared as whole numbers: an item is detailed only when it belongs to it.
    QSet<int> famille;
    for (const QString &r :
         FModuleInfosVariables->ListeRubriquesFamilles(u"SOLDE_DE_TOUT_COMPTE=*"_s, QString(), false)
             .split(u';', Qt::SkipEmptyParts))
        famille.insert(r.trimmed().toInt());
    // The order by item number is also the order in which the detail slots are filled.
    auto lignes = RequeteDocuments::Ouvrir(base,
                                           u"SELECT BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_7 FROM "
                                           u"LIGNE_BULLETIN WHERE BUL_ID = :BUL ORDER BY "
                                           "BUL_ID, RUB_ID"_s,
                                           {{u"BUL"_s, bulId}});
    // Number of the next free slot, moved on by detailler. A value still at 1 after the loop means
    // that no item was detailed, and then no closing line is added.
    int j = 1;
    const auto detailler = [&](const QString &Libelle, Currency Montant) {
        solde->ModifierTexte(u"DETAIL_NET_%1"_s.arg(j), Libelle);
        // In the amounts' French form ("1 950,00"), as the rest of the receipt prints them.
        solde->ModifierTexte(u"MONTANT_NET_%1"_s.arg(j),
                             QELFormater::Nombre(Montant.ToDouble(), atcMonnetaire));
        ++j;
    };
    // Sum of the detailed amounts, which the closing line is measured against. With items of 2000
    // and 300 and a net of 1800, the detail is 2300, so a last line of -500 is added under the
    // deductions label and the column ends on 1800.
    Currency detail;
    std::optional<Currency> net;
    for (; !lignes->Eof(); lignes->Next()) {
        const int rub = lignes->FieldByName(u"RUB_ID"_s)->AsInteger();
        const double mt3 = lignes->FieldByName(u"LB_R_MT_3"_s)->AsFloat();
        // Zero amounts take up no slot. Item 19 is left out even if the family lists it; what is
        // skipped here does not enter the detail total.
        if (famille.contains(rub) && mt3 != 0 && rub != 19) {
            detailler(lignes->FieldByName(u"LB_LIBELLE"_s)->AsString(), Currency::FromDouble(mt3));
            // The sum uses the same Currency conversion as the printed amount, so the total is
            // that of the lines shown.
            detail += Currency::FromDouble(mt3);
        }
        if (rub == 9950) {
            net = Currency::FromDouble(lignes->FieldByName(u"LB_R_MT_7"_s)->AsFloat());
            // The figure and the words come from the same value, and the closing line is computed
            // from it too.
            solde->AjouterMontant(u"SOMME_X"_s, net->ToDouble());
            solde->AjouterTexte(u"SOMME_X_LETTRE"_s, MontantEnLettres(u"euros"_s, u"centimes"_s, *net));
        }
    }
    // The family details the sums paid (pay, compensations) before the deductions; the receipt
    // acknowledges the net paid, so the detail ends on what takes the one to the other, and adds up to
    // the sum the employee signs for.
    if (net && j > 1 && *net != detail)
        detailler(*net < detail ? u"Cotisations et retenues salariales"_s : u"Autres éléments du net"_s,
                  *net - detail);
}

// Adds at most one letter for the current contract. Charger read the events by descending end
// date, so the letter is for the latest-ending event of the period whose kind calls for one.
void TGestionEditionBulletin::CourrierReprise(TGroupeBulletin *Groupe)
{
    TDataSet *ctt = FKbmMemTableContrat.get();
    TDataSet *sal = FKbmMemTableSalarie.get();
    TDataSet *etab = FKbmMemTableEtab.get();
    TQELDataBase *base = FContexte.Modeles.BaseDossier->Base();
    const qint64 cttId = Valeur(ctt, u"CTT_ID"_s).toLongLong();
    const qint64 etabId = Valeur(ctt, u"ETAB_ID"_s).toLongLong();
    // Whether the event's kind calls for a letter: the establishment's own reason, the dossier's, then the
    // common one.
    const auto declenche = [&](const QString &Code) {
        const QString dossier =
            u"SELECT MEC_B_DECLENCHE_COURRIER FROM MOTIF_EVT_COURRIER WHERE ET_CODE = :CODE AND "
            "ETAB_ID = :ETAB"_s;
        // The first level that has a row decides, even when its answer is no: an establishment row
        // set to false stops the search, although the row under establishment 0 may say yes.
        for (const qint64 e : {etabId, qint64(0)}) {
            auto q = RequeteDocuments::Ouvrir(base, dossier, {{u"CODE"_s, Code}, {u"ETAB"_s, e}});
            if (!q->IsEmpty())
                return q->Fields(0)->AsBoolean();
        }
        auto q = RequeteDocuments::Ouvrir(
            FContexte.BaseCommune->Base(),
            u"SELECT MEC_B_DECLENCHE_COURRIER FROM motif_evt_courrier WHERE ET_CODE = :CODE"_s,
            {{u"CODE"_s, Code}});
        // A code that no level knows calls for no letter.
        return !q->IsEmpty() && q->Fields(0)->AsBoolean();
    };
    // A contract without events in the period gives an empty list, and the method then adds
    // nothing.
    for (const TEvenementContrat &evenement : FEvenements.value(cttId)) {
        if (!declenche(evenement.Code))
            continue;
        // The letter bears the last day of the period, not the end of the event: "20240331" is cut
        // into 2024, 3 and 31. The event's own end date goes into EVTS_DATE_FIN.
        const QDate dernier = DateSerial::ToQDate(DateSerial::EncodeDate(FDateFinPeriode.left(4).toInt(),
                                                                         FDateFinPeriode.mid(4, 2).toInt(),
                                                                         FDateFinPeriode.right(2).toInt()));
        // Asked for once an event has called for a letter, so the other contracts request no
        // model.
        const QString modele = ParamDocument::RecupererDocumentReprise(FContexte.Modeles, int(cttId));
        RetenirFichierCMT(modele);
        QString titre = u"Courrier de reprise du "_s + TexteDate(dernier);
        // A date written 31/03/2024 leaves "31032024" in the title.
        titre.remove(u'/');
        TEditionCMT *d = Groupe->AjouterCourrierReprise(titre, FichierEtatSortie(u"Courrier_Reprise.MQT"_s),
                                                        modele, FPeriode.left(6));
        d->TypeDeCMT = TTMonCMT::CourrierReprise;
        d->AvantSauvegarde = [this, cttId](TEditionCMT *D) { AvantSauvegardeDocument(D, int(cttId)); };
        // Keeps what filing the letter needs while the current rows are still those of this
        // contract. The document pointer is not owned, the group owns it. The criteria are key,
        // "=", value and ";" in a row, as in "ETAB=3;EMPLOYE=...;PERIODE=03/2024;CTTQELPAIE=12;".
        FCourriersReprise.append(
            {d, Valeur(etab, u"ETAB_MATRICULE"_s), Valeur(sal, u"SAL_MATRICULE"_s), NomSalarie(),
             u"ETAB="_s + QString::number(etabId) + u";EMPLOYE="_s + NomSalarie() + u' ' +
                 Valeur(sal, u"SAL_PRENOM"_s) + u' ' + Valeur(sal, u"SAL_MATRICULE"_s) + u";PERIODE="_s +
                 FPeriodeGED + u";CTTQELPAIE="_s + QString::number(cttId) + u';'});

        auto sign = RequeteDocuments::Ouvrir(
            base,
            u"SELECT SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE FROM SIGNATAIRE WHERE ETAB_ID = :ETAB"_s,
            {{u"ETAB"_s, etabId}});
        const auto signataire = [&](int i) {
            return sign->IsEmpty() ? QString() : sign->Fields(i)->AsString();
        };
        double a = 0, b = 0;
        QDate bascule;
        auto lignes = RequeteDocuments::Ouvrir(
            base,
            u"SELECT RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_7 FROM ligne_bulletin WHERE BUL_ID = :BUL AND "
            u"RUB_ID in "
            "(9953, 9963, 9008)"_s,
            {{u"BUL"_s, FKbmMemTableBulletin->FieldByName(u"BUL_ID"_s)->AsLargeInt()}});
        for (; !lignes->Eof(); lignes->Next()) {
            const double mt1 = lignes->Fields(1)->AsFloat(), mt2 = lignes->Fields(2)->AsFloat();
            switch (lignes->Fields(0)->AsInteger()) {
            case 9953:
                a = mt1 - mt2;
                break;
            case 9963:
                b = mt1 - mt2;
                break;
            case 9008:
                // The month number is stored in an amount column, hence the conversion from a
                // floating value.
                bascule = DocumentsSortie::JourBascule(int(lignes->Fields(3)->AsFloat()), FPeriode);
                break;
            default:
                break;
            }
        }
        d->AjouterTexte(u"RAISON_SOCIALE"_s, Valeur(etab, u"ETAB_LIBELLE"_s));
        d->AjouterTexte(u"ADRESSE_1"_s, Valeur(etab, u"ETAB_NUM_LIB_VOIE"_s));
        d->AjouterTexte(u"CODE_POSTAL"_s, Valeur(etab, u"ETAB_CODE_POSTAL"_s));
        d->AjouterTexte(u"COMMUNE"_s, Valeur(etab, u"ETAB_VILLE"_s));
        d->AjouterTexte(u"SIRET"_s, Valeur(etab, u"ETAB_SIREN"_s) + u' ' + Valeur(etab, u"ETAB_NIC"_s));
        d->AjouterTexte(u"APE"_s, Valeur(etab, u"ETAB_APE"_s));
        d->AjouterTexte(u"CONV_COL_CODE"_s, Valeur(ctt, u"CTT_CONV_COL"_s));
        d->AjouterTexte(u"LOCALITE"_s, Valeur(etab, u"ETAB_VILLE"_s));
        d->AjouterTexte(u"DATE_COURRIER"_s, TexteDate(dernier));
        d->AjouterTexte(u"SAL_CIVILITE"_s, DocumentsSortie::Civilite(Valeur(sal, u"SAL_TITRE"_s)));
        d->AjouterTexte(u"SAL_PRENOM"_s, Valeur(sal, u"SAL_PRENOM"_s));
        d->AjouterTexte(u"SAL_NOM"_s, Valeur(sal, u"SAL_NOM_NAISSANCE"_s));
        d->AjouterTexte(u"SAL_ADRESSE"_s, Valeur(sal, u"SAL_NUM_LIB_VOIE"_s));
        d->AjouterTexte(u"SAL_VILLE"_s, Valeur(sal, u"SAL_VILLE"_s));
        d->AjouterMontant(u"SAL_SOLDE_CP"_s, a + b);
        d->AjouterTexte(u"JOUR_BASCULE_M1"_s, TexteDate(bascule));
        d->AjouterTexte(u"DATE_REPORT"_s, TexteDate(DocumentsSortie::DateReport(FPeriode)));
        d->AjouterTexte(u"EVTS_DATE_FIN"_s, DateStockee(evenement.DateFin));
        d->AjouterTexte(u"NOM_PRENOM_SIGNATAIRE"_s, signataire(0));
        d->AjouterTexte(u"QUALITE_SIGNATAIRE"_s, signataire(1));
        d->AjouterTexte(u"COMPLEMENT_QUALITE_SIGNATAIRE"_s, signataire(2));
        // Ends the search after the first letter, so earlier events of the same contract produce
        // none.
        break;
    }
}
