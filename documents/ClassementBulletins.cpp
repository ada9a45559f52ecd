// Filing of a run's payslip documents in the document store, and the validation of the payslip the
// documents last printed.
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "documents/GestionBulletins.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/MoteurImpression.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString Lire(TQELPaieDatabase *Base, const QString &Sql, const RequeteDocuments::TValeurs &Valeurs)
{
    return RequeteDocuments::Lire(Base->Base(), Sql, Valeurs);
}

} // namespace

QString TGestionEditionBulletin::DossierExportPDF()
{
    return QDir(PrivateTemp::Folder()).filePath(u"ExportPDF"_s);
}

void TGestionEditionBulletin::AjouterCriteres(bool Clarifie)
{
    TDataSet *bul = FKbmMemTableBulletin.get();
    const int bulId = bul->FieldByName(u"BUL_ID"_s)->AsInteger();
    auto lignes = RequeteDocuments::Ouvrir(
        FContexte.Modeles.BaseDossier->Base(),
        u"SELECT RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_7 FROM "
        u"ligne_bulletin "
        "WHERE BUL_ID = :BUL AND RUB_ID in (9950, 9964, 9965, 9973, 6180, 6181, 6185, 9060)"_s,
        {{u"BUL"_s, bulId}});
    int repas = 0;
    Currency maladie, net, nbRtt, soldeRtt, nbRch, soldeRch, nbConges, soldeConges;
    const auto montant = [&](int Colonne) {
        return Currency::FromDouble(lignes->FieldByName(u"LB_R_MT_%1"_s.arg(Colonne))->AsFloat());
    };
    for (; !lignes->Eof(); lignes->Next()) {
        switch (lignes->FieldByName(u"RUB_ID"_s)->AsInteger()) {
        case 6180:
        case 6181:
        case 6185:
            repas += int(lignes->FieldByName(u"LB_R_MT_1"_s)->AsFloat());
            break;
        case 9060:
            maladie = montant(7);
            break;
        case 9950:
            net = montant(7);
            break;
        case 9964:
            nbRtt = montant(3);
            soldeRtt = montant(4);
            break;
        case 9965:
            nbRch = montant(3);
            soldeRch = montant(4);
            break;
        case 9973:
            nbConges = montant(2);
            soldeConges = montant(5);
            break;
        default:
            break;
        }
    }
    TDataSet *sal = FKbmMemTableSalarie.get();
    TDataSet *ctt = FKbmMemTableContrat.get();
    FCriteresGED.Add(std::make_unique<TCriteresBulletin>(
        !Clarifie, Valeur(sal, u"SAL_MATRICULE"_s), NomSalarie(), Valeur(sal, u"SAL_PRENOM"_s),
        Valeur(sal, u"SAL_NIR"_s), Valeur(ctt, u"ETAB_ID"_s).toInt(), Valeur(ctt, u"CTT_ID"_s).toInt(),
        FPeriodeGED, net, soldeRtt, soldeRch, nbRch, nbRtt, soldeConges, nbConges, maladie, repas,
        Valeur(bul, u"BUL_DATE_REGL"_s)));
}

void TGestionEditionBulletin::ExporterEtClasserGED(const QList<TFichierPDFBulletin> &Fichiers,
                                                   const QString &Dossier)
{
    if (Fichiers.size() != FListeBulletins.size() || Fichiers.size() != FCriteresGED.Count())
        throw Exception(
            u"Stockage des bulletins en GED impossible: %1 fichiers pour %2 bulletins."_s.arg(Fichiers.size())
                .arg(FListeBulletins.size()));
    // Filed outside a validation, a payslip's documents are all stored before its ids and its
    // distribution date are written, in one transaction: a payslip marked distributed is never filed
    // again, so one left with a single document of its two would keep it so. A failure takes the
    // payslip's documents out of the store.
    QList<TClassementGED> lot;
    QList<TClassementGED> &classes = FDifferes ? FDifferes->Liste : lot;
    TQELPaieDatabase &base = *FContexte.Modeles.BaseDossier;
    for (int i = 0; i < Fichiers.size(); ++i) {
        try {
            const qint64 noeud = RecupArbogedIdDocuments(FContexte.Modeles.BaseSuperviseur,
                                                         TEditionBulletin::GetPlanClassCode());
            if (noeud == -1)
                throw Exception(
                    u"Stockage des bulletins en GED impossible: Veuillez paramétrer un plan de classement GED."_s);
            ClasserBulletinGED(i, Dossier, Fichiers[i], noeud, classes);
            if (!FDifferes &&
                (i + 1 == Fichiers.size() || FListeBulletins.at(i + 1) != FListeBulletins.at(i))) {
                base.EnTransaction([&] { EcrireClassements(FContexte.Modeles, lot); });
                lot.clear();
            }
        } catch (const std::exception &e) {
            const QStringList restes = RetirerClassements(FContexte.Modeles, lot);
            if (restes.isEmpty())
                throw;
            throw Exception(QString::fromUtf8(e.what()) + u"\r\nCes documents sont restés dans la GED : "_s +
                            restes.join(u", "_s));
        }
    }
    // Emptied only once every payslip is filed: after a failure the files stay for a look.
    const QDir dossier(Dossier);
    for (const QString &f : dossier.entryList(QDir::Files))
        QFile::remove(dossier.filePath(f));
    // Every letter of the run, each under the employee and contract it was made for; filed again,
    // the payslips find their letters where the first filing left them.
    if (FReclassement)
        return;
    for (const TCourrierRepriseGED &c : std::as_const(FCourriersReprise)) {
        const QString fichier = EditionsPDF::FichierTemporaire();
        EditionsPDF::ImprimerPDF(*c.Courrier, fichier);
        try {
            ClasserCourrierRepriseGED(c, fichier);
        } catch (...) {
            QFile::remove(fichier);
            throw;
        }
        QFile::remove(fichier);
    }
}

void TGestionEditionBulletin::ClasserBulletinGED(int Index, const QString &Dossier,
                                                 const TFichierPDFBulletin &Fichier, qint64 Noeud,
                                                 QList<TClassementGED> &Classes)
{
    IClientGed *ged = FContexte.Modeles.Ged;
    if (!ged)
        throw Exception(u"Stockage des bulletins en GED impossible: la GED n'est pas disponible."_s);
    const QString id = ged->FichierDansGED(FCodeDossier, QDir(Dossier).filePath(Fichier.Nom),
                                           QString::number(Noeud), Fichier.Nom, u"PAIE"_s, FPeriode.left(6),
                                           FCriteresGED.GetCriteres(Index).EnString());
    bool ok = false;
    id.toLongLong(&ok);
    if (!ok)
        throw Exception(u"Identifiant de document GED invalide : \"%1\""_s.arg(id));
    const int bulId = FListeBulletins.at(Index);
    // Listed at once: whatever fails next, the caller knows the document is in the store.
    Classes.append({bulId, id, Fichier.Clarifie, false, Fichier.Nom});
    if (FDifferes && FDifferes->Classe)
        FDifferes->Classe(Classes.last());
    // The validation date is read before the payslip's transaction (its writes do not change it); the
    // distribution then marks the document as the payslip's state says.
    Classes.last().Valide =
        !Lire(FContexte.Modeles.BaseDossier,
              u"select DSB_DATE_BUL_VALIDATION from DONNEES_SUPERVISEUR_BULLETIN  where (BUL_ID "
              u"= :BUL) AND (DSB_DATE_BUL_DIFFUSION = '');"_s,
              {{u"BUL"_s, bulId}})
             .isEmpty();
}

void TGestionEditionBulletin::ClasserCourrierRepriseGED(const TCourrierRepriseGED &Courrier,
                                                        const QString &Fichier)
{
    const qint64 noeud =
        RecupArbogedIdDocuments(FContexte.Modeles.BaseSuperviseur, Courrier.Courrier->PlanClassCode());
    if (noeud == -1)
        throw Exception(
            u"Stockage du courrier de reprise en GED impossible: Veuillez paramétrer un plan de classement GED."_s);
    IClientGed *ged = FContexte.Modeles.Ged;
    if (!ged)
        throw Exception(u"Stockage du courrier de reprise en GED impossible: la GED n'est pas disponible."_s);
    const QString nom = u"%1 %2 %3"_s.arg(Courrier.EtabMatricule, Courrier.SalMatricule, Courrier.Nom) +
                        u' ' + Courrier.Courrier->Libelle() + u".pdf"_s;
    // No payslip type: the payslips' deletions by contract leave the letter alone.
    const QString id = ged->FichierDansGED(FCodeDossier, Fichier, QString::number(noeud), nom, u"PAIE"_s,
                                           FPeriode.left(6), Courrier.Criteres);
    // A validation that fails later takes the letter out of the store with its payslips.
    if (FDifferes) {
        FDifferes->Liste.append({0, id, true, false, nom});
        if (FDifferes->Classe)
            FDifferes->Classe(FDifferes->Liste.last());
    }
}

void TGestionEditionBulletin::EcrireClassements(const TContexteModeles &Contexte,
                                                const QList<TClassementGED> &Classements)
{
    for (const TClassementGED &c : Classements) {
        if (c.BulId == 0)
            continue;
        Contexte.BaseDossier->ExecuterSQL(u"update BULLETIN set %1 = :ID where BUL_ID = :BUL;"_s.arg(
                                              c.Clarifie ? u"DAA_ID"_s : u"BUL_DAA_ID_BUL_CLARIFIE"_s),
                                          {{u"ID"_s, c.DaaId.toLongLong()}, {u"BUL"_s, c.BulId}});
        TGestionBulletin::Diffuser(Contexte, c.BulId, c.Valide, c.Clarifie, &c.DaaId);
    }
}

QStringList TGestionEditionBulletin::RetirerClassements(const TContexteModeles &Contexte,
                                                        const QList<TClassementGED> &Classements)
{
    QStringList restes;
    for (const TClassementGED &c : Classements) {
        try {
            if (!Contexte.Ged)
                throw Exception(u"la GED n'est pas disponible"_s);
            Contexte.Ged->SupprimerDocument(Contexte.CodeDossier, c.DaaId);
        } catch (const std::exception &) {
            restes << u"%1 (document %2)"_s.arg(c.Nom, c.DaaId);
        }
    }
    return restes;
}
