/*
 * Fills in what the demo payslips lack, builds a payslip of a chosen length, and checks a
 * payslip's printed text against its contribution lines. The filling runs in SQL over the whole
 * base: identity first, then the base salary, then the gross, which sums the pay lines and so has
 * to come after them. The inserts pass over payslips that already hold the item or a pay line with
 * an amount. For the check, the printed text is cut into names and amounts in cents, among which
 * each contribution line is looked for.
 */
#include "tools/demo/BulletinsDemo.h"

#include "dal/engines/MariaDBConnexion.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace BulletinsDemo {

namespace {

// A line of every payslip that has none of this item, its amounts computed from the payslip's lines.
void Ligne(TMariaDBConnexion &C, int Rubrique, const QString &Libelle, const QString &Colonnes,
           const QString &Valeurs, int Categorie)
{
    // Valeurs is evaluated for each payslip and may refer to it through the alias b; its
    // expressions must match Colonnes in number and order. The texts are spliced into the SQL as
    // they are, so Libelle must hold no apostrophe. A payslip that has the item keeps its line,
    // even if its pay lines have changed since.
    C.Executer(
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, %1) SELECT b.BUL_ID, "
        "%2, '%3', %4, %5 FROM BULLETIN b WHERE NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE "
        "l.BUL_ID = b.BUL_ID AND l.RUB_ID = %2)"_s.arg(Colonnes, QString::number(Rubrique), Libelle,
                                                       QString::number(Categorie), Valeurs));
}

// The payslip's pay lines: their hours (the base-salary lines') and their amounts.
const QString Heures = u"(SELECT COALESCE(SUM(h.LB_R_MT_1), 0) FROM LIGNE_BULLETIN h WHERE h.BUL_ID = "
                       "b.BUL_ID AND h.RUB_ID BETWEEN 100 AND 119)"_s;
// Stopping below 2000 keeps the gross line out of its own sum; a payslip without pay lines gives
// 0, not NULL.
const QString Brut = u"(SELECT COALESCE(SUM(g.LB_R_MT_3), 0) FROM LIGNE_BULLETIN g WHERE g.BUL_ID = b.BUL_ID "
                     "AND g.RUB_ID < 2000)"_s;

} // namespace

QString SalaireDeBase(const QString &ColonneContrat)
{
    // Contract 10 gives 1800 + 150 * 3 = 2250; the results run from 1800 to 2700. The outer
    // parentheses let a caller divide the expression or set it inside a longer one.
    return u"(1800 + 150 * MOD(%1, 7))"_s.arg(ColonneContrat);
}

// The base salary is stored from the formula, not as hours times rate, so that rounding cannot
// part it from the contract's: 2250 is kept beside a rate of 2250 / 151.67 = 14.8348, whose
// product with the hours falls just short.
void PeuplerDossier(TMariaDBConnexion &C)
{
    // An empty name marks a payslip still to complete: one that has a name keeps its address and
    // payment date as they are. The usage name wins over the birth name unless it is blank, and a
    // missing payment date becomes the period's last day.
    C.Executer(
        u"UPDATE BULLETIN b INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN SALARIE s ON s.SAL_ID = "
        "c.SAL_ID SET b.BUL_NOM_PRENOM_SAL = CONCAT(IF(TRIM(COALESCE(s.SAL_NOM_USAGE, '')) = '', "
        "s.SAL_NOM_NAISSANCE, s.SAL_NOM_USAGE), ' ', s.SAL_PRENOM), b.BUL_ADR1_SAL = "
        "COALESCE(s.SAL_NUM_LIB_VOIE, ''), b.BUL_ADR3_SAL = TRIM(CONCAT(COALESCE(s.SAL_CODE_POSTAL, ''), "
        "' ', COALESCE(s.SAL_VILLE, ''))), b.BUL_DATE_REGL = IF(COALESCE(b.BUL_DATE_REGL, '') = '', "
        "b.BUL_DATE_FIN, b.BUL_DATE_REGL) WHERE COALESCE(b.BUL_NOM_PRENOM_SAL, '') = ''"_s);
    // A base salary on the contract's gross for the payslips that have no pay line yet.
    C.Executer(
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_I_CODE_CLARIFIE, LB_R_MT_1, "
        "LB_R_MT_2, LB_R_MT_3) SELECT b.BUL_ID, 100, 'Salaire de base', 1, 151.67, ROUND((%1) / 151.67, 4), "
        "%1 FROM BULLETIN b WHERE NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN l WHERE l.BUL_ID = b.BUL_ID AND "
        "l.RUB_ID < 2000 AND l.LB_R_MT_3 <> 0)"_s.arg(SalaireDeBase(u"b.CTT_ID"_s)));
    // The gross: the hours worked and the sum of the pay lines, as the average labour cost and the pay
    // journal read them.
    Ligne(C, 2000, u"Salaire brut"_s, u"LB_R_MT_1, LB_R_MT_3"_s, Heures + u", "_s + Brut, 30);
}

qint64 BulletinDeLignes(TMariaDBConnexion &C, qint64 Contrat, const QString &Periode, int NbLignes)
{
    const QDate debut = QDate::fromString(Periode + u"01"_s, u"yyyyMMdd"_s);
    // One month on and one day back finds the last day whatever the month's length: 202402 gives
    // 20240229.
    const QString fin = debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    TMariaDBCommande bul(C, u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                            "BUL_NOM_PRENOM_SAL) VALUES (?, ?, ?, ?, ?)"_s);
    bul.Executer({Contrat, debut.toString(u"yyyyMMdd"_s), fin, fin, QString()});
    // Read before the lines go in, as a later insert on this connection may replace it.
    const qint64 id = C.DernierIdInsere();
    TMariaDBCommande ligne(
        C, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
           "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_I_CODE_CLARIFIE) VALUES (?, ?, ?, ?, "
           "?, ?, ?, ?, ?, ?)"_s);
    double brut = 0;
    // The gross counts as the last of the NbLignes lines and the net comes on top. With 40, items
    // 1001 to 1039 at 25 each give a gross of 975 and a net of 760.50; with 1 or less, both are
    // written at 0. Past 1000, these items would reach the gross's own number, 2000.
    for (int i = 1; i < NbLignes; ++i) {
        ligne.Executer({id, 1000 + i, u"Élément %1"_s.arg(i), 10, 2.5, 25, 0, 0, 0, 327});
        brut += 25;
    }
    ligne.Executer({id, 2000, u"Salaire brut"_s, 0, 0, brut, 0, 0, 0, 30});
    ligne.Executer({id, 9950, u"Net à payer"_s, 0, 0, 0, brut * 0.78, 0, brut * 0.78, 0});
    C.Executer(
        u"UPDATE BULLETIN b INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN SALARIE s ON s.SAL_ID = "
        "c.SAL_ID SET b.BUL_NOM_PRENOM_SAL = CONCAT(s.SAL_NOM_NAISSANCE, ' ', s.SAL_PRENOM) WHERE b.BUL_ID "
        "= %1"_s.arg(id));
    // State 4 is a payslip calculated but not yet validated.
    TMariaDBCommande dsb(C, u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, "
                            "DSB_I_BUL_ETAT) VALUES (?, ?, ?, 4)"_s);
    dsb.Executer({Periode, Contrat, id});
    return id;
}

namespace {

// The amounts of a printed line, as the payslip prints them ("1 950,00", "-383,95", "8,5500"), in
// cents, and the text before the first of them.
struct TLigneImprimee
{
    QString Nom;
    // In printed order, rates included: "8,5500" is kept as 855.
    QList<qint64> Centimes;
};

TLigneImprimee LireLigne(QString Ligne)
{
    // The thousands separator may come out as a no-break or a narrow no-break space.
    Ligne.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    // The lookbehind stops a match from starting inside a number, so "1234,56" without its
    // separator gives nothing rather than 234,56.
    static const QRegularExpression montant(u"(?<![\\d,])-?\\d{1,3}(?: \\d{3})*,\\d{2,4}(?![\\d])"_s);
    TLigneImprimee l;
    auto it = montant.globalMatch(Ligne);
    bool premier = true;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (premier)
            l.Nom = Ligne.left(m.capturedStart()).trimmed();
        premier = false;
        QString nombre = m.captured();
        nombre.remove(u' ').replace(u',', u'.');
        // Rounded, not truncated, as a product such as 383.95 * 100 may fall just under 38395.
        l.Centimes << std::llround(nombre.toDouble() * 100);
    }
    if (premier)
        l.Nom = Ligne.trimmed();
    return l;
}

} // namespace

QStringList LignesNonNommees(const QList<TLigneCotisation> &Lignes, const QString &Texte)
{
    QList<TLigneImprimee> imprimees;
    for (const QString &ligne : Texte.split(u'\n'))
        imprimees << LireLigne(ligne);
    QStringList manquantes;
    for (const TLigneCotisation &l : Lignes) {
        const qint64 salarie = std::llround(l.Salarie * 100);
        const qint64 employeur = std::llround(l.Employeur * 100);
        if (salarie == 0 && employeur == 0)
            continue;
        // Both amounts must stand on the same printed line, in whichever columns. A nil side is
        // not looked for: -383.95 and 0 need just -38395.
        const bool nommee = std::any_of(imprimees.cbegin(), imprimees.cend(), [&](const TLigneImprimee &i) {
            return !i.Nom.isEmpty() && !i.Nom.startsWith(u"AUTRES RUBRIQUES NON AFFECT"_s) &&
                   (salarie == 0 || i.Centimes.contains(salarie)) &&
                   (employeur == 0 || i.Centimes.contains(employeur));
        });
        if (!nommee)
            manquantes << u"rubrique %1 (%2) : %3 / %4 sans libellé sur le bulletin"_s.arg(
                QString::number(l.Rubrique), l.Libelle, QString::number(l.Salarie, 'f', 2),
                QString::number(l.Employeur, 'f', 2));
    }
    return manquantes;
}

QStringList LignesNonNommees(TMariaDBConnexion &Dossier, qint64 Bulletin, const QString &Texte)
{
    QList<TLigneCotisation> lignes;
    // The range leaves out the gross (2000) and takes in the total (5000). NULL amounts are read
    // as 0 and so count as nil.
    TMariaDBResultat r(
        Dossier,
        u"SELECT RUB_ID, COALESCE(LB_LIBELLE, ''), COALESCE(LB_R_MT_3, 0), COALESCE(LB_R_MT_6, "
        "0) FROM LIGNE_BULLETIN WHERE BUL_ID = %1 AND RUB_ID BETWEEN 2001 AND 5000 ORDER BY "
        "RUB_ID, LB_ID"_s.arg(Bulletin),
        true);
    while (r.Suivant())
        lignes << TLigneCotisation{r.Texte(0).toInt(), r.Texte(1), r.Texte(2).toDouble(),
                                   r.Texte(3).toDouble()};
    return LignesNonNommees(lignes, Texte);
}

} // namespace BulletinsDemo
