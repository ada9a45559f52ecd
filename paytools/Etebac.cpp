/*
 * Builds fixed-width bank transfer files, one per run of rows of the same establishment, for
 * salaries or advances. CreerKbmETEBAC reads the rows to pay, sorted by establishment.
 * GenererFichierETEBAC checks the accounts, builds and totals the lines in memory, then writes the
 * files and, on request, marks the payslips as paid. Amounts are rounded to the cent before they
 * are written, added or recorded. Failures raise, and files already written by the run are then
 * removed.
 */
#include "paytools/Etebac.h"

#include "base/CodePages.h"
#include "base/NumeroSecu.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace TETEBAC {

namespace {

const QString Classe = u"TETEBAC."_s;

// A text field: left-justified, padded with blanks, cut to its width. A cut is logged, so that no
// name is shortened unseen.
QString Zone(const QString &Texte, int Largeur, const QString &Quoi = QString())
{
    // Only a field given a name in Quoi logs its cut; the others are cut silently. With a width of
    // 5, "AB" becomes "AB" and three blanks, so the fields that follow keep their place.
    if (Texte.size() > Largeur && !Quoi.isEmpty())
        QELLog::Signaler(u"Fichier de virement : %1 \"%2\" coupé à %3 caractères (\"%4\")."_s.arg(
            Quoi, Texte, QString::number(Largeur), Texte.left(Largeur)));
    return Texte.left(Largeur).leftJustified(Largeur, u' ');
}

QString Blancs(int Largeur)
{
    return QString(Largeur, u' ');
}

QString SansEspaces(const QString &Texte)
{
    // Account numbers are often typed in groups of four; only plain blanks are removed.
    QString r = Texte;
    r.remove(u' ');
    return r.toUpper();
}

// Period "yyyymm" of a date text; refuses anything else, since it reaches a statement.
QString Periode(const QString &DateBul, const QString &Fonction)
{
    // "20240315" gives "202403"; a text shorter than six characters or with a letter among the
    // first six raises.
    const QString p = DateBul.left(6);
    static const QRegularExpression six(u"^[0-9]{6}$"_s);
    if (!six.match(p).hasMatch())
        throw EQELException(Classe + Fonction, u"Période incorrecte : \"%1\"."_s.arg(DateBul));
    return p;
}

QString NomSalarie(const TLigneVirement &L)
{
    return u"%1 %2 (n° %3)"_s.arg(L.sal_prenom, L.sal_nom).arg(L.sal_id);
}

// Every account of the run checked before any file is written.
void VerifierComptes(const TTableVirements &Table, const NET::QELVeyClientCOM::TypeBanque &Banque)
{
    // Stops at the first fault found, the bank's own account before the employees'.
    const QString f = Classe + u"GenererFichierETEBAC()"_s;
    if (!IbanValide(Banque.IBAN))
        throw EQELException(
            f, u"L'IBAN \"%1\" de la banque \"%2\" n'est pas valide."_s.arg(Banque.IBAN, Banque.Libelle));
    if (!BicValide(Banque.BIC))
        throw EQELException(
            f, u"Le BIC \"%1\" de la banque \"%2\" n'est pas valide."_s.arg(Banque.BIC, Banque.Libelle));
    for (const TLigneVirement &l : Table) {
        if (!IbanValide(l.sal_iban))
            throw EQELException(
                f, u"L'IBAN \"%1\" du salarié %2 n'est pas valide."_s.arg(l.sal_iban, NomSalarie(l)));
        if (!BicValide(l.sal_bic))
            throw EQELException(
                f, u"Le BIC \"%1\" du salarié %2 n'est pas valide."_s.arg(l.sal_bic, NomSalarie(l)));
        // Tested on the amount before rounding, so even a fraction of a cent below zero is
        // refused. Zero passes and gets its own line in the file.
        if (l.montant < Currency())
            throw EQELException(f, u"Le montant à virer au salarié %1 est négatif (%2)."_s.arg(
                                       NomSalarie(l), l.montant.ToString()));
    }
}

// The lines of one file, each ending in CR LF, in Windows-1252. A character that code page lacks
// would become another one: refused instead.
QByteArray Contenu(const QStringList &Lignes)
{
    QByteArray octets;
    for (const QString &ligne : Lignes) {
        // The test comes before the conversion and uses only the returned flag, not the byte. "Ł",
        // for example, has no place in Windows-1252 and raises with the line quoted.
        for (QChar c : ligne) {
            uchar b;
            if (!CodePage::AnsiByte(c, b))
                throw EQELException(Classe + u"GenererFichierETEBAC()"_s,
                                    u"Le caractère \"%1\" de la ligne \"%2\" ne peut pas être écrit dans le "
                                    "fichier de virement."_s.arg(c, ligne.trimmed()));
        }
        octets += CodePage::ToAnsi(ligne);
        octets += "\r\n";
    }
    return octets;
}

// One establishment's lines, with the sum of its details checked against its total.
struct TFichier
{
    QStringList Lignes;
    Currency Total;
    Currency SommeDetails;
};

} // namespace

QString MajusculesAZ(const QString &Texte)
{
    QString r = Texte;
    // Touches a to z alone, whatever the locale: "Béa" becomes "BéA". MajusculesSansAccents is the
    // one that also handles accented letters.
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

QString SansAccents(const QString &Texte)
{
    QString r;
    r.reserve(Texte.size());
    // Decomposition splits "é" into "e" and a combining accent, and the accent is then dropped.
    // Letters without a decomposition pass unchanged.
    for (const QChar c : Texte.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // The ligatures do not decompose, so they are spelled out. The text can grow, "cœur"
        // becoming "coeur", so it must be converted before it is cut to a field's width.
        if (c == u'œ')
            r += u"oe"_s;
        else if (c == u'Œ')
            r += u"OE"_s;
        else if (c == u'æ')
            r += u"ae"_s;
        else if (c == u'Æ')
            r += u"AE"_s;
        else
            r += c;
    }
    return r;
}

QString MajusculesSansAccents(const QString &Texte)
{
    return SansAccents(Texte).toUpper();
}

bool IbanValide(const QString &Iban)
{
    const QString i = SansEspaces(Iban);
    // Two letters, two digits, then 11 to 30 letters or digits: 15 to 34 characters once the
    // blanks are gone.
    static const QRegularExpression forme(u"^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"_s);
    if (!forme.match(i).hasMatch())
        return false;
    try {
        // The key is computed with the country moved to the end and its check digits set to zero.
        // For an IBAN beginning "FR76", what follows these four characters, then "FR00", goes into
        // the calculation, and the result must be "76".
        return CalculerCleISO7064(i.mid(4) + i.left(2) + u"00"_s) == i.mid(2, 2);
    } catch (const Exception &) {
        return false;
    }
}

bool BicValide(const QString &Bic)
{
    // Eight characters, or eleven with the branch; nine or ten are refused. Outer blanks are
    // ignored but lower case is not accepted, which is why CreerKbmETEBAC puts the employees'
    // codes in upper case.
    static const QRegularExpression forme(u"^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"_s);
    return forme.match(Bic.trimmed()).hasMatch();
}

// Rounds to the nearest cent, halves away from zero, in whole numbers so that no binary fraction
// creeps in. If Scale is 10000, pas is 100: raw 12345 leaves 45 and gives 12300, raw 12350 leaves
// 50 and gives 12400.
Currency MontantAuCentime(Currency Montant)
{
    const qint64 brut = Montant.Raw();
    const qint64 pas = Currency::Scale / 100;
    const qint64 reste = brut % pas;
    qint64 centimes = brut / pas;
    // The remainder takes the sign of the amount, hence the two tests. With pas at 100, raw -12350
    // leaves -50, and -123 becomes -124.
    if (2 * reste >= pas)
        ++centimes;
    else if (-2 * reste >= pas)
        --centimes;
    return Currency::FromRaw(centimes * pas);
}

QString FormaterMontant(Currency Montant)
{
    // The amount is written as whole cents without a decimal separator: 1234.56 becomes
    // "0000000000123456".
    const qint64 centimes = MontantAuCentime(Montant).Raw() / (Currency::Scale / 100);
    const QString texte = QString::number(centimes < 0 ? -centimes : centimes);
    // A negative amount keeps its sign after the padding zeros.
    const QString signe = centimes < 0 ? u"-"_s : QString();
    const QString r = signe + texte;
    return r.size() >= 16 ? r : QString(16 - r.size(), u'0') + r;
}

QString AjouterEnregistrementEmetteur(const QString &Emetteur, const QString &DateVirETEBAC,
                                      const QString &RaisonSociale, const QString &IbanBanque,
                                      const QString &BicBanque, const QString &Siret)
{
    // The blank runs hold the places of unused fields and must keep their widths. The first part
    // takes 160 characters, then the IBAN, the BIC and the SIRET take 50, 16 and 14, making 240.
    return u"0302"_s + Blancs(8) + Zone(Emetteur, 6) + Blancs(7) + Zone(DateVirETEBAC, 5) +
           Zone(RaisonSociale, 24, u"Raison sociale"_s) + Blancs(7) + Blancs(17) + Blancs(2) + u"E"_s +
           Blancs(5) + Blancs(5) + Blancs(11) + Blancs(16) + Blancs(31) + Blancs(5) + Blancs(6) +
           Zone(IbanBanque, 50) + Zone(BicBanque, 16) + Zone(Siret, 14);
}

QString AjouterEnregistrementDestinataire(const QString &Emetteur, const TLigneVirement &Ligne,
                                          const QString &DateVirETEBAC, const QString &LibVirement)
{
    // Twelve characters: the establishment on 4 and the employee on 6, both right-aligned with
    // blanks, then the two characters of the date from index 2. Establishment 3, employee 125 and
    // date "15034" give "   3   12503".
    const QString reference =
        u"%1%2%3"_s.arg(Ligne.etab_id, 4).arg(Ligne.sal_id, 6).arg(DateVirETEBAC.mid(2, 2));
    // The widths before the amount add up to 102, the position where GenererFichierETEBAC reads it
    // back. Changing a width before it means changing that position too. The whole line takes 226
    // characters.
    return u"0602"_s + Blancs(8) + Zone(Emetteur, 6) + Zone(reference, 12) +
           Zone(MajusculesSansAccents(Ligne.sal_nom + u' ' + Ligne.sal_prenom), 24, u"Bénéficiaire"_s) +
           Blancs(24) + Blancs(8) + Blancs(5) + Blancs(11) + Zone(FormaterMontant(Ligne.montant), 16) +
           Zone(LibVirement, 31, u"Libellé du virement"_s) + Blancs(5) + Blancs(6) +
           Zone(Ligne.sal_iban, 50) + Zone(Ligne.sal_bic, 16);
}

QString AjouterEnregistrementTotal(const QString &Emetteur, Currency Total)
{
    // The 84 blanks put the total at position 102, under the detail amounts; the line stops at 160
    // characters because it carries no account.
    return u"0802"_s + Blancs(8) + Zone(Emetteur, 6) + Blancs(84) + Zone(FormaterMontant(Total), 16) +
           Blancs(42);
}

std::unique_ptr<TTableVirements> CreerKbmETEBAC(const QList<qint64> &SalariesChoisis,
                                                TQELPaieDatabase &Dossier, const QString &DateBul,
                                                TModeGenerationVirements ModeGen)
{
    // No selection gives a null pointer, while a selection that finds nothing to pay gives an
    // empty table: callers must tell the two apart.
    if (SalariesChoisis.isEmpty())
        return nullptr;
    const QString p = Periode(DateBul, u"CreerKbmETEBAC()"_s);
    QStringList ids;
    for (qint64 id : SalariesChoisis)
        ids << QString::number(id);
    const bool salaires = ModeGen == tmgvSalaires;
    // The ids are numbers written by the program; the period reaches the server as a value.
    const QString sql =
        u"select salarie.sal_id, %1, if(sal_nom_usage <> '', sal_nom_usage, sal_nom_naissance) as sal_nom, "
        "sal_prenom, contrat.etab_id, %2 as montant, etab_libelle, concat(etab_siren, etab_nic) as "
        "etab_siret, "
        "sal_iban, sal_bic from salarie inner join contrat on salarie.sal_id = contrat.sal_id inner join "
        "etablissement on etablissement.etab_id = contrat.etab_id %3 %4 and (salarie.sal_id in (%5)) and "
        "(sal_bic <> '') and (sal_iban <> '') order by contrat.etab_id, salarie.sal_id"_s.arg(
            salaires ? u"bulletin.bul_id"_s : u"0 as bul_id"_s, salaires ? u"lb_r_mt_7"_s : u"vr_valeur"_s,
            salaires ? u"inner join bulletin on bulletin.ctt_id = contrat.ctt_id inner join ligne_bulletin "
                       "on ligne_bulletin.bul_id = bulletin.bul_id"_s
                     : u"inner join valeur_reference on valeur_reference.ctt_id = contrat.ctt_id"_s,
            salaires ? u"where (bul_date_deb like :P) and (rub_id = 9950)"_s
                     : u"where (ref_id = 141) and (vr_periode = :P)"_s,
            ids.join(u','));
    // Payslips are matched on the start of their date, "202403%", and reference values on the
    // exact period, "202403".
    const auto q = Dossier.CreerQuery(sql, {{u"P"_s, salaires ? p + u'%' : p}});
    auto table = std::make_unique<TTableVirements>();
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneVirement l;
        l.sal_id = q->FieldByName(u"sal_id"_s)->AsLargeInt();
        l.bul_id = q->FieldByName(u"bul_id"_s)->AsLargeInt();
        l.sal_nom = q->FieldByName(u"sal_nom"_s)->AsString();
        l.sal_prenom = q->FieldByName(u"sal_prenom"_s)->AsString();
        l.etab_id = q->FieldByName(u"etab_id"_s)->AsLargeInt();
        if (salaires) {
            l.montant = Currency::FromDouble(q->FieldByName(u"montant"_s)->AsFloat());
        } else {
            // Reference values are texts: either decimal separator is read.
            QString v = q->FieldByName(u"montant"_s)->AsString().trimmed();
            v.replace(u'.', u',');
            try {
                // A blank advance counts as zero and its row stays in the table; any other text
                // that is not a number stops the whole reading. The employee's name is filled in
                // earlier because the message quotes it.
                l.montant = v.isEmpty() ? Currency() : Currency::FromString(v);
            } catch (const Exception &) {
                throw EQELException(
                    Classe + u"CreerKbmETEBAC()"_s,
                    u"L'acompte \"%1\" du salarié %2 n'est pas un montant."_s.arg(v, NomSalarie(l)));
            }
        }
        l.etab_libelle = q->FieldByName(u"etab_libelle"_s)->AsString();
        l.etab_siret = q->FieldByName(u"etab_siret"_s)->AsString();
        // Stored in the form that is written to the file, without blanks and in capitals.
        l.sal_iban = SansEspaces(q->FieldByName(u"sal_iban"_s)->AsString());
        l.sal_bic = q->FieldByName(u"sal_bic"_s)->AsString().trimmed().toUpper();
        table->append(l);
    }
    return table;
}

// Returns the names of the files written, or an empty list for an empty table. CheminFichier is a
// prefix that receives a number and the extension.
QStringList GenererFichierETEBAC(const QString &CheminFichier, const TTableVirements &Table,
                                 const QString &DateVirETEBAC, const QString &DateVirDSB,
                                 const QString &LibVirement, const NET::QELVeyClientCOM::TypeBanque &Banque,
                                 TQELPaieDatabase &Dossier, bool Marquer)
{
    const QString f = Classe + u"GenererFichierETEBAC()"_s;
    if (Table.isEmpty())
        return {};
    VerifierComptes(Table, Banque);
    const QString emetteur = Banque.RUM;
    const QString iban = SansEspaces(Banque.IBAN);
    const QString bic = Banque.BIC.trimmed().toUpper();

    // The files' lines first, in memory: each detail carries its amount at the cent, and the total is
    // the sum of those, so that the total the bank reads is the sum of the lines it pays.
    QList<TFichier> fichiers;
    // A new file starts when the establishment changes from one row to the next, so the table must
    // be sorted: 3, 3, 5 gives two files, but 3, 5, 3 would give three. The test for an empty list
    // makes the first row open a file whatever its establishment.
    qint64 etab = -1;
    for (const TLigneVirement &l : Table) {
        if (fichiers.isEmpty() || l.etab_id != etab) {
            etab = l.etab_id;
            fichiers.append(TFichier());
            fichiers.last().Lignes << AjouterEnregistrementEmetteur(emetteur, DateVirETEBAC, l.etab_libelle,
                                                                    iban, bic, l.etab_siret);
        }
        // Taken after the append above, which may move the list's elements and invalidate an older
        // reference.
        TFichier &fichier = fichiers.last();
        // Rounds a copy, since the caller's table is constant; MarquerBulletinsVires rounds again
        // in the same way.
        TLigneVirement ligne = l;
        ligne.montant = MontantAuCentime(l.montant);
        fichier.Total += ligne.montant;
        fichier.Lignes << AjouterEnregistrementDestinataire(emetteur, ligne, DateVirETEBAC, LibVirement);
        // Reads the sixteen digits of the amount back from the finished line and turns the cents
        // into raw units. A shifted or cut field would thus show up as a difference from Total.
        fichier.SommeDetails +=
            Currency::FromRaw(fichier.Lignes.last().mid(102, 16).toLongLong() * (Currency::Scale / 100));
    }
    // A second pass ends all files in memory before the first is written, so a wrong total or a
    // character that cannot be written leaves nothing on disk.
    QList<QByteArray> contenus;
    for (TFichier &fichier : fichiers) {
        if (fichier.SommeDetails != fichier.Total)
            throw EQELException(
                f, u"Le total du fichier de virement (%1) n'est pas la somme de ses lignes (%2)."_s.arg(
                       fichier.Total.ToString(), fichier.SommeDetails.ToString()));
        fichier.Lignes << AjouterEnregistrementTotal(emetteur, fichier.Total);
        contenus << Contenu(fichier.Lignes);
    }

    // Each file under a temporary name, renamed once written; all removed when one fails.
    QStringList ecrits;
    // Removes the files listed in ecrits, to which a name is added only after its file was
    // written.
    const auto defaire = [&ecrits] {
        for (const QString &n : std::as_const(ecrits))
            QFile::remove(n);
    };
    // The marking is inside the try as well: if it fails, the files go too, so that no file stays
    // on disk for payslips left unmarked.
    try {
        for (int i = 0; i < contenus.size(); ++i) {
            // Numbered from 1 with no separator added: a prefix ending in "VIR" gives
            // "VIR1.ETEBAC", then "VIR2.ETEBAC".
            const QString nom = u"%1%2.ETEBAC"_s.arg(CheminFichier).arg(i + 1);
            QString erreur;
            if (!PrivateTemp::WritePrivateFile(nom, contenus[i], &erreur))
                throw EQELException(f, u"Écriture du fichier \"%1\" impossible : %2"_s.arg(nom, erreur));
            ecrits << nom;
        }
        // Every file is in place: the payslips are marked, all in one transaction.
        if (Marquer)
            MarquerBulletinsVires(Table, DateVirDSB, Dossier);
    } catch (...) {
        defaire();
        throw;
    }
    return ecrits;
}

void MarquerBulletinsVires(const TTableVirements &Table, const QString &DateVirDSB, TQELPaieDatabase &Dossier)
{
    // The date on the payslip and the record of the payment go together for the whole table, so a
    // failure part way must not leave some of the rows marked.
    Dossier.EnTransaction([&] {
        for (const TLigneVirement &l : Table) {
            // Advances have no payslip to mark.
            if (l.bul_id == 0)
                continue;
            Dossier.ExecuterSQL(u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_VIREMENT = :D "
                                "where BUL_ID = :B"_s,
                                {{u"D"_s, DateVirDSB}, {u"B"_s, l.bul_id}});
            // What the file paid stays recorded when the mark goes (a devalidation clears it).
            Dossier.ExecuterSQL(
                u"insert into VIREMENT_EFFECTUE (VE_PERIODE, CTT_ID, BUL_ID, SAL_ID, VE_R_MONTANT, "
                "VE_DATE_EXECUTION) select substring(BUL_DATE_DEB, 1, 6), CTT_ID, BUL_ID, :S, :M, :D from "
                "BULLETIN where BUL_ID = :B"_s,
                {{u"S"_s, l.sal_id},
                 {u"M"_s, MontantAuCentime(l.montant).ToDouble()},
                 {u"D"_s, DateVirDSB},
                 {u"B"_s, l.bul_id}});
        }
    });
}

bool VerifierPresenceBulletins(TQELPaieDatabase &BaseDossier, const QString &DatePeriode)
{
    const QString p = Periode(DatePeriode, u"VerifierPresenceBulletins()"_s);
    // Asks only whether a payslip begins in the period, whoever it belongs to. A true answer does
    // not promise rows from CreerKbmETEBAC, which also filters on the chosen employees and their
    // accounts.
    return !BaseDossier
                .CreerQuery(u"select BUL_ID from BULLETIN where BUL_DATE_DEB like :P limit 1"_s,
                            {{u"P"_s, p + u'%'}})
                ->IsEmpty();
}

bool VerifierPresenceAcomptes(TQELPaieDatabase &BaseDossier, const QString &DatePeriode)
{
    // Looks for the same reference, 141, and the same exact period as the advances read by
    // CreerKbmETEBAC, so the two must change together.
    const QString p = Periode(DatePeriode, u"VerifierPresenceAcomptes()"_s);
    return !BaseDossier
                .CreerQuery(
                    u"select VR_ID from VALEUR_REFERENCE where REF_ID = 141 and VR_PERIODE = :P limit 1"_s,
                    {{u"P"_s, p}})
                ->IsEmpty();
}

} // namespace TETEBAC
