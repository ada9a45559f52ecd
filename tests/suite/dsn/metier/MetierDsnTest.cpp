/*
 * Runs the payroll service's declaration operations against a MariaDB test base: control of
 * records and of files, generation, file validation and deletion. A typical test creates a sample
 * declaration through TDeclarationEssai, changes some of its records with Stocker, calls the
 * service, then compares the stored results or the lines of the written file with literal values.
 * The steps communicate through the base and a temporary folder, so a change must be stored before
 * the control or the generation that has to see it, and a declaration must be read again to see
 * its new state. Expected identifiers, names and amounts come from the sample, so a change to
 * TDeclarationEssai reaches most of the literals here.
 */
#include "DeclarationEssai.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ArretTravail.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/norme/BlocDSN.h"
#include "model/norme/ControleDsn.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture holding one service on a test base, with the helpers that read results and generate a
// file. Tests use the sample's fixed numbering: contracts 5000, 5001 and 5002 for the first three
// employees.
class MetierDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once with Service still null; gtest then does not run the
        // test body, so nothing dereferences it.
        if (!Fabrique.FBase.Disponible())
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
        // No dossier code is given here; the file names expected by the tests carry "1" in its
        // place.
        Service = TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom());
    }

    // Hands back plain pointers into the list kept in FResultats. A further call, including one
    // made by Contient, replaces that list, so pointers from an earlier call must not be used
    // after it and Contient must not be called inside a loop over these results.
    QList<TResultatCtrl *> Resultats(qint64 DsnId)
    {
        FResultats = Service->RecupResultatCtrlsParDsnId(DsnId);
        QList<TResultatCtrl *> liste;
        for (TResultatCtrl *r : *FResultats)
            liste << r;
        return liste;
    }

    // Whether the stored results hold one about Segment whose message holds Message.
    bool Contient(qint64 DsnId, const QString &Segment, const QString &Message, qint64 CibleId = -1)
    {
        // Only results of type Erreur count, so a warning with the same segment and text gives
        // false. The segment must be equal while the message need only contain the text, and a
        // negative CibleId, the default, accepts a result about whichever record.
        for (const TResultatCtrl *r : Resultats(DsnId))
            if (r->Segment() == Segment && r->Msg().contains(Message) &&
                r->TypeMsg() == TResultatCtrl::Erreur && (CibleId < 0 || r->CibleId() == CibleId))
                return true;
        return false;
    }

    // Generates one declaration, read afresh from the base, and returns the path of its file.
    // GenererDsns puts a ';' before the path, as in ";/tmp/x/DSN_1_7_202402.dsn", and mid(1)
    // removes it. An exception from a refused generation passes through to the caller, which is
    // why the tests of refusals call GenererDsns themselves.
    QString Generer(qint64 DsnId, const QString &Dossier)
    {
        TQelListe<TDsnDossier> dsns(true);
        // release() gives the record up to the list; keeping the unique_ptr as well would leave it
        // with two owners.
        dsns.Add(Service->RecupDsnDossier(DsnId).release());
        const QString resultat = Service->GenererDsns(dsns, false, Dossier);
        // Without this check, mid(1) would silently eat the first character of a path returned
        // with no separator.
        EXPECT_TRUE(resultat.startsWith(u';'));
        return resultat.mid(1);
    }

    // Declared before Service so that it is destroyed after it: the service must be gone before
    // the base it works on.
    FabriqueServiceMariaDB Fabrique;
    std::unique_ptr<TServiceQelPaieCT> Service;
    TServiceQelPaieAbstrait::PListe<TResultatCtrl> FResultats;
};

// The block codes a DSN file holds, each with its number of occurrences.
QHash<QString, int> BlocsDuFichier(const QStringList &Lignes)
{
    // Counts occurrences from the lines alone, without building a tree. For S21.G00.23.001,
    // S21.G00.23.002, S21.G00.23.001 the first line opens an occurrence, the second joins it, and
    // the third repeats a rubric already seen, which opens the second: the count is 2. Two
    // adjacent occurrences with no rubric in common would count as one.
    QHash<QString, int> blocs;
    QSet<QString> vus; // the rubrics of the block being read: a repeated one opens another occurrence
    QString courant;
    for (const QString &l : Lignes) {
        // The block code has a fixed width of ten characters, so "S21.G00.30.002,'SALARIE1'" gives
        // the block S21.G00.30 and the rubric S21.G00.30.002.
        const QString bloc = l.left(10), rubrique = l.section(u',', 0, 0);
        if (bloc != courant || vus.contains(rubrique)) {
            ++blocs[bloc];
            // Emptied for the new occurrence; otherwise its later rubrics would be found in the
            // previous one's set and each would be counted as a further block.
            vus.clear();
            courant = bloc;
        }
        vus.insert(rubrique);
    }
    return blocs;
}

// What the natures other than the monthly one are about, added to a declaration of two employees:
// the first employee's stoppage with his return to work, the end of the second employee's contract with
// its notice, and a suspension of the first one's contract.
void AjouterEvenements(TServiceQelPaieCT &Service, const TDeclarationEssai &D)
{
    // The declaration must have at least two employees: with one, the loop below would find no
    // contract 5001 to end, yet the notice for it would still be stored.
    TDeclarationArretTravail arret;
    arret.SetDsnId(D.DsnId);
    arret.SetSalarieId(1000);
    arret.SetMotifDeb(u"01"_s);
    arret.SetDateDjtp(DateSerial::EncodeDate(2024, 2, 9));
    arret.SetDateFinPrev(DateSerial::EncodeDate(2024, 2, 20));
    // This date is what gives the stoppage its return to work, written in S21.G00.60.010.
    // AReportWithoutItsSubjectIsNotGenerated clears it again to have the return-to-work report
    // refused.
    arret.SetDateFin(DateSerial::EncodeDate(2024, 2, 19));
    arret.SetMotifFin(u"01"_s);
    Service.Stocker(arret);
    auto contrats = Service.RecupDeclarationContratsParDsnId(D.DsnId);
    // The contract is searched for by ContratId, the payroll's number, and not by position or by
    // the declared contract's own Id, which differs from one declaration to the next.
    for (TDeclarationContrat *ct : *contrats)
        if (ct->ContratId() == 5001) {
            ct->SetDateFin(DateSerial::EncodeDate(2024, 2, 29));
            ct->SetMotifRupture(u"059"_s);
            Service.Stocker(*ct);
        }
    TPreavis preavis;
    preavis.SetDsnId(D.DsnId);
    // The notice names the contract by the same payroll number, 5001, so it belongs to the
    // contract ended above; both end on 29 February.
    preavis.SetContratId(5001);
    preavis.SetTypePreavis(u"01"_s);
    preavis.SetDateDeb(DateSerial::EncodeDate(2024, 2, 1));
    preavis.SetDateFin(DateSerial::EncodeDate(2024, 2, 29));
    Service.Stocker(preavis);
    TDeclarationSuspensionTravail suspension;
    suspension.SetDsnId(D.DsnId);
    // Put on contract 5000 and not on the ending one, so that the end-of-contract report, which
    // holds 5001 alone, is expected without a suspension block.
    suspension.SetContratId(5000);
    suspension.SetMotif(u"112"_s);
    suspension.SetDateDeb(DateSerial::EncodeDate(2024, 2, 5));
    suspension.SetDateFin(DateSerial::EncodeDate(2024, 2, 6));
    Service.Stocker(suspension);
}

// Writes the lines as a declaration file: Latin-1, with CR LF after each line including the last.
// WriteOnly truncates, so a name can be used again for a shorter file. The ASSERT returns from
// this function only: the calling test goes on after a failed opening.
void EcrireLignes(const QString &Chemin, const QStringList &Lignes)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((Lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
}

} // namespace

TEST_F(MetierDsn, ControlOfRecordsStoresItsRowsInPlaceOfThePreviousRun)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2);
    EXPECT_EQ(Service->VersionControleurDsn(3), 2601);
    // The record returned by RecupDsnDossier is a temporary that lives until the end of the full
    // expression, which is long enough for the call that takes it by reference.
    Service->ControlerDsn(*Service->RecupDsnDossier(d.DsnId));
    // The untouched sample must give no result at all, warning or error. That makes the exact
    // count of 2 below attributable to the two faults put in.
    for (const TResultatCtrl *r : Resultats(d.DsnId))
        ADD_FAILURE() << r->Msg().toStdString();

    auto salaries = Service->RecupDeclarationSalariesParDsnId(d.DsnId);
    TDeclarationSalarie *sal = salaries->Items(0);
    // The results are matched on PremierSalarieId further down, so the record spoiled here has to
    // be that one.
    ASSERT_EQ(sal->Id(), d.PremierSalarieId);
    // One repeated letter, 81 times: longer than the control allows for a family name, and with no
    // other fault to report.
    sal->SetNomFam(QString(81, u'N'));
    Service->Stocker(*sal);
    auto contrats = Service->RecupDeclarationContratsParDsnId(d.DsnId);
    TDeclarationContrat *ct = contrats->Items(0);
    ct->SetNature(u"99"_s);
    Service->Stocker(*ct);
    // The second pass controls the same faulty records again: the count must still be 2, where
    // results added to those of the first pass would make 4.
    for (int passe = 0; passe < 2; ++passe) {
        Service->ControlerDsn(*Service->RecupDsnDossier(d.DsnId));
        EXPECT_EQ(Resultats(d.DsnId).size(), 2);
        EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.30.002"_s, u"longueur maximale"_s, d.PremierSalarieId));
        EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.40.007"_s, u"valeur permise"_s, ct->Id()));
    }
}

TEST_F(MetierDsn, GeneratedFileReadsBackIntoTheSameTreeAndPassesTheControl)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2, 2, 2);
    d.AjouterOrganismes(*Service);
    QTemporaryDir dossier;
    // Under this mask a file created with the usual permissions would be 0644, so finding 0600
    // shows that the generation restricts the file itself and does not owe it to the user's
    // settings.
    const TestSupport::TUmask umask(022);
    const QString fichier = Generer(d.DsnId, dossier.path());
    // An assertion, since everything below reads this file and would only report follow-on
    // failures without it.
    ASSERT_TRUE(QFileInfo::exists(fichier)) << fichier.toStdString();
    EXPECT_EQ(TestSupport::ModeFichier(fichier), 0600) << "a declaration is private to the user";

    const QStringList lignes = TBlocDSN::ChargerLignes(fichier);
    const TBlocDSN lu(fichier);
    EXPECT_EQ(lu.LnFin, lignes.size());
    // The file is read by two separate readers, TBlocDSN and the control's own with the embedded
    // norm, and both must arrive at the same tree.
    const auto selonNorme = ControleDsn::Lire(lignes, TReferentielDsn::Embarque());
    EXPECT_TRUE(lu.MemeArbre(*selonNorme));
    EXPECT_EQ(lignes.last(), u"S90.G00.90.002,'1'"_s);
    // The announced total counts every line of the file, the two total lines included, hence
    // lignes.size() with nothing taken off.
    EXPECT_TRUE(lignes.contains(u"S90.G00.90.001,'%1'"_s.arg(lignes.size())));
    EXPECT_TRUE(lignes.contains(u"S21.G00.51.013,'501.00'"_s));
    EXPECT_TRUE(lignes.contains(u"S21.G00.22.005,'121.50'"_s));
    EXPECT_TRUE(lignes.contains(u"S21.G00.20.001,'P0942'"_s));
    // The head of the file down to the start of the second employee. Blocks repeated in a row are
    // listed twice, such as S21.G00.23, so a missing occurrence shows as well as a misplaced one.
    const QStringList attendus = {
        u"S10.G00.00"_s, u"S10.G00.01"_s, u"S10.G00.02"_s, u"S20.G00.05"_s, u"S20.G00.07"_s, u"S21.G00.06"_s,
        u"S21.G00.11"_s, u"S21.G00.15"_s, u"S21.G00.20"_s, u"S21.G00.22"_s, u"S21.G00.23"_s, u"S21.G00.23"_s,
        u"S21.G00.30"_s, u"S21.G00.40"_s, u"S21.G00.50"_s, u"S21.G00.51"_s, u"S21.G00.51"_s, u"S21.G00.54"_s,
        u"S21.G00.78"_s, u"S21.G00.81"_s, u"S21.G00.81"_s, u"S21.G00.30"_s};
    QStringList blocs;
    // A line adds an entry when its block differs from the last one, or when its rubric number,
    // the three characters after "S21.G00.23.", is 001. Two S21.G00.23 blocks in a row therefore
    // give two entries, while their other rubrics give none.
    for (const QString &l : lignes)
        if (blocs.isEmpty() || !l.startsWith(blocs.last()) || l.mid(11, 3) == u"001"_s)
            blocs << l.left(10);
    EXPECT_EQ(blocs.mid(0, attendus.size()), attendus);

    // The control of a file stores its results under the declaration the file stands for, so they
    // are read back by d.DsnId as after a control of records.
    Service->ControlerFichierDsn(fichier);
    for (const TResultatCtrl *r : Resultats(d.DsnId))
        ADD_FAILURE() << r->Msg().toStdString();
    // The generated payment to the organism is what the file validation finds.
    const auto validations = Service->ValiderFichierDsn(fichier, false);
    ASSERT_EQ(validations->Count(), 1);
    EXPECT_EQ(validations->Items(0)->Ops(), u"P0942"_s);
    EXPECT_DOUBLE_EQ(validations->Items(0)->Montant(), 321.5);

    // Faults in the file, each found by the file control under the declaration of its order number.
    const auto remplacer = [&](const QString &Rubrique, const QString &Valeur) {
        // Works on a copy, so each fault is alone in its file. The value changes on every line of
        // the rubric, in both employees' payments for S21.G00.50.002, and the number of lines
        // stays the same, which the case on the totals relies on.
        QStringList l = lignes;
        for (QString &ligne : l)
            if (ligne.startsWith(Rubrique + u','))
                ligne = Rubrique + u",'"_s + Valeur + u'\'';
        return l;
    };
    QStringList sansEtab = lignes, deuxContrats = lignes, contratSousEtab = lignes;
    // Only the establishment's own lines go; the blocks that belong under it stay in the file.
    sansEtab.removeIf([](const QString &l) { return l.startsWith(u"S21.G00.11"_s); });
    const qsizetype premierContrat = lignes.indexOf(u"S21.G00.40.001,'01012020'"_s);
    // Builds a whole extra contract in front of the first one: its start line, then two S21.G00.62
    // lines. The second repeats rubric 001 and so opens another end-of-contract block under the
    // same contract. The original contract line follows and keeps its own blocks.
    deuxContrats.insert(premierContrat, u"S21.G00.40.001,'01012021'"_s);
    deuxContrats.insert(premierContrat + 1, u"S21.G00.62.001,'01012021'"_s);
    deuxContrats.insert(premierContrat + 2, u"S21.G00.62.001,'02012021'"_s);
    const qsizetype premierSalarie = lignes.indexOf(lignes.filter(u"S21.G00.30.001"_s).first());
    // Inserted just before the first S21.G00.30 line, where no employee is open yet, so the
    // contract has no employee to go under.
    contratSousEtab.insert(premierSalarie, u"S21.G00.40.001,'01012020'"_s);
    const struct
    {
        // The label is printed when a case fails. The two date cases differ on purpose: "2024-2-1"
        // does not have the form of a date, while "31022024" has it but names a day that does not
        // exist, and each has its own message. The cut file loses its last two lines, the totals.
        const char *Cas;
        QStringList Lignes;
        QString Segment;
        QString Message;
    } cas[] = {
        {"not a number", remplacer(u"S21.G00.50.002"_s, u"2 000"_s), u"S21.G00.50.002"_s, u"pas un nombre"_s},
        {"not a date", remplacer(u"S21.G00.50.001"_s, u"2024-2-1"_s), u"S21.G00.50.001"_s, u"JJMMAAAA"_s},
        {"31 February", remplacer(u"S21.G00.50.001"_s, u"31022024"_s), u"S21.G00.50.001"_s,
         u"n'existe pas"_s},
        {"missing mandatory block", sansEtab, u"S21.G00.11"_s, u"obligatoire"_s},
        {"block under the wrong parent", contratSousEtab, u"S21.G00.40"_s,
         u"doit figurer sous le bloc S21.G00.30"_s},
        {"too many occurrences", deuxContrats, u"S21.G00.62"_s, u"figure 2 fois"_s},
        {"cut before the totals", lignes.mid(0, lignes.size() - 2), u"S90.G00.90"_s, u"Fichier incomplet"_s},
        {"totals that disagree", remplacer(u"S90.G00.90.001"_s, u"1"_s), u"S90.G00.90.001"_s,
         u"annonce 1, la DSN en compte %1"_s.arg(lignes.size())},
    };
    for (const auto &c : cas) {
        // Each case writes over the same file. The order number inside it is unchanged, so the
        // results of each case land on the same declaration in place of the previous ones.
        const QString chemin = QDir(dossier.path()).filePath(u"faute.dsn"_s);
        EcrireLignes(chemin, c.Lignes);
        Service->ControlerFichierDsn(chemin);
        EXPECT_TRUE(Contient(d.DsnId, c.Segment, c.Message)) << c.Cas;
    }
}

// What a payment holds beside its remunerations and bases, each written under its parent from the
// records the declaration window edits: activities of a remuneration, components of a base, tax
// corrections, net income elements, wrongful affiliation periods with their bases and wrongful basic
// scheme bases; excluded rows stay out. The file passes the norm's control.
TEST_F(MetierDsn, PaymentDetailBlocksAreWrittenUnderTheirParents)
{
    // A single employee, hence one remuneration and one base: Items(0) is unambiguous and each
    // added block can be expected exactly once.
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 1);
    auto rems = Service->RecupRemunerationsParDsnId(d.DsnId);
    auto bases = Service->RecupBaseAssujettiesParDsnId(d.DsnId);
    ASSERT_EQ(rems->Count(), 1);
    ASSERT_EQ(bases->Count(), 1);
    // The first activity is declared and the second is excluded. They differ in type and hours, so
    // the excluded one could not pass unnoticed if it were written.
    for (const auto &[type, heures, exclure] : {std::tuple{u"01"_s, 151.67, false}, {u"02"_s, 7.0, true}}) {
        TActivite act;
        act.SetRemunerationId(rems->Items(0)->Id());
        act.SetTypeAct(type);
        act.SetUnite(u"10"_s);
        act.SetMesureCalc(heures);
        act.SetExclure(exclure);
        Service->Stocker(act);
    }
    for (const auto &[type, montant, exclure] : {std::tuple{u"03"_s, 84.5, false}, {u"07"_s, 3864.0, true}}) {
        TCpltBaseAssujettie cba;
        cba.SetBaseAssujettieId(bases->Items(0)->Id());
        cba.SetTypeCba(type);
        cba.SetMontantCalc(montant);
        cba.SetExclure(exclure);
        Service->Stocker(cba);
    }
    TRegularisationPas reg;
    reg.SetVersementId(d.PremierVersementId);
    // Any day of the month serves: the file gives only month and year, 1 January 2024 becoming
    // '012024' in S21.G00.56.001.
    reg.SetDateMois(DateSerial::EncodeDate(2024, 1, 1));
    reg.SetTypeRegPas(u"01"_s);
    // The negative amounts check that the sign is kept and two decimals are written: -120 becomes
    // '-120.00' and -6.6 becomes '-6.60'.
    reg.SetNetFiscalEcart(-120);
    reg.SetNetFiscalErreur(2120);
    reg.SetMtt(-6.6);
    Service->Stocker(reg);
    TRevenuNet net;
    net.SetVersementId(d.PremierVersementId);
    net.SetTypeRevenu(u"03"_s);
    net.SetMontantCalc(1950.25);
    net.SetDateDeb(DateSerial::EncodeDate(2024, 2, 1));
    net.SetDateFin(DateSerial::EncodeDate(2024, 2, 29));
    Service->Stocker(net);
    TPerAffilRetraiteATort periode;
    periode.SetVersementId(d.PremierVersementId);
    periode.SetDateDeb(DateSerial::EncodeDate(2024, 1, 1));
    periode.SetDateFin(DateSerial::EncodeDate(2024, 1, 31));
    // Stored before its Id is read just below: the base belongs to the period through that Id, and
    // only through the period to the payment.
    Service->Stocker(periode);
    TBaseAssujRetraiteATort baseRetraite;
    baseRetraite.SetPerAffilRetraiteATortId(periode.Id());
    baseRetraite.SetCode(u"02"_s);
    baseRetraite.SetDateDebRatt(periode.DateDeb());
    baseRetraite.SetDateFinRatt(periode.DateFin());
    baseRetraite.SetMontant(2500);
    baseRetraite.SetNumeroContratRatt(u"C0"_s);
    Service->Stocker(baseRetraite);
    TBaseAssujRegVieillATort baseMaladie;
    // Linked straight to the payment, unlike the retirement base above, which goes through a
    // period.
    baseMaladie.SetVersementId(d.PremierVersementId);
    baseMaladie.SetCode(u"03"_s);
    baseMaladie.SetDateDebRatt(DateSerial::EncodeDate(2024, 1, 1));
    baseMaladie.SetDateFinRatt(DateSerial::EncodeDate(2024, 1, 31));
    baseMaladie.SetMontant(1800);
    Service->Stocker(baseMaladie);

    QTemporaryDir dossier;
    const QStringList lignes = TBlocDSN::ChargerLignes(Generer(d.DsnId, dossier.path()));
    ASSERT_FALSE(lignes.isEmpty());
    // From the remuneration's amount to the end of the payment, in the norm's order.
    const qsizetype debut = lignes.indexOf(u"S21.G00.51.013,'500.00'"_s);
    ASSERT_GE(debut, 0);
    // The blocks follow the norm's order and not the order of storing: the base's component was
    // stored before the tax correction, yet S21.G00.79 comes after S21.G00.56 and directly behind
    // its base, S21.G00.78.
    const QStringList attendues = {
        u"S21.G00.51.013,'500.00'"_s,   u"S21.G00.53.001,'01'"_s,       u"S21.G00.53.002,'151.67'"_s,
        u"S21.G00.53.003,'10'"_s,       u"S21.G00.56.001,'012024'"_s,   u"S21.G00.56.002,'01'"_s,
        u"S21.G00.56.003,'-120.00'"_s,  u"S21.G00.56.004,'2120.00'"_s,  u"S21.G00.56.007,'-6.60'"_s,
        u"S21.G00.58.001,'01022024'"_s, u"S21.G00.58.002,'29022024'"_s, u"S21.G00.58.003,'03'"_s,
        u"S21.G00.58.004,'1950.25'"_s,  u"S21.G00.78.001,'02'"_s,       u"S21.G00.78.004,'2500.00'"_s,
        u"S21.G00.79.001,'03'"_s,       u"S21.G00.79.004,'84.50'"_s,    u"S21.G00.81.001,'001'"_s,
        u"S21.G00.81.003,'2500.00'"_s,  u"S21.G00.81.004,'10.00'"_s,    u"S21.G00.83.001,'01012024'"_s,
        u"S21.G00.83.002,'31012024'"_s, u"S21.G00.84.001,'02'"_s,       u"S21.G00.84.002,'01012024'"_s,
        u"S21.G00.84.003,'31012024'"_s, u"S21.G00.84.004,'2500.00'"_s,  u"S21.G00.84.005,'C0'"_s,
        u"S21.G00.95.001,'03'"_s,       u"S21.G00.95.002,'01012024'"_s, u"S21.G00.95.003,'31012024'"_s,
        u"S21.G00.95.004,'1800.00'"_s,
    };
    // The slice is contiguous, so an extra, missing or misplaced line anywhere in it shifts the
    // rest and fails the comparison. It says nothing of the rest of the file, hence the two counts
    // that follow.
    EXPECT_EQ(lignes.mid(debut, attendues.size()), attendues);
    EXPECT_EQ(lignes.filter(u"S21.G00.53.001"_s).size(), 1) << "an excluded activity is not declared";
    EXPECT_EQ(lignes.filter(u"S21.G00.79.001"_s).size(), 1) << "an excluded component is not declared";

    Service->ControlerDsn(*Service->RecupDsnDossier(d.DsnId));
    for (const TResultatCtrl *r : Resultats(d.DsnId))
        ADD_FAILURE() << r->Segment().toStdString() << ": " << r->Msg().toStdString();
}

// A contract ticked "Exclure de la DSN" is not declared, nor its payment; an employee left without a
// declared contract is not either. The others are.
TEST_F(MetierDsn, AnExcludedContractIsNotDeclared)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 3);
    auto contrats = Service->RecupDeclarationContratsParDsnId(d.DsnId);
    // The middle employee of three is the one left out, so the declaration has to go on past the
    // gap: C0 before it and SALARIE2 after it must still be there.
    for (TDeclarationContrat *ct : *contrats)
        if (ct->ContratId() == 5001) {
            ct->SetInclure(false);
            Service->Stocker(*ct);
        }
    QTemporaryDir dossier;
    const QStringList lignes = TBlocDSN::ChargerLignes(Generer(d.DsnId, dossier.path()));
    const QHash<QString, int> blocs = BlocsDuFichier(lignes);
    EXPECT_EQ(blocs.value(u"S21.G00.30"_s), 2);
    EXPECT_EQ(blocs.value(u"S21.G00.40"_s), 2);
    EXPECT_EQ(blocs.value(u"S21.G00.50"_s), 2);
    EXPECT_TRUE(lignes.contains(u"S21.G00.40.009,'C0'"_s));
    EXPECT_FALSE(lignes.contains(u"S21.G00.40.009,'C1'"_s));
    EXPECT_FALSE(lignes.contains(u"S21.G00.30.002,'SALARIE1'"_s));
    EXPECT_TRUE(lignes.contains(u"S21.G00.30.002,'SALARIE2'"_s));
}

// A value typed in the declaration over the validated payslip's is declared as typed, and the control
// names each one with both amounts, as a warning that lets the declaration leave. Not named: a value
// typed equal to the payslip's, a line the payroll did not produce, a contract excluded from the
// declaration.
TEST_F(MetierDsn, ValuesTypedOverThePayslipsAreNamedByTheControlWithBothAmounts)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 3);
    auto versements = Service->RecupVersementsParDsnId(d.DsnId);
    auto rems = Service->RecupRemunerationsParDsnId(d.DsnId);
    auto bases = Service->RecupBaseAssujettiesParDsnId(d.DsnId);
    auto contrats = Service->RecupDeclarationContratsParDsnId(d.DsnId);
    // Finds the payment of a contract in the list read above, or null. The pointer belongs to
    // versements, which must outlive it. The cast on the last return gives the lambda one single
    // return type.
    const auto versementDe = [&](qint64 ContratId) {
        for (TVersement *v : *versements)
            if (v->ContratId() == ContratId)
                return v;
        return static_cast<TVersement *>(nullptr);
    };
    TVersement *premier = versementDe(5000), *exclu = versementDe(5001), *troisieme = versementDe(5002);
    ASSERT_TRUE(premier && exclu && troisieme);
    premier->SetNetVerseSaisi(1800.0);
    Service->Stocker(*premier);
    // Zero is a typed value like another: it must be reported as 0,00 against the payslip's 2
    // 000,00, and not taken for a field left empty.
    troisieme->SetNetFiscalSaisi(0.0);
    Service->Stocker(*troisieme);
    // Far from the payslip's amount, so only the exclusion of its contract, made just below, can
    // keep it out of the warnings.
    exclu->SetNetVerseSaisi(10.0);
    Service->Stocker(*exclu);
    for (TDeclarationContrat *ct : *contrats)
        if (ct->ContratId() == 5001) {
            ct->SetInclure(false);
            Service->Stocker(*ct);
        }
    TBaseAssujettie *base = nullptr;
    for (TBaseAssujettie *b : *bases)
        if (b->VersementId() == premier->Id())
            base = b;
    ASSERT_NE(base, nullptr);
    // The payslip gives 2500.00 for this base, so the warning must quote 2 600,50 against 2 000
    // and not merely say that the value changed.
    base->SetMontantSaisi(2600.5);
    Service->Stocker(*base);
    for (TRemuneration *r : *rems)
        if (r->VersementId() == premier->Id()) {
            // Typed with the very amount calculated: a value is present, but there is no
            // difference to name.
            r->SetMontantSaisi(r->MontantCalc());
            Service->Stocker(*r);
        }
    // This line has a typed amount and no calculated one, so there is nothing from the payslip to
    // compare it with.
    TRevenuBrut tape;
    tape.SetVersementId(troisieme->Id());
    tape.SetTypeRevenu(u"02"_s);
    tape.SetMontantSaisi(99.0);
    Service->Stocker(tape);

    // The label and the two amounts are filled in together. Amounts are in the French form, with a
    // decimal comma and a no-break space (U+00A0) between thousands; an ordinary space in the
    // expected text would not match.
    const QString ecart = u"%1 saisi : %2, au lieu de %3 du bulletin validé."_s;
    // The order is checked too: the first payment, the base under it, then the third payment. It
    // follows the declaration and not the order of storing, in which the base came last of the
    // three.
    const QStringList attendus = {
        u"S21.G00.50.004|%1|"_s.arg(premier->Id()) +
            ecart.arg(u"Montant net versé (S21.G00.50.004)"_s, u"1\u00a0800,00"_s, u"1\u00a0900,50"_s),
        u"S21.G00.78.004|%1|"_s.arg(base->Id()) +
            ecart.arg(u"Montant (S21.G00.78.004)"_s, u"2\u00a0600,50"_s, u"2\u00a0500,00"_s),
        u"S21.G00.50.002|%1|"_s.arg(troisieme->Id()) +
            ecart.arg(u"Rémunération nette fiscale (S21.G00.50.002)"_s, u"0,00"_s, u"2\u00a0000,00"_s),
    };
    // Reads the stored results as "segment|target|message" and checks on the way that each is a
    // warning, so a blocking error fails even before the lists are compared.
    const auto avertissements = [&] {
        QStringList liste;
        for (const TResultatCtrl *r : Resultats(d.DsnId)) {
            EXPECT_EQ(r->TypeMsg(), TResultatCtrl::Avertissement) << r->Msg().toStdString();
            liste << u"%1|%2|%3"_s.arg(r->Segment()).arg(r->CibleId()).arg(r->Msg());
        }
        return liste;
    };
    Service->ControlerDsn(*Service->RecupDsnDossier(d.DsnId));
    EXPECT_EQ(avertissements(), attendus);

    // The warnings do not stop the generation, which declares what was typed and keeps them.
    QTemporaryDir dossier;
    const QStringList lignes = TBlocDSN::ChargerLignes(Generer(d.DsnId, dossier.path()));
    EXPECT_TRUE(lignes.contains(u"S21.G00.50.004,'1800.00'"_s));
    EXPECT_TRUE(lignes.contains(u"S21.G00.78.004,'2600.50'"_s));
    // Generating runs the control again. Its three warnings take the place of the earlier three,
    // so the same list is expected and not six entries.
    EXPECT_EQ(avertissements(), attendus);
}

TEST_F(MetierDsn, AFileControlStoresLongTextsCutToTheColumnsAndRefusesAWideEncoding)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 1);
    QTemporaryDir dossier;
    const QString fichier = Generer(d.DsnId, dossier.path());
    QStringList lignes = TBlocDSN::ChargerLignes(fichier);
    // A megabyte of value and of rubric code, in characters of two bytes once stored.
    const QString million(1 << 20, u'é');
    for (QString &l : lignes)
        if (l.startsWith(u"S21.G00.30.002,"_s))
            l = u"S21.G00.30.002,'"_s + million + u'\'';
    // Placed after the first line, so that the file still begins as a declaration does. The code
    // is unknown to the norm, and the result must therefore carry the long code itself as its
    // segment.
    lignes.insert(1, u"S10.G00.00."_s + million + u",'X'"_s);
    const QString longues = QDir(dossier.path()).filePath(u"longues.dsn"_s);
    EcrireLignes(longues, lignes);
    Service->ControlerFichierDsn(longues);
    EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.30.002"_s, u"longueur maximale"_s));
    bool coupe = false;
    for (const TResultatCtrl *r : Resultats(d.DsnId))
        if (r->Msg().contains(u"n'existe pas dans la norme"_s)) {
            // The limit is in bytes, 65,535 for a TEXT column. The prefix "S10.G00.00." takes 11
            // and the ellipsis 3 in UTF-8, which leaves room for at most 32,760 "é". The lower
            // bound of 65,000 checks that the text is cut close to the limit and not far short of
            // it.
            const qsizetype octets = r->Segment().toUtf8().size();
            coupe = r->Segment().startsWith(u"S10.G00.00.éé"_s) && r->Segment().endsWith(u'…') &&
                    octets <= 65535 && octets > 65000;
            // The message must stay short even though the code it is about runs to a million
            // characters.
            EXPECT_LT(r->Msg().size(), 300);
        }
    // coupe starts false, so this also fails when no result about an unknown rubric was stored at
    // all.
    EXPECT_TRUE(coupe);

    // UTF-16, with or without its mark: refused by name, and the results stored before stay.
    QByteArray utf16;
    // Encodes by hand in little-endian order, low byte first: 'S' becomes 53 00. The mark FF FE
    // put in front in the first case announces that same order.
    for (const QChar c : TBlocDSN::ChargerLignes(fichier).join(u"\r\n"_s))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    for (const QByteArray &octets : {QByteArray("\xFF\xFE") + utf16, utf16}) {
        const QString large = QDir(dossier.path()).filePath(u"large.dsn"_s);
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        // Closed before the control so that the buffered bytes are on disk when the service opens
        // the file.
        f.close();
        try {
            Service->ControlerFichierDsn(large);
            ADD_FAILURE() << "a UTF-16 file is controlled";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"(UTF-16)"_s)) << e.Message().toStdString();
        }
        // The long family name was reported by the control of longues.dsn, so finding it here
        // shows that the refusal came before the stored results were touched.
        EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.30.002"_s, u"longueur maximale"_s));
    }
}

TEST_F(MetierDsn, LongOperationsRunBehindTheWaitWindow)
{
    QStringList titres;
    // Takes the place of the wait window. It must call Procedure itself, since the operation runs
    // inside the hook; one that only noted the title would leave nothing done.
    Hooks::DefinirExecuterAttente(
        [&](const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle) {
            titres << Titre + u" / "_s + Libelle;
            Procedure();
        });
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 1);
    QTemporaryDir dossier;
    Service->ControlerDsn(*Service->RecupDsnDossier(d.DsnId));
    const QString fichier = Generer(d.DsnId, dossier.path());
    Service->ControlerFichiersDsn({fichier});
    // Two files in one call still make one entry in titres: the window belongs to the operation
    // and not to each file.
    Service->ControlerFichiersDsn({fichier, fichier});
    Service->SupprimerDsn(*Service->RecupDsnDossier(d.DsnId));
    // The hook holds a reference to titres, a local of this test, so it has to be removed before
    // the test ends; left in place, a later operation would write into a dead list.
    Hooks::DefinirExecuterAttente({});
    // Five operations give five titles. The generation runs a control of its own, but shows only
    // "Génération DSN": the inner control opens no window.
    EXPECT_EQ(titres, QStringList({u"Contrôles DSN / Patientez..."_s, u"Génération DSN / Patientez..."_s,
                                   u"Contrôles DSN / Patientez..."_s, u"Contrôles DSN / Patientez..."_s,
                                   u"Suppression d'une DSN / Patientez..."_s}));
    EXPECT_FALSE(Service->PresenceDsn(d.DsnId));
}

TEST_F(MetierDsn, AFailedGenerationNamesTheDeclarationsGeneratedBefore)
{
    const TDeclarationEssai d1 = TDeclarationEssai::Creer(*Service, 1);
    const TDeclarationEssai d2 = TDeclarationEssai::Creer(*Service, 1);
    QTemporaryDir dossier;
    // The second file's place is taken by a folder; the names carry the dossier's code, "1".
    ASSERT_TRUE(QDir(dossier.path()).mkdir(u"DSN_1_%1_202402.dsn"_s.arg(d2.DsnId)));
    TQelListe<TDsnDossier> dsns(true);
    // The order matters: d1 must come first for its file to be complete when d2 fails.
    dsns.Add(Service->RecupDsnDossier(d1.DsnId).release());
    dsns.Add(Service->RecupDsnDossier(d2.DsnId).release());
    try {
        Service->GenererDsns(dsns, true, dossier.path());
        ADD_FAILURE() << "the second generation should fail";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"DSN_1_%1_202402.dsn"_s.arg(d1.DsnId)))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(dossier.path()).filePath(u"DSN_1_%1_202402.dsn"_s.arg(d1.DsnId))));
    // With no declaration to generate, the result is an empty string without the leading ';', and
    // no exception.
    EXPECT_EQ(Service->GenererDsns(TQelListe<TDsnDossier>(true), true, dossier.path()), QString());
}

TEST_F(MetierDsn, FileValidationGivesThePaymentsToOrganisms)
{
    QTemporaryDir dossier;
    const QString avec = QDir(dossier.path()).filePath(u"ops.dsn"_s),
                  sans = QDir(dossier.path()).filePath(u"sans.dsn"_s);
    // A file reduced to what the validation reads, with no employee and no totals: validating
    // looks for payments and does not demand a complete declaration. No declaration is stored in
    // the base for it either.
    const QStringList debut = {u"S10.G00.00.003,'1.2'"_s,       u"S20.G00.05.001,'01'"_s,
                               u"S20.G00.05.004,'7'"_s,         u"S20.G00.05.005,'01022024'"_s,
                               u"S21.G00.06.001,'987654321'"_s, u"S21.G00.11.001,'00011'"_s};
    // Two payments with no separator: the second S21.G00.20.001 opens the second one. That one
    // leaves out rubrics 010 and 011, which must not keep it from being returned.
    EcrireLignes(avec,
                 debut + QStringList{u"S21.G00.20.001,'78861779300013'"_s, u"S21.G00.20.005,'1234.56'"_s,
                                     u"S21.G00.20.010,'05'"_s, u"S21.G00.20.011,'15032024'"_s,
                                     u"S21.G00.20.001,'AGIRC'"_s, u"S21.G00.20.005,'10.00'"_s});
    EcrireLignes(sans, debut);
    const auto validations = Service->ValiderFichierDsn(avec, true);
    ASSERT_EQ(validations->Count(), 2);
    const TValidationVersementOps &v = *validations->Items(0);
    EXPECT_EQ(v.Ops(), u"78861779300013"_s);
    EXPECT_DOUBLE_EQ(v.Montant(), 1234.56);
    // These come from the blocks around the payment and not from the payment: the SIREN from
    // S21.G00.06, the NIC from S21.G00.11 and the order number from S20.G00.05.
    EXPECT_EQ(v.EtaSiren(), u"987654321"_s);
    EXPECT_EQ(v.EtaNic(), u"00011"_s);
    EXPECT_EQ(v.NumeroOrdre(), u"7"_s);
    EXPECT_TRUE(v.Automatique());
    EXPECT_EQ(validations->Items(1)->Ops(), u"AGIRC"_s);
    // A file without a payment gives an empty list, not an error.
    EXPECT_EQ(Service->ValiderFichierDsn(sans, false)->Count(), 0);
}

// Each nature is written with its own blocks, and the file passes the norm's control for that nature:
// the reports of a stoppage and of the return to work hold the stopped employee without pay, the
// single end-of-contract report the ending contract with its last payment and notice, the seeding and
// pre-hiring reports no pay, the monthly declaration and its substitute everything.
TEST_F(MetierDsn, EachNatureIsGeneratedWithItsOwnBlocks)
{
    // The blocks that set the natures apart. Each is checked for every nature, so one written
    // where it does not belong fails as much as one missing.
    const QStringList tous = {u"S21.G00.15"_s, u"S21.G00.20"_s, u"S21.G00.22"_s,
                              u"S21.G00.50"_s, u"S21.G00.60"_s, u"S21.G00.62"_s,
                              u"S21.G00.63"_s, u"S21.G00.65"_s, u"S21.G00.82"_s};
    const struct
    {
        QString Nature;
        int Salaries;
        QStringList Presents; // among tous; the others are absent
        bool Reprise;         // the stoppage gives the return to work (S21.G00.60.010)
    } cas[] = {
        {u"01"_s, 2, tous, true},
        {u"09"_s, 2, tous, true},
        {u"04"_s, 1, {u"S21.G00.60"_s}, false},
        {u"05"_s, 1, {u"S21.G00.60"_s}, true},
        {u"07"_s, 1, {u"S21.G00.15"_s, u"S21.G00.50"_s, u"S21.G00.62"_s, u"S21.G00.63"_s}, false},
        {u"08"_s, 2, {u"S21.G00.15"_s, u"S21.G00.65"_s}, false},
        {u"10"_s, 2, {}, false},
    };
    QTemporaryDir dossier;
    int numero = 100;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nature.toStdString());
        // A new declaration for each nature, with the same content each time: what differs between
        // the files comes from the nature alone.
        const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2);
        d.AjouterOrganismes(*Service);
        AjouterEvenements(*Service, d);
        auto dsn = Service->RecupDsnDossier(d.DsnId);
        dsn->SetNature(c.Nature);
        // The declarations of all the cases stay in the base together, and the control of a file
        // finds its declaration by order number; shared numbers could send one case's results to
        // another's declaration.
        dsn->SetNumOrdre(QString::number(++numero));
        // Saved before generating, because Generer reads the record again from the base and would
        // not see a nature set only in memory.
        Service->SauverDsnDossier(*dsn);

        const QString fichier = Generer(d.DsnId, dossier.path());
        const QStringList lignes = TBlocDSN::ChargerLignes(fichier);
        ASSERT_FALSE(lignes.isEmpty());
        const QHash<QString, int> blocs = BlocsDuFichier(lignes);
        EXPECT_EQ(blocs.value(u"S21.G00.30"_s), c.Salaries);
        EXPECT_EQ(blocs.value(u"S21.G00.40"_s), c.Salaries);
        for (const QString &bloc : tous)
            EXPECT_EQ(blocs.contains(bloc), c.Presents.contains(bloc)) << bloc.toStdString();
        // For nature 04 the stoppage is stored with its return date all the same, so the absence
        // of the rubric is the effect of the nature and not of missing data.
        EXPECT_EQ(lignes.filter(u"S21.G00.60.010,"_s).size(), c.Reprise ? 1 : 0);
        EXPECT_TRUE(lignes.contains(u"S20.G00.05.001,'%1'"_s.arg(c.Nature)));

        Service->ControlerFichierDsn(fichier);
        for (const TResultatCtrl *r : Resultats(d.DsnId))
            ADD_FAILURE() << r->Msg().toStdString();
        // The same 20 is expected after the other successful generations, and a refused one must
        // not have it.
        EXPECT_EQ(Service->RecupDsnDossier(d.DsnId)->Etat(), 20);
    }
    // The single end-of-contract report, once generated, is found as such for its contract.
    EXPECT_TRUE(Service->PresenceDsnFinContratGeneree(5001));
}

// A report without what its nature is about is refused like any blocking error: no file, the reason
// stored with the declaration.
TEST_F(MetierDsn, AReportWithoutItsSubjectIsNotGenerated)
{
    const struct
    {
        QString Nature;
        bool Evenements; // the stoppage and the end of contract present, the return date removed
        QString Segment;
    } cas[] = {
        {u"04"_s, false, u"S21.G00.60"_s},
        {u"05"_s, true, u"S21.G00.60.010"_s},
        {u"07"_s, false, u"S21.G00.62"_s},
    };
    QTemporaryDir dossier;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nature.toStdString());
        const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2);
        if (c.Evenements) {
            AjouterEvenements(*Service, d);
            auto arrets = Service->RecupDeclarationArretsParDsnId(d.DsnId);
            ASSERT_EQ(arrets->Count(), 1);
            // The stoppage itself stays and only its end date is emptied, so the refusal must name
            // rubric S21.G00.60.010 and not the whole block S21.G00.60.
            arrets->Items(0)->SetDateFin(DateSerial::ZeroDate);
            Service->Stocker(*arrets->Items(0));
        }
        auto dsn = Service->RecupDsnDossier(d.DsnId);
        dsn->SetNature(c.Nature);
        Service->SauverDsnDossier(*dsn);
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(Service->RecupDsnDossier(d.DsnId).release());
        EXPECT_THROW(Service->GenererDsns(dsns, false, dossier.path()), Exception);
        // No message text is given: the segment, with a result of type error, is what identifies
        // the reason here.
        EXPECT_TRUE(Contient(d.DsnId, c.Segment, QString()));
        EXPECT_TRUE(Service->RecupDsnDossier(d.DsnId)->Erreurs());
    }
    // The cases share this folder, so one check at the end covers all three refusals.
    EXPECT_TRUE(QDir(dossier.path()).isEmpty());
}

// A monthly declaration whose establishment declares an uncapped gross base carries a contribution slip
// and a payment to the slip's body: without either the control refuses it and no file is written; with
// both (the slip and its payment to one body) it is generated.
TEST_F(MetierDsn, AMonthlyDeclarationWithoutItsSlipOrPaymentIsRefused)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 1);
    d.AjouterOrganismes(*Service);
    auto bases = Service->RecupBaseAssujettiesParDsnId(d.DsnId);
    ASSERT_EQ(bases->Count(), 1);
    // The sample's base has code 02, for which no slip is demanded; the new code is what brings
    // the rule into play. Without this change, the refusals below would not come.
    bases->Items(0)->SetCode(u"03"_s);
    Service->Stocker(*bases->Items(0));
    auto paiements = Service->RecupVersementOpssParDsnId(d.DsnId);
    ASSERT_EQ(paiements->Count(), 1);
    auto bordereaux = Service->RecupBordereauCotisationsParDsnId(d.DsnId);
    ASSERT_EQ(bordereaux->Count(), 1);
    // Tries a generation in a folder of its own and tells whether it succeeded. On a refusal it
    // also checks that the folder stayed empty, so a file left by an earlier success cannot
    // mislead it.
    const auto generer = [&] {
        QTemporaryDir dossier;
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(Service->RecupDsnDossier(d.DsnId).release());
        try {
            Service->GenererDsns(dsns, false, dossier.path());
        } catch (const Exception &) {
            EXPECT_TRUE(QDir(dossier.path()).isEmpty());
            return false;
        }
        return true;
    };
    // Done first, with slip and payment in place, so that the refusals below can only come from
    // what is taken away afterwards.
    EXPECT_TRUE(generer());
    // The payment left out: the slip's body is paid nothing.
    paiements->Items(0)->SetExclure(true);
    Service->Stocker(*paiements->Items(0));
    EXPECT_FALSE(generer());
    // The missing block is the payment, S21.G00.20, but the error points at the slip's record,
    // since an excluded payment offers none to point at.
    EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.20"_s, u"P0942"_s, bordereaux->Items(0)->Id()));
    // No slip either: the contributions are declared to nobody.
    Service->SupprimerBordereauCotisation(*bordereaux->Items(0));
    // The payment is still excluded from the step before, so neither of the two remains. With no
    // slip left to point at, the error is looked for without a target.
    EXPECT_FALSE(generer());
    EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.22"_s, u"aucun bordereau de cotisations"_s));
}

// The control runs before the file is written: a declaration it refuses gives no file, keeps its
// results and is marked in error; once mended it is generated and marked so.
TEST_F(MetierDsn, GenerationRefusesADeclarationWithBlockingErrors)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2);
    auto salaries = Service->RecupDeclarationSalariesParDsnId(d.DsnId);
    TDeclarationSalarie *sal = salaries->Items(0);
    // Kept so that the same record can be put right later; two more characters bring it to 15,
    // past the length allowed.
    const QString nir = sal->Nir();
    sal->SetNir(nir + u"42"_s);
    Service->Stocker(*sal);
    QTemporaryDir dossier;
    TQelListe<TDsnDossier> dsns(true);
    dsns.Add(Service->RecupDsnDossier(d.DsnId).release());
    try {
        Service->GenererDsns(dsns, true, dossier.path());
        ADD_FAILURE() << "a declaration with a 15-character NIR should not be generated";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"n'est pas générée"_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"S21.G00.30.001"_s)) << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(dossier.path()).isEmpty());
    EXPECT_TRUE(Contient(d.DsnId, u"S21.G00.30.001"_s, u"longueur maximale"_s, d.PremierSalarieId));
    // Read again after the attempt: what counts is the state kept in the base, not that of the
    // record handed to GenererDsns.
    auto refusee = Service->RecupDsnDossier(d.DsnId);
    EXPECT_TRUE(refusee->Erreurs());
    EXPECT_NE(refusee->Etat(), 20);

    sal->SetNir(nir);
    Service->Stocker(*sal);
    const QString fichier = Generer(d.DsnId, dossier.path());
    EXPECT_TRUE(QFileInfo::exists(fichier));
    // The control run by the successful generation has replaced the stored error by nothing, so
    // the earlier refusal leaves no trace.
    EXPECT_TRUE(Resultats(d.DsnId).isEmpty());
    auto generee = Service->RecupDsnDossier(d.DsnId);
    EXPECT_FALSE(generee->Erreurs());
    EXPECT_EQ(generee->Etat(), 20);
    EXPECT_NE(generee->DateGen(), DateSerial::ZeroDate);
}

// Two dossiers whose declarations share an identifier write two files into one folder, each with its
// own content, named after its dossier; a code that a file name can't hold keeps the file in the
// folder all the same.
TEST_F(MetierDsn, DossiersSharingADeclarationIdWriteTheirOwnFiles)
{
    // A second base is needed because identifiers are unique within one; the first declaration of
    // each new base gets the same Id.
    ServeurMariaDB::BaseTemporaire autre;
    QEL_EXIGER_SERVEUR_MARIADB(autre);
    const TMariaDBParametres p = Fabrique.FBase.Parametres();
    const auto serviceA = TDeclarationEssai::Service(p, Fabrique.FBase.Nom(), u"ALPHA"_s);
    const auto serviceB = TDeclarationEssai::Service(autre.Parametres(), autre.Nom(), u"../B 2"_s);
    const TDeclarationEssai a = TDeclarationEssai::Creer(*serviceA, 1);
    const TDeclarationEssai b = TDeclarationEssai::Creer(*serviceB, 1);
    // The whole test rests on this equality: with different Ids the file names would differ
    // whatever the dossier code.
    ASSERT_EQ(a.DsnId, b.DsnId);
    auto dsnB = serviceB->RecupDsnDossier(b.DsnId);
    // The sample's order number is 42; 43 for the second declaration makes it possible to tell
    // which content each file received.
    dsnB->SetNumOrdre(u"43"_s);
    serviceB->SauverDsnDossier(*dsnB);

    QTemporaryDir dossier;
    const auto generer = [&](TServiceQelPaieCT &S, qint64 Id) {
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(S.RecupDsnDossier(Id).release());
        return S.GenererDsns(dsns, false, dossier.path()).mid(1);
    };
    const QString fichierA = generer(*serviceA, a.DsnId), fichierB = generer(*serviceB, b.DsnId);
    EXPECT_EQ(QFileInfo(fichierA).fileName(), u"DSN_ALPHA_%1_202402.dsn"_s.arg(a.DsnId));
    // Each character a file name should not carry becomes % and four hexadecimal digits: '.' gives
    // %002E, '/' gives %002F and the space %0020, so "../B 2" becomes "%002E%002E%002FB%00202".
    // The Id is joined with + because arg() could take these % signs for its own place markers.
    EXPECT_EQ(QFileInfo(fichierB).fileName(),
              u"DSN_%002E%002E%002FB%00202_"_s + QString::number(b.DsnId) + u"_202402.dsn"_s);
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
    // With the slash encoded, the code "../B 2" cannot lead up out of the folder; both files must
    // lie directly in it.
    for (const QString &f : {fichierA, fichierB})
        EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(dossier.path()).absoluteFilePath())
            << f.toStdString();
    EXPECT_TRUE(TBlocDSN::ChargerLignes(fichierA).contains(u"S20.G00.05.004,'42'"_s));
    EXPECT_TRUE(TBlocDSN::ChargerLignes(fichierB).contains(u"S20.G00.05.004,'43'"_s));
}

// A declaration generated, changed and generated again (refused, then corrected) keeps the file sent
// beside the new one; generated again unchanged, it writes the same file and keeps no copy.
TEST_F(MetierDsn, AGenerationAgainKeepsTheEarlierFileBesideTheNewOne)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 1);
    QTemporaryDir dossier;
    const auto generer = [&] {
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(Service->RecupDsnDossier(d.DsnId).release());
        return Service->GenererDsns(dsns, false, dossier.path()).mid(1);
    };
    const QString fichier = generer();
    auto dsn = Service->RecupDsnDossier(d.DsnId);
    dsn->SetNumOrdre(u"43"_s);
    Service->SauverDsnDossier(*dsn);
    EXPECT_EQ(generer(), fichier);
    // The third generation has nothing new to write, so it must not set aside a second copy; the
    // listing below would show a "_2" file.
    EXPECT_EQ(generer(), fichier);
    const QFileInfo nouveau(fichier);
    // The earlier file takes the same name with _1 before the suffix: DSN_1_7_202402.dsn is kept
    // as DSN_1_7_202402_1.dsn.
    const QString garde = nouveau.dir().filePath(nouveau.completeBaseName() + u"_1.dsn"_s);
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files),
              (QStringList{QFileInfo(fichier).fileName(), QFileInfo(garde).fileName()}));
    EXPECT_TRUE(TBlocDSN::ChargerLignes(fichier).contains(u"S20.G00.05.004,'43'"_s));
    EXPECT_TRUE(TBlocDSN::ChargerLignes(garde).contains(u"S20.G00.05.004,'42'"_s));
}

// The wrongful bases reach their declaration through their payment, the retirement ones through their
// period first: each declaration's reads give its own rows, from any session on the base.
TEST_F(MetierDsn, WrongfulBasesAreReadByTheirDeclaration)
{
    // Two payments against one, so that rows read under the wrong declaration change the number of
    // rows as well as their codes.
    const TDeclarationEssai d1 = TDeclarationEssai::Creer(*Service, 2);
    const TDeclarationEssai d2 = TDeclarationEssai::Creer(*Service, 1);
    QHash<qint64, QStringList> attendus; // per declaration, "retirement code|sickness code" per payment
    for (const TDeclarationEssai *d : {&d1, &d2}) {
        auto versements = Service->RecupVersementsParDsnId(d->DsnId);
        for (const TVersement *v : *versements) {
            TPerAffilRetraiteATort periode;
            periode.SetVersementId(v->Id());
            periode.SetDateDeb(DateSerial::EncodeDate(2024, 1, 1));
            periode.SetDateFin(DateSerial::EncodeDate(2024, 1, 31));
            Service->Stocker(periode);
            TBaseAssujRetraiteATort retraite;
            retraite.SetPerAffilRetraiteATortId(periode.Id());
            // The payment's Id is part of the code, so each row tells where it belongs: payment 12
            // is expected as "R12|M12".
            retraite.SetCode(u"R%1"_s.arg(v->Id()));
            Service->Stocker(retraite);
            TBaseAssujRegVieillATort maladie;
            maladie.SetVersementId(v->Id());
            maladie.SetCode(u"M%1"_s.arg(v->Id()));
            Service->Stocker(maladie);
            attendus[d->DsnId] << retraite.Code() + u'|' + maladie.Code();
        }
    }
    // Opened once the rows are stored, so what it reads comes from the base and not from anything
    // the first session holds.
    const auto autre = TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom());
    for (TServiceQelPaieCT *s : {Service.get(), autre.get()})
        for (const TDeclarationEssai *d : {&d1, &d2}) {
            const auto retraites = s->RecupBaseAssujRetraiteATortParDsnId(d->DsnId);
            const auto maladies = s->RecupBaseAssujRegVieillATortParDsnId(d->DsnId);
            QStringList lus;
            // Goes to the longer of the two lists and leaves a half empty where one has run out,
            // so that a missing row appears in the comparison instead of being read past the end
            // of a list.
            for (qsizetype i = 0; i < qMax(retraites->Count(), maladies->Count()); ++i)
                lus << (i < retraites->Count() ? retraites->Items(i)->Code() : QString()) + u'|' +
                           (i < maladies->Count() ? maladies->Items(i)->Code() : QString());
            EXPECT_EQ(lus.join(u", "_s).toStdString(), attendus.value(d->DsnId).join(u", "_s).toStdString());
        }
}

// A declaration's generation, every step failed (a sample in CI): the control's results and the
// declaration's state are stored together or not at all. The file is written before they are stored,
// and no transaction holds it: a failure after it leaves the file and the tables as before, says so,
// and the next generation writes it again and completes the declaration.
TEST_F(MetierDsn, AGenerationIsWholeOrCompletedByTheNextWhateverStepFails)
{
    const TDeclarationEssai d = TDeclarationEssai::Creer(*Service, 2);
    QTemporaryDir dossier;
    TMariaDBConnexion cnx;
    cnx.Connecter(Fabrique.FBase.Parametres());
    // A copy of the declaration's row before any generation, taken on a connection apart from the
    // service's. The results need no copy: no control has run yet, so their table starts empty.
    cnx.Executer(u"CREATE TABLE DSN_AVANT AS SELECT * FROM DSN"_s);
    QString fichier;
    ConduitePannes::TRoute route;
    route.Session = u"dsn:"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    // A failure once the file is written leaves it, tables as before, and says so; generating again
    // writes it again and completes the declaration.
    route.EtatDit = [&](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                        const ConduitePannes::TEmpreintes &Avant, const ConduitePannes::TEmpreintes &Apres) {
        // Decides whether a state that is neither "before" nor "after" is acceptable. It is only
        // if the error itself announces it and the file is there as after a success; anything else
        // counts as a half-done generation.
        if (!Erreur.contains(u"a été écrit mais ni la déclaration ni les résultats de son contrôle"_s) ||
            Etat.value(u"fichier"_s) != Apres.value(u"fichier"_s))
            return false;
        for (const QString &table : {u"DSN"_s, u"RESULTATCTRL"_s})
            if (Etat.value(table) != Avant.value(table))
                return false;
        try {
            // Rouler is assigned further down, but this lambda is called only from Conduire, when
            // the route is complete. Running it again here proves the promise in the message: the
            // second attempt must end in exactly the state of a full success.
            route.Rouler();
        } catch (const std::exception &) {
            return false;
        }
        return route.Empreintes() == Apres;
    };
    route.Preparer = [&] {
        cnx.Executer(u"DELETE FROM RESULTATCTRL"_s);
        cnx.Executer(u"DELETE FROM DSN"_s);
        cnx.Executer(u"INSERT INTO DSN SELECT * FROM DSN_AVANT"_s);
        // Empty until a first generation succeeds. When one throws, the assignment in Rouler does
        // not happen and the earlier path stays; the name does not change from run to run, so the
        // file is still removed.
        if (!fichier.isEmpty())
            QFile::remove(fichier);
        // A new service for each run, so that a connection or transaction broken by the previous
        // failure does not weigh on the next.
        Service = TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom());
    };
    route.Rouler = [&] {
        TQelListe<TDsnDossier> dsns(true);
        dsns.Add(Service->RecupDsnDossier(d.DsnId).release());
        fichier = Service->GenererDsns(dsns, false, dossier.path()).mid(1);
        return true;
    };
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e = ConduitePannes::EmpreintesMariaDB(
            Fabrique.FBase.Parametres(), {u"DSN"_s, u"RESULTATCTRL"_s}, {u"ID"_s, u"LIGNEID"_s});
        // The file's content holds the time of its writing: its presence is what counts.
        e.insert(u"fichier"_s, QDir(dossier.path()).entryList(QDir::Files).join(u','));
        return e;
    };
    route.TransactionsOuvertes = [&] {
        return ConduitePannes::VerrousRestes(Fabrique.FBase.Parametres(), {u"DSN"_s, u"RESULTATCTRL"_s});
    };
    // Checks that the session is still usable after a failure: a save it reports as done must be
    // there. The empty string means success, any other text is the fault to report.
    route.SauverApres = [&]() -> QString {
        auto dsn = Service->RecupDsnDossier(d.DsnId);
        dsn->SetNumOrdre(u"77"_s);
        Service->SauverDsnDossier(*dsn);
        // Read through a new service, since the saving session would also see a change that was
        // never committed.
        const auto relu = TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom())
                              ->RecupDsnDossier(d.DsnId);
        if (relu->NumOrdre() != u"77"_s)
            return u"le numéro d'ordre annoncé enregistré est absent après reconnexion"_s;
        return {};
    };
    route.Terminer = [&] { Service.reset(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    // Guards against an empty pass: with no step met, no failure would have been provoked and the
    // list of faults would be empty too.
    EXPECT_GE(rendu.Etapes, 5);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // Terminer has dropped the service, so the fixture gets a working one back.
    Service = TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom());
}
