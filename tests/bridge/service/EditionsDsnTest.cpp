// The DSN component's payments to organisms and deposit point, and the report component, reached through
// the payroll service over the DSN assemblies of the build, on the private MariaDB server.
#include "FabriquesService.h"

#include "base/DateSerial.h"
#include "base/QelGestionFichier.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "platform/dotnet/Right.h"

#include "tests/support/Fichiers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using TestSupport::TextePdf;

namespace {

TDateTime Jour(int Annee, int Mois, int J)
{
    return DateSerial::EncodeDate(Annee, Mois, J);
}

void EcrireTexte(const QString &Chemin, const QByteArray &Contenu)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Contenu);
}

QByteArray LireTexte(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a PDF file that pass the page's margins (12 mm, 34 points, on each side), as poppler
// places them.
QStringList MotsHorsMarges(const QString &Chemin)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-bbox"_s, Chemin, u"-"_s});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {u"<pdftotext a échoué>"_s};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const double largeur =
        QRegularExpression(u"<page width=\"([0-9.]+)\""_s).match(html).captured(1).toDouble();
    constexpr double marge = 34.0 - 0.5;
    QStringList hors;
    static const QRegularExpression mot(
        u"<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"_s);
    for (auto m = mot.globalMatch(html); m.hasNext();) {
        const auto t = m.next();
        if (t.captured(1).toDouble() < marge || t.captured(2).toDouble() > largeur - marge)
            hors << t.captured(3);
    }
    return hors;
}

// A dossier with one establishment, two employees and the March 2024 monthly declaration: an URSSAF
// fund declaration with two aggregated contributions (one with an entered amount), two payments with
// their withholding tax, a gross remuneration, an individual contribution, fees and two control results.
class EditionsDsn : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!fabrique.FBase.Disponible()) {
            if (ServeurMariaDB::EnIntegrationContinue())
                FAIL() << "QEL_TEST_MYSQL_* missing: scripts/test starts the private MariaDB server";
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
        }
        service = fabrique.CreerSur(fabrique.FBase.Nom());

        etab.SetCode(u"E01"_s);
        etab.SetRs(u"Boulangerie Martin"_s);
        etab.SetNic(u"00012"_s);
        service->Stocker(etab);
        TEntreprise entreprise;
        entreprise.SetSiren(u"123456789"_s);
        entreprise.SetEtablissementId(etab.Id());
        service->Stocker(entreprise);
        for (auto [s, code, nom, prenom] : {std::tuple{&alice, u"S01"_s, u"DURAND"_s, u"Alice"_s},
                                            std::tuple{&paul, u"S02"_s, u"BERNARD"_s, u"Paul"_s}}) {
            s->SetCode(code);
            s->SetNomFam(nom);
            s->SetPrenom(prenom);
            service->Stocker(*s);
        }
        for (auto [c, s] : {std::pair{&contratAlice, &alice}, std::pair{&contratPaul, &paul}}) {
            c->SetSalarieId(s->Id());
            c->SetEtablissementId(etab.Id());
            c->SetDateDeb(Jour(2020, 1, 1));
            service->Stocker(*c);
        }
        dsn.SetNature(u"01"_s);
        dsn.SetChamp(u"1"_s);
        dsn.SetDateMois(Jour(2024, 3, 1));
        dsn.SetEtablissementId(etab.Id());
        service->Stocker(dsn);

        caisse.SetTypeCaisse(TCaisse::tcUrssaf);
        caisse.SetLibelle(u"URSSAF Ile-de-France"_s);
        service->Stocker(caisse);
        declCaisse.SetCaisseId(caisse.Id());
        declCaisse.SetDsnId(dsn.Id());
        declCaisse.SetTypeCaisseStr(u"14"_s);
        declCaisse.SetLibelle(u"URSSAF Ile-de-France"_s);
        service->Stocker(declCaisse);
        dcc.SetDeclarationCaisseId(declCaisse.Id());
        dcc.SetEntite(u"URSSAF75"_s);
        service->Stocker(dcc);
        mars = Bordereau(Jour(2024, 3, 1), Jour(2024, 3, 31));
        maladie = Cotisation(mars, u"100"_s, 5000, 1234.56);
        TCotisationAgregee csg = Cotisation(mars, u"260"_s, 5000, 400.44, false);
        csg.SetCotMontantSaisi(TDoubleNullable(410.44));
        service->Stocker(csg);

        versementAlice = Versement(contratAlice, 2100.5, 1987.65, 5.2, 109.23);
        Versement(contratPaul, 1800, 1700, 3, 54);
        TRemuneration brut;
        brut.SetVersementId(versementAlice.Id());
        brut.SetTypeRem(u"001"_s);
        brut.SetMontantCalc(2750.33);
        service->Stocker(brut);
        TBaseAssujettie base;
        base.SetVersementId(versementAlice.Id());
        base.SetCode(u"02"_s);
        base.SetMontantCalc(2750.33);
        service->Stocker(base);
        TCotisationProportionnelle cp;
        cp.SetBaseAssujettieId(base.Id());
        cp.SetDeclarationContratCaisseId(dcc.Id());
        cp.SetCode(u"076"_s);
        cp.SetAssMontantCalc(2750.33);
        cp.SetCotMontantCalc(88.01);
        service->Stocker(cp);
        TDeclarationSalarie ds;
        ds.SetDsnId(dsn.Id());
        ds.SetSalarieId(alice.Id());
        ds.SetNomFam(u"DURAND"_s);
        ds.SetPrenom(u"Alice"_s);
        ds.SetNir(u"2850375123456"_s);
        service->Stocker(ds);

        TBeneficiaireHonoraire beneficiaire;
        beneficiaire.SetDsnId(dsn.Id());
        beneficiaire.SetRaisonSociale(u"Cabinet Expert SARL"_s);
        beneficiaire.SetSiren(u"987654321"_s);
        service->Stocker(beneficiaire);
        THonoraire honoraire;
        honoraire.SetBeneficiaireHonoraireId(beneficiaire.Id());
        honoraire.SetTypeHonoraire(u"01"_s);
        honoraire.SetMontant(850.75);
        service->Stocker(honoraire);

        for (auto [segment, cible, message, genre] :
             {std::tuple{u"S21.G00.30.001"_s, 7, u"Valeur trop longue"_s, TResultatCtrl::Erreur},
              std::tuple{u"S21.G00.40.001"_s, 9, u"Date invalide"_s, TResultatCtrl::Avertissement}}) {
            TResultatCtrl r;
            r.SetDsnId(dsn.Id());
            r.SetSegment(segment);
            r.SetCibleId(cible);
            r.SetMsg(message);
            r.SetTypeMsg(genre);
            service->Stocker(r);
        }
    }

    TBordereauCotisation Bordereau(TDateTime Debut, TDateTime Fin)
    {
        TBordereauCotisation b;
        b.SetDeclarationContratCaisseId(dcc.Id());
        b.SetDateDebRatt(Debut);
        b.SetDateFinRatt(Fin);
        service->Stocker(b);
        return b;
    }
    TCotisationAgregee Cotisation(const TBordereauCotisation &B, const QString &Code, double Assiette,
                                  double Montant, bool Stocker = true)
    {
        TCotisationAgregee c;
        c.SetBordereauCotisationId(B.Id());
        c.SetCode(Code);
        c.SetAssMontantCalc(Assiette);
        c.SetCotMontantCalc(Montant);
        if (Stocker)
            service->Stocker(c);
        return c;
    }
    TVersement Versement(const TContrat &C, double NetFiscal, double NetVerse, double Taux, double Pas)
    {
        TVersement v;
        v.SetDsnId(dsn.Id());
        v.SetContratId(C.Id());
        v.SetDate(Jour(2024, 3, 28));
        v.SetNetFiscalCalc(NetFiscal);
        v.SetNetVerseCalc(NetVerse);
        v.SetTauxPas(Taux);
        v.SetMttPas(Pas);
        service->Stocker(v);
        return v;
    }
    // ROUX Léa declared from the payroll on the declaration DsnId, as the production builds its
    // declarations: she and her contract by their payroll ids (9003, 9013), without employee or
    // contract records; her payment of the month with its gross remuneration (no taxable net when 0).
    void DeclarerDeLaPaie(qint64 DsnId, TDateTime Date, double Brut, double NetFiscal, double NetVerse)
    {
        TDeclarationSalarie roux;
        roux.SetDsnId(DsnId);
        roux.SetSalarieId(9003);
        roux.SetNomFam(u"ROUX"_s);
        roux.SetPrenom(u"Léa"_s);
        service->Stocker(roux);
        TDeclarationContrat contrat;
        contrat.SetDsnId(DsnId);
        contrat.SetSalarieId(9003);
        contrat.SetContratId(9013);
        service->Stocker(contrat);
        TVersement versement;
        versement.SetDsnId(DsnId);
        versement.SetContratId(9013);
        versement.SetDate(Date);
        if (NetFiscal != 0)
            versement.SetNetFiscalCalc(NetFiscal);
        versement.SetNetVerseCalc(NetVerse);
        service->Stocker(versement);
        TRemuneration brut;
        brut.SetVersementId(versement.Id());
        brut.SetTypeRem(u"001"_s);
        brut.SetMontantCalc(Brut);
        service->Stocker(brut);
    }
    // The payments to organisms of the fund declaration, by entity and start date.
    QList<TVersementOps *> Paiements(TQelListe<TVersementOps> &Liste, qint64 DeclCaisseId)
    {
        QList<TVersementOps *> p;
        for (TVersementOps *v : Liste)
            if (v->DeclarationCaisseId() == DeclCaisseId)
                p << v;
        std::sort(p.begin(), p.end(), [](auto *a, auto *b) { return a->DateDeb() < b->DateDeb(); });
        return p;
    }

    FabriqueServiceMariaDB fabrique;
    std::unique_ptr<TServiceQelPaieCT> service;
    TEtablissement etab;
    TSalarie alice, paul;
    TContrat contratAlice, contratPaul;
    TDsnDossier dsn;
    TCaisse caisse;
    TDeclarationCaisse declCaisse;
    TDeclarationContratCaisse dcc;
    TBordereauCotisation mars;
    TCotisationAgregee maladie;
    TVersement versementAlice;
};

} // namespace

TEST_F(EditionsDsn, EachReportWritesItsFiguresIntoAPdf)
{
    // The norm's value lists in the common base (here the same schema): the synthesis labels the codes.
    ChargerNormeMariaDB(fabrique.FBase, CheminEssai("COMMON_DIR"));
    service->CalculerVersementsOpsDeclarationCaisse(declCaisse);
    // A declaration built from the payroll, as the production builds it: its employee and contract by
    // their payroll ids, without employee or contract records; the synthesis names him from the
    // declaration.
    DeclarerDeLaPaie(dsn.Id(), Jour(2024, 3, 28), 1876.54, 0, 1432.17);
    const QString dossier = TQelGestionFichier::RepertoireTemporaire() + u'/';
    const QString fichierDsn = QDir::temp().filePath(u"Dossier 12.dsn"_s);
    // A file in Latin-1, as the norm's files may be.
    EcrireTexte(fichierDsn, "S10.G00.00.001,'QELPAIE'\r\nS20.G00.05.002,'01'\r\nS21.G00.23.004,'1645.00'\r\n"
                            "S21.G00.30.004,'H\xe9l\xe8ne'\r\n");
    const QString fichierXml = QDir::temp().filePath(u"export.xml"_s);
    EcrireTexte(fichierXml,
                "<?xml version=\"1.0\"?><FICHIER><LISTESALARIE><SALARIE><SALCODENIR>1850375123456"
                "</SALCODENIR><SALNOM>MARTIN</SALNOM><SALPRENOM>Jean</SALPRENOM><DISTXHORAIRE>12.50"
                "</DISTXHORAIRE></SALARIE><SALARIE><SALCODENIR>2900175123458</SALCODENIR><SALNOM>ROUX"
                "</SALNOM><SALPRENOM>Léa</SALPRENOM><DISNBHEURESAVANTMES>37,50</DISNBHEURESAVANTMES>"
                "</SALARIE></LISTESALARIE></FICHIER>");
    const QString id = QString::number(dsn.Id());
    const TDateTime mois = Jour(2024, 3, 1);
    const struct
    {
        std::function<QString()> Editer;
        QString Fichier;
        QStringList Present;
        QStringList Absent;
    } cas[] = {
        {[&] { return service->CreerEditionErreursDsn(dsn.Id(), u"S21.G00.30.001=7;"_s); },
         u"ErreursDsn_"_s + id + u".pdf"_s,
         {u"Erreurs de la DSN"_s, u"Valeur trop longue"_s, u"03/2024"_s, u"Boulangerie Martin"_s},
         {u"Date invalide"_s}},
        {[&] { return service->CreerEditionFichierDsn(fichierDsn, 3); },
         u"Dossier_12.pdf"_s,
         {u"S21.G00.23.004"_s, u"1645.00"_s, u"QELPAIE"_s, u"Phase : 3"_s, u"Hélène"_s},
         {}},
        {[&] {
             return service->CreerEditionSyntheseDsn(dsn.Id(), true, true, false, false, false, false, true,
                                                     false, true, false, false, false, false, false, false);
         },
         u"SyntheseDsn_"_s + id + u".pdf"_s,
         {u"DURAND Alice"_s, u"2850375123456"_s, u"109,23"_s, u"2 750,33"_s, u"88,01"_s,
          u"Cotisations individuelles"_s, u"1 432,17"_s, u"001 - Rémunération brute non plafonnée"_s},
         {u"Primes"_s, u"Arrêts de travail"_s}},
        {[&] { return service->CreerEditionTotalCotisations(etab, mois, mois, u"1"_s, TCaisse::tcUrssaf); },
         u"Total_Cotisations_E01_20240301_20240301_1_URSSAF.pdf"_s,
         {u"Caisses de type 14 : URSSAF Ile-de-France"_s, u"1 234,56"_s, u"410,44"_s, u"1 645,00"_s,
          u"10 000,00"_s},
         {u"400,44"_s}},
        {[&] { return service->CreerEditionDetailCotisations(etab, mois, 0, u"1"_s, TCaisse::tcUrssaf); },
         u"Detail_Cotisations_E01_20240301_1_URSSAF.pdf"_s,
         {u"URSSAF Ile-de-France"_s, u"1 234,56"_s, u"410,44"_s, u"1 645,00"_s},
         {}},
        {[&] {
             return service->CreerEditionCotisationsParSalarie(etab, mois, mois, u"1"_s, TCaisse::tcUrssaf,
                                                               true);
         },
         u"Cotisations_par_Salarie_E01_20240301_20240301_1_URSSAF.pdf"_s,
         {u"DURAND Alice"_s, u"076"_s, u"88,01"_s},
         {}},
        {[&] { return service->CreerEditionRemunerationAnnuelle(etab, alice.Id(), 2024); },
         u"Remunerations_annuelles_2024_E01_%1.pdf"_s.arg(alice.Id()),
         {u"2 750,33"_s, u"2 100,50"_s, u"1 987,65"_s, u"109,23"_s, u"DURAND Alice"_s},
         {u"54,00"_s}},
        {[&] { return service->CreerEditionVersementsOPS(int(dsn.Id())); },
         u"Avis_Paiements_"_s + id + u".pdf"_s,
         {u"URSSAF Ile-de-France"_s, u"URSSAF75"_s, u"1 645,00"_s, u"01/03/2024"_s},
         {}},
        {[&] { return service->CreerEditionPrelevementALaSource(etab, mois, mois, u"1"_s, true); },
         u"Prelevement_A_La_Source_E01_20240301_20240301_1.pdf"_s,
         {u"DURAND Alice"_s, u"BERNARD Paul"_s, u"109,23"_s, u"54,00"_s, u"163,23"_s},
         {}},
        {[&] { return service->CreerEditionHonoraires(int(dsn.Id())); },
         u"Honoraires_"_s + id + u".pdf"_s,
         {u"Cabinet Expert SARL"_s, u"987654321"_s, u"850,75"_s},
         {}},
        {[&] { return service->CreerEditionXmlActivitePartielle(fichierXml); },
         u"export.pdf"_s,
         // The hours already not worked are the user's to type: the statement says whose are missing.
         {u"MARTIN"_s, u"Jean"_s, u"12.50"_s, u"1850375123456"_s, u"Heures déjà chômées"_s, u"37,50"_s,
          u"non saisies"_s, u"Heures déjà chômées non saisies pour 1 salarié(s) : MARTIN Jean."_s},
         {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Fichier.toStdString());
        const QString chemin = c.Editer();
        EXPECT_EQ(chemin, dossier + c.Fichier);
        ASSERT_TRUE(QFileInfo(chemin).isFile());
        EXPECT_TRUE(LireTexte(chemin).startsWith("%PDF-"));
        const QString texte = TextePdf(chemin);
        for (const QString &p : c.Present)
            EXPECT_TRUE(texte.contains(p)) << p.toStdString() << " missing from\n" << texte.toStdString();
        for (const QString &a : c.Absent)
            EXPECT_FALSE(texte.contains(a)) << a.toStdString();
    }
    // The payment declared from the payroll names its employee, as the declared employees' list does.
    EXPECT_GE(TextePdf(dossier + u"SyntheseDsn_"_s + id + u".pdf"_s).count(u"ROUX Léa"_s), 2);
}

// An employee declared from the payroll (by his payroll ids, without employee or contract records, as the
// production builds its declarations) has his year's remuneration: each month's payment of the
// establishment's monthly declarations of the year, with the figures the declarations hold; another
// year's and another establishment's are left out.
TEST_F(EditionsDsn, AnnualRemunerationOfAnEmployeeDeclaredFromThePayroll)
{
    TEtablissement autreEtab;
    autreEtab.SetCode(u"E02"_s);
    autreEtab.SetNic(u"00020"_s);
    service->Stocker(autreEtab);
    const struct
    {
        const TEtablissement *Etab;
        TDateTime Mois, Verse;
        double Brut, NetFiscal, NetVerse;
    } mois[] = {
        {&etab, Jour(2024, 3, 1), Jour(2024, 3, 28), 1876.54, 1488.2, 1432.17},
        {&etab, Jour(2024, 5, 1), Jour(2024, 5, 31), 1911.08, 1502.64, 1460.03},
        {&etab, Jour(2023, 12, 1), Jour(2023, 12, 29), 1777.77, 1400.01, 1350.02},
        {&autreEtab, Jour(2024, 4, 1), Jour(2024, 4, 30), 1666.66, 1300.03, 1250.04},
    };
    for (const auto &m : mois) {
        // March is the fixture's declaration; the other months get their own.
        TDsnDossier d;
        d.SetNature(u"01"_s);
        d.SetChamp(u"1"_s);
        d.SetDateMois(m.Mois);
        d.SetEtablissementId(m.Etab->Id());
        if (m.Mois == Jour(2024, 3, 1))
            d.SetId(dsn.Id());
        else
            service->Stocker(d);
        DeclarerDeLaPaie(d.Id(), m.Verse, m.Brut, m.NetFiscal, m.NetVerse);
    }
    const QString chemin = service->CreerEditionRemunerationAnnuelle(etab, 9003, 2024);
    // Read row by row: each row's month, date and amounts in their order.
    const QString texte = TextePdf(chemin, true);
    for (const QString &p : {u"ROUX Léa"_s, u"03/2024 28/03/2024 1 876,54 1 488,20 1 432,17"_s,
                             u"05/2024 31/05/2024 1 911,08 1 502,64 1 460,03"_s})
        EXPECT_TRUE(texte.contains(p)) << p.toStdString() << " missing from\n" << texte.toStdString();
    for (const QString &a : {u"1 777,77"_s, u"1 666,66"_s, u"DURAND"_s, u"2 750,33"_s})
        EXPECT_FALSE(texte.contains(a)) << a.toStdString();
    // In the family the other reports and their preview use, every word within the page's margins.
    const QByteArray pdf = LireTexte(chemin);
    EXPECT_TRUE(pdf.contains("/LiberationSans"));
    EXPECT_FALSE(pdf.contains("DejaVu"));
    EXPECT_EQ(MotsHorsMarges(chemin), QStringList());
}

// A month declared again counts once, with the figures of its latest declaration: a replacement
// linked to the one it replaces, as the dashboard makes it, or only later of the same month and
// establishment, as the production makes it; a cancellation leaves its month out. Another nature of the
// same month (an end of contract) counts nothing.
TEST_F(EditionsDsn, AnnualRemunerationCountsEachMonthOnceFromItsLatestDeclaration)
{
    const auto declarer = [&](int Mois, const QString &Nature, const QString &Type, qint64 Liee) {
        TDsnDossier d;
        d.SetNature(Nature);
        d.SetTypeDsn(Type);
        d.SetChamp(u"1"_s);
        d.SetDateMois(Jour(2024, Mois, 1));
        d.SetEtablissementId(etab.Id());
        d.SetDsnLieeId(Liee);
        service->Stocker(d);
        return d.Id();
    };
    // April: declared, then replaced through the link.
    const qint64 avril = declarer(4, u"01"_s, u"01"_s, 0);
    DeclarerDeLaPaie(avril, Jour(2024, 4, 30), 1111.11, 900.01, 850.01);
    DeclarerDeLaPaie(declarer(4, u"01"_s, u"03"_s, avril), Jour(2024, 4, 30), 1222.22, 950.02, 900.02);
    // May: declared, then replaced by a later declaration of the month without link.
    DeclarerDeLaPaie(declarer(5, u"01"_s, u"01"_s, 0), Jour(2024, 5, 31), 1333.33, 1000.03, 950.03);
    DeclarerDeLaPaie(declarer(5, u"01"_s, u"03"_s, 0), Jour(2024, 5, 31), 1444.44, 1050.04, 1000.04);
    // June: declared, then cancelled.
    const qint64 juin = declarer(6, u"01"_s, u"01"_s, 0);
    DeclarerDeLaPaie(juin, Jour(2024, 6, 28), 1555.55, 1100.05, 1050.05);
    declarer(6, u"01"_s, u"04"_s, juin);
    // July: declared, and an end of contract of the same month.
    DeclarerDeLaPaie(declarer(7, u"01"_s, u"01"_s, 0), Jour(2024, 7, 31), 1666.67, 1150.06, 1100.06);
    DeclarerDeLaPaie(declarer(7, u"07"_s, u"01"_s, 0), Jour(2024, 7, 31), 1777.78, 1200.07, 1150.07);

    const QString texte = TextePdf(service->CreerEditionRemunerationAnnuelle(etab, 9003, 2024), true);
    for (const QString &p :
         {u"04/2024 30/04/2024 1 222,22 950,02 900,02"_s, u"05/2024 31/05/2024 1 444,44 1 050,04 1 000,04"_s,
          u"07/2024 31/07/2024 1 666,67 1 150,06 1 100,06"_s})
        EXPECT_EQ(texte.count(p), 1) << p.toStdString() << " not once in\n" << texte.toStdString();
    for (const QString &a : {u"1 111,11"_s, u"1 333,33"_s, u"1 555,55"_s, u"1 777,78"_s})
        EXPECT_FALSE(texte.contains(a)) << a.toStdString() << " in\n" << texte.toStdString();
}

// An establishment under two regimes declares each month once per scope, and may split a scope's
// declaration into fractions: each counts, whichever was made last. Within one month, scope and
// fraction, an accepted declaration holds until its replacement is accepted too: a replacement still
// being built, or refused, leaves the accepted figures in place.
TEST_F(EditionsDsn, AnnualRemunerationCountsEveryScopeAndFractionAndTheAcceptedDeclaration)
{
    const auto declarer = [&](int Mois, const QString &Champ, int Fraction, int Etat, qint64 Liee) {
        TDsnDossier d;
        d.SetNature(u"01"_s);
        d.SetTypeDsn(Liee ? u"03"_s : u"01"_s);
        d.SetChamp(Champ);
        d.SetFraction(Fraction);
        d.SetEtat(Etat);
        d.SetDateMois(Jour(2024, Mois, 1));
        d.SetEtablissementId(etab.Id());
        d.SetDsnLieeId(Liee);
        service->Stocker(d);
        return d.Id();
    };
    // Another employee of the establishment, declared from the payroll (payroll id 9004).
    const auto declarerAutre = [&](qint64 DsnId, TDateTime Date, double NetVerse) {
        TDeclarationSalarie autre;
        autre.SetDsnId(DsnId);
        autre.SetSalarieId(9004);
        autre.SetNomFam(u"FAURE"_s);
        service->Stocker(autre);
        TDeclarationContrat contrat;
        contrat.SetDsnId(DsnId);
        contrat.SetSalarieId(9004);
        contrat.SetContratId(9014);
        service->Stocker(contrat);
        TVersement versement;
        versement.SetDsnId(DsnId);
        versement.SetContratId(9014);
        versement.SetDate(Date);
        versement.SetNetVerseCalc(NetVerse);
        service->Stocker(versement);
    };
    constexpr int Construite = 10, Refusee = 30, Acceptee = 40;
    // April: ROUX in the general scheme's declaration, then the agricultural scheme's, without him.
    DeclarerDeLaPaie(declarer(4, u"03"_s, 11, Acceptee, 0), Jour(2024, 4, 30), 1234.56, 1000.01, 950.01);
    declarerAutre(declarer(4, u"02"_s, 11, Acceptee, 0), Jour(2024, 4, 30), 999.01);
    // May: ROUX in the first of two fractions, the second made later without him.
    DeclarerDeLaPaie(declarer(5, u"03"_s, 12, Acceptee, 0), Jour(2024, 5, 31), 1333.33, 1000.03, 950.03);
    declarerAutre(declarer(5, u"03"_s, 22, Acceptee, 0), Jour(2024, 5, 31), 999.03);
    // June, July, August: an accepted declaration replaced by one still being built, by one refused,
    // and by one accepted.
    const struct
    {
        int Mois, EtatRemplacante;
        double Acceptee, Remplacante;
    } remplacements[] = {
        {6, Construite, 1555.55, 1666.66}, {7, Refusee, 1777.77, 1888.88}, {8, Acceptee, 1999.99, 2111.11}};
    for (const auto &r : remplacements) {
        const qint64 acceptee = declarer(r.Mois, u"03"_s, 11, Acceptee, 0);
        DeclarerDeLaPaie(acceptee, Jour(2024, r.Mois, 28), r.Acceptee, 1100, 1050);
        DeclarerDeLaPaie(declarer(r.Mois, u"03"_s, 11, r.EtatRemplacante, acceptee), Jour(2024, r.Mois, 28),
                         r.Remplacante, 1200, 1150);
    }

    const QString texte = TextePdf(service->CreerEditionRemunerationAnnuelle(etab, 9003, 2024), true);
    for (const QString &p : {u"ROUX Léa"_s, u"04/2024 30/04/2024 1 234,56"_s,
                             u"05/2024 31/05/2024 1 333,33"_s, u"06/2024 28/06/2024 1 555,55"_s,
                             u"07/2024 28/07/2024 1 777,77"_s, u"08/2024 28/08/2024 2 111,11"_s})
        EXPECT_EQ(texte.count(p), 1) << p.toStdString() << " not once in\n" << texte.toStdString();
    for (const QString &a : {u"999,0"_s, u"1 666,66"_s, u"1 888,88"_s, u"1 999,99"_s})
        EXPECT_FALSE(texte.contains(a)) << a.toStdString() << " in\n" << texte.toStdString();
}

TEST_F(EditionsDsn, AnEmptySelectionGivesAReportSayingSo)
{
    for (const QString &chemin : {service->CreerEditionTotalCotisations(
                                      etab, Jour(2024, 3, 1), Jour(2024, 3, 1), QString(), TCaisse::tcMsa),
                                  service->CreerEditionPrelevementALaSource(
                                      etab, Jour(2023, 1, 1), Jour(2023, 12, 1), QString(), false),
                                  service->CreerEditionErreursDsn(dsn.Id(), u"S99.G00.00.001=1;"_s)})
        EXPECT_TRUE(TextePdf(chemin).contains(u"Aucune donnée pour cette sélection."_s))
            << chemin.toStdString();
}

TEST_F(EditionsDsn, ReportFilesReplaceTheirNameNeverFollowALinkAndNeverStayOnFailure)
{
    const QString chemin = TQelGestionFichier::RepertoireTemporaire() + u"/Honoraires_%1.pdf"_s.arg(dsn.Id());
    // An earlier report of the same name is replaced; a link left under the name is removed, never
    // written through.
    EcrireTexte(chemin, "ancien");
    EXPECT_EQ(service->CreerEditionHonoraires(int(dsn.Id())), chemin);
    EXPECT_TRUE(LireTexte(chemin).startsWith("%PDF-"));
    const QString cible = QDir::temp().filePath(u"cible.txt"_s);
    EcrireTexte(cible, "cible");
    for (const QString &lien : {cible, QDir::temp().filePath(u"absente.txt"_s)}) {
        QFile::remove(chemin);
        ASSERT_TRUE(QFile::link(lien, chemin));
        service->CreerEditionHonoraires(int(dsn.Id()));
        EXPECT_FALSE(QFileInfo(chemin).isSymLink());
        EXPECT_TRUE(LireTexte(chemin).startsWith("%PDF-"));
    }
    EXPECT_EQ(LireTexte(cible), "cible");
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(u"absente.txt"_s)));

    // The component itself creates its file exclusively: over an existing file or a link it refuses
    // and leaves them as they are.
    auto editions = NET::QelDsn::Metier::MetierEditionPaieCT::Create();
    const TMariaDBParametres p = fabrique.FBase.Parametres();
    editions->InitialiserDossierMySql(p.Hote + u':' + QString::number(p.Port), fabrique.FBase.Nom(),
                                      p.Utilisateur, p.MotDePasse);
    EcrireTexte(chemin, "ancien");
    EXPECT_THROW(editions->EditerHonoraires(dsn.Id(), chemin), std::exception);
    EXPECT_EQ(LireTexte(chemin), "ancien");
    const QString lien = QDir::temp().filePath(u"lien.pdf"_s);
    ASSERT_TRUE(QFile::link(cible, lien));
    EXPECT_THROW(editions->EditerHonoraires(dsn.Id(), lien), std::exception);
    EXPECT_EQ(LireTexte(cible), "cible");

    // A report that fails leaves no file behind.
    const QString inconnue = TQelGestionFichier::RepertoireTemporaire() + u"/ErreursDsn_999999.pdf"_s;
    try {
        service->CreerEditionErreursDsn(999999, QString());
        ADD_FAILURE() << "unknown declaration accepted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"Aucune dsn existant avec l'id 999999"_s))
            << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(inconnue));
    EXPECT_THROW(service->CreerEditionFichierDsn(QDir::temp().filePath(u"absent.dsn"_s), 1), std::exception);
    EXPECT_FALSE(QFileInfo::exists(TQelGestionFichier::RepertoireTemporaire() + u"/absent.pdf"_s));
    for (const QByteArray &xml :
         {QByteArray("<AUTRE><SALARIE/></AUTRE>"), QByteArray("<FICHIER><SALARIE>")}) {
        const QString fichier = QDir::temp().filePath(u"etat.xml"_s);
        EcrireTexte(fichier, xml);
        EXPECT_THROW(service->CreerEditionXmlActivitePartielle(fichier), std::exception) << xml.constData();
        EXPECT_FALSE(QFileInfo::exists(TQelGestionFichier::RepertoireTemporaire() + u"/etat.pdf"_s));
    }
}

TEST_F(EditionsDsn, PaymentsToOrganismsFollowTheAggregatedContributions)
{
    TParametrageOps parametrage;
    parametrage.SetEtablissementId(etab.Id());
    parametrage.SetCaisseId(caisse.Id());
    parametrage.SetBanqueId(42);
    parametrage.SetModePaiment(u"05"_s);
    service->Stocker(parametrage);

    // One payment per entity and period: the sum of the period's contributions, entered amounts first.
    service->CalculerVersementsOpsDeclarationCaisse(declCaisse);
    auto liste = service->RecupVersementOpssParDsnId(dsn.Id());
    auto paiements = Paiements(*liste, declCaisse.Id());
    ASSERT_EQ(paiements.size(), 1);
    EXPECT_DOUBLE_EQ(paiements[0]->MontantCalc(), 1645.00);
    EXPECT_EQ(paiements[0]->Entite(), u"URSSAF75"_s);
    EXPECT_EQ(paiements[0]->DateDeb(), Jour(2024, 3, 1));
    EXPECT_EQ(paiements[0]->DateFin(), Jour(2024, 3, 31));
    EXPECT_EQ(paiements[0]->BanqueId(), 42);
    EXPECT_EQ(paiements[0]->ModePaiment(), u"05"_s);

    // The user's entries survive a new computation; a new period gets its own payment.
    TVersementOps saisi = *paiements[0];
    saisi.SetMontantSaisi(TDoubleNullable(1700.0));
    saisi.SetDatePaiment(Jour(2024, 4, 15));
    service->SauverVersementOps(saisi);
    maladie.SetCotMontantCalc(1300);
    service->SauverCotisationAgregee(maladie);
    const TBordereauCotisation fevrier = Bordereau(Jour(2024, 2, 1), Jour(2024, 2, 29));
    TCotisationAgregee regul = Cotisation(fevrier, u"100"_s, 100, 100.10);
    service->CalculerVersementsOpsDeclarationCaisse(declCaisse);
    liste = service->RecupVersementOpssParDsnId(dsn.Id());
    paiements = Paiements(*liste, declCaisse.Id());
    ASSERT_EQ(paiements.size(), 2);
    EXPECT_DOUBLE_EQ(paiements[0]->MontantCalc(), 100.10);
    EXPECT_EQ(paiements[1]->Id(), saisi.Id());
    EXPECT_DOUBLE_EQ(paiements[1]->MontantCalc(), 1710.44);
    EXPECT_DOUBLE_EQ(double(paiements[1]->MontantSaisi()), 1700.0);
    EXPECT_EQ(paiements[1]->DatePaiment(), Jour(2024, 4, 15));

    // A period whose contributions went keeps its payment at a computed 0: nothing entered is lost.
    service->SupprimerCotisationAgregee(regul);
    service->CalculerVersementsOpsDeclarationCaisse(declCaisse);
    liste = service->RecupVersementOpssParDsnId(dsn.Id());
    paiements = Paiements(*liste, declCaisse.Id());
    ASSERT_EQ(paiements.size(), 2);
    EXPECT_DOUBLE_EQ(paiements[0]->MontantCalc(), 0.0);

    // The tax administration's payment is the declaration's withholding tax.
    TDeclarationCaisse dgfip;
    dgfip.SetDsnId(dsn.Id());
    dgfip.SetTypeCaisseStr(u"10"_s);
    service->Stocker(dgfip);
    service->CalculerVersementsOpsDeclarationCaisse(dgfip);
    liste = service->RecupVersementOpssParDsnId(dsn.Id());
    paiements = Paiements(*liste, dgfip.Id());
    ASSERT_EQ(paiements.size(), 1);
    EXPECT_EQ(paiements[0]->Entite(), u"DGFIP_PAS"_s);
    EXPECT_DOUBLE_EQ(paiements[0]->MontantCalc(), 163.23);

    // A fund declaration not stored has nothing to compute.
    EXPECT_THROW(service->CalculerVersementsOpsDeclarationCaisse(TDeclarationCaisse()), std::exception);
}

TEST_F(EditionsDsn, DefaultDepositPointFollowsTheEstablishmentsRegime)
{
    TEtablissement agricole;
    agricole.SetCode(u"E02"_s);
    service->Stocker(agricole);
    const auto contrat = [&](const QString &Maladie, const QString &Vieillesse, TDateTime Debut,
                             TDateTime Fin) {
        TContrat c;
        c.SetEtablissementId(agricole.Id());
        c.SetRegMaladie(Maladie);
        c.SetRegVieillesse(Vieillesse);
        c.SetDateDeb(Debut);
        c.SetDateFin(Fin);
        service->Stocker(c);
    };
    const TDateTime mars = Jour(2024, 3, 1);
    EXPECT_EQ(service->PointDepotParDefaut(agricole.Id(), mars), u"01"_s); // no contract
    contrat(u"300"_s, u"300"_s, Jour(2023, 1, 1), 0);
    contrat(u"200"_s, u"300"_s, Jour(2023, 1, 1), 0);
    EXPECT_EQ(service->PointDepotParDefaut(agricole.Id(), mars), u"02"_s);
    // A general-regime contract that ended before the month does not count; one of the month does.
    contrat(u"200"_s, u"200"_s, Jour(2023, 1, 1), Jour(2024, 1, 31));
    EXPECT_EQ(service->PointDepotParDefaut(agricole.Id(), mars), u"02"_s);
    EXPECT_EQ(service->PointDepotParDefaut(agricole.Id(), 0), u"01"_s); // every contract
    contrat(u"200"_s, u"200"_s, Jour(2024, 3, 10), 0);
    EXPECT_EQ(service->PointDepotParDefaut(agricole.Id(), mars), u"01"_s);
    EXPECT_EQ(service->PointDepotParDefaut(etab.Id(), mars), u"01"_s);
    EXPECT_THROW(service->PointDepotParDefaut(987654, mars), std::exception);
}
