/*
 * Gives each dynamic field of a payslip document its value, colour and font while the document
 * prints. EvaluerClarifie and EvaluerDetaille both go through Evaluer, which offers the code to
 * the header, line and footer evaluations and remembers in FCodesClarifie or FCodesDetail which
 * one took it. Header fields read the current rows of the memory tables, while line and footer
 * fields read the lines prepared for the current payslip, so tables and lines have to be in place,
 * and belong to the same payslip, before a field is evaluated. Line and footer fields also depend
 * on the page being printed. A code that no evaluation takes raises an exception.
 */
#include "documents/EditionBulletins.h"

#include "documents/EditionBulletinsInterne.h"
#include "documents/GestionBulletins.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELFormater.h"
#include "base/Rounding.h"
#include "base/UtilsGeneraux.h"
#include "core/ControlesDSD.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using namespace EditionBulletinsInterne;

namespace {

// "yyyymmdd" shown "dd/mm/yyyy"; anything else empty.
QString DateAffichee(const QString &Date)
{
    if (Date.size() != 8)
        return {};
    // The eight characters must read as a number before they are cut by position: "20240131" gives
    // "31/01/2024".
    bool ok = false;
    Date.toInt(&ok);
    if (!ok)
        return {};
    return Date.mid(6, 2) + u'/' + Date.mid(4, 2) + u'/' + Date.left(4);
}

// Three kinds of field hold text; any other kind counts as numeric, including one added to the
// enumeration later. Vider and EstZero rely on this split.
bool EstNumerique(const TCChampDynamique *Champ)
{
    switch (static_cast<TQELTypeChamp>(Champ->TypeChamp)) {
    case atcAlphaNum:
    case atcDate1:
    case atcDate2:
        return false;
    default:
        return true;
    }
}

// Empties the field in its own kind. A numeric field is left holding 0, which the callers hide by
// printing it in white.
void Vider(TCChampDynamique *Champ)
{
    if (EstNumerique(Champ))
        Champ->SetEnDecimal(0);
    else
        Champ->SetEnChaine(QString());
}

// A text field does not count as zero, even when its text is "0".
bool EstZero(const TCChampDynamique *Champ)
{
    return EstNumerique(Champ) && Nombre(Champ->Valeur) == 0;
}

// Touches the bold bit alone, so the other styles set by the template are kept.
void Gras(TCChampDynamique *Champ, bool Oui)
{
    if (Oui)
        Champ->Font.Style |= StylePolice::fsBold;
    else
        Champ->Font.Style &= std::uint8_t(~StylePolice::fsBold);
}

} // namespace

QString TGestionEditionBulletin::NomSalarie() const
{
    // A usage name made of blanks counts as missing, but a real one is returned as stored, without
    // trimming.
    const QString usage = Valeur(FKbmMemTableSalarie.get(), u"SAL_NOM_USAGE"_s);
    return usage.trimmed().isEmpty() ? Valeur(FKbmMemTableSalarie.get(), u"SAL_NOM_NAISSANCE"_s) : usage;
}

// A field that carries its own page number (above 0) uses it; the others follow PageCourante. Line
// fields choose their row from this page, and footer fields use it to recognise the last page.
int TGestionEditionBulletin::Page(TCChampDynamique *Champ) const
{
    return Champ->NumeroDePageLocal > 0 ? Champ->NumeroDePageLocal : PageCourante;
}

// The first line with the item wins when the item appears twice. The index refers to
// LignesBulletin as loaded now and means nothing once another payslip's lines replace them.
int TGestionEditionBulletin::Ligne(int Rubrique) const
{
    for (size_t i = 0; i < LignesBulletin.size(); ++i)
        if (LignesBulletin[i].Rubrique == Rubrique)
            return int(i);
    return -1;
}

namespace {

// Tells the positions held in TLigneBulletin::Montants from those that have their own member
// (item, label, explanation, comment). Montants is indexed by the position in the statement, so
// its slots for those places are not amounts.
bool EstMontant(int Position)
{
    return std::find(std::begin(ColonnesMontants), std::end(ColonnesMontants), Position) !=
           std::end(ColonnesMontants);
}

} // namespace

// The text of one column, by its position in the statement. An item missing from the payslip and a
// null amount both come back empty, so a caller that must tell them apart tests Ligne first.
QString TGestionEditionBulletin::Colonne(int Rubrique, int Position) const
{
    const int i = Ligne(Rubrique);
    if (i < 0)
        return {};
    const TLigneBulletin &l = LignesBulletin[size_t(i)];
    // Nuls has one bit per position: a null amount at position 4 sets bit 4 (value 16) and shows
    // as empty text instead of 0.
    if (EstMontant(Position))
        return (l.Nuls & (1u << Position)) ? QString() : Conversions::FloatToStr(l.Montants[Position]);
    switch (Position) {
    case 0:
        return QString::number(l.Rubrique);
    case 1:
        return l.Libelle;
    case 9:
        return l.Explication;
    case 10:
        return l.Commentaire;
    default:
        return {};
    }
}

// Amounts are taken directly as numbers; a missing item or a position that is not an amount goes
// through the text given by Colonne.
double TGestionEditionBulletin::Montant(int Rubrique, int Position) const
{
    const int i = Ligne(Rubrique);
    if (i >= 0 && EstMontant(Position))
        return LignesBulletin[size_t(i)].Montants[Position];
    return Nombre(Colonne(Rubrique, Position));
}

void TGestionEditionBulletin::EvaluerClarifie(TCChampDynamique *Champ)
{
    Evaluer(Champ, true);
}

void TGestionEditionBulletin::EvaluerDetaille(TCChampDynamique *Champ)
{
    Evaluer(Champ, false);
}

// The first evaluation of a code both classifies it and fills the field, because each evaluation
// reports whether it took the code. Later ones go straight to the right method. The two documents
// have separate caches since the same code differs between them: "LIB_L3" is kind 1 in the detail
// and kind 0 in the simplified payslip.
void TGestionEditionBulletin::Evaluer(TCChampDynamique *Champ, bool Clarifie)
{
    // Looking up a new code inserts an Inconnu entry. The reference stays usable because nothing
    // called below adds to these two tables.
    TCodeChamp &c = (Clarifie ? FCodesClarifie : FCodesDetail)[Champ->Code];
    const auto ligne = [&] {
        if (Clarifie)
            ChampLigneClarifie(Champ, c);
        else
            ChampLigneDetail(Champ, c);
    };
    switch (c.Sorte) {
    case TCodeChamp::Entete:
        ChampEntete(Champ);
        return;
    case TCodeChamp::Pied:
        ChampPied(Champ);
        return;
    case TCodeChamp::Ligne:
        ligne();
        return;
    case TCodeChamp::Inconnu:
        break;
    }
    // Stores the decoded line in the cache entry before calling ligne, which reads the kind and
    // row number from that entry.
    const auto codeLigne = [&] {
        const TCodeChamp l = Clarifie ? CodeLigneClarifie(Champ->Code) : CodeLigneDetail(Champ->Code);
        if (l.Sorte != TCodeChamp::Ligne)
            return false;
        c = l;
        ligne();
        return true;
    };
    if (ChampEntete(Champ)) {
        c.Sorte = TCodeChamp::Entete;
        return;
    }
    // The detail's line codes are matched before the footer's, the simplified payslip's after them.
    if (!Clarifie && codeLigne())
        return;
    // When a footer code raises because an item is missing, its entry stays Inconnu and the whole
    // sequence is tried again at the next evaluation.
    if (ChampPied(Champ)) {
        c.Sorte = TCodeChamp::Pied;
        return;
    }
    if (Clarifie && codeLigne())
        return;
    throw Exception(u"Champ dynamique \"%1\" non géré !"_s.arg(Champ->Code));
}

QString TGestionEditionBulletin::DateChaineContrats(qint64 IdContrat, bool Sortie)
{
    // The entry and leaving dates of one contract are cached separately, hence the flag in the
    // key.
    const std::pair cle{IdContrat, Sortie};
    const auto connue = FDatesChaines.constFind(cle);
    if (connue != FDatesChaines.cend())
        return *connue;
    // From the run's contracts; a contract the run did not read is asked to the base, which names it when
    // it does not exist.
    const auto salarie = FSalarieContrat.constFind(IdContrat);
    const QList<qint64> chaine =
        salarie == FSalarieContrat.cend()
            ? QList<qint64>()
            : TGestionDSD::ChaineContrats(FContratsSalarie.value(*salarie), IdContrat);
    // The leaving date comes from the first contract of the chain and the entry date from the
    // last, so the order in which ChaineContrats returns them matters here.
    const QString date = !chaine.isEmpty() ? (Sortie ? FDatesContrat.value(chaine.first()).second
                                                     : FDatesContrat.value(chaine.last()).first)
                         : Sortie ? TGestionDSD::RecupererDateSortieChaineContrats(FCodeDossier, IdContrat)
                                  : TGestionDSD::RecupererDateEntreeChaineContrats(FCodeDossier, IdContrat);
    // An empty date is stored as well, so it is not worked out again for the next field.
    FDatesChaines.insert(cle, date);
    return date;
}

// Tries the one-column codes, then the computed ones, the ones printed empty and the
// "RUBRIQUE[...]" form. A code that matches none returns false with the field untouched, which
// lets Evaluer offer it to the next evaluation.
bool TGestionEditionBulletin::ChampEntete(TCChampDynamique *Champ)
{
    const QString &code = Champ->Code;
    TDataSet *etab = FKbmMemTableEtab.get();
    TDataSet *ctt = FKbmMemTableContrat.get();
    TDataSet *sal = FKbmMemTableSalarie.get();
    TDataSet *bul = FKbmMemTableBulletin.get();
    const auto v = [this](TDataSet *t, const QString &c) { return Valeur(t, c); };
    // Read only by the codes that need them: every field of a payslip, its detail lines' too, comes here
    // first.
    const auto entreprise = [&] {
        // The flag may read back as "1" or as "true" in any case. When it is set, the three
        // address lines come from the dossier instead of the establishment.
        const QString e = v(etab, u"ETAB_B_ENTREPRISE"_s);
        return e == u"1"_s || e.compare(u"True"_s, Qt::CaseInsensitive) == 0;
    };
    const TAdresseDossierClient &dos = FContexte.Dossier;
    const auto cttId = [&] { return v(ctt, u"CTT_ID"_s).toLongLong(); };
    // The codes that show one column of one of the current rows as it stands.
    static const struct
    {
        const char16_t *Code;
        int Table; // 0 establishment, 1 contract, 2 employee, 3 payslip
        const char16_t *Colonne;
    } directs[] = {
        {u"RS_EMPLOYEUR", 0, u"ETAB_LIBELLE"},
        {u"NUMERO_OBJET", 0, u"ETAB_APE"},
        {u"EMPLOI_SALARIE", 1, u"CTT_LIBELLE_EMPLOI"},
        {u"COEFF_CP", 1, u"CTT_R_COEFF"},
        {u"ECHELON_CP", 1, u"CTT_ECHELON_QUALIF"},
        {u"SECU_SALARIE", 2, u"SAL_NIR"},
        {u"IBAN", 2, u"SAL_IBAN"},
        {u"SWIFT", 2, u"SAL_BIC"},
        {u"SAL_EMAIL", 2, u"SAL_EMAIL"},
        {u"NOM_SALARIE", 3, u"BUL_NOM_PRENOM_SAL"},
        {u"ADR1_SALARIE", 3, u"BUL_ADR1_SAL"},
        {u"ADR2_SALARIE", 3, u"BUL_ADR2_SAL"},
        {u"ADR3_SALARIE", 3, u"BUL_ADR3_SAL"},
        {u"SAL_PAYS", 3, u"BUL_SAL_PAYS"},
    };
    // Codes that are accepted and printed empty. Without this list they would reach the exception
    // at the end of Evaluer.
    static const QStringList vides{
        u"SAL_TITRE"_s,   u"VILLE_EMPLOYEUR"_s, u"CODE_BANQUE"_s,    u"CODE_GUICHET"_s, u"CODE_COMPTE"_s,
        u"CLE_RIB"_s,     u"DOMICILIATION"_s,   u"TITULAIRE"_s,      u"SAL_DATE_ENT"_s, u"NIVEAU_CP"_s,
        u"POSITION_CP"_s, u"CATEGORIE_CP"_s,    u"PAYS_EMPLOYEUR"_s, u"DUREE_ANCIEN"_s};
    for (const auto &d : directs)
        if (code == QStringView(d.Code)) {
            // The order of this array must follow the Table numbers used in directs.
            TDataSet *tables[] = {etab, ctt, sal, bul};
            Champ->SetEnChaine(v(tables[d.Table], QString::fromUtf16(d.Colonne)));
            return true;
        }
    QString texte;
    if (code == u"ADR1_EMPLOYEUR"_s)
        texte = entreprise() ? dos.Adresse1 : v(etab, u"ETAB_NUM_LIB_VOIE"_s);
    else if (code == u"ADR2_EMPLOYEUR"_s)
        texte = entreprise() ? dos.Adresse2 + u' ' + dos.Adresse3
                             : v(etab, u"ETAB_SERVICE_DISTRI"_s) + v(etab, u"ETAB_CPLT_ADRESSE"_s);
    else if (code == u"ADR3_EMPLOYEUR"_s)
        texte = entreprise() ? dos.CodePostal + u' ' + dos.Ville
                             : v(etab, u"ETAB_CODE_POSTAL"_s) + u' ' + v(etab, u"ETAB_VILLE"_s);
    else if (code == u"SIRET_EMPLOYEUR"_s)
        texte = v(etab, u"ETAB_SIREN"_s) + v(etab, u"ETAB_NIC"_s);
    else if (code == u"CODES_SALARIE"_s)
        texte = v(etab, u"ETAB_MATRICULE"_s) + u" / "_s + v(sal, u"SAL_MATRICULE"_s);
    else if (code == u"ETAM_SALARIE"_s) {
        // The qualification label is looked up by agreement code and qualification together,
        // joined by a bar; the job category's label replaces it when none is found.
        texte = FQualif.value(v(ctt, u"PC_CODE"_s) + u'|' + v(ctt, u"CTT_QUALIFICATION"_s));
        if (texte.isEmpty())
            texte = FCategEmploi.value(v(ctt, u"CTT_CATEGORIE_QUALIF"_s));
    } else if (code == u"PERIODE_PAIE"_s) {
        texte = DateAffichee(v(bul, u"BUL_DATE_DEB"_s)) + u" au "_s + DateAffichee(v(bul, u"BUL_DATE_FIN"_s));
        // A payslip attached to another period names it after its dates: "202312" adds ", rattaché
        // à 12/2023".
        const QString regul = v(bul, u"BUL_PERIODE_REGUL"_s);
        if (!regul.isEmpty())
            texte += u", rattaché à %1/%2"_s.arg(regul.mid(4, 2).toInt(), 2, 10, QLatin1Char('0'))
                         .arg(regul.left(4).toInt());
    } else if (code == u"DATE_PAIE"_s) {
        // A payment date within the run's month is shown as the last day of the period. For period
        // "202401", "20240128" prints the period's end, while "20240205" prints as 05/02/2024.
        const QString d = v(bul, u"BUL_DATE_REGL"_s);
        texte = DateAffichee(d.left(6) == FPeriode ? FDateFinPeriode : d);
    } else if (code == u"MODE_REGL"_s) {
        // Any other payment code prints nothing.
        const QString m = v(sal, u"SAL_REGLEMENT"_s);
        texte = m == u"01"_s   ? u"Virement"_s
                : m == u"02"_s ? u"Chèque"_s
                : m == u"03"_s ? u"Espèce"_s
                               : QString();
    } else if (code == u"DATE_ENTREE"_s)
        texte = DateAffichee(DateChaineContrats(cttId(), false));
    else if (code == u"DATE_SORTIE"_s) {
        // A leaving date after the end of the period is not shown: with a period ending
        // "20240131", "20240315" leaves the field empty. Comparing the texts is enough because
        // "yyyymmdd" sorts as dates do.
        const QString d = DateChaineContrats(cttId(), true);
        texte = !d.isEmpty() && d <= FDateFinPeriode ? DateAffichee(d) : QString();
    } else if (code == u"SUITE"_s)
        texte = FNombreDePagesParBulletin >= 2 ? u"SUITE"_s : QString();
    else if (code == u"DATE_ANCIEN"_s) {
        // The loop runs to the end of the table, so the last row of type "07" for this employee
        // gives the date.
        QString d;
        const qint64 salId = v(sal, u"SAL_ID"_s).toLongLong();
        TDataSet *anc = FKbmMemTableAnciennete.get();
        for (anc->First(); !anc->Eof(); anc->Next())
            if (anc->FieldByName(u"SAL_ID"_s)->AsLargeInt() == salId &&
                anc->FieldByName(u"ANC_TYPE"_s)->AsString() == u"07"_s)
                d = anc->FieldByName(u"ANC_DATE"_s)->AsString();
        // Without such a row, a contract whose CTT_I_ACT_PREC is not zero takes the first entry
        // date of its chain; another takes its own entry date.
        if (d.isEmpty())
            d = v(ctt, u"CTT_I_ACT_PREC"_s).toLongLong() != 0 ? DateChaineContrats(cttId(), false)
                                                              : v(ctt, u"CTT_DATE_ENTREE"_s);
        texte = DateAffichee(d);
    } else if (code == u"NOM_JF_SALARIE"_s)
        texte = NomSalarie();
    else if (code == u"CHOIX_DATE_ENTREE"_s) {
        // A transfer date takes precedence over the entry date of the chain.
        const QString t = v(ctt, u"CTT_DATE_TRANSFERT"_s);
        texte = DateAffichee(!t.isEmpty() ? t : DateChaineContrats(cttId(), false));
    } else if (code == u"CONVENTION"_s) {
        // The agreement's code and label may need several lines, so wrapping is turned on. A code
        // absent from FConvCol prints nothing.
        Champ->RetourALaLigne = true;
        const QString cc = v(ctt, u"CTT_CONV_COL"_s);
        texte = FConvCol.contains(cc) ? cc + u" - "_s + FConvCol.value(cc) : QString();
    } else if (vides.contains(code))
        texte.clear();
    else if (code.left(8) == u"RUBRIQUE"_s) {
        // The item stands between the brackets, and one digit follows after a single skipped
        // character. "RUBRIQUE[9950].7" reads item 9950 at position 8, since the digit is one less
        // than the position; one digit reaches position 10 at most.
        const int a = code.indexOf(u'[');
        const int b = code.indexOf(u']', a + 1);
        const int rub = code.mid(a + 1, b - a - 1).toInt();
        const int d = code.mid(b + 2, 1).toInt();
        texte = Colonne(rub, d + 1);
    } else
        return false;
    Champ->SetEnChaine(texte);
    return true;
}

// The footer codes, shown on the payslip's last page only ("CONGES_VISIBLE" aside).
bool TGestionEditionBulletin::ChampPied(TCChampDynamique *Champ)
{
    // The footer value is worked out on each page, even when it is then blanked, because this call
    // is also what recognises the code. An exception for a missing item is therefore raised from
    // the first page on.
    if (!ChampPiedRestreint(Champ))
        return false;
    // On a payslip of three pages, pages 1 and 2 are emptied and page 3 shows the amounts.
    // "CONGES_VISIBLE" is left out because it acts through Transparent and not through its value.
    if (Champ->Code != u"CONGES_VISIBLE"_s && Page(Champ) != FNombreDePagesParBulletin) {
        Vider(Champ);
        Champ->Font.Color = clWhite;
    } else {
        // The same field object prints several pages, so the white of the earlier ones has to be
        // undone.
        Champ->Font.Color = clBlack;
    }
    return true;
}

// Most codes are recognised by a text they contain, so the order of the tests matters: a longer
// code must be tested before a shorter one that it includes. Some amounts require their item and
// raise without it, while others print empty.
bool TGestionEditionBulletin::ChampPiedRestreint(TCChampDynamique *Champ)
{
    const QString &code = Champ->Code;
    // Builds the exception without raising it; each caller throws it.
    const auto manquante = [](int Rubrique) {
        return Exception(u"Rubrique \"%1\" non générée !"_s.arg(Rubrique));
    };
    if (code == u"NET_PAYER_ALPHA"_s) {
        if (Ligne(9950) < 0)
            throw manquante(9950);
        // The words are made from the absolute amount and the sign is written in front: -12.50
        // gives "moins " followed by the words for 12.50.
        const double x = Arrondi4(Montant(9950, 8));
        const QString mots = MontantEnLettres(u"euros"_s, u"centimes"_s, Currency::FromDouble(std::abs(x)));
        Champ->SetEnChaine(x < 0 ? u"moins "_s + mots : mots);
        return true;
    }
    if (code.contains(u"PIEDMOIS_C"_s) || code.contains(u"PIEDCUMUL_C"_s)) {
        // The month is read from item 9950 and the running total from 9951. The number left in the
        // code is one less than the position: "PIEDMOIS_C7" reads position 8, the same amount that
        // NET_PAYER_ALPHA spells out.
        const bool mois = code.contains(u"PIEDMOIS_C"_s);
        const int rub = mois ? 9950 : 9951;
        QString reste = code;
        reste.remove(mois ? u"PIEDMOIS_C"_s : u"PIEDCUMUL_C"_s);
        if (Ligne(rub) < 0)
            throw manquante(rub);
        Champ->SetEnChaine(Colonne(rub, reste.toInt() + 1));
        return true;
    }
    if (code == u"EVOL_REMUN"_s || code == u"TOT_VERS_EMP"_s || code == u"ALLEG_COT"_s) {
        if (Ligne(7030) < 0)
            throw manquante(7030);
        Champ->SetEnDecimal(Montant(7030, code == u"EVOL_REMUN"_s ? 8 : code == u"TOT_VERS_EMP"_s ? 12 : 11));
        return true;
    }
    // The overtime exemption amounts before the withholding tax, whose codes they contain.
    if (code.contains(u"PAS_MONTANT_1"_s) || code.contains(u"CUMUL_ANNUEL_1"_s)) {
        if (Ligne(5194) < 0)
            return true;
        // The percentage r is the one in force in the month the payslip starts, and the annual
        // total applies it to every payslip it adds up.
        const QString debut = Valeur(FKbmMemTableBulletin.get(), u"BUL_DATE_DEB"_s);
        const int annee = debut.left(4).toInt();
        const int mois = debut.mid(4, 2).toInt();
        const double r =
            FModuleInfosVariables->InfosVariableGenerale(5080, annee, mois, false).Montants[2].ToDouble();
        double valeur = 0;
        if (code.contains(u"PAS_MONTANT_1"_s)) {
            // Item 5231 reduces the amount by r percent of its position 2, provided its position 4
            // is not zero. With 200 on item 5194, 1000 at position 2 and r at 10, the result is
            // 200 - 100 = 100.
            const double a = Montant(5194, 4);
            valeur = Ligne(5231) >= 0 && Montant(5231, 4) != 0 ? a - Montant(5231, 2) * r / 100 : a;
        } else {
            TQELDataBase *base = FContexte.Modeles.BaseDossier->Base();
            // Takes the payslips of all the employee's contracts, not just the current one, that
            // end in the period's year up to its month: "202403" covers January to March 2024.
            auto bulletins = RequeteDocuments::Ouvrir(
                base,
                u"SELECT BUL_ID FROM (BULLETIN BU INNER JOIN CONTRAT CO ON BU.CTT_ID = CO.CTT_ID) WHERE "
                u"(CO.SAL_ID "
                "= :SAL) AND (MONTH(BU.BUL_DATE_FIN) <= :MOIS) AND (YEAR(BU.BUL_DATE_FIN) = :ANNEE)"_s,
                {{u"SAL"_s, Valeur(FKbmMemTableContrat.get(), u"SAL_ID"_s).toLongLong()},
                 {u"MOIS"_s, FPeriode.mid(4, 2).toInt()},
                 {u"ANNEE"_s, FPeriode.left(4).toInt()}});
            Currency total;
            for (bulletins->First(); !bulletins->Eof(); bulletins->Next()) {
                // Each row carries one item, so at least one of the two columns is 0: rows of item
                // 5194 add to the total, rows of item 5231 subtract their percentage, and the
                // others add nothing.
                auto lignes =
                    RequeteDocuments::Ouvrir(base,
                                             u"SELECT IF(RUB_ID = 5194, LB_R_MT_3, 0) AS Montant_5194, "
                                             u"IF(RUB_ID = 5231, LB_R_MT_1, 0) AS "
                                             "Montant_5231 FROM LIGNE_BULLETIN LB WHERE LB.BUL_ID = :BUL"_s,
                                             {{u"BUL"_s, bulletins->Fields(0)->AsLargeInt()}});
                for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                    const double m5194 = lignes->Fields(0)->AsFloat();
                    const double m5231 = lignes->Fields(1)->AsFloat();
                    total = total + Currency::FromDouble(int(m5231) != 0 ? m5194 - m5231 * r / 100 : m5194);
                }
            }
            valeur = total.ToDouble();
        }
        // Both the month's amount and the annual total stop at 7500: 8200 prints as 7500.
        Champ->SetEnDecimal(std::min(valeur, 7500.0));
        return true;
    }
    if (code.contains(u"NET_AVANT_PAS"_s) || code.contains(u"PAS_BASE"_s) || code.contains(u"PAS_TAUX"_s) ||
        code.contains(u"PAS_MONTANT"_s) || code.contains(u"PAS_PERSO"_s) ||
        code.contains(u"CUMUL_ANNUEL"_s)) {
        // Cleared first, so that a field whose item is missing from the payslip prints empty and
        // not what it showed before.
        Champ->SetEnChaine(QString());
        const bool pas = Ligne(5105) >= 0;
        // Item 5105 holds the withheld amount as a negative number. With a net of 1900 and -100 on
        // 5105, NET_AVANT_PAS shows 1900 + 100 = 2000 and PAS_MONTANT shows 100.
        if (Ligne(9950) >= 0) {
            if (code.contains(u"NET_AVANT_PAS"_s))
                Champ->SetEnDecimal(Montant(9950, 8) - (pas ? Montant(5105, 4) : 0));
            else if (pas && code.contains(u"PAS_BASE"_s))
                Champ->SetEnChaine(Colonne(5105, 2));
            else if (pas && code.contains(u"PAS_TAUX"_s))
                Champ->SetEnChaine(Colonne(5105, 3));
            else if (pas && code.contains(u"PAS_MONTANT"_s))
                Champ->SetEnDecimal(-Montant(5105, 4));
            else if (pas && code.contains(u"CUMUL_ANNUEL"_s) && Ligne(5100) >= 0)
                Champ->SetEnDecimal(-Montant(5100, 13));
        }
        // Replaces whatever was set above. Without item 5105 the rate is announced as not
        // personalised.
        if (code.contains(u"PAS_PERSO"_s))
            Champ->SetEnChaine(pas && Montant(5105, 11) == 1 ? u"Taux personnalisé"_s
                                                             : u"Taux non personnalisé"_s);
        return true;
    }
    if (code.contains(u"NET_SOCIAL"_s)) {
        Champ->SetEnDecimal(Montant(9952, 7));
        return true;
    }
    if (code.contains(u"CONGES_"_s)) {
        // What remains once the prefix is removed chooses the case: "CONGES_LIB_PRIS" becomes
        // "LIB_PRIS", and "CONGES_2" becomes "2".
        QString c = code;
        c.remove(u"CONGES_"_s);
        if (c == u"VISIBLE"_s)
            Champ->SetEnChaine(QString());
        // The leave block counts as present as soon as one of these amounts is not zero.
        const bool presents = Montant(9000, 3) != 0 || Montant(9001, 3) != 0 || Montant(9002, 4) != 0 ||
                              Montant(9953, 2) != 0 || Montant(9953, 3) != 0 || Montant(9953, 4) != 0 ||
                              Montant(9963, 2) != 0 || Montant(9963, 3) != 0 || Montant(9963, 4) != 0 ||
                              Montant(9973, 2) != 0 || Montant(9973, 3) != 0;
        // Nothing to show: the labels are emptied, the amounts set to 0, and "CONGES_VISIBLE" made
        // opaque. The branch below makes it transparent again, since the same field may serve a
        // payslip that has leave.
        if (!presents) {
            if (c == u"VISIBLE"_s)
                Champ->Transparent = false;
            else if (c.startsWith(u"LIB"_s))
                Champ->SetEnChaine(QString());
            else
                Champ->SetEnDecimal(0);
            return true;
        }
        if (c == u"VISIBLE"_s)
            Champ->Transparent = true;
        else if (code.left(15) == u"CONGES_RUBRIQUE"_s) {
            // Same form as the header's "RUBRIQUE[...]" codes, with the digit again one less than
            // the position.
            const int a = code.indexOf(u'[');
            const int b = code.indexOf(u']', a + 1);
            Champ->SetEnChaine(Colonne(code.mid(a + 1, b - a - 1).toInt(), code.mid(b + 2, 1).toInt() + 1));
        } else if (c == u"LIB_CONGES"_s)
            Champ->SetEnChaine(u"CONGES"_s);
        else if (c == u"LIB_ACQUIS"_s)
            Champ->SetEnChaine(u"Acquis"_s);
        else if (c == u"LIB_PRIS"_s)
            Champ->SetEnChaine(u"Pris"_s);
        else if (c == u"LIB_SOLDE"_s)
            Champ->SetEnChaine(u"Solde"_s);
        else if (c == u"LIB_PER_EN_COURS"_s)
            Champ->SetEnChaine(u"Période en cours"_s);
        else {
            // "1", "2" and "3" give items 9000, 9001 and 9002. Text that is not a number reads as
            // 0, gives 8999 and raises.
            const int rub = 8999 + c.toInt();
            if (rub != 9000 && rub != 9001 && rub != 9002)
                throw Exception(u"La rubrique \"%1\", n'est pas une rubrique de congés !"_s.arg(rub));
            // Item 9002 keeps its figure at position 4 and the two others at position 3, as in the
            // presence test above. An empty column prints "0".
            const QString t = Colonne(rub, rub == 9002 ? 4 : 3);
            Champ->SetEnChaine(t.isEmpty() ? u"0"_s : t);
        }
        return true;
    }
    if (code == u"LIB_PIED_BUL"_s) {
        QString t;
        // Moves the footer table to the current contract's row; a contract without one prints an
        // empty text.
        if (FKbmMemTablePiedBul->Locate(u"CTT_ID"_s,
                                        Valeur(FKbmMemTableContrat.get(), u"CTT_ID"_s).toLongLong()))
            t = Valeur(FKbmMemTablePiedBul.get(), u"PB_MEMO_COMMENTAIRE"_s);
        Champ->SetEnChaine(t);
    } else if (code == u"MON_CONTR"_s)
        Champ->SetEnChaine(u"EUROS"_s);
    else if (code == u"BRUT_FRS"_s)
        Champ->SetEnChaine(Ligne(2000) < 0 ? QString() : Conversions::FloatToStr(Montant(2000, 4)));
    else if (code == u"NET_IMP_FRS"_s)
        Champ->SetEnChaine(Ligne(9950) < 0 ? QString() : Conversions::FloatToStr(Montant(9950, 6)));
    else if (code == u"NET_PAYER_FRS"_s)
        Champ->SetEnChaine(Ligne(9950) < 0 ? QString() : Conversions::FloatToStr(Montant(9950, 8)));
    else if (code == u"BONI_REPOS"_s || code == u"LIB_BONI_REPOS"_s) {
        // The amount is a number of minutes: 125 prints "02 H 05 mn". At 0, both the figure and
        // its label are empty.
        const int m = int(Montant(9040, 4));
        if (m == 0)
            Champ->SetEnChaine(QString());
        else if (code == u"BONI_REPOS"_s)
            Champ->SetEnChaine(
                u"%1 H %2 mn"_s.arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')));
        else
            Champ->SetEnChaine(u"Boni repos 35h"_s);
    } else
        return false;
    return true;
}

namespace {

// The line fields' kinds, in the order a code is matched against them.
const QStringList GenresDetail{u"RUB_L"_s,      u"LIB_L"_s,   u"BASE_L"_s,  u"TAUX_L"_s, u"GAINS_L"_s,
                               u"RETENUES_L"_s, u"MTSAL_L"_s, u"TXPAT_L"_s, u"MTPAT_L"_s};
// Must keep the order of GenresDetail, because CodeLigneDetail returns the place in that list as
// the kind.
enum { gRub, gLib, gBase, gTaux, gGains, gRetenues, gMtSal, gTxPat, gMtPat };
// Has its own numbering, starting at 0 for the label, so the constants above do not apply to it;
// ChampLigneClarifie compares with plain numbers.
const QStringList GenresClarifie{u"LIB_L"_s,   u"BASE_L"_s,  u"TAUX_L"_s,
                                 u"MTSAL_L"_s, u"TXPAT_L"_s, u"MTPAT_L"_s};

} // namespace

// The kind's text may stand anywhere in the code, and what is left is the row number: "GAINS_L12"
// gives kind 4, row 12. A remainder that is not a number gives row 0.
TGestionEditionBulletin::TCodeChamp TGestionEditionBulletin::CodeLigneDetail(const QString &Code)
{
    for (int g = 0; g < GenresDetail.size(); ++g)
        if (Code.contains(GenresDetail.at(g))) {
            QString reste = Code;
            reste.remove(GenresDetail.at(g));
            return {TCodeChamp::Ligne, g, reste.toInt()};
        }
    return {};
}

// Stricter than the detail's version: the code up to and including its first "_L" must be exactly
// one of the kinds. "MTPAT_L7" gives kind 5, row 7.
TGestionEditionBulletin::TCodeChamp TGestionEditionBulletin::CodeLigneClarifie(const QString &Code)
{
    const int p = int(Code.indexOf(u"_L"_s));
    if (p < 0)
        return {};
    const int g = int(GenresClarifie.indexOf(Code.left(p + 2)));
    if (g < 0)
        return {};
    return {TCodeChamp::Ligne, g, Code.mid(p + 2).toInt()};
}

void TGestionEditionBulletin::ChampLigneDetail(TCChampDynamique *Champ, const TCodeChamp &Code)
{
    const int genre = Code.Genre;
    // Gains, deductions and the employee amount all read position 4; the sorting between the first
    // two is done further down.
    const int colonne = genre == gRub     ? 0
                        : genre == gLib   ? 1
                        : genre == gBase  ? 2
                        : genre == gTaux  ? 3
                        : genre == gTxPat ? 6
                        : genre == gMtPat ? 7
                                          : 4;
    // The employer's rate is given four decimals whatever kind the template chose, which also
    // makes the field numeric for the tests below.
    if (genre == gTxPat) {
        Champ->SetEnDecimal(0);
        Champ->TypeChamp = atc4Decimales;
    }
    // Page 1 shows keys 0 to 34; each later page the next 35: the templates number their line fields
    // from 0 on every page.
    const int k = Code.Numero + (Page(Champ) - 1) * FNombreMaxLigneParPage;
    // White is the starting state, so blank rows stay invisible; the branches that have something
    // to show turn the field black.
    Champ->Font.Color = clWhite;
    // With 40 rows and 35 per page, row 5 of page 2 is key 40, just past the last one, and is
    // blanked.
    if (k < 0 || k >= int(FEntreesDetail.size())) {
        Vider(Champ);
        return;
    }
    const TEntreeDetail &entree = FEntreesDetail[size_t(k)];
    // A field prints one line of every page: the size a comment row gave it does not stay for the next.
    const auto taille = FTaillesOrigine.constFind(Champ);
    if (taille == FTaillesOrigine.constEnd())
        FTaillesOrigine.insert(Champ, Champ->Font.Size);
    else
        Champ->Font.Size = *taille;
    // The entry holds an index into LignesBulletin, so FEntreesDetail must have been built from
    // the lines loaded now.
    const TLigneBulletin &l = LignesBulletin[size_t(entree.Ligne)];
    // The number shown, when the field shows one, tells whether it is zero without reading it back.
    std::optional<double> nombre;
    const auto decimal = [&](double Valeur) {
        Champ->SetEnDecimal(Valeur);
        nombre = Valeur;
    };
    // An item's own row fills all the columns; a following row carries a piece of its comment, in
    // the label column alone.
    if (entree.Suite < 0) {
        Champ->Font.Color = clBlack;
        Gras(Champ, entree.Gras);
        const int r = l.Rubrique;
        // Items 2100 to 5000 go to the deductions with their sign, and the others are split by
        // sign. Item 3000 at 80 shows 80 in deductions; item 1000 at 50 shows 50 in gains; item
        // 6000 at -20 shows -20 in deductions. The opposite column receives 0, hidden at the end.
        const double m4 = Arrondi4(l.Montants[4]);
        if (genre == gGains)
            decimal((r < 2100 || r > 5000) && m4 > 0 ? m4 : 0);
        else if (genre == gRetenues)
            decimal(r >= 2100 && r <= 5000 ? m4 : (m4 < 0 ? m4 : 0));
        else if (genre == gMtSal)
            decimal(l.Montants[4]);
        else if (colonne >= 2 && !(l.Nuls & (1u << colonne)))
            decimal(l.Montants[colonne]);
        else if (colonne >= 2)
            Champ->SetEnChaine(QString());
        else if (colonne == 0)
            Champ->SetEnChaine(QString::number(r));
        else {
            // A leading "#" or "+" is a mark and is not printed; "+" also reduces the label to
            // size 8.
            QString t = l.Libelle;
            if (t.startsWith(u'#'))
                t = t.mid(1);
            else if (t.startsWith(u'+')) {
                Champ->Font.Size = 8;
                t = t.mid(t.indexOf(u'+') + 1);
            }
            Champ->SetEnChaine(t);
        }
    } else if (genre == gLib) {
        Champ->Font.Color = clBlack;
        Champ->AutoSize = true;
        Champ->Font.Size = 8;
        // The comment is cut once and kept for its other rows. FLigneCplt is an index into
        // LignesBulletin, so the kept pieces are good only while those lines stay loaded.
        if (entree.Ligne != FLigneCplt) {
            ListeCpltLib = CouperCommentaire(l.Commentaire);
            FLigneCplt = entree.Ligne;
        }
        Champ->SetEnChaine(u"  "_s + ListeCpltLib.value(entree.Suite));
    } else {
        Vider(Champ);
    }
    // A zero amount keeps its value but is printed in white, so the column looks empty.
    if (EstNumerique(Champ) && (nombre ? *nombre == 0 : EstZero(Champ)))
        Champ->Font.Color = clWhite;
}

// The rows are lists of texts prepared beforehand: item at 0, label at 1, amounts from 2 on and
// the category's index at 12. Paging works as in the detail.
void TGestionEditionBulletin::ChampLigneClarifie(TCChampDynamique *Champ, const TCodeChamp &Code)
{
    const int genre = Code.Genre;
    const int n = Code.Numero;
    const int k = n + (Page(Champ) - 1) * FNombreMaxLigneParPage;
    if (k < 0 || k >= LignesBulletinClarifie.Count()) {
        Vider(Champ);
        if (EstNumerique(Champ))
            Champ->Font.Color = clWhite;
        return;
    }
    const QStringList &l = LignesBulletinClarifie.LElements(k);
    // There may be no category for the row, hence the tests on cat before each use.
    const TCategorie *cat = CategorieParIndex(l.value(12));
    if (genre == 0) {
        // The label "###" prints as an empty text, and this is tested before the category;
        // otherwise the category's own label, when it has one, replaces the row's.
        const QString libelle = l.value(1);
        if (libelle == u"###"_s)
            Champ->SetEnChaine(QString());
        else if (cat && !QStringView(cat->Libelle).isEmpty())
            Champ->SetEnChaine(QString::fromUtf16(cat->Libelle));
        else
            Champ->SetEnChaine(libelle);
    } else {
        // Kinds 1 to 5 read columns 2, 3, 4, 6 and 7; column 5 has no field here.
        const int colonne = genre == 1 ? 2 : genre == 2 ? 3 : genre == 3 ? 4 : genre == 4 ? 6 : 7;
        Champ->SetEnDecimal(Nombre(l.value(colonne)));
    }
    // Labels stay black because EstZero is false for a text field; amounts of 0 disappear in
    // white.
    Champ->Font.Color = EstZero(Champ) ? clWhite : clBlack;
    // Items 2000 and 7030 are bold across the whole row, whereas a bold category affects its label
    // alone.
    const QString rub = l.value(0);
    if (rub == u"2000"_s || rub == u"7030"_s || (genre == 0 && cat && cat->Gras))
        Gras(Champ, true);
}
