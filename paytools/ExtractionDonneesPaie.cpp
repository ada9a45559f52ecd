/*
 * Builds a table of payroll data for the contracts of a range of establishments and employees, and
 * writes it to a CSV file or an Excel workbook. A list of code and title pairs chooses the
 * columns; a code is a grouping formula beginning with "R[", an amount of a payslip line such as
 * "9950_LB_R_MT_3", or a field of the catalogue. Extraire turns that list into the columns of
 * FResultat, then adds one row per contract, or one per contract and month when a break by period
 * is asked for. Both exports walk FResultat, so Extraire has to run before them. The list and the
 * break flag can also be saved to a small text file and read back.
 */
#include "paytools/ExtractionDonneesPaie.h"

#include "base/CodePages.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/PrivateTemp.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/FichierBulletin.h"
#include "documents/InfosVariable.h"
#include "reports/calcul/CalculRegroupementPaie.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace ExtractionDonneesPaie {

// The list is built once, on the first call, and stays constant afterwards, which is what lets
// ChampCatalogue hand out pointers into it. Extraire picks the column type from the type text,
// compared without regard to case, and the width of a text column from the size; the numeric
// entries carry 0 because their size is not read.
const QList<TChampSignaletique> &Catalogue()
{
    static const QList<TChampSignaletique> catalogue = [] {
        QList<TChampSignaletique> c;
        const auto texte = [&c](const char16_t *Code, const char16_t *Libelle, int Taille) {
            c.append({QString::fromUtf16(Code), QString::fromUtf16(Libelle), u"string"_s, Taille});
        };
        texte(u"SAL_NOM_NAISSANCE", u"Nom de naissance du salarié", 80);
        texte(u"SAL_PRENOM", u"Prénom du salarié", 80);
        texte(u"SAL_NOM_USAGE", u"Nom du salarié", 80);
        texte(u"SAL_TITRE", u"M. Mme", 2);
        texte(u"SAL_NUM_LIB_VOIE", u"Numéro de rue", 50);
        texte(u"SAL_CPLT_ADRESSE", u"Complément d'adresse salarié", 50);
        texte(u"SAL_CODE_POSTAL", u"Code postal salarié", 5);
        texte(u"SAL_PAYS", u"Pays d'adresse", 2);
        texte(u"SAL_NIR", u"N° de sécurité sociale", 15);
        texte(u"SAL_DATE_NAISSANCE", u"Date de naissance", 8);
        texte(u"SAL_DEPART_NAISSANCE", u"Département de naissance", 2);
        texte(u"SAL_PAYS_NATIO", u"Nationalité", 2);
        texte(u"SAL_REGLEMENT", u"Mode de règlement", 2);
        texte(u"SAL_IBAN", u"IBAN", 34);
        texte(u"SAL_BIC", u"Swift/Bic", 11);
        texte(u"SAL_SITU_FAM", u"Situation de famille", 2);
        texte(u"SAL_LIEU_NAISSANCE", u"Lieu de naissance", 30);
        texte(u"SAL_MATRICULE", u"Code Salarié", 30);
        texte(u"SAL_NUM_IMMAT_ARTISTE", u"N° d'immatriculation artiste", 25);
        texte(u"SAL_EMAIL", u"Adresse E-mail", 100);
        texte(u"SAL_TEL", u"Tel. portable", 20);
        c.append({u"SAL_I_NB_ENFANTS"_s, u"Nombre d'enfants"_s, u"Integer"_s, 0});
        texte(u"SAL_PAYS_NAISSANCE", u"Pays de naissance", 2);
        texte(u"SAL_NOTE", u"Note du salarié", 100);
        texte(u"SAL_DOMI_FISCALE", u"Domiciliation fiscale du salarié", 2);
        texte(u"SAL_PSEUDO_ARTISTE", u"Pseudonyme d'artiste", 50);
        texte(u"SAL_SERVICE_DISTRI", u"Service de distribution du salarié", 50);
        texte(u"SAL_VILLE", u"Ville du salarié", 50);
        texte(u"ETAB_MATRICULE", u"Code établissement", 10);
        texte(u"ETAB_CPLT_ADRESSE", u"Complément d'adresse établissement", 50);
        texte(u"ETAB_NUM_LIB_VOIE", u"Num. de voie", 50);
        texte(u"ETAB_CODE_POSTAL", u"Code postal établissement", 50);
        texte(u"ETAB_SIREN", u"SIREN", 9);
        texte(u"ETAB_NIC", u"NIC", 5);
        texte(u"ETAB_APE", u"NAF", 5);
        texte(u"ETAB_TEL1", u"Num. Tel.", 20);
        texte(u"ETAB_FAX", u"Num. Fax", 20);
        texte(u"ETAB_ACTIVITE_PRATIQUE", u"Activité", 40);
        texte(u"ETAB_LIBELLE", u"Raison sociale", 100);
        texte(u"ETAB_SERVICE_DISTRI", u"Bureau distributeur", 50);
        texte(u"ETAB_VILLE", u"Ville de l'établissement", 50);
        texte(u"ETAB_PAYS", u"Pays de l'établissement", 2);
        texte(u"ETAB_EMAIL", u"E-mail de l'établissement", 100);
        texte(u"CTT_DATE_ENTREE", u"Date d'entrée", 8);
        texte(u"CTT_DATE_SORTIE", u"Date de sortie", 8);
        texte(u"CTT_EMPLOIS_MULTIPLES", u"Emploi", 2);
        texte(u"CTT_QUALIFICATION", u"Qualification", 32);
        texte(u"CTT_MOTIF_FIN", u"Motif de fin de période", 3);
        texte(u"CTT_DATE_FIN_PERIODE", u"Fin de la période d'essai", 8);
        texte(u"CTT_EMPLOYEURS_MULTIPLES", u"Employeur multiple", 2);
        texte(u"CTT_STATUT_CATEGORIEL", u"Statut catégoriel", 2);
        texte(u"CTT_TYPE_EXO", u"Type d'exonération", 2);
        texte(u"PP_CODE", u"Plan de paie", 20);
        texte(u"CTT_CONV_COL", u"Convention collective", 4);
        c.append({u"CTT_R_COEFF"_s, u"Coefficient (Professions particulières)"_s, u"double"_s, 0});
        c.append({u"CTT_R_INDICE_QUALIF"_s, u"Indice (Professions particulières)"_s, u"double"_s, 0});
        texte(u"CTT_STATUT_CONV", u"Statut professionnel", 2);
        texte(u"CTT_CODE_PCS", u"Code PCS_ESE", 4);
        texte(u"CTT_MOTIF_RECOURS", u"Motif de début de période", 3);
        texte(u"CTT_NIVEAU_QUALIF", u"Niveau", 4);
        texte(u"CTT_COEFF_QUALIF", u"Coefficient", 4);
        texte(u"CTT_POSITION_QUALIF", u"Position", 4);
        texte(u"CTT_CATEGORIE_QUALIF", u"Catégorie", 4);
        texte(u"CTT_LIBELLE_EMPLOI", u"Libellé emploi", 50);
        texte(u"CTT_NATURE_CONTRAT", u"Nature du contrat", 2);
        texte(u"CTT_DATE_FIN_PREV", u"Date de fin prévisionnelle du contrat", 8);
        texte(u"CTT_DISPOSITIF_PUBLIC", u"Dispositif public", 3);
        texte(u"CTT_NUM_CONTRAT", u"Numéro contrat", 5);
        return c;
    }();
    return catalogue;
}

// Exact, case-sensitive search. Null means the code is not a catalogue field, which callers must
// test unless the code is known to be listed.
const TChampSignaletique *ChampCatalogue(const QString &Code)
{
    for (const TChampSignaletique &c : Catalogue())
        if (c.Code == Code)
            return &c;
    return nullptr;
}

// A date is recognised by its shape in the catalogue: 8 characters and "_DATE" in the code, as for
// CTT_DATE_ENTREE. DATE_PERIODE, which Extraire adds itself, is not in the catalogue and so stays
// plain text. A new date field has to meet both conditions to be shown and exported as a date.
bool EstChampDate(const QString &Code)
{
    const TChampSignaletique *c = ChampCatalogue(Code);
    return c && c->Taille == 8 && c->Code.contains(u"_DATE"_s);
}

// A code already present is left alone with its first title, so a code added through here appears
// once.
void AjouterElement(TListeElements &Liste, const QString &Nom, const QString &Titre)
{
    for (const TElement &e : std::as_const(Liste))
        if (e.first == Nom)
            return;
    Liste.append({Nom, Titre});
}

// Splits a code at its first underscore and accepts it when the left part is an integer:
// "9950_LB_R_MT_3" gives 9950 and "LB_R_MT_3", while "SAL_PRENOM" fails because "SAL" is no
// number. The outputs are optional and stay untouched on failure. The column name is not checked
// here; Extraire does that when it reads the line.
bool EstLigneBulletin(const QString &Nom, int *Rubrique, QString *Colonne)
{
    const qsizetype souligne = Nom.indexOf(u'_');
    // Rejects both a code without underscore (-1) and one that starts with it (0), which would
    // leave no number to read.
    if (souligne < 1)
        return false;
    bool ok = false;
    const int rubrique = Nom.left(souligne).toInt(&ok);
    if (!ok)
        return false;
    if (Rubrique)
        *Rubrique = rubrique;
    if (Colonne)
        *Colonne = Nom.mid(souligne + 1);
    return true;
}

// Puts the two codes that the sort index of Extraire relies on at the head of the list, adding
// them when absent. Each is prepended in turn, so the last one treated comes first: PP_CODE,
// SAL_MATRICULE becomes ETAB_MATRICULE, SAL_MATRICULE, PP_CODE.
void PlacerMatricules(TListeElements &Liste)
{
    for (const QString &code : {u"SAL_MATRICULE"_s, u"ETAB_MATRICULE"_s}) {
        qsizetype i = 0;
        while (i < Liste.size() && Liste.at(i).first != code)
            ++i;
        // An entry already in the list moves with the title the user gave it; a missing one takes
        // its catalogue title. The pointer is used without a test because both codes are in the
        // catalogue.
        TElement e = i < Liste.size() ? Liste.takeAt(i) : TElement{code, ChampCatalogue(code)->Libelle};
        Liste.prepend(e);
    }
}

// Writes one "code=title" line per element, in column order, then the break marker.
// ChargerParametrage reads the same layout, so the two must change together.
void SauverParametrage(const QString &Fichier, const TListeElements &Liste, bool Rupture)
{
    QString texte;
    for (const TElement &e : Liste)
        texte += e.first + u'=' + e.second + u"\r\n"_s;
    texte += Rupture ? u"RUPTURE\r\n"_s : u"PAS_RUPTURE\r\n"_s;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed save
    // leaves the previous settings in place.
    QSaveFile f(Fichier);
    if (!f.open(QIODevice::WriteOnly) || f.write(CodePage::ToAnsi(texte)) < 0 || !f.commit())
        throw Exception(u"Impossible d'enregistrer le paramétrage %1 : %2"_s.arg(Fichier, f.errorString()));
}

// Cuts each line at its first "=", so a title may contain that sign but a code may not. Lines
// without one, such as the empty piece after the last line end, are ignored. Rupture keeps the
// caller's value when neither marker is found, and the last marker wins when there are several.
// Codes are not checked here: Extraire skips those it does not know.
TListeElements ChargerParametrage(const QByteArray &Contenu, bool &Rupture)
{
    TListeElements liste;
    // "\r\n" comes first in the pattern so that a CR LF pair counts as one line end; lone CR or LF
    // are accepted too.
    for (const QString &ligne : CodePage::FromAnsi(Contenu).split(QRegularExpression(u"\\r\\n|\\r|\\n"_s))) {
        if (ligne == u"RUPTURE"_s)
            Rupture = true;
        else if (ligne == u"PAS_RUPTURE"_s)
            Rupture = false;
        else if (const qsizetype egal = ligne.indexOf(u'='); egal >= 0)
            liste.append({ligne.left(egal).trimmed(), ligne.mid(egal + 1).trimmed()});
    }
    return liste;
}

TListeElements ChargerParametrage(const QString &Fichier, bool &Rupture)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(u"Impossible de lire le paramétrage %1 : %2"_s.arg(Fichier, f.errorString()));
    return ChargerParametrage(f.readAll(), Rupture);
}

namespace {

// The columns of a payslip line that an element may name. Extraire refuses others before it looks
// the field up.
const QStringList ColonnesLigne{u"LB_R_MT_1"_s, u"LB_R_MT_2"_s, u"LB_R_MT_3"_s,
                                u"LB_R_MT_4"_s, u"LB_R_MT_5"_s, u"LB_R_MT_6"_s};

// The net-pay line keeps the month's footer in its first six amounts (hours, ceiling, gross, deductions,
// taxable net, employer's contributions) and the net to pay in its seventh: its employee amount, which
// a user picks for "Net à payer", is the net to pay, never the footer's gross.
constexpr int RubriqueNetAPayer = 9950;

// Applied after the check against ColonnesLigne, so 9950_LB_R_MT_3 passes as LB_R_MT_3 and is read
// from LB_R_MT_7, which that list does not contain. Other columns of the same line, and the same
// column of other lines, are read as named.
QString ColonneLue(int Rubrique, const QString &Colonne)
{
    return Rubrique == RubriqueNetAPayer && Colonne == u"LB_R_MT_3"_s ? u"LB_R_MT_7"_s : Colonne;
}

} // namespace

// BaseCommune may be null here: Extraire then creates no variables module and passes the null
// pointer on to the payslip reader and the formula calculator.
TExtraction::TExtraction(TQELPaieDatabase &Dossier, TQELDataBase *BaseCommune)
    : FDossier(Dossier)
    , FBaseCommune(BaseCommune)
{}

// Replaces any earlier result. The columns and the sort index are set up first, then the three
// source tables are opened, then the rows are filled contract by contract. The request is taken by
// value because its bounds may be swapped.
void TExtraction::Extraire(TDemande Demande)
{
    // Bounds given in reverse are put in order, since an SQL BETWEEN whose low bound lies above
    // its high bound matches nothing.
    if (Demande.PremierEtab.compare(Demande.DernierEtab, Qt::CaseInsensitive) > 0)
        std::swap(Demande.PremierEtab, Demande.DernierEtab);
    if (Demande.PremierSalarie.compare(Demande.DernierSalarie, Qt::CaseInsensitive) > 0)
        std::swap(Demande.PremierSalarie, Demande.DernierSalarie);
    FElements = Demande.Elements;
    PlacerMatricules(FElements);

    // The result's columns.
    FResultat = std::make_unique<TDataSet>();
    TFieldDefs &d = FResultat->FieldDefs();
    // The period is the first column, 7 characters wide for "mm/yyyy".
    if (Demande.Rupture)
        d.Add(u"DATE_PERIODE"_s, ftString, 7);
    // The codes that really got a column. The rows are filled from this list and not from
    // FElements, so an unknown code, for instance from an old settings file, is skipped in both
    // places.
    QStringList noms;
    for (const TElement &e : std::as_const(FElements)) {
        if (e.first.startsWith(u"R["_s) || EstLigneBulletin(e.first))
            d.Add(e.first, ftCurrency);
        else if (const TChampSignaletique *c = ChampCatalogue(e.first)) {
            const QString type = c->Type.toUpper();
            if (type == u"STRING"_s)
                d.Add(e.first, ftString, c->Taille);
            else if (type == u"INTEGER"_s)
                d.Add(e.first, ftInteger);
            else if (type == u"DOUBLE"_s)
                d.Add(e.first, ftFloat);
            else
                continue;
        } else
            continue;
        noms << e.first;
    }
    // The titles and the date display below are set on the fields and not on their definitions,
    // hence after the opening.
    FResultat->Open();
    if (Demande.Rupture)
        FResultat->FieldByName(u"DATE_PERIODE"_s)->SetDisplayLabel(u"Période"_s);
    for (const TElement &e : std::as_const(FElements))
        if (TField *f = FResultat->FindField(e.first)) {
            f->SetDisplayLabel(e.second);
            // The dossier keeps its dates as "yyyymmdd" texts; the window and the files exported show
            // them as dates.
            if (EstChampDate(e.first))
                f->OnGetText = [](TField *Champ, QString &Texte, bool Affichage) {
                    // The raw "yyyymmdd" text is returned when the text is not asked for display,
                    // or when it is not a valid date, so that an odd value stays visible as
                    // stored.
                    Texte = Champ->AsString();
                    const QDate date = QDate::fromString(Texte, u"yyyyMMdd"_s);
                    if (Affichage && date.isValid())
                        Texte = date.toString(u"dd/MM/yyyy"_s);
                };
        }
    FResultat->AddIndex(u"TRI"_s, Demande.Rupture ? u"DATE_PERIODE;ETAB_MATRICULE;SAL_MATRICULE"_s
                                                  : u"ETAB_MATRICULE;SAL_MATRICULE"_s);
    FResultat->SetIndexName(u"TRI"_s);

    // The contracts of the employees and establishments in range, with their rows. The three tables
    // are also what the grouping formulas read the contract's fields from.
    const TValeursSQL bornes{{u"E1"_s, Demande.PremierEtab},
                             {u"E2"_s, Demande.DernierEtab},
                             {u"S1"_s, Demande.PremierSalarie},
                             {u"S2"_s, Demande.DernierSalarie}};
    const auto salaries = FDossier.CreerQuery(
        u"SELECT S.* FROM SALARIE S WHERE S.SAL_MATRICULE BETWEEN :S1 AND :S2 ORDER BY S.SAL_ID"_s,
        {bornes[2], bornes[3]});
    const auto etablissements = FDossier.CreerQuery(
        u"SELECT E.* FROM ETABLISSEMENT E WHERE E.ETAB_MATRICULE BETWEEN :E1 AND :E2 ORDER BY E.ETAB_ID"_s,
        {bornes[0], bornes[1]});
    // A contract whose dates lie wholly outside the months, without payslip in them, has nothing to
    // extract: the first contract of an employee who left in December and came back in January would
    // otherwise be a second, empty row in January's extraction. A contract without dates is kept.
    TValeursSQL bornesContrats = bornes;
    const QDate dernierMois(Demande.AnneeFin, Demande.MoisFin, 1);
    // The limits are texts in the form the dossier stores, where alphabetical order is also date
    // order. FIN is the last day of the last month: for February 2024, 1 February plus 28 days
    // gives 20240229.
    bornesContrats.append({u"DEBUT"_s, QDate(Demande.AnneeDeb, Demande.MoisDeb, 1).toString(u"yyyyMMdd"_s)});
    bornesContrats.append(
        {u"FIN"_s, dernierMois.addDays(dernierMois.daysInMonth() - 1).toString(u"yyyyMMdd"_s)});
    // A missing entry date becomes an empty text, which sorts before FIN and is accepted; a
    // missing exit date means the contract is still open. The EXISTS part brings back a contract
    // outside these dates when one of its payslips lies wholly within the months.
    const auto contrats = FDossier.CreerQuery(
        u"SELECT C.* FROM CONTRAT C JOIN SALARIE S ON S.SAL_ID = C.SAL_ID JOIN ETABLISSEMENT E ON "
        "E.ETAB_ID = C.ETAB_ID WHERE E.ETAB_MATRICULE BETWEEN :E1 AND :E2 AND S.SAL_MATRICULE BETWEEN :S1 "
        "AND :S2 AND ((COALESCE(C.CTT_DATE_ENTREE, '') <= :FIN AND (COALESCE(C.CTT_DATE_SORTIE, '') = '' "
        "OR C.CTT_DATE_SORTIE >= :DEBUT)) OR EXISTS (SELECT 1 FROM BULLETIN B WHERE B.CTT_ID = C.CTT_ID "
        "AND B.BUL_DATE_DEB >= :DEBUT AND B.BUL_DATE_FIN <= :FIN)) ORDER BY C.CTT_ID"_s,
        bornesContrats);
    // The ids are copied first because remplir repositions the contracts table itself; looping on
    // its cursor would tie the walk to those moves.
    QList<int> idsContrats;
    for (contrats->First(); !contrats->Eof(); contrats->Next())
        idsContrats.append(contrats->FieldByName(u"CTT_ID"_s)->AsInteger());

    TFichierBulletin fichier(FDossier.Base(), FBaseCommune);
    std::unique_ptr<TQelModuleInfosVariables> module;
    // The module is created just when at least one formula column is asked for and the common
    // database is there; the calculator otherwise gets a null pointer.
    if (FBaseCommune &&
        std::any_of(noms.cbegin(), noms.cend(), [](const QString &n) { return n.startsWith(u"R["_s); }))
        module = std::make_unique<TQelModuleInfosVariables>(FBaseCommune);
    // A month wholly before the contract's entry or after its exit: the contract had not begun or had
    // ended, and its row would be empty unless a payslip was made then all the same.
    const auto horsContrat = [&contrats](const QDate &Debut, const QDate &Fin) {
        const QString entree = contrats->FieldByName(u"CTT_DATE_ENTREE"_s)->AsString().trimmed();
        const QString sortie = contrats->FieldByName(u"CTT_DATE_SORTIE"_s)->AsString().trimmed();
        return (!entree.isEmpty() && entree > Fin.toString(u"yyyyMMdd"_s)) ||
               (!sortie.isEmpty() && sortie < Debut.toString(u"yyyyMMdd"_s));
    };
    // Adds the row of one contract for the given months, which are a single month with the break
    // and the whole range without it. The three tables are left positioned on the contract, its
    // employee and its establishment while the columns are computed.
    const auto remplir = [&](int Contrat, int AnneeDeb, int MoisDeb, int AnneeFin, int MoisFin) {
        const std::unique_ptr<TDataSet> lignes =
            fichier.CreerKbmContrat(Contrat, AnneeDeb, MoisDeb, AnneeFin, MoisFin, false, rlContrat);
        // The grouping formulas and the fields read the current rows of the three tables.
        contrats->Locate(u"CTT_ID"_s, Contrat);
        const QDate finMois(AnneeFin, MoisFin, QDate(AnneeFin, MoisFin, 1).daysInMonth());
        // Needed with the break alone: without it the contract query has already applied the same
        // test to the whole range. A month with payslip lines is kept whatever the contract's
        // dates.
        if (Demande.Rupture && lignes->IsEmpty() && horsContrat(QDate(AnneeDeb, MoisDeb, 1), finMois))
            return;
        // The two results are kept so that a catalogue field is not taken from a row belonging to
        // someone else when the search fails.
        const bool salarie = salaries->Locate(u"SAL_ID"_s, contrats->FieldByName(u"SAL_ID"_s)->Value());
        const bool etablissement =
            etablissements->Locate(u"ETAB_ID"_s, contrats->FieldByName(u"ETAB_ID"_s)->Value());
        const TPeriode periode(
            DateSerial::EncodeDate(AnneeDeb, MoisDeb, 1),
            DateSerial::EncodeDate(AnneeFin, MoisFin, QDate(AnneeFin, MoisFin, 1).daysInMonth()));
        FResultat->Append();
        // Zero-padded to fill the 7 characters: month 3 of 2024 gives "03/2024".
        if (Demande.Rupture)
            FResultat->FieldByName(u"DATE_PERIODE"_s)
                ->SetAsString(u"%1/%2"_s.arg(MoisDeb, 2, 10, QChar(u'0')).arg(AnneeDeb, 4, 10, QChar(u'0')));
        try {
            for (const QString &nom : std::as_const(noms)) {
                TField *champ = FResultat->FieldByName(nom);
                int rubrique = 0;
                QString colonne;
                if (nom.startsWith(u"R["_s)) {
                    TQelCalculRegroupementPaie calcul(lignes.get(), contrats.get(), etablissements.get(),
                                                      salaries.get(), nullptr, module.get(), FBaseCommune);
                    champ->SetAsCurrency(calcul.Calculer(nom, periode, Contrat));
                } else if (EstLigneBulletin(nom, &rubrique, &colonne)) {
                    // EstLigneBulletin accepts any text after the number, so a wrong column name
                    // stops the extraction here with the code in the message.
                    if (!ColonnesLigne.contains(colonne))
                        throw Exception(u"Colonne de ligne de bulletin inconnue : %1"_s.arg(nom));
                    // The first line bearing the number is used and the search stops. Without such
                    // a line the cell stays null, which the exports render as empty and not as 0.
                    for (lignes->First(); !lignes->Eof(); lignes->Next())
                        if (lignes->FieldByName(u"RUB_ID"_s)->AsInteger() == rubrique) {
                            champ->SetAsVariant(
                                lignes->FieldByName(ColonneLue(rubrique, colonne))->AsVariant());
                            break;
                        }
                } else {
                    // The contract's own field first, then its employee's, then its establishment's.
                    const TField *source = contrats->FindField(nom);
                    if (!source && salarie)
                        source = salaries->FindField(nom);
                    if (!source && etablissement)
                        source = etablissements->FindField(nom);
                    // A catalogue field found in none of the three tables is an error and not an
                    // empty cell; an existing field that is null does leave the cell empty.
                    if (!source)
                        throw Exception(u"Le champ %1 n'existe pas dans la base du dossier."_s.arg(nom));
                    if (!source->IsNull())
                        champ->SetAsVariant(source->AsVariant());
                }
            }
        } catch (...) {
            // Drops the half-filled row so the dataset does not stay in insertion, then lets the
            // error go on to the caller. Rows posted before it remain in FResultat.
            FResultat->Cancel();
            throw;
        }
        FResultat->Post();
    };
    for (const int contrat : std::as_const(idsContrats)) {
        if (Demande.Rupture) {
            // Walks the first day of each month, both ends included: November 2023 to February
            // 2024 gives up to four rows per contract. The validity test ends the loop at once if
            // the starting month is not a real date.
            QDate mois(Demande.AnneeDeb, Demande.MoisDeb, 1);
            const QDate fin(Demande.AnneeFin, Demande.MoisFin, 1);
            for (; mois.isValid() && mois <= fin; mois = mois.addMonths(1))
                remplir(contrat, mois.year(), mois.month(), mois.year(), mois.month());
        } else
            remplir(contrat, Demande.AnneeDeb, Demande.MoisDeb, Demande.AnneeFin, Demande.MoisFin);
    }
    FResultat->First();
}

namespace {

// The date a field of the catalogue stores as "yyyymmdd"; invalid for any other field or text.
QDate DateStockee(const TField &Champ)
{
    if (!EstChampDate(Champ.FieldName()))
        return {};
    return QDate::fromString(Champ.AsString().trimmed(), u"yyyyMMdd"_s);
}

} // namespace

// A name without extension gets the full CSV ending: "paie" becomes "paie_ExportQELPaie.csv".
// Whatever follows the last dot counts as an extension, so "paie.2024" is returned unchanged.
QString TExtraction::NomExport(const QString &Fichier)
{
    return QFileInfo(Fichier).suffix().isEmpty() ? Fichier + u"_ExportQELPaie.csv"_s : Fichier;
}

// One line of titles, then one per row in the order of the current index, with semicolons between
// values. Although the method is const it moves the cursor of FResultat, and puts it back on the
// first row.
void TExtraction::ExporterCsv(const QString &Fichier) const
{
    // QString::number writes a point whatever the locale, so the point is replaced by the
    // separator of the format settings. Fifteen significant digits hide binary rounding residue:
    // 1234.5 is written "1234,5" where the separator is a comma.
    const QChar decimale = FormatSettings().DecimalSeparator;
    QStringList lignes;
    // The columns under the titles the window shows them with.
    QStringList entete;
    for (int i = 0; i < FResultat->FieldCount(); ++i)
        entete << FResultat->Fields(i)->DisplayLabel();
    lignes << entete.join(u';');
    for (FResultat->First(); !FResultat->Eof(); FResultat->Next()) {
        QStringList valeurs;
        for (int i = 0; i < FResultat->FieldCount(); ++i) {
            const TField *f = FResultat->Fields(i);
            if (f->IsNull())
                valeurs << QString();
            else if (f->DataType() == ftBoolean)
                valeurs << (f->AsBoolean() ? u"True"_s : u"False"_s);
            else if (f->DataType() == ftFloat || f->DataType() == ftCurrency)
                valeurs << QString::number(f->AsFloat(), 'g', 15).replace(u'.', decimale);
            else if (const QDate d = DateStockee(*f); d.isValid())
                valeurs << d.toString(u"dd/MM/yyyy"_s);
            else
                valeurs << f->AsString();
        }
        lignes << valeurs.join(u';');
    }
    FResultat->First();
    QString erreur;
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8 and show the
    // accents correctly. The last line also ends in CR LF.
    if (!PrivateTemp::WritePrivateFile(Fichier, CodePage::ToUtf8Bom(lignes.join(u"\r\n"_s) + u"\r\n"_s),
                                       &erreur))
        throw Exception(u"Impossible d'écrire le fichier %1 : %2"_s.arg(Fichier, erreur));
}

// Same rows and titles as the CSV, but each cell keeps its type. It moves the cursor of FResultat
// as well, and returns it to the first row before the file is closed.
void TExtraction::ExporterXlsx(const QString &Fichier) const
{
    // Written whole under a temporary name, then put in place: a failed export never leaves half a
    // workbook under the chosen name.
    const QString partiel = Fichier + u".partiel"_s;
    // Clears what an interrupted export may have left under the temporary name, so that the
    // creation below starts from no file.
    QFile::remove(partiel);
    // The library opens the file by its name and keeps the mode of one that exists: made private
    // before it writes the payroll data into it.
    if (!PrivateTemp::CreatePrivateFile(partiel))
        throw Exception(u"Impossible de créer le classeur %1"_s.arg(Fichier));
    // Kept in a variable because the same encoded name serves to open the workbook here and to
    // rename it at the end.
    const QByteArray chemin = QFile::encodeName(partiel);
    lxw_workbook *classeur = workbook_new(chemin.constData());
    if (!classeur)
        throw Exception(u"Impossible de créer le classeur %1"_s.arg(Fichier));
    lxw_worksheet *feuille = workbook_add_worksheet(classeur, nullptr);
    lxw_format *gras = workbook_add_format(classeur);
    format_set_bold(gras);
    // Dates as dates and amounts with their cents, so that the sheet sorts, sums and reads them as such.
    lxw_format *date = workbook_add_format(classeur);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *montant = workbook_add_format(classeur);
    format_set_num_format(montant, "#,##0.00");
    for (int c = 0; c < FResultat->FieldCount(); ++c)
        worksheet_write_string(feuille, 0, lxw_col_t(c),
                               FResultat->Fields(c)->DisplayLabel().toUtf8().constData(), gras);
    // Rows are numbered from 0 in the library, and row 0 holds the titles.
    lxw_row_t ligne = 1;
    for (FResultat->First(); !FResultat->Eof(); FResultat->Next(), ++ligne)
        for (int c = 0; c < FResultat->FieldCount(); ++c) {
            const TField *f = FResultat->Fields(c);
            // Nothing is written for a null, so the cell is truly empty and a spreadsheet average
            // leaves it out.
            if (f->IsNull())
                continue;
            // Has to come before the switch: the stored dates are text columns and would otherwise
            // be written as text by its default case, which is where a text that is no valid date
            // still ends up.
            if (const QDate d = DateStockee(*f); d.isValid()) {
                lxw_datetime jour{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(feuille, ligne, lxw_col_t(c), &jour, date);
                continue;
            }
            switch (f->DataType()) {
            case ftInteger:
                // No number format here, so a count such as 3 shows as 3 and not as 3.00.
                worksheet_write_number(feuille, ligne, lxw_col_t(c), f->AsFloat(), nullptr);
                break;
            case ftFloat:
            case ftCurrency:
                worksheet_write_number(feuille, ligne, lxw_col_t(c), f->AsFloat(), montant);
                break;
            case ftBoolean:
                worksheet_write_boolean(feuille, ligne, lxw_col_t(c), f->AsBoolean(), nullptr);
                break;
            default:
                worksheet_write_string(feuille, ligne, lxw_col_t(c), f->AsString().toUtf8().constData(),
                                       nullptr);
            }
        }
    FResultat->First();
    // Closing is what assembles the file on disk and frees the workbook, so the rename must come
    // after it. If closing fails, the rename is not attempted; in either failure the temporary
    // file is removed and the error raised.
    if (workbook_close(classeur) != LXW_NO_ERROR ||
        std::rename(chemin.constData(), QFile::encodeName(Fichier).constData()) != 0) {
        QFile::remove(partiel);
        throw Exception(u"Impossible d'écrire le classeur %1"_s.arg(Fichier));
    }
}

} // namespace ExtractionDonneesPaie
