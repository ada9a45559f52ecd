/*
 * Builds a personnel register in two in-memory tables and hands them over as CSV lines.
 * ChargerParam gives both tables their columns, runs one query over contracts, employees and
 * establishments, and adds a register row for each contract; a trainee's contract also gets a row
 * in the second table. TColonnes writes the rows by position, so the column lists and the values
 * passed in the loop must keep the same order. RemplirLignesCSV only reads what ChargerParam has
 * filled, so loading comes first.
 */
#include "reports/EditionRegistrePersonnel.h"

#include "reports/CalculFiscIndiv.h"

#include "base/DateSerial.h"
#include "base/QELDateHeure.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QDir>
#include <QHash>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

// Sixteen columns, in the order in which ChargerParam passes its values. Moving, adding or
// removing one here means doing the same in the cg.Ajouter call, as nothing checks names against
// values.
const std::vector<TDefChamp> &DefRegistre()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const std::vector<TDefChamp> def{
        {u"EtabNIC"_s, ftString, 5, false, u"NIC étab."_s, QString(), false},
        {u"SalMatricule"_s, ftString, 10, false, u"Matricule sal."_s, QString(), false},
        {u"SalPrenom"_s, ftString, 80, false, u"Prénom sal."_s, QString(), false},
        {u"SalNom"_s, ftString, 80, false, u"Nom sal."_s, QString(), false},
        {u"SalDateNaiss"_s, ftString, 10, false, u"Date naissance sal."_s, QString(), false},
        {u"SalSexe"_s, ftString, 5, false, u"Sexe sal."_s, QString(), false},
        {u"SalNatio"_s, ftString, 30, false, u"Nationalité sal."_s, QString(), false},
        {u"CttLibEmploi"_s, ftString, 30, false, u"Libellé emploi"_s, QString(), false},
        {u"CttQualif"_s, ftString, 255, false, u"Qualification"_s, QString(), false},
        {u"CttDateEntree"_s, ftString, 10, false, u"Date entrée contrat"_s, QString(), false},
        {u"CttDateSortie"_s, ftString, 10, false, u"Date sortie contrat"_s, QString(), false},
        {u"CttNature"_s, ftString, 80, false, u"Type contrat"_s, QString(), false},
        {u"CttModaliteTT"_s, ftString, 80, false, u"Modalite tps trav."_s, QString(), false},
        {u"CttGrpmtEmp"_s, ftString, 80, false, u"Grpmt empl."_s, QString(), false},
        {u"TravEtrTypeAutoris"_s, ftString, 80, false, u"Type autoris. trav. étr."_s, QString(), false},
        {u"TravEtrNumOrdreAutoris"_s, ftString, 10, false, u"Numéro d'ordre autoris. trav. étr."_s, QString(),
         false},
    };
    return def;
}

// The first six columns match the six values of stag.Ajouter; LieuPres has to stay last, because a
// row shorter than the table leaves its final columns unset.
const std::vector<TDefChamp> &DefStagiaires()
{
    static const std::vector<TDefChamp> def{
        {u"SalPrenom"_s, ftString, 80, false, u"Prénom sal."_s, QString(), false},
        {u"SalNom"_s, ftString, 80, false, u"Nom sal."_s, QString(), false},
        {u"CttDateDebStage"_s, ftString, 10, false, u"Date début stage"_s, QString(), false},
        {u"CttDateFinStage"_s, ftString, 10, false, u"Date fin stage"_s, QString(), false},
        {u"TutPrenom"_s, ftString, 80, false, u"Prénom tuteur"_s, QString(), false},
        {u"TutNom"_s, ftString, 80, false, u"Nom tuteur"_s, QString(), false},
        {u"LieuPres"_s, ftString, 80, false, u"Lieu de présence"_s, QString(), false},
    };
    return def;
}

// A table's columns in their order, each looked up once, written straight into the row being
// appended (no field events: nothing watches the register's tables while they fill); a text is cut to
// its column's size, as the field would keep it.
class TColonnes
{
public:
    // Takes the fields as they are now: the table must already have its structure, since a column
    // added later would not be in FChamps.
    explicit TColonnes(TDataSet &T)
        : FTable(T)
    {
        for (int i = 0; i < T.FieldCount(); ++i)
            FChamps.push_back(T.Fields(i));
    }
    // Values in the columns' order.
    void Ajouter(std::initializer_list<QString> Valeurs)
    {
        FTable.Append();
        // Values and fields advance together with no bounds check, so a caller may give fewer
        // values than there are columns but never more.
        auto champ = FChamps.begin();
        for (const QString &v : Valeurs) {
            TField *f = *champ++;
            // A text of 12 characters in a column of size 10 keeps its first 10. A size of 0 means
            // no cut; without that test such a column would lose its whole text.
            FTable.SetInsertedText(f, f->Size() > 0 && v.size() > f->Size() ? v.left(f->Size()) : QString(v));
        }
        FTable.Post();
    }

private:
    // Borrowed, not owned: the table has to outlive this object.
    TDataSet &FTable;
    std::vector<TField *> FChamps;
};

} // namespace

TGenererEditionRegistreUniquePers::TGenererEditionRegistreUniquePers()
    : FTableCG(std::make_unique<TDataSet>())
    , FTableStag(std::make_unique<TDataSet>())
{}

// Defaulted here, where DataSet.h is included, because destroying a unique_ptr needs the full
// definition of TDataSet.
TGenererEditionRegistreUniquePers::~TGenererEditionRegistreUniquePers() = default;

QString TGenererEditionRegistreUniquePers::GetNomFicExport()
{
    // filePath only joins the folder and the name; it does not check that the folder exists.
    return QDir(FParams->CheminExport()).filePath(GetNom() + u".csv"_s);
}

void TGenererEditionRegistreUniquePers::RemplirLignesCSV(QStringList &Lignes)
{
    ConvertirDataSetEnLignesCSV(*FTableCG, Lignes);
    // Added even when there are no trainees.
    Lignes << QString();
    ConvertirDataSetEnLignesCSV(*FTableStag, Lignes);
}

void TGenererEditionRegistreUniquePers::AjouterEditionDansPrevisu(TPrevisualisationEditions &)
{
    throw EQELException(u"TGenererEditionRegistreUniquePers.AjouterEditionDansPrevisu()"_s,
                        u"Cette édition ne possède pas d'aperçu pour impression mais uniquement un export"_s);
}

QString TGenererEditionRegistreUniquePers::SexeDepuisNir(const QString &Nir)
{
    const QString n = Nir.trimmed();
    // Must come before the digit is read: at(0) needs a non-empty text, and digitValue gives -1
    // for a non-digit, which would come out as "F" below.
    if (n.isEmpty() || !n.at(0).isDigit())
        return QString();
    const int c = n.at(0).digitValue();
    return c == 1 || c == 3 || c == 5 || c == 7 ? u"M"_s : u"F"_s;
}

// The code is compared exactly, so "1" or " 01" raises too. ChargerParam calls this for each
// contract, so a single unknown code stops the whole load.
QString TGenererEditionRegistreUniquePers::ObtenirLibTypeTitreSejour(const QString &Code)
{
    if (Code.isEmpty())
        return QString();
    if (Code == u"01"_s)
        return u"Visa"_s;
    if (Code == u"02"_s)
        return u"Carte de séjour"_s;
    throw EQELException(u"TGenererEditionRegistreUniquePers.ObtenirLibTypeTitreSejour()"_s,
                        u"Message d'erreur"_s);
}

// The natural joins in the query match on every column name the tables share, and a contract
// without its employee or establishment gives no row. A column added under the same name to two of
// these tables would change the result.
void TGenererEditionRegistreUniquePers::ChargerParam(TParamsEdition *Params, const TBanqueEditions &Banques,
                                                     TDataSet *KbmMemTable)
{
    TGenererEdition::ChargerParam(Params, Banques, KbmMemTable);
    TFormQRBase::ChargerStructure(*FTableCG, DefRegistre());
    TFormQRBase::ChargerStructure(*FTableStag, DefStagiaires());
    // Whole months are compared, as text: year before month makes text order date order. For a
    // period from 15/03/2024 to 31/05/2024 the bounds are "202403" and "202405": a contract ended
    // on 02/03/2024 is still listed, and one ending on 10/06/2024 is listed with no exit date.
    const QString d = ToQDate(Params->PeriodeDeb()).toString(u"yyyyMM"_s);
    // Bound twice: as the latest month of entry, and in the select list as the latest exit shown.
    // A null exit date also comes out empty there, since comparing null is never true.
    const QString f = ToQDate(Params->PeriodeFin()).toString(u"yyyyMM"_s);
    // The contracts begun by the end of the period and not ended before its first month, of every
    // establishment (an exit date never set counts as none); an exit after the period's last month is
    // not shown.
    auto q = RequeteDocuments::Ouvrir(
        Params->BaseDossier(),
        u"select ETAB_NIC, SAL_MATRICULE, If(SAL_NOM_USAGE <> '', SAL_NOM_USAGE, SAL_NOM_NAISSANCE) as "
        "SAL_NOM, SAL_PRENOM, SAL_DATE_NAISSANCE, SAL_NIR, SAL_PAYS_NATIO, CTT_LIBELLE_EMPLOI, "
        "CTT_STATUT_CONV, CTT_DATE_ENTREE, If(Left(CTT_DATE_SORTIE, 6) <= :FIN_SORTIE, CTT_DATE_SORTIE, '') "
        "as "
        "CttDateSortie, CTT_NATURE_CONTRAT, CTT_DISPOSITIF_PUBLIC, CTT_MODALITE_EXERCICE, "
        "CTT_EMPLOYEURS_MULTIPLES, CTT_PRENOM_TUTEUR, CTT_NOM_TUTEUR, SAL_TYPE_TITRE_SEJOUR, "
        "SAL_NUM_TITRE_SEJOUR from contrat natural join salarie natural join etablissement where "
        "Left(CTT_DATE_ENTREE, 6) <= :FIN and ((CTT_DATE_SORTIE = '') or (CTT_DATE_SORTIE IS NULL) or "
        "Left(CTT_DATE_SORTIE, 6) >= :DEBUT) "
        "order by ETAB_NIC, CTT_DATE_ENTREE, SAL_ID"_s,
        {{u"FIN_SORTIE"_s, f}, {u"FIN"_s, f}, {u"DEBUT"_s, d}});
    // Every field looked up once: by name for each contract, the look-ups took half the loading.
    const auto champ = [&q](const QString &Nom) { return q->FieldByName(Nom); };
    // SAL_NOM and CttDateSortie are aliases from the select list, the first being the usage name
    // or, when that is empty, the birth name. The pointers are fetched once, and each read gives
    // the value of the row q stands on.
    TField *etabNic = champ(u"ETAB_NIC"_s), *matricule = champ(u"SAL_MATRICULE"_s),
           *nom = champ(u"SAL_NOM"_s), *prenom = champ(u"SAL_PRENOM"_s),
           *naissance = champ(u"SAL_DATE_NAISSANCE"_s), *nir = champ(u"SAL_NIR"_s),
           *natio = champ(u"SAL_PAYS_NATIO"_s), *emploi = champ(u"CTT_LIBELLE_EMPLOI"_s),
           *statut = champ(u"CTT_STATUT_CONV"_s), *entree = champ(u"CTT_DATE_ENTREE"_s),
           *dateSortie = champ(u"CttDateSortie"_s), *nature = champ(u"CTT_NATURE_CONTRAT"_s),
           *dispositif = champ(u"CTT_DISPOSITIF_PUBLIC"_s), *modalite = champ(u"CTT_MODALITE_EXERCICE"_s),
           *prenomTuteur = champ(u"CTT_PRENOM_TUTEUR"_s), *nomTuteur = champ(u"CTT_NOM_TUTEUR"_s),
           *typeTitre = champ(u"SAL_TYPE_TITRE_SEJOUR"_s), *numTitre = champ(u"SAL_NUM_TITRE_SEJOUR"_s);
    const auto texte = [](TField *C) { return C->AsString(); };
    // Only possible after the two ChargerStructure calls above, which create the columns captured
    // here.
    TColonnes cg(*FTableCG), stag(*FTableStag);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString sortie = DateAffichee(texte(dateSortie));
        const QString natureCtt = texte(nature);
        const QString entreeAffichee = DateAffichee(texte(entree));
        const QString nomSal = texte(nom), prenomSal = texte(prenom);
        // The empty text holds the place of CttGrpmtEmp; without it the permit type and number
        // would each slide one column to the left.
        cg.Ajouter({texte(etabNic), texte(matricule), prenomSal, nomSal, DateAffichee(texte(naissance)),
                    SexeDepuisNir(texte(nir)),
                    Params->ObtenirLibCodeSegDsn(u"S21.G00.30.013"_s, texte(natio)), texte(emploi),
                    Params->ObtenirLibCodeSegDsn(u"S21.G00.40.002"_s, texte(statut)), entreeAffichee, sortie,
                    Params->ObtenirLibCodeSegDsn(u"S21.G00.40.007"_s, natureCtt),
                    Params->ObtenirLibCodeSegDsn(u"S21.G00.40.014"_s, texte(modalite)), QString(),
                    ObtenirLibTypeTitreSejour(texte(typeTitre)), texte(numTitre)});
        // A trainee by the contract's nature, or by the public scheme for another nature; the place of
        // presence is left empty.
        if (natureCtt == u"29"_s || texte(dispositif) == u"92"_s)
            stag.Ajouter({prenomSal, nomSal, entreeAffichee, sortie, texte(prenomTuteur), texte(nomTuteur)});
    }
    // Appending leaves a table on its last row, so both are put back on the first for whoever
    // reads them next.
    FTableCG->First();
    FTableStag->First();
}
