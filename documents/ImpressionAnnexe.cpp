// The personalised annexes printed for the contracts present in a period, and the group preview that
// shows and files them.
#include "documents/ImpressionAnnexe.h"

#include "base/Currency.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/EditionContrats.h"
#include "documents/PlanClassement.h"
#include "documents/RequeteDocuments.h"
#include "documents/SignaletiqueAnnexe.h"
#include "platform/dataset/Field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

TFormPrevGroupeCMT::TFormPrevGroupeCMT(QWidget *Parent)
    : TFormPrevGroupe(Parent)
{
    setObjectName(u"FormPrevGroupeCMT"_s);
}

void TFormPrevGroupeCMT::AutoriserClassementGED(bool &Autorise)
{
    // Set before the base class runs, so whatever the base writes into Autorise is what the caller
    // gets.
    Autorise = true;
    TFormPrevGroupe::AutoriserClassementGED(Autorise);
}

// Each edition is printed to a PDF in the private temporary folder, handed to the filing object,
// then deleted before the next one. An exception stops the loop: the editions already handed over
// are not taken back, and the success message is not shown.
void TFormPrevGroupeCMT::ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression ChoixImpression,
                                        bool FichierCertifie, bool)
{
    if (!FUtilGed)
        throw Exception(u"La GED n'est pas disponible."_s);
    TFormChoixEtats *dialogue = FormChoixEtats();
    // The document name is read from the dialog when the filing object asks for it, not here;
    // without a dialog it is empty.
    const std::unique_ptr<TUtilitaireGed> ged =
        FUtilGed([dialogue]() { return dialogue ? dialogue->NomDocument() : QString(); }, FCodeDossier,
                 FPlanClassment, FPeriode, FCriteres);
    for (const auto &[texte, edition] : Liste) {
        QString nom = edition->Libelle() + u".pdf"_s;
        // A slash in the label would be taken for a folder separator: "Annexe 01/02" gives "Annexe
        // 0102.pdf".
        nom.remove(u'/');
        const QString chemin = QDir(PrivateTemp::Folder()).filePath(nom);
        ImprimerPDF(*edition, chemin);
        // The guard deletes the PDF at the end of each turn, also when the filing raises, so the
        // file must not be needed once SurAppelGEDEdition has returned.
        const auto supprimer = qScopeGuard([&chemin] { QFile::remove(chemin); });
        ged->SurAppelGEDEdition(chemin, ChoixImpression, FichierCertifie, texte, false);
    }
    if (!Liste.isEmpty())
        Hooks::MessageOK(u"Envoie en GED réussi."_s, mtWarning);
}

// Sorts the vocabulary by the first three letters of each code into one dictionary per table, each
// mapping a code to its data type. Codes with another prefix are dropped and so get no value from
// CreerDonneesTexte or CreerDonneesMontant through these dictionaries.
TImpressionAnnexe::TImpressionAnnexe(const QString &FichierMQT, const TParamsImpressionAnnexe &Params,
                                     const QStringList &FichierCMTs, TClasseUtilitaireGed ClasseGed)
    : TImpressionCMT<int>(FichierMQT, PlanClassement::AnnexesImprimees, QString(), Params,
                          std::move(ClasseGed))
    , FParams(Params)
{
    for (const TSignaletiqueItem &s : SignaletiqueAnnexe::Vocabulaire()) {
        const QString code = s.CodeTableDonnee;
        if (code.startsWith(u"SAL"_s, Qt::CaseInsensitive))
            FDictSalarie.insert(code, s.TypeDonnee);
        else if (code.startsWith(u"ETA"_s, Qt::CaseInsensitive))
            FDictEtablissement.insert(code, s.TypeDonnee);
        else if (code.startsWith(u"CTT"_s, Qt::CaseInsensitive))
            FDictContrat.insert(code, s.TypeDonnee);
    }
    for (const QString &f : FichierCMTs)
        AjouterFichierCMT(f);
}

// Reads a row once and keeps it by table and id, as the label, the texts and the amounts of a
// contract all need the same rows. An id without a row is kept as an empty map, so it is not
// queried again, and callers test isEmpty. Cle is not part of the cache key: a table must be read
// by the same key column throughout. Column names are stored in upper case, and a NULL column is
// present with an invalid value.
QMap<QString, QVariant> TImpressionAnnexe::Ligne(const QString &Table, const QString &Cle, qint64 Id)
{
    auto &lignes = FLignes[Table];
    const auto it = lignes.constFind(Id);
    if (it != lignes.cend())
        return *it;
    // The table and key names are the program's own, never the user's.
    auto q = RequeteDocuments::Ouvrir(FParams.BaseDossier->Base(),
                                      u"SELECT * FROM %1 WHERE %2 = :ID"_s.arg(Table, Cle), {{u"ID"_s, Id}});
    QMap<QString, QVariant> ligne;
    if (!q->IsEmpty()) {
        q->First();
        for (int i = 0; i < q->FieldCount(); ++i) {
            TField *f = q->Fields(i);
            ligne.insert(f->FieldName().toUpper(), f->IsNull() ? QVariant() : f->AsVariant());
        }
    }
    lignes.insert(Id, ligne);
    return ligne;
}

// Keeps the contracts whose dates overlap the period, compared by month as yyyyMM text. For March
// 2024 alone, an entry on 20240315 gives 202403 and is kept, while an exit on 20240229 gives
// 202402 and is left out. A contract without an exit date is still running and passes the second
// test.
void TImpressionAnnexe::ChargerElements()
{
    const QDate debut = FParams.DateDebut, fin = FParams.DateFin;
    QString sql = u"SELECT CTT_ID, ETAB_ID, SAL_ID FROM CONTRAT WHERE (LEFT(CTT_DATE_ENTREE, 6) <= :FIN) AND "
                  "((CTT_DATE_SORTIE IS NULL) OR (CTT_DATE_SORTIE = '') OR (LEFT(CTT_DATE_SORTIE, 6) >= "
                  ":DEBUT)) "_s;
    RequeteDocuments::TValeurs valeurs{{u"FIN"_s, fin.toString(u"yyyyMM"_s)},
                                       {u"DEBUT"_s, debut.toString(u"yyyyMM"_s)}};
    // No establishment chosen means no filter. Otherwise each id gets its own bound parameter: two
    // of them give "ETAB_ID IN (:E0,:E1)".
    if (!FParams.Etablissements.isEmpty()) {
        QStringList marques;
        for (int i = 0; i < FParams.Etablissements.size(); ++i) {
            marques << u":E%1"_s.arg(i);
            valeurs << qMakePair(u"E%1"_s.arg(i), QVariant(FParams.Etablissements.at(i)));
        }
        sql += u" AND (ETAB_ID IN (%1)) "_s.arg(marques.join(u','));
    }
    // FListeT receives the ids in this order, which keeps the contracts of one establishment, then
    // of one employee, together.
    sql += u" ORDER BY ETAB_ID, SAL_ID"_s;
    auto q = RequeteDocuments::Ouvrir(FParams.BaseDossier->Base(), sql, valeurs);
    for (q->First(); !q->Eof(); q->Next())
        FListeT << q->FieldByName(u"CTT_ID"_s)->AsInteger();
}

// The contract is read first because it holds the ids of the other two rows. A missing row gives a
// label with the id that was not found instead of an error, so the group can still be listed.
QString TImpressionAnnexe::GetLibelleGroupe(const int &Item)
{
    const QMap<QString, QVariant> ctt = Ligne(u"CONTRAT"_s, u"CTT_ID"_s, Item);
    if (ctt.isEmpty())
        return u"Contrat inconu [%1]"_s.arg(Item);
    const qint64 salId = ctt.value(u"SAL_ID"_s).toLongLong();
    const QMap<QString, QVariant> sal = Ligne(u"SALARIE"_s, u"SAL_ID"_s, salId);
    if (sal.isEmpty())
        return u"Salarié inconnu [%1]"_s.arg(salId);
    const qint64 etabId = ctt.value(u"ETAB_ID"_s).toLongLong();
    const QMap<QString, QVariant> etab = Ligne(u"ETABLISSEMENT"_s, u"ETAB_ID"_s, etabId);
    if (etab.isEmpty())
        return u"Etablissement inconnu [%1]"_s.arg(etabId);
    // An empty or NULL usage name gives way to the birth name. The four values go through a single
    // arg call, so a "%1" inside one of them is not replaced in turn.
    const QString usage = sal.value(u"SAL_NOM_USAGE"_s).toString();
    return u"%1 - %2 - %3 %4"_s.arg(etab.value(u"ETAB_MATRICULE"_s).toString(),
                                    sal.value(u"SAL_MATRICULE"_s).toString(),
                                    usage.isEmpty() ? sal.value(u"SAL_NOM_NAISSANCE"_s).toString() : usage,
                                    sal.value(u"SAL_PRENOM"_s).toString());
}

// Only the last extension is removed: "Avenant.v2.cmt" gives "Avenant.v2".
QString TImpressionAnnexe::GetLibelleDocument(const int &, const QString &FichierCMT)
{
    return QFileInfo(FichierCMT).completeBaseName();
}

// Gives the annexe its text values: every dictionary code whose type is not DOUBLE and whose
// column exists in the row. CreerDonneesMontant takes the DOUBLE ones by the opposite test, so the
// two must change together. An unknown contract gives an empty map.
QMap<QString, QString> TImpressionAnnexe::CreerDonneesTexte(const int &Item, const QString &)
{
    QMap<QString, QString> d;
    const QMap<QString, QVariant> ctt = Ligne(u"CONTRAT"_s, u"CTT_ID"_s, Item);
    if (ctt.isEmpty())
        return d;
    // These two entries are set apart from the dictionaries because the dates go through
    // DateAffichee; columns copied below keep their stored form.
    d.insert(u"DATE_FIN_CONTRAT"_s,
             EditionContrats::DateAffichee(ctt.value(u"CTT_DATE_SORTIE"_s).toString()));
    d.insert(u"DATE_DEBUT_CONTRAT"_s,
             EditionContrats::DateAffichee(ctt.value(u"CTT_DATE_ENTREE"_s).toString()));
    const auto remplir = [&d](const QMap<QString, QString> &Dict, const QMap<QString, QVariant> &L) {
        if (L.isEmpty())
            return;
        // The column is looked up in upper case, as Ligne stores it, but the value is filed under
        // the code as the vocabulary spells it. A NULL column gives an empty text.
        for (auto it = Dict.cbegin(); it != Dict.cend(); ++it)
            if (it.value().toUpper() != u"DOUBLE"_s && L.contains(it.key().toUpper()))
                d.insert(it.key(), L.value(it.key().toUpper()).toString());
    };
    remplir(FDictContrat, ctt);
    remplir(FDictSalarie, Ligne(u"SALARIE"_s, u"SAL_ID"_s, ctt.value(u"SAL_ID"_s).toLongLong()));
    remplir(FDictEtablissement,
            Ligne(u"ETABLISSEMENT"_s, u"ETAB_ID"_s, ctt.value(u"ETAB_ID"_s).toLongLong()));
    return d;
}

// Works like CreerDonneesTexte on the same cached rows, for the codes typed DOUBLE.
QMap<QString, double> TImpressionAnnexe::CreerDonneesMontant(const int &Item, const QString &)
{
    QMap<QString, double> d;
    const QMap<QString, QVariant> ctt = Ligne(u"CONTRAT"_s, u"CTT_ID"_s, Item);
    if (ctt.isEmpty())
        return d;
    const auto remplir = [&d](const QMap<QString, QString> &Dict, const QMap<QString, QVariant> &L) {
        if (L.isEmpty())
            return;
        for (auto it = Dict.cbegin(); it != Dict.cend(); ++it)
            if (it.value().toUpper() == u"DOUBLE"_s && L.contains(it.key().toUpper())) {
                bool ok = false;
                // A NULL or a value that cannot be read as a number becomes 0.0, so the code is
                // still present in the result.
                const double v = L.value(it.key().toUpper()).toDouble(&ok);
                d.insert(it.key(), ok ? v : 0.0);
            }
    };
    remplir(FDictContrat, ctt);
    remplir(FDictSalarie, Ligne(u"SALARIE"_s, u"SAL_ID"_s, ctt.value(u"SAL_ID"_s).toLongLong()));
    remplir(FDictEtablissement,
            Ligne(u"ETABLISSEMENT"_s, u"ETAB_ID"_s, ctt.value(u"ETAB_ID"_s).toLongLong()));
    return d;
}
