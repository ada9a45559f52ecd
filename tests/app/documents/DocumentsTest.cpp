// The dashboard's platform pages, the cabinet's annex templates and the partner download's report.
#include "app/documents/AnnexesCabinet.h"
#include "app/documents/DocumentsUlmar.h"
#include "app/documents/PagesPlateforme.h"
#include "base/Exception.h"
#include "platform/report/MiseEnPageTexte.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <map>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The portal's session addresses; Base empty stands for a portal whose address is not set.
class AdressesEssai : public IAdressesPlateforme
{
public:
    // The address already holds a query, which is why the suffixes expected below start with "&".
    QString Base = u"https://portail.test/s?UUID=u"_s;
    QStringList Appels;
    QString GetURLDossier(const QString &C) override { return Appel(u"dossier"_s, C, {}); }
    QString GetURLEtablissement(const QString &C, const QString &Id) override
    {
        return Appel(u"etab"_s, C, Id);
    }
    QString GetURLSalarie(const QString &C, const QString &Id) override { return Appel(u"sal"_s, C, Id); }
    QString GetURLContrat(const QString &C, const QString &Id) override { return Appel(u"ctt"_s, C, Id); }
    QString GetUrlVariablesContrat(const QString &C, const QString &Id) override
    {
        return Appel(u"var"_s, C, Id);
    }

private:
    // Logs "page:code:id" and gives the same address for every page, so the log alone tells which
    // getter was called. A dossier has no id and leaves "dossier:D1:".
    QString Appel(const QString &Page, const QString &Code, const QString &Id)
    {
        Appels << Page + u":"_s + Code + u":"_s + Id;
        return Base;
    }
};

TEST(PagesPlateforme, AddressesOfEachPage)
{
    // Establishment 3, employee 7 and contract 11: three distinct values, so an id sent to the
    // wrong page shows up.
    const TLigneSalarie ligne{3, 7, 11};
    const struct
    {
        TPagePlateforme Page;
        QString Appel;
        // What Ouvrir must append to the portal's address. The contract sheet asks the portal with
        // 11 alone, yet its suffix carries employee 7 as well.
        QString Suite;
    } cas[] = {
        {ppAccesSorbell, u"dossier:D1:"_s, QString()},
        {ppFicheEtablissement, u"etab:D1:3"_s, u"&IDETABLISSEMENT=3&NIVEAU=FICHE-ETAB"_s},
        {ppFicheSalarie, u"sal:D1:7"_s, u"&IDSALARIE=7&NIVEAU=FICHE-SALARIE"_s},
        {ppFicheContrat, u"ctt:D1:11"_s, u"&IDSALARIE=7&IDCONTRAT=11&NIVEAU=FICHE-CONTRAT"_s},
        {ppVariablesContrat, u"var:D1:11"_s, u"&IDCONTRAT=11&NIVEAU=VAR-CTT"_s},
    };
    for (const auto &c : cas) {
        // New for each case, so that Appels holds that case's single call.
        AdressesEssai adresses;
        QString ouverte;
        PagesPlateforme::Ouvrir(adresses, c.Page, u"D1"_s, ligne, [&](const QString &A) {
            ouverte = A;
            return true;
        });
        EXPECT_EQ(adresses.Appels, QStringList{c.Appel});
        EXPECT_EQ(ouverte, adresses.Base + c.Suite) << c.Appel.toStdString();
    }
    // The contract variables need a contract row.
    AdressesEssai adresses;
    // With contract 0 the address is empty, although the portal itself would have answered one.
    EXPECT_TRUE(PagesPlateforme::Adresse(adresses, ppVariablesContrat, u"D1"_s, {3, 7, 0}).isEmpty());
}

TEST(PagesPlateforme, MissingOrRefusedAddressRaises)
{
    AdressesEssai adresses;
    adresses.Base.clear();
    bool ouvert = false;
    // Records the opening and reports success in one expression. It must not run in the loop
    // below, where the address is missing.
    const auto ouvrir = [&](const QString &) { return ouvert = true; };
    // One page without a suffix and one with: the suffix added to an empty base would give a
    // non-empty text, which must not pass for an address.
    for (TPagePlateforme page : {ppAccesSorbell, ppFicheSalarie}) {
        try {
            PagesPlateforme::Ouvrir(adresses, page, u"D1"_s, {1, 2, 3}, ouvrir);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(u"L'url Corvane n'est pas renseignée"_s));
        }
    }
    EXPECT_FALSE(ouvert);
    // Only http and https addresses open.
    adresses.Base = u"file:///etc/passwd?"_s;
    // No opener is given here, so the refusal has to come from Ouvrir or its default way of
    // opening.
    EXPECT_THROW(PagesPlateforme::Ouvrir(adresses, ppFicheEtablissement, u"D1"_s, {1, 2, 3}), Exception);
}

// The cabinet's dossier "CAB" and its templates.
class StockEssai : public IStockAnnexes
{
public:
    QString Cabinet = u"CAB"_s;
    // Ordered by id, so templates are listed in a fixed order; that order decides which one keeps
    // a code held twice.
    std::map<QString, TDocumentAnnexe> Documents;
    std::map<qint64, QString> Fichiers;
    // The dossier code of each document read, to check that templates are looked up in the
    // cabinet's dossier.
    QStringList DossiersLus;

    QString CodeDossierCabinet() override { return Cabinet; }
    QStringList ListePatronsPersonnalises(const QString &) override
    {
        QStringList ids;
        for (const auto &[id, document] : Documents)
            ids << id;
        return ids;
    }
    std::optional<TDocumentAnnexe> Document(const QString &CodeDossier, const QString &Id) override
    {
        DossiersLus << CodeDossier;
        const auto it = Documents.find(Id);
        return it == Documents.end() ? std::nullopt : std::optional(it->second);
    }
    // Hands out the registered path itself, not a copy: a caller that removes the file removes the
    // one the test wrote. An unknown id gives an empty path.
    QString FichierDocument(qint64 DaaId, const QString &) override
    {
        const auto it = Fichiers.find(DaaId);
        return it == Fichiers.end() ? QString() : it->second;
    }
};

// The annex number is the "ANX_CODE" criterion wherever the store lists it (the store sorts the criteria
// by code, "ANX_CODE" ahead of "ANX_PATRON").
TEST(AnnexesCabinet, MenuKeepsTheFirstTemplateOfACode)
{
    // A takes code 3. B's " 3 " is the same code once trimmed, so B is dropped. C has no code and
    // gets tag 0. D's "abc" is not a number and adds no entry after C.
    StockEssai stock;
    stock.Documents = {
        {u"1"_s, {u"Annexe A"_s, {{u"ANX_CODE"_s, u"3"_s}, {u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}},
        {u"2"_s, {u"Annexe B"_s, {{u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}, {u"ANX_CODE"_s, u" 3 "_s}}}},
        {u"3"_s, {u"Annexe C"_s, {{u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}},
        {u"4"_s, {u"Annexe D"_s, {{u"ANX_CODE"_s, u"abc"_s}, {u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}},
    };
    QMenu editions;
    // The title has to match the one the loader looks for, or a second sub-menu would appear
    // beside this one.
    QMenu *ancien = editions.addMenu(u"&ANNEXES"_s);
    ancien->addAction(u"Périmée"_s);
    TAnnexesCabinet annexes;
    int clic = -1;
    annexes.ChargerMenuAnnexes(stock, editions, [&](int Tag) { clic = Tag; });

    ASSERT_EQ(annexes.Patrons().size(), 2);
    EXPECT_EQ(annexes.Patrons().at(0).DocNom, u"Annexe A"_s);
    EXPECT_EQ(annexes.Patrons().at(0).Tag, 3);
    EXPECT_EQ(annexes.Patrons().at(1).DocNom, u"Annexe C"_s);
    EXPECT_EQ(annexes.Patrons().at(1).Tag, 0);
    // All four documents are read, the two that are dropped included.
    EXPECT_EQ(stock.DossiersLus, QStringList(4, u"CAB"_s));
    // The existing sub-menu is reused and refilled.
    ASSERT_EQ(editions.actions().size(), 1);
    const QList<QAction *> entrees = ancien->actions();
    ASSERT_EQ(entrees.size(), 2);
    EXPECT_EQ(entrees.at(0)->text(), u"Annexe A"_s);
    // The entry passes its template's tag, 3, to the click handler, not its position in the menu.
    entrees.at(0)->trigger();
    EXPECT_EQ(clic, 3);

    // Without a cabinet dossier the previous list stays.
    stock.Cabinet.clear();
    EXPECT_FALSE(annexes.Charger(stock));
    EXPECT_EQ(annexes.Patrons().size(), 2);
    // The kept list still holds annex 3, but finding its file needs the cabinet's dossier, so this
    // raises instead of returning an empty list.
    EXPECT_THROW(annexes.FichiersAnnexe(stock, 3), Exception);
}

TEST(AnnexesCabinet, FilesAndPrintedLines)
{
    QTemporaryDir dossier;
    const QString html = dossier.filePath(u"a.html"_s);
    const QString texte = dossier.filePath(u"b.txt"_s);
    QFile f1(html);
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly));
    f1.write("<html><body><p>Annexe <b>un</b></p><p>Fin</p></body></html>");
    f1.close();
    QFile f2(texte);
    ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
    f2.write("Deux");
    f2.close();

    StockEssai stock;
    stock.Documents = {
        {u"1"_s, {u"A"_s, {{u"ANX_CODE"_s, u"3"_s}, {u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}},
        {u"2"_s, {u"B"_s, {{u"ANX_CODE"_s, u"4"_s}, {u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}}};
    // Only document 1 has a file: annex 4 is a known template with nothing to print, unlike annex
    // 9, which no template carries.
    stock.Fichiers = {{1, html}};
    TAnnexesCabinet annexes;
    ASSERT_TRUE(annexes.Charger(stock));
    EXPECT_EQ(annexes.FichiersAnnexe(stock, 3), QStringList{html});
    // A template without file, and an unknown code, give no file.
    EXPECT_TRUE(annexes.FichiersAnnexe(stock, 4).isEmpty());
    EXPECT_TRUE(annexes.FichiersAnnexe(stock, 9).isEmpty());
}

// The file the store hands out for an annex is a copy of a cabinet's document: it prints under the
// template's name, and no copy of it outlives its use: none when nothing shows it, none once the
// preview that shows it is freed, none once the program ends with the preview still open.
TEST(AnnexesCabinet, TheStoresFileIsGoneOncePrinted)
{
    // The three ways a copy's use can end; each must leave neither the store's file nor the copy
    // behind.
    enum TFin { SansApercu, ApercuFerme, ProgrammeFini };
    for (const TFin fin : {SansApercu, ApercuFerme, ProgrammeFini}) {
        SCOPED_TRACE(int(fin));
        const bool avecApercu = fin != SansApercu;
        QTemporaryDir dossier;
        const QString sortie = dossier.filePath(u"GED_1_x.html"_s);
        QFile f(sortie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>Annexe</p>");
        f.close();
        StockEssai stock;
        stock.Documents = {
            {u"1"_s,
             {u"Annexe A"_s, {{u"ANX_CODE"_s, u"3"_s}, {u"ANX_PATRON"_s, u"PATRON_PERSONNALISE"_s}}}}};
        stock.Fichiers = {{1, sortie}};
        TAnnexesCabinet annexes;
        ASSERT_TRUE(annexes.Charger(stock));
        // Stands for the preview window: a plain QObject is enough, because its destruction is
        // what ends the copy's use.
        auto apercu = std::make_unique<QObject>();
        QStringList imprimes;
        QByteArray lu;
        // The callback returns the object that shows the files, or null when nothing does. The
        // content is read inside it, as without a preview the copy is gone once MenuAnnexeClick
        // returns.
        annexes.MenuAnnexeClick(stock, 3, [&](const QStringList &Fichiers) -> QObject * {
            imprimes = Fichiers;
            QFile copie(Fichiers.value(0));
            if (copie.open(QIODevice::ReadOnly))
                lu = copie.readAll();
            return avecApercu ? apercu.get() : nullptr;
        });
        ASSERT_EQ(imprimes.size(), 1);
        EXPECT_EQ(QFileInfo(imprimes.first()).fileName(), u"Annexe A.html"_s);
        EXPECT_EQ(lu, QByteArray("<p>Annexe</p>"));
        // The store's own file is gone in all three cases as soon as the click returns; only the
        // renamed copy may remain.
        EXPECT_FALSE(QFile::exists(sortie));
        // The copy is still there exactly when a preview was returned.
        EXPECT_EQ(QFile::exists(imprimes.first()), avecApercu);
        // The signal is sent directly, while the preview is still alive, so the removal checked
        // below cannot come from the preview's destruction.
        if (fin == ProgrammeFini) // what the application sends as it ends
            ASSERT_TRUE(
                QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        else
            apercu.reset();
        EXPECT_FALSE(QFile::exists(imprimes.first()));
    }
}

TEST(DocumentsUlmar, OneFailingEstablishmentDoesNotStopTheOthers)
{
    const QHash<qint64, TEtablissementUlmar> etabs{
        {1, {u"E1"_s, u"Siège"_s}}, {2, {u"E2"_s, u"Usine"_s}}, {3, {u"E3"_s, u"Dépôt"_s}}};
    QList<qint64> appels;
    // One establishment per outcome: 1 gives two names with CRLF ends and stray blanks, 2 throws,
    // 3 gives an empty text.
    const auto telecharger = [&](qint64 Etab, qint64 Plan) -> QString {
        EXPECT_EQ(Plan, 42);
        appels << Etab;
        if (Etab == 2)
            throw std::runtime_error("service indisponible");
        return Etab == 1 ? u"doc1.pdf\r\n  doc2.pdf  \r\n"_s : QString();
    };
    // The last ";" adds no establishment. Number 9 is not in the table: it is never downloaded but
    // still gets its line in the report.
    const QList<TCompteRenduEtab> compteRendu =
        DocumentsUlmar::Telecharger(u"1;9;2;3;"_s, etabs, 42, telecharger);
    EXPECT_EQ(appels, (QList<qint64>{1, 2, 3}));

    // The nodes belong to no tree widget, so the test frees them; deleting a top node deletes its
    // children.
    const QList<QTreeWidgetItem *> noeuds = DocumentsUlmar::Noeuds(compteRendu, u"Salariés/Contrats"_s);
    QStringList arbre;
    for (const QTreeWidgetItem *etab : noeuds) {
        ASSERT_EQ(etab->childCount(), 1);
        const QTreeWidgetItem *plan = etab->child(0);
        // The plan's label stays whole in one node: its "/" does not make levels.
        EXPECT_EQ(plan->text(0), u"Salariés/Contrats"_s);
        QStringList enfants;
        for (int i = 0; i < plan->childCount(); ++i)
            enfants << plan->child(i)->text(0);
        arbre << etab->text(0) + u" > "_s + enfants.join(u", "_s);
    }
    qDeleteAll(noeuds);
    // The lines follow the order of the requested list, with 9 second and shown by its number for
    // want of a code and name. A failed download shows the general error text, not the exception's
    // own, and an empty answer says there is no document.
    EXPECT_EQ(arbre, (QStringList{u"Etablissement E1-Siège > doc1.pdf, doc2.pdf"_s,
                                  u"Etablissement 9 > - Erreur lors de la récupération"_s,
                                  u"Etablissement E2-Usine > - Erreur lors de la récupération"_s,
                                  u"Etablissement E3-Dépôt > - Aucun document"_s}));
}

} // namespace
