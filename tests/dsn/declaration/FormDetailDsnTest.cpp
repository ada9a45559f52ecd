/*
 * Drives the DSN declaration detail window against an in-memory service and checks its tree,
 * results panel, opening and closing rules, and layout. The fixture stores a small dossier in the
 * service, and Ouvrir then builds the window on a cache over that same service and shows it
 * non-modally. Questions and report displays go to hooks that record them and answer at once, so
 * no test waits for a user. Data has to be stored before Ouvrir, or the cache invalidated
 * afterwards, for the window to see it. Tests then select tree nodes, which makes the window
 * validate the frame being left and refilter the results, and compare the widgets with what the
 * service holds.
 */
#include "dsn/declaration/FormDetailDsn.h"

#include "base/DateSerial.h"
#include "base/RegistreIni.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/FrameIndisponible.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditMonnaie.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The in-memory service, with a controller whose results the test chooses, a version and the
// errors report's filter kept.
class ServiceEssai : public TServiceQelPaieMemoire
{
public:
    // The returned 2024 ends up in the control button's tip, where a test looks for it. The
    // exception lets a test check that an unavailable version does not hide the control's own
    // message.
    int VersionControleurDsn(int) override
    {
        if (VersionEnPanne)
            throw Exception(u"Contrôleur absent"_s);
        return 2024;
    }
    // Creates no result itself: what the window lists after a control is whatever the test stored
    // with Resultat.
    void ControlerDsn(const TDsnDossier &) override
    {
        // Counted before the failure is thrown, so a control that fails still counts as a run. The
        // failing-controller test relies on this to go from 1 to 2.
        ++Controles;
        if (ControleEnPanne)
            throw Exception(u"Le contrôleur a échoué."_s);
    }
    // Keeps both arguments for the test and returns a fixed path, which must come back unchanged
    // through the window's AfficherEditionFichier hook.
    QString CreerEditionErreursDsn(qint64 DsnId, const QString &Filtres) override
    {
        EditionDsnId = DsnId;
        Filtre = Filtres;
        return u"/tmp/erreurs.pdf"_s;
    }

    // Throws before calling the base class, so a refused save leaves the stored employee as it was
    // and a later attempt can succeed.
    void SauverDeclarationSalarie(const TDeclarationSalarie &Ds) override
    {
        if (SauvegardeEnPanne)
            throw Exception(u"Le salarié ne peut pas être enregistré."_s);
        TServiceQelPaieMemoire::SauverDeclarationSalarie(Ds);
    }

    // The three failure switches are read at each call, so a test can turn them on or off while
    // the window is open.
    bool SauvegardeEnPanne = false;
    bool VersionEnPanne = false;
    bool ControleEnPanne = false;
    int Controles = 0;
    qint64 EditionDsnId = 0;
    QString Filtre;
};

// One question or notice the window asked through its Boite hook, in the order received.
struct Message
{
    QString Texte;
    TMsgDlgType Type;
};

// A monthly declaration of one establishment (a second one exists in the dossier): three employees,
// MARTIN (001) with two contracts starting the same day, DUPUIS (002) and DUPONT (003), whose two
// contracts carry payments numbered 1 and 3; two organisms, one of them the URSSAF.
class FormDetailDsnTest : public ::testing::Test
{
protected:
    FormDetailDsnTest()
    {
        // Each entity is stored before its Id is read, because the entities that follow refer to
        // it by that Id.
        etab.SetCode(u"E1"_s);
        etab.SetRs(u"ACME"_s);
        service->Stocker(etab);
        autreEtab.SetCode(u"E2"_s);
        autreEtab.SetRs(u"ACME NORD"_s);
        service->Stocker(autreEtab);
        ent.SetEtablissementId(etab.Id());
        service->Stocker(ent);
        dsn.SetNature(u"01"_s);
        dsn.SetTypeDsn(u"01"_s);
        dsn.SetPhase(3);
        // State 10 is the one a reopened declaration is put back to, so the window opens fully
        // editable. Tests needing another rule change the state and store the declaration again.
        dsn.SetEtat(10);
        dsn.SetDateMois(DateSerial::EncodeDate(2026, 11, 1));
        dsn.SetEtablissementId(etab.Id());
        service->Stocker(dsn);
        martin = Salarie(u"001"_s, u"MARTIN"_s, 1);
        dupuis = Salarie(u"002"_s, u"DUPUIS"_s, 2);
        dupont = Salarie(u"003"_s, u"DUPONT"_s, 3);
        const TDateTime debut = DateSerial::EncodeDate(2026, 1, 5);
        // Both contracts start on 5 January 2026 and only the end date tells them apart: 30 June
        // for this one, zero for the next, meaning it still runs. That makes the tie the ordering
        // test needs.
        martinFini = Contrat(1, 11, debut, DateSerial::EncodeDate(2026, 6, 30));
        martinOuvert = Contrat(1, 12, debut, 0);
        dupontA = Contrat(3, 21, DateSerial::EncodeDate(2025, 1, 1), 0);
        dupontB = Contrat(3, 22, DateSerial::EncodeDate(2026, 2, 1), 0);
        Contrat(2, 31, debut, 0);
        // The payment refers to the contract by its ContratId, 21, and not by the Id kept in
        // dupontA. Numbers 1 and 3 leave a gap on purpose: the next payment must be 4, which
        // neither counting the payments (3) nor looking at contract 21 alone (2) would give.
        versA = Versement(21, 1);
        Versement(22, 3);
        // This holds the Id of the link row returned by Caisse, not the Id of the organism, since
        // the slip's node in the tree carries the link row.
        urssaf = Caisse(u"URSSAF Ile-de-France"_s, TCaisse::tcUrssaf);
        // The listed rubrics the employee frame fills its lists with.
        for (const QString &rubrique :
             {u"S21.G00.30.005"_s, u"S21.G00.30.011"_s, u"S21.G00.30.013"_s, u"S21.G00.30.015"_s,
              u"S21.G00.30.022"_s, u"S21.G00.30.023"_s, u"S21.G00.30.024"_s, u"S21.G00.30.025"_s})
            for (int phase : {2, 3}) {
                // Each rubric gets a control and a one-value list sharing the same datatype, for
                // phases 2 and 3 alike, because the tree test opens the declaration in both.
                TDsnControle c;
                c.SetSegment(rubrique);
                c.SetDatatype(rubrique);
                c.SetPhase(phase);
                service->Stocker(c);
                TListeDsn l;
                l.SetDatatype(rubrique);
                l.SetValeur(u"01"_s);
                l.SetLib(u"Valeur"_s);
                l.SetPhase(phase);
                service->Stocker(l);
            }
        // A second organism of another type, there to show that only the URSSAF one gives a slip
        // node.
        Caisse(u"Retraite complémentaire"_s, TCaisse::tcAgircArrco);
    }

    // The destructor's body runs before the members are destroyed, so the window goes while the
    // cache it was given still exists. Deleting null is harmless when a test never opened a
    // window.
    ~FormDetailDsnTest() override { delete form; }

    // Two identifiers are at work: SalarieId is the number contracts and stoppages refer to (1, 2,
    // 3), while the returned Id is the stored row's, which tree nodes and results use.
    qint64 Salarie(const QString &Code, const QString &Nom, qint64 SalarieId)
    {
        TDeclarationSalarie s;
        s.SetCode(Code);
        s.SetNomFam(Nom);
        s.SetPrenom(u"Jean"_s);
        s.SetSalarieId(SalarieId);
        s.SetDsnId(dsn.Id());
        service->Stocker(s);
        return s.Id();
    }
    // Fin at zero means the contract has no end. Inclure at false gives a contract shown with the
    // excluded picture. ContratId is what payments refer to; the returned Id is what the tree node
    // carries.
    qint64 Contrat(qint64 SalarieId, qint64 ContratId, TDateTime Debut, TDateTime Fin, bool Inclure = true)
    {
        TDeclarationContrat c;
        c.SetSalarieId(SalarieId);
        c.SetContratId(ContratId);
        c.SetDateDeb(Debut);
        c.SetDateFin(Fin);
        c.SetInclure(Inclure);
        c.SetDsnId(dsn.Id());
        c.SetEtablissementId(etab.Id());
        service->Stocker(c);
        return c.Id();
    }
    // ContratId must be the contract's own number, such as 21, not the Id returned by Contrat. The
    // fixed date, 30 November 2026, is the one the payment's caption is checked against.
    qint64 Versement(qint64 ContratId, int Numero)
    {
        TVersement v;
        v.SetContratId(ContratId);
        v.SetNumero(Numero);
        v.SetDsnId(dsn.Id());
        v.SetDate(DateSerial::EncodeDate(2026, 11, 30));
        service->Stocker(v);
        return v.Id();
    }
    // Stores the organism, then a link row that points to it, and returns the Id of the link row.
    qint64 Caisse(const QString &Libelle, TCaisse::TTypeCaisse Type)
    {
        TDeclarationCaisse c;
        c.SetLibelle(Libelle);
        c.SetTypeCaisse(Type);
        c.SetDsnId(dsn.Id());
        service->Stocker(c);
        TDeclarationContratCaisse dcc;
        dcc.SetDeclarationCaisseId(c.Id());
        dcc.SetReference(u"REF"_s);
        service->Stocker(dcc);
        return dcc.Id();
    }
    // CibleId is the Id of the entity at fault, or 0 when the result has no target. Segment
    // decides which tree nodes list it.
    void Resultat(const QString &Segment, qint64 CibleId, TResultatCtrl::TType Type, int Tag = 0)
    {
        TResultatCtrl r;
        r.SetDsnId(dsn.Id());
        r.SetSegment(Segment);
        r.SetSegmentCdc(Segment);
        r.SetCibleId(CibleId);
        r.SetMsg(u"Message "_s + Segment);
        r.SetTypeMsg(Type);
        service->Stocker(r);
        // The mark is not stored with the result. It waits here until Ouvrir puts it on the
        // cache's copy, because the service's result is not the object the window reads.
        if (Tag != 0)
            tags.append({r.Id(), Tag});
    }
    qint64 Arret(qint64 SalarieId)
    {
        TDeclarationArretTravail a;
        a.SetSalarieId(SalarieId);
        a.SetDsnId(dsn.Id());
        a.SetDateDjtp(DateSerial::EncodeDate(2026, 11, 12));
        service->Stocker(a);
        return a.Id();
    }

    // The declaration as the dashboard hands it: the cache's own copy.
    TDsnDossier *Dsn()
    {
        // Loaded once, then the same object is handed out, so a test can see the state changes the
        // window makes to it. After storing a changed declaration, a test must reset dsnCache or
        // it would open the old copy.
        if (!dsnCache) {
            dsnCache = service->RecupDsnDossier(dsn.Id());
            // Starts from a declaration with no pending change, so that only what the window does
            // can mark it as modified.
            dsnCache->SetEstModifie(false);
        }
        return dsnCache.get();
    }

    // Opens the window non-modally and returns its code: 0 when it opened, 3 when the answer
    // refused the opening. Reponse answers every question for the life of the window, at closing
    // as well as at opening. A previous window is not deleted here, so a test that opens twice
    // must delete the first one itself.
    int Ouvrir(int Reponse = mrYes)
    {
        // Results already seen, as a jump leaves them in the cache.
        for (const auto &[id, tag] : tags)
            cache.GetResultatsCtrl(dsn.Id())->Trouver(id)->SetTag(tag);
        form = new TFormDetailDsn();
        // The object name is also the section of the settings the window reads, so it must match
        // the one the sorting test writes to.
        form->setObjectName(u"FenetreDsn_1_"_s + QString::number(dsn.Id()));
        form->SetSauverComposant(false);
        // Set before the window is shown, because opening may already ask a question. A real
        // message box would block the test.
        form->Boite = [this, Reponse](const QString &Texte, TMsgDlgType Type, TMsgDlgButtons) {
            messages.append({Texte, Type});
            return Reponse;
        };
        form->AfficherEditionFichier = [this](const QString &Titre, const QString &Fichier) {
            editions.append(Titre + u"|"_s + Fichier);
        };
        // Checked or not before showing, since the automatic control takes place during the
        // opening.
        form->CheckBoxControleAuto->setChecked(controleAuto);
        // The last argument at false keeps the call from blocking, so the test gets the open
        // window back.
        return form->AfficherFeuille(&cache, Dsn(), false);
    }

    // The iterator goes depth first, each parent before its children, collapsed branches included.
    // Libelles therefore gives the nodes in the order they stand in the tree.
    QList<QTreeWidgetItem *> Noeuds() const
    {
        QList<QTreeWidgetItem *> noeuds;
        for (QTreeWidgetItemIterator it(form->TreeViewDecl); *it; ++it)
            noeuds.append(*it);
        return noeuds;
    }
    QList<int> Images() const
    {
        QList<int> images;
        for (QTreeWidgetItem *n : Noeuds())
            images.append(TFormDetailDsn::ImageNoeud(n));
        return images;
    }
    // Nodes are chosen by picture number, which is what tells the kinds of node apart.
    QStringList Libelles(int Image) const
    {
        QStringList libelles;
        for (QTreeWidgetItem *n : Noeuds())
            if (TFormDetailDsn::ImageNoeud(n) == Image)
                libelles.append(n->text(0));
        return libelles;
    }
    // With no Id, returns the first node having the picture. With an Id, nodes without data are
    // passed over, and the picture must match too, so that entities of different kinds sharing an
    // Id are not confused. Returns null when nothing matches.
    QTreeWidgetItem *Noeud(int Image, qint64 Id = -1) const
    {
        for (QTreeWidgetItem *n : Noeuds()) {
            auto *e = static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(n));
            if (TFormDetailDsn::ImageNoeud(n) == Image && (Id < 0 || (e && e->Id() == Id)))
                return n;
        }
        return nullptr;
    }
    // Goes through the tree's current item, as a click would, so the window runs its whole change
    // of node. The assertion only leaves this helper: the calling test goes on after a missing
    // node.
    void Selectionner(int Image, qint64 Id = -1)
    {
        QTreeWidgetItem *n = Noeud(Image, Id);
        ASSERT_NE(n, nullptr);
        form->TreeViewDecl->setCurrentItem(n);
    }
    void Touche(int Cle)
    {
        QKeyEvent e(QEvent::KeyPress, Cle, Qt::NoModifier);
        // Delivered straight to the search field and handled before the call returns, so neither
        // focus nor an event loop is needed.
        QApplication::sendEvent(form->EditRechercheSal, &e);
    }
    QStringList Affiches() const
    {
        QStringList segments;
        for (TResultatCtrl *r : form->ResultatsAffiches())
            segments.append(r->Segment());
        return segments;
    }

    // Must stay declared before cache: members are initialised in the order of their declaration
    // and the cache's constructor takes this pointer.
    ServiceEssai *service = new ServiceEssai();
    TCacheQelPaie cache{service, true};
    TEtablissement etab, autreEtab;
    TEntreprise ent;
    TDsnDossier dsn;
    // The declaration given to the window, filled on first use by Dsn.
    std::unique_ptr<TDsnDossier> dsnCache;
    qint64 martin = 0, dupuis = 0, dupont = 0;
    qint64 martinFini = 0, martinOuvert = 0, dupontA = 0, dupontB = 0, versA = 0, urssaf = 0;
    bool controleAuto = false;
    TFormDetailDsn *form = nullptr;
    QList<Message> messages;
    // Result Id and mark, applied to the cache's copies at the next opening.
    QList<std::pair<qint64, int>> tags;
    QStringList editions;
};

} // namespace

// Opens the same declaration under three combinations of nature and phase and looks for the
// pictures that must and must not be in the tree. The last part checks the exact order of the
// first nodes.
TEST_F(FormDetailDsnTest, TheTreeFollowsTheNatureAndThePhase)
{
    struct Cas
    {
        QString Nature;
        int Phase;
        QList<int> Presents;
        QList<int> Absents;
    };
    // One stoppage for each employee, so that nature 04 must show three stoppage nodes and the
    // other natures have something to build their list nodes from.
    for (qint64 s : {1, 2, 3})
        Arret(s);
    const QList<Cas> cas = {
        {u"01"_s, 3, {18, 0, 1, 19, 11, 21, 8, 17, 15, 2, 4, 9, 51}, {5}},
        {u"01"_s, 2, {0, 1, 8, 17, 15, 2, 4, 9, 51}, {18, 19, 11, 21, 5}},
        {u"04"_s, 3, {18, 0, 1, 17, 2, 4, 5}, {9, 8, 15, 19, 11, 21, 51}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nature.toStdString() + " phase " + std::to_string(c.Phase));
        dsn.SetNature(c.Nature);
        dsn.SetPhase(c.Phase);
        service->Stocker(dsn);
        // Three copies would otherwise keep the previous case: the fixture's declaration, the
        // cache's content and the window itself.
        dsnCache.reset();
        cache.InvaliderCache(tncDossier);
        delete form;
        ASSERT_EQ(Ouvrir(), 0);
        const QList<int> images = Images();
        for (int i : c.Presents)
            EXPECT_TRUE(images.contains(i)) << i;
        for (int i : c.Absents)
            EXPECT_FALSE(images.contains(i)) << i;
        if (c.Nature == u"04"_s) {
            EXPECT_EQ(Libelles(TFormDetailDsn::imgArret).size(), 3);
        }
    }
    // Nature 01 phase 3 as built last in the fixture's own state: the company, then its establishment
    // with the blocks in their order, the URSSAF slip only.
    dsn.SetNature(u"01"_s);
    // The phase is still 3, left by the last row of the table, so putting the nature back is
    // enough.
    service->Stocker(dsn);
    dsnCache.reset();
    delete form;
    Ouvrir();
    EXPECT_EQ(TFormDetailDsn::TexteInterne(form->TreeViewDecl->topLevelItem(0)), u"Noeud contact"_s);
    QTreeWidgetItem *entreprise = form->TreeViewDecl->topLevelItem(1);
    EXPECT_EQ(entreprise->text(0), u"ACME"_s);
    QTreeWidgetItem *etablissement = entreprise->child(0);
    EXPECT_EQ(etablissement->text(0), etab.LibAffichage());
    QStringList internes;
    // Compares the internal texts, which name the blocks whatever caption they show, for the first
    // six children only; employees and other nodes may follow.
    for (int i = 0; i < 6; ++i)
        internes.append(TFormDetailDsn::TexteInterne(etablissement->child(i)));
    EXPECT_EQ(internes,
              (QStringList{u"Noeud fiscal"_s, u"Noeud declarations destinataires"_s, u"Noeud honoraires"_s,
                           u"Noeud URSAFF"_s, u"Noeud OPS"_s, u"Noeud Versements OPS"_s}));
    // Two organisms are stored, and the complementary pension one must not appear among the slips.
    EXPECT_EQ(Libelles(TFormDetailDsn::imgBordereau), QStringList{u"URSSAF Ile-de-France"_s});
}

TEST_F(FormDetailDsnTest, EmployeesAndContractsComeInTheirOrder)
{
    // An excluded contract shows as such.
    Contrat(2, 32, DateSerial::EncodeDate(2026, 3, 1), 0, false);
    Ouvrir();
    // Without a setting, employees are sorted by code.
    EXPECT_EQ(Libelles(TFormDetailDsn::imgSalarie),
              (QStringList{u"001 - MARTIN Jean"_s, u"002 - DUPUIS Jean"_s, u"003 - DUPONT Jean"_s}));
    QTreeWidgetItem *noeudMartin = Noeud(TFormDetailDsn::imgSalarie, martin);
    ASSERT_EQ(noeudMartin->childCount(), 2);
    // Same start: the contract still running first.
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(noeudMartin->child(0)))->Id(),
              martinOuvert);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(noeudMartin->child(1)))->Id(), martinFini);
    EXPECT_NE(Noeud(TFormDetailDsn::imgContratExclu), nullptr);

    // "par nom", from the window's settings, which the window never writes back.
    delete form;
    const QString section = u"FenetreDsn_1_"_s + QString::number(dsn.Id());
    // Written while no window exists, because the sort is read at opening. The value 1 is the
    // index of the sort by name in the combo box.
    TRegistreIni(TFicheQel::CleFenetres).WriteInteger(section, u"TriSalarie"_s, 1);
    Ouvrir();
    EXPECT_EQ(form->ComboBoxTriSalarie->currentIndex(), 1);
    // DUPONT comes before DUPUIS on the fourth letter, O before U, which makes the list the exact
    // reverse of the order by code.
    EXPECT_EQ(Libelles(TFormDetailDsn::imgSalarie),
              (QStringList{u"003 - DUPONT Jean"_s, u"002 - DUPUIS Jean"_s, u"001 - MARTIN Jean"_s}));

    // Re-sorting keeps the slip under the establishment and selects it again.
    Selectionner(TFormDetailDsn::imgBordereau);
    // Changing the index rebuilds the employees at once. The Id and the parent are checked below
    // because a slip recreated elsewhere in the tree could have the same picture.
    form->ComboBoxTriSalarie->setCurrentIndex(0);
    EXPECT_EQ(Libelles(TFormDetailDsn::imgSalarie).first(), u"001 - MARTIN Jean"_s);
    QTreeWidgetItem *courant = form->TreeViewDecl->currentItem();
    ASSERT_NE(courant, nullptr);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(courant), TFormDetailDsn::imgBordereau);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(courant))->Id(), urssaf);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(courant->parent()), TFormDetailDsn::imgEtablissement);
    // The combo box is back at 0 while the setting still says 1: the window reads it and does not
    // write it.
    EXPECT_EQ(TRegistreIni(TFicheQel::CleFenetres).ReadInteger(section, u"TriSalarie"_s, 0), 1);
    // The settings outlive the window, so the key is removed or later openings of this section
    // would sort by name.
    TRegistreIni(TFicheQel::CleFenetres).DeleteKey(section, u"TriSalarie"_s);
}

TEST_F(FormDetailDsnTest, TheOpeningRuleFollowsTheState)
{
    // Refused: nothing shown, nothing changed.
    for (int etat : {15, 40}) {
        dsnCache.reset();
        dsn.SetEtat(etat);
        service->Stocker(dsn);
        delete form;
        // Answering no in these two states closes the door with code 3, where a generated
        // declaration (state 20) would still open for reading.
        EXPECT_EQ(Ouvrir(mrNo), 3) << etat;
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Dsn()->Etat(), etat);
    }
    // Being generated, opened read-only: the state is never put back in preparation.
    dsnCache.reset();
    dsn.SetEtat(15);
    service->Stocker(dsn);
    delete form;
    EXPECT_EQ(Ouvrir(mrYes), 0);
    EXPECT_EQ(
        messages.last().Texte,
        u"Cette déclaration est en cours de génération. Voulez-vous l'ouvrir en mode lecture seule ?"_s);
    EXPECT_EQ(Dsn()->Etat(), 15);
    // Read again from the service, since checking only the window's copy would miss a state
    // written to the store.
    EXPECT_EQ(service->RecupDsnDossier(dsn.Id())->Etat(), 15);
    EXPECT_TRUE(form->XPBitBtnControle->isHidden());
}

TEST_F(FormDetailDsnTest, AGeneratedDeclarationKeptAsItIsOpensReadOnly)
{
    dsn.SetEtat(20);
    dsn.SetDateGen(DateSerial::EncodeDate(2026, 12, 2));
    service->Stocker(dsn);
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    // The automatic control is asked for on purpose: the count of 0 below proves that reading
    // alone overrides it.
    controleAuto = true;
    // Here no means "do not modify", and the window still opens, with every command that would
    // change the declaration hidden.
    EXPECT_EQ(Ouvrir(mrNo), 0);
    EXPECT_EQ(Dsn()->Etat(), 20);
    EXPECT_EQ(service->Controles, 0);
    EXPECT_TRUE(form->XPBitBtnControle->isHidden());
    EXPECT_TRUE(form->PanelResultat->isHidden());
    Selectionner(TFormDetailDsn::imgContrat, dupontA);
    EXPECT_TRUE(form->XPBitBtnAjoutVersement->isHidden());
    Selectionner(TFormDetailDsn::imgVersement, versA);
    EXPECT_TRUE(form->XPBitBtnSupprimer->isHidden());
    // The stored results show from the next node change on, without a control run.
    Selectionner(TFormDetailDsn::imgEntreprise);
    EXPECT_FALSE(form->PanelResultat->isHidden());
    EXPECT_EQ(form->CptErr, 1);
    EXPECT_EQ(service->Controles, 0);
}

TEST_F(FormDetailDsnTest, ARefusedDeclarationReopenedIsPutBackInPreparation)
{
    dsn.SetEtat(30);
    dsn.SetDateGen(DateSerial::EncodeDate(2026, 12, 2));
    service->Stocker(dsn);
    EXPECT_EQ(Ouvrir(mrYes), 0);
    EXPECT_EQ(messages.first().Texte, u"Cette déclaration a été refusée. Voulez-vous la modifier ?"_s);
    // Reads the stored declaration rather than the window's copy: the new state and the cleared
    // generation date must have been saved, not just shown.
    const auto stockee = service->RecupDsnDossier(dsn.Id());
    EXPECT_EQ(stockee->Etat(), 10);
    EXPECT_TRUE(DateSerial::IsZeroDate(stockee->DateGen()));
    EXPECT_FALSE(form->XPBitBtnControle->isHidden());
    // No dossier code has been given to the cache, so the title begins with the company. The month
    // comes from the declaration's date, 1 November 2026.
    EXPECT_TRUE(form->windowTitle().startsWith(u"ACME - novembre 2026 - "_s))
        << form->windowTitle().toStdString();
}

// The title names the dossier whose declaration it is: its code, when known, and its company.
TEST_F(FormDetailDsnTest, TheTitleNamesTheDossier)
{
    // Set before opening, as the title is expected to be complete once the window is shown.
    cache.SetCodeDossierEnCours(u"DEMO03"_s);
    Ouvrir();
    EXPECT_TRUE(form->windowTitle().startsWith(u"DEMO03 - ACME - novembre 2026 - "_s))
        << form->windowTitle().toStdString();
}

// A value typed and not yet stored is not written in silence when the window closes: the user keeps
// it, drops it, or stays with it. Closing with nothing typed, or after the value was stored by a
// change of node, asks nothing.
TEST_F(FormDetailDsnTest, ClosingWithATypedValueAsksWhetherToStoreIt)
{
    const QString question = u"Des modifications saisies ne sont pas encore enregistrées dans la déclaration."
                             "\nVoulez-vous les enregistrer avant de fermer ?"_s;
    // Fetches the payment from the service at each call, so it shows what was stored and never
    // what is merely typed.
    const auto saisi = [this] { return service->RecupVersement(versA)->NetVerseSaisi(); };
    struct Cas
    {
        int Reponse;
        bool Ferme;
        bool Stocke;
    };
    // The order of the cases matters. Cancel and no must both leave the payment without a value,
    // which can only be checked before yes has stored one.
    for (const Cas &c : {Cas{mrCancel, false, false}, Cas{mrNo, true, false}, Cas{mrYes, true, true}}) {
        SCOPED_TRACE(c.Reponse);
        delete form;
        Ouvrir(c.Reponse);
        Selectionner(TFormDetailDsn::imgVersement, versA);
        auto *frame = qobject_cast<TFrameVersementDsn *>(form->FrameVisible());
        ASSERT_NE(frame, nullptr);
        // Drops anything asked during the opening, so that the single message counted below is the
        // closing question.
        messages.clear();
        // Setting the text leaves the value in the editor alone: no validation has run yet, which
        // is the situation the question exists for.
        frame->EditMonnaieVerse->setText(u"1800,00"_s);
        form->close();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first().Texte, question);
        EXPECT_EQ(messages.first().Type, mtConfirmation);
        EXPECT_EQ(form->isVisible(), !c.Ferme);
        EXPECT_EQ(saisi().ContientValeur(), c.Stocke);
        // Staying must also keep the typed text, or cancelling would lose what it was meant to
        // protect.
        if (!c.Ferme) {
            EXPECT_EQ(frame->EditMonnaieVerse->text(), u"1800,00"_s);
        }
    }
    EXPECT_DOUBLE_EQ(saisi().Valeur(), 1800.0);

    delete form;
    Ouvrir(mrYes);
    Selectionner(TFormDetailDsn::imgVersement, versA);
    messages.clear();
    form->close();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form->isVisible());

    delete form;
    Ouvrir(mrYes);
    Selectionner(TFormDetailDsn::imgVersement, versA);
    auto *frame = qobject_cast<TFrameVersementDsn *>(form->FrameVisible());
    ASSERT_NE(frame, nullptr);
    frame->EditMonnaieVerse->setText(u"1900,00"_s);
    // Leaving the payment's node validates its frame and stores 1900,00. Nothing is pending when
    // the window closes, hence no question.
    Selectionner(TFormDetailDsn::imgEtablissement);
    Selectionner(TFormDetailDsn::imgVersement, versA);
    messages.clear();
    form->close();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_DOUBLE_EQ(saisi().Valeur(), 1900.0);
}

TEST_F(FormDetailDsnTest, ShownModalTheWindowAnswersWhenItCloses)
{
    // Built by hand rather than through Ouvrir, which always shows the window non-modally.
    form = new TFormDetailDsn();
    form->SetSauverComposant(false);
    form->Boite = [](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrYes; };
    // Scheduled before the modal call, which does not return until the window closes. The lambda
    // runs inside that call's event loop and its click on the close button is what ends it.
    QTimer::singleShot(0, form, [this] {
        EXPECT_TRUE(form->isVisible());
        EXPECT_GT(form->TreeViewDecl->topLevelItemCount(), 0);
        form->XPBitBtnFermer->click();
    });
    EXPECT_EQ(form->AfficherFeuille(&cache, Dsn(), true), 0);
    EXPECT_FALSE(form->isVisible());
    // A missing declaration is refused with an exception instead of a return code.
    EXPECT_THROW(form->AfficherFeuille(&cache, nullptr, true), Exception);
}

TEST_F(FormDetailDsnTest, APaymentIsAddedAfterTheEmployeesHighestNumberAndDeleted)
{
    Ouvrir();
    Selectionner(TFormDetailDsn::imgContrat, dupontA);
    ASSERT_FALSE(form->XPBitBtnAjoutVersement->isHidden());
    form->AjouterVersement();
    QTreeWidgetItem *noeud = form->TreeViewDecl->currentItem();
    ASSERT_EQ(TFormDetailDsn::ImageNoeud(noeud), TFormDetailDsn::imgVersement);
    EXPECT_EQ(TFormDetailDsn::TexteInterne(noeud), u"Noeud versement"_s);
    auto *vers = static_cast<TVersement *>(TFormDetailDsn::DonneeNoeud(noeud));
    // The highest number is 3, on the employee's other contract, so the new payment takes 4
    // although the contract selected only has number 1.
    EXPECT_EQ(vers->Numero(), 4);
    EXPECT_NE(vers->Id(), 0);
    EXPECT_EQ(service->RecupVersement(vers->Id())->ContratId(), 21);
    // The node and the cache's list must share the same object, or later edits through the frame
    // would not reach the cached payment.
    EXPECT_TRUE(cache.GetVersements(dsn.Id())->Contains(vers));
    EXPECT_FALSE(form->XPBitBtnSupprimer->isHidden());

    // Copied first, because the payment object may not be used once it has been deleted.
    const qint64 id = vers->Id();
    form->SupprimerVersement();
    EXPECT_EQ(messages.last().Texte,
              u"Voulez-vous supprimer ce versement, ainsi que les éléments qui lui sont liés ?"_s);
    EXPECT_EQ(cache.GetVersements(dsn.Id())->Trouver(id), nullptr);
    EXPECT_EQ(service->RecupVersements()->Trouver(id), nullptr);
    // The selection falls back on the contract the payment belonged to.
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(form->TreeViewDecl->currentItem()), TFormDetailDsn::imgContrat);
}

TEST_F(FormDetailDsnTest, AWorkStoppageGoesToTheEmployeesListNode)
{
    Ouvrir();
    Selectionner(TFormDetailDsn::imgSalarie, dupuis);
    ASSERT_FALSE(form->XPBitBtnAjoutAT->isHidden());
    form->AjouterArretTravail();
    QTreeWidgetItem *noeud = form->TreeViewDecl->currentItem();
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(noeud), TFormDetailDsn::imgListeArrets);
    // The caption counts the employee's stoppages, and the selection goes to the list node, not to
    // a node of its own for the stoppage.
    EXPECT_EQ(noeud->text(0), u"Arrêts de travail (1)"_s);
    EXPECT_EQ(TFormDetailDsn::TexteInterne(noeud), u"Noeud arret travail"_s);
    EXPECT_NE(form->FrameVisible(), nullptr);
}

TEST_F(FormDetailDsnTest, TheSearchWalksTheEmployeesBothWays)
{
    Ouvrir();
    // Lower case on purpose: the search ignores case. With the sort by code, the matches are 002
    // then 003, and MARTIN (001) is passed over.
    form->EditRechercheSal->setText(u"dup"_s);
    Touche(Qt::Key_Return);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"002 - DUPUIS Jean"_s);
    Touche(Qt::Key_Return);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"003 - DUPONT Jean"_s);
    Touche(Qt::Key_Up);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"002 - DUPUIS Jean"_s);
    // Enter repeats the last direction; the end of the list stays where it is.
    Touche(Qt::Key_Return);
    // The direction is still upwards after Key_Up. From 002 only MARTIN stands above, which does
    // not match, so both presses leave the selection on DUPUIS.
    Touche(Qt::Key_Return);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"002 - DUPUIS Jean"_s);
}

TEST_F(FormDetailDsnTest, ResultsAreFilteredByNodeAndTypeAndCounted)
{
    Resultat(u"S10.G00.01.001"_s, 0, TResultatCtrl::Erreur);
    // Marked as already seen by its last argument, which makes it the one result the hiding box
    // applies to.
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur, 1);
    Resultat(u"S21.G00.30.002"_s, dupuis, TResultatCtrl::Avertissement);
    Resultat(u"S21.G00.11.001"_s, etab.Id(), TResultatCtrl::Erreur);
    Resultat(u"S21.G00.11.001"_s, autreEtab.Id(), TResultatCtrl::Erreur);
    Resultat(u"S21.G00.82.001"_s, 0, TResultatCtrl::Information);
    Ouvrir();
    // The company node lists everything but the sender's block.
    EXPECT_EQ(form->CptErr, 3);
    EXPECT_EQ(form->CptAvert, 1);
    EXPECT_EQ(form->CptInfo, 1);
    EXPECT_EQ(form->CptCorrig, 1);
    EXPECT_EQ(Affiches().size(), 5);
    EXPECT_FALSE(Affiches().contains(u"S10.G00.01.001"_s));
    EXPECT_EQ(form->LabelErreurs->text(), u"Erreurs (3)"_s);
    EXPECT_EQ(form->CheckBoxMasquer->text(), u"Masquer les erreurs déjà visualisées (1)"_s);

    // An error already seen stays until the box is checked and the list reloaded.
    form->CheckBoxMasquer->setChecked(true);
    EXPECT_EQ(Affiches().size(), 5);
    // This click is what reloads the list. Of the five results, it drops the information and, now
    // that the hiding box is checked, the error already seen: three remain, while the counters
    // stay at 3 and 1.
    form->CheckBoxInfos->click();
    EXPECT_EQ(Affiches().size(), 3);
    EXPECT_EQ(form->CptErr, 3);
    EXPECT_EQ(form->CptInfo, 1);
    // Puts the filter back as it was for the next checks; again the click after it does the
    // reload.
    form->CheckBoxMasquer->setChecked(false);
    form->CheckBoxInfos->click();

    // Unchecked errors are hidden, still counted.
    form->CheckBoxErreurs->click();
    EXPECT_EQ(Affiches(), (QStringList{u"S21.G00.30.002"_s, u"S21.G00.82.001"_s}));
    EXPECT_EQ(form->LabelErreurs->text(), u"Erreurs (3)"_s);
    form->CheckBoxErreurs->click();

    // The establishment keeps the block 82 of all and its own block 11.
    Selectionner(TFormDetailDsn::imgEtablissement);
    EXPECT_EQ(Affiches(), (QStringList{u"S21.G00.11.001"_s, u"S21.G00.82.001"_s}));
    // Both establishments have a result on the same segment, so the list of segments alone would
    // not show which one was kept. The target does.
    EXPECT_EQ(form->ResultatsAffiches().first()->CibleId(), etab.Id());
    // An employee keeps its own.
    Selectionner(TFormDetailDsn::imgSalarie, dupuis);
    EXPECT_EQ(Affiches(), QStringList{u"S21.G00.30.002"_s});
    EXPECT_EQ(form->LabelAvertissements->text(), u"Avertissements (1)"_s);
    // Nothing kept: the panel goes.
    Selectionner(TFormDetailDsn::imgSalarie, martin);
    EXPECT_TRUE(form->PanelResultat->isHidden());
}

TEST_F(FormDetailDsnTest, ResultCellsShowTheEntityAndTheTypesColour)
{
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    Resultat(u"S21.G00.11.001"_s, etab.Id(), TResultatCtrl::Avertissement);
    Ouvrir();
    QAbstractItemModel *m = form->QELLiveGridResulat->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), u"003 - DUPONT Jean"_s);
    // Code and message, in columns of fixed width, read whole in their tips.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ToolTipRole).toString(), u"003 - DUPONT Jean"_s);
    EXPECT_EQ(m->data(m->index(0, 2), Qt::ToolTipRole).toString(), u"Message S21.G00.30.001"_s);
    // Column 0 carries a number under the user role rather than a text: 2 on the error's row, 1 on
    // the warning's.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::UserRole).toInt(), 2);
    EXPECT_EQ(m->data(m->index(0, 3), Qt::UserRole).toInt(), 10);
    EXPECT_EQ(m->data(m->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), etab.LibAffichage());
    EXPECT_EQ(m->data(m->index(1, 0), Qt::UserRole).toInt(), 1);
    EXPECT_EQ(m->data(m->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(226, 120, 33));

    // On a dark base the same colours are lightened until they read.
    const QPalette avant = QGuiApplication::palette();
    QPalette sombre = avant;
    sombre.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    // The palette belongs to the whole application. The model is expected to work out the colour
    // at each request, as nothing is reloaded between the change and the reading.
    QGuiApplication::setPalette(sombre);
    for (int ligne : {0, 1}) {
        const auto c = m->data(m->index(ligne, 2), Qt::ForegroundRole).value<QColor>();
        EXPECT_GE(QELUtilsStyle::RapportContraste(c, sombre.color(QPalette::Base)), 3.0) << ligne;
    }
    // Put back at once, or the tests that follow would run with a dark base.
    QGuiApplication::setPalette(avant);
}

TEST_F(FormDetailDsnTest, AControlRunAtOpeningAndItsFailure)
{
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    controleAuto = true;
    Ouvrir();
    EXPECT_EQ(service->Controles, 1);
    // The version comes from the service's VersionControleurDsn, read while the window was
    // opening.
    EXPECT_EQ(form->XPBitBtnControle->toolTip(),
              u"Contrôler la déclaration\r\nVersion de l'outil de contrôle : 2024."_s);
    // A failing controller: its message, then the stored results all the same.
    service->ControleEnPanne = true;
    // The version fails as well, yet the last message must be the control's failure, shown as a
    // warning.
    service->VersionEnPanne = true;
    form->XPBitBtnControle->click();
    EXPECT_EQ(service->Controles, 2);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().Texte, u"Le contrôleur a échoué."_s);
    EXPECT_EQ(messages.last().Type, mtWarning);
    // A failed control does not empty the panel: the result stored before opening is listed again.
    EXPECT_EQ(form->ResultatsAffiches().size(), 1);
    // Later node changes list without controlling.
    Selectionner(TFormDetailDsn::imgEtablissement);
    EXPECT_EQ(service->Controles, 2);
}

// "Contrôler" always answers: a declaration that passes says so in the results pane, which then stays
// through node changes; results on other nodes than the one shown are counted in its title.
TEST_F(FormDetailDsnTest, AControlAlwaysAnswersAndItsPaneStays)
{
    Ouvrir();
    EXPECT_TRUE(form->PanelResultat->isHidden());
    // The service finds nothing, and the panel must appear all the same, with zero counters, so
    // that the user can tell a clean declaration from a control that did not run.
    form->XPBitBtnControle->click();
    EXPECT_FALSE(form->PanelResultat->isHidden());
    EXPECT_EQ(form->LabelResultat->text(), u"Résultat(s) de la validation : aucune anomalie détectée"_s);
    EXPECT_EQ(form->LabelErreurs->text(), u"Erreurs (0)"_s);
    Selectionner(TFormDetailDsn::imgEtablissement);
    EXPECT_FALSE(form->PanelResultat->isHidden());

    // A result on another employee than the node shown.
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    // The result was stored after the opening, and this second control is what brings it into the
    // window.
    form->XPBitBtnControle->click();
    Selectionner(TFormDetailDsn::imgSalarie, martin);
    EXPECT_FALSE(form->PanelResultat->isHidden());
    // The node shown has none, so the title gives the total for the declaration instead of leaving
    // an empty list unexplained.
    EXPECT_EQ(form->LabelResultat->text(),
              u"Résultat(s) de la validation : aucun sur cet élément, 1 sur la déclaration"_s);
    Selectionner(TFormDetailDsn::imgSalarie, dupont);
    EXPECT_EQ(form->LabelResultat->text(), u"Résultat(s) de la validation"_s);
    EXPECT_EQ(form->LabelErreurs->text(), u"Erreurs (1)"_s);
}

TEST_F(FormDetailDsnTest, ThePrintTakesTheShownErrors)
{
    Ouvrir();
    form->ImprimerErreurs();
    EXPECT_EQ(messages.last().Texte, u"Aucun message à imprimer."_s);
    EXPECT_TRUE(editions.isEmpty());

    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    Resultat(u"S21.G00.30.002"_s, dupuis, TResultatCtrl::Avertissement);
    // The opening has already loaded an empty list into the cache. Without this, the two new
    // results would stay unseen.
    cache.InvaliderResultatsCtrl(dsn.Id());
    // Unchecks the warnings and reloads, which leaves DUPONT's error as the only line shown, and
    // so the only one printed.
    form->CheckBoxAvertis->click();
    form->ImprimerErreurs();
    EXPECT_EQ(service->EditionDsnId, dsn.Id());
    // The filter is one "segment=target;" entry for each line shown. With a target Id of 7 it
    // would read "S21.G00.30.001=7;".
    EXPECT_EQ(service->Filtre, u"S21.G00.30.001="_s + QString::number(dupont) + u";"_s);
    EXPECT_EQ(editions, QStringList{u"Erreurs de la DSN|/tmp/erreurs.pdf"_s});
}

TEST_F(FormDetailDsnTest, ADoubleClickJumpsToTheEmployeesControl)
{
    Resultat(u"S21.G00.30.002"_s, dupont, TResultatCtrl::Erreur);
    Resultat(u"S21.G00.11.001"_s, 0, TResultatCtrl::Erreur);
    Ouvrir();
    QTableView *grille = form->QELLiveGridResulat;
    ASSERT_EQ(grille->model()->rowCount(), 2);
    // Without target, nothing happens.
    grille->setCurrentIndex(grille->model()->index(1, 1));
    form->DoubleClicResultat();
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(form->TreeViewDecl->currentItem()), TFormDetailDsn::imgContacts);
    // The result has no target to go to, so it is not marked as seen either.
    EXPECT_EQ(form->ResultatsAffiches().at(1)->Tag(), 0);

    grille->setCurrentIndex(grille->model()->index(0, 1));
    // Kept before the jump, because changing node refilters the list and the first line may then
    // be another result.
    TResultatCtrl *r = form->ResultatsAffiches().first();
    form->DoubleClicResultat();
    EXPECT_EQ(r->Tag(), 1);
    QTreeWidgetItem *courant = form->TreeViewDecl->currentItem();
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(courant), TFormDetailDsn::imgSalarie);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(courant))->Id(), dupont);
    TFrameSalarie *frame = form->FrameSalarie();
    ASSERT_EQ(form->FrameVisible(), frame)
        << (messages.isEmpty() ? std::string() : messages.last().Texte.toStdString());
    auto *label = frame->findChild<QLabel *>(u"LabelNom"_s);
    ASSERT_NE(label, nullptr);
    // The jump marks the label of the control matching the rubric in red, S21.G00.30.002 being the
    // name.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The next validation clears the mark.
    form->ValiderFrames();
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(FormDetailDsnTest, AFrameThatRefusesItsValidationKeepsTheNodeAndTheWindow)
{
    Ouvrir();
    Selectionner(TFormDetailDsn::imgSalarie, dupont);
    TFrameSalarie *frame = form->FrameSalarie();
    ASSERT_EQ(form->FrameVisible(), frame);
    frame->EditNom->setText(u"DUPOND"_s);
    service->SauvegardeEnPanne = true;
    // The change of node first validates the employee's frame, whose save now throws. The tree
    // must then return to DUPONT's node, with the typed name still in the field.
    Selectionner(TFormDetailDsn::imgEtablissement);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(form->TreeViewDecl->currentItem()))->Id(),
              dupont);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().Texte, u"Le salarié ne peut pas être enregistré."_s);
    EXPECT_EQ(messages.last().Type, mtError);
    EXPECT_EQ(frame->EditNom->text(), u"DUPOND"_s);
    EXPECT_EQ(form->FrameVisible(), frame);
    // Closing validates too: the window stays.
    form->close();
    EXPECT_TRUE(form->isVisible());
    service->SauvegardeEnPanne = false;
    Selectionner(TFormDetailDsn::imgEtablissement);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(form->TreeViewDecl->currentItem()),
              TFormDetailDsn::imgEtablissement);
    // Once the save works again, the same typed name goes through without being entered a second
    // time.
    EXPECT_EQ(service->RecupDeclarationSalaries()->Trouver(dupont)->NomFam(), u"DUPOND"_s);
    // The establishment and the contract show their own frames.
    EXPECT_EQ(form->FrameVisible(), form->FrameDuNoeud(TFormDetailDsn::imgEtablissement));
    Selectionner(TFormDetailDsn::imgContrat, dupontA);
    EXPECT_EQ(form->FrameVisible(), form->FrameDuNoeud(TFormDetailDsn::imgContrat));
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormDetailDsnTest, ContractExclusionAndPaymentCaptionFollowTheFrames)
{
    Ouvrir();
    Selectionner(TFormDetailDsn::imgContrat, dupontA);
    QTreeWidgetItem *noeud = form->TreeViewDecl->currentItem();
    // Called as the contract's frame would. The picture changes on the existing node, which is why
    // the pointer taken before stays valid for both checks.
    form->ChangementExclusion(true);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(noeud), TFormDetailDsn::imgContratExclu);
    form->ChangementExclusion(false);
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(noeud), TFormDetailDsn::imgContrat);

    Selectionner(TFormDetailDsn::imgVersement, versA);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"Versement du 30/11/2026 (1)"_s);
    // The caption is rebuilt from the two texts received, so it can follow the frame while the
    // user is typing.
    form->LibelleVersementChange(u"01/12/2026"_s, u"7"_s);
    EXPECT_EQ(form->TreeViewDecl->currentItem()->text(0), u"Versement du 01/12/2026 (7)"_s);
}

TEST_F(FormDetailDsnTest, StoppageResultsGoToTheEmployeesStoppageList)
{
    const qint64 arret = Arret(3);
    // The target is the stoppage's Id, while the list node carries the employee's. The window has
    // to go from the stoppage to its employee, number 3, to find the node.
    Resultat(u"S21.G00.60.001"_s, arret, TResultatCtrl::Erreur);
    Resultat(u"S21.G00.30.001"_s, dupont, TResultatCtrl::Erreur);
    Ouvrir();
    Selectionner(TFormDetailDsn::imgListeArrets, dupont);
    EXPECT_EQ(Affiches(), QStringList{u"S21.G00.60.001"_s});
    Selectionner(TFormDetailDsn::imgEntreprise);
    // Starts from another node, so that arriving on the list node proves the jump took place.
    form->AllerAuResultat(u"S21.G00.60.001"_s, arret);
    QTreeWidgetItem *courant = form->TreeViewDecl->currentItem();
    EXPECT_EQ(TFormDetailDsn::ImageNoeud(courant), TFormDetailDsn::imgListeArrets);
    EXPECT_EQ(static_cast<TEntiteId *>(TFormDetailDsn::DonneeNoeud(courant))->Id(), dupont);
}

TEST_F(FormDetailDsnTest, AJumpToAnEmployeeChangeShowsItsTabRowAndColumn)
{
    qint64 modif = 0;
    for (const QString &nir : {u"180017512345678"_s, u"180017512345679"_s}) {
        TDeclarationModifSalarie m;
        m.SetDsnId(dsn.Id());
        m.SetSalarieId(3);
        m.SetNir(nir);
        service->Stocker(m);
        // Overwritten at each pass, so the jump aims at the second change. The two numbers differ
        // by their last digit, which tells the rows apart below.
        modif = m.Id();
    }
    Ouvrir();
    form->AllerAuResultat(u"S21.G00.31.008"_s, modif);
    ASSERT_EQ(form->FrameVisible(), form->FrameSalarie());
    TFrameSalarie *frame = form->FrameSalarie();
    EXPECT_EQ(frame->PageControlSalarie->currentWidget(), frame->TabSheetModifSal);
    // The grid's own header cannot meet the model's here: reached as an item view.
    auto *grille = frame->findChild<QAbstractItemView *>(u"QELLiveGridModif"_s);
    ASSERT_NE(grille, nullptr);
    const QModelIndex courant = grille->currentIndex();
    // The rubric chooses the column and the target chooses the row: the cell reached must hold the
    // second change's number.
    EXPECT_EQ(courant.column(), 1);
    EXPECT_EQ(grille->model()->index(courant.row(), 1).data().toString(), u"180017512345679"_s);
}

namespace {

// The warnings Qt writes while a window works, kept for the test.
QStringList gAvertissements;

// Keeps warnings and anything more serious. Qt takes a plain function here, with no room for a
// context, hence the list at namespace level.
void NoterAvertissement(QtMsgType Type, const QMessageLogContext &, const QString &Texte)
{
    if (Type != QtDebugMsg && Type != QtInfoMsg)
        gAvertissements << Texte;
}

} // namespace

// A laptop's screen (1366 by 768, less a task bar) holds the window in the program's own font, with the
// results panel shown: its minimum size fits there, its bars wrap instead of widening it, and it opens
// inside the screen it is shown on. Opening it, going through an employee's frame and back makes Qt
// warn of nothing (an editor committed to a view it does not belong to, among others).
TEST_F(FormDetailDsnTest, TheWindowFitsASmallScreenAndOpensQuietly)
{
    const QFont police = QApplication::font();
    QApplication::setFont(QFont(u"Segoe UI"_s, 10));
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    Resultat(u"S21.G00.30.001"_s, martin, TResultatCtrl::Erreur);
    gAvertissements.clear();
    // Installed just before the opening and removed before the checks, so that only the window's
    // own work is recorded.
    const QtMessageHandler precedent = qInstallMessageHandler(NoterAvertissement);
    Ouvrir();
    // Focus needs an active window, and the steps below give it to an editor.
    QApplication::setActiveWindow(form);
    QApplication::processEvents();
    Selectionner(TFormDetailDsn::imgSalarie, dupont);
    QApplication::processEvents();
    // The node changes while this editor has the focus, the case in which an editor might be
    // committed to the wrong view.
    form->FrameSalarie()->EditNom->setFocus();
    Selectionner(TFormDetailDsn::imgEtablissement);
    QApplication::processEvents();
    Selectionner(TFormDetailDsn::imgSalarie, martin);
    QApplication::processEvents();
    qInstallMessageHandler(precedent);
    // This message comes from the platform plugin used for tests without a display, not from the
    // window.
    gAvertissements.removeIf([](const QString &T) { return T.contains(u"propagateSizeHints"_s); });
    EXPECT_TRUE(gAvertissements.isEmpty()) << gAvertissements.join(u'\n').toStdString();

    ASSERT_TRUE(form->PanelResultat->isVisible());
    // Every button the bar may show, as it does when the window first shows.
    for (TXPBitBtn *b : {form->XPBitBtnAjoutVersement, form->XPBitBtnAjoutAT, form->XPBitBtnSupprimer})
        b->show();
    QApplication::processEvents();
    // The layout's hint and the explicit minimum both hold, so the larger of the two in each
    // direction is the real limit. It must fit in 1350 by 688.
    const QSize minimum = form->minimumSizeHint().expandedTo(form->minimumSize());
    EXPECT_LE(minimum.width(), 1366 - 16);
    EXPECT_LE(minimum.height(), 768 - 48 - 32);
    const QRect ecran = form->screen()->availableGeometry();
    // Checked only when the screen running the tests can hold the window, which a virtual one may
    // not.
    if (minimum.width() <= ecran.width() && minimum.height() <= ecran.height())
        EXPECT_TRUE(ecran.contains(form->frameGeometry()))
            << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    // The tree sits in a splitter; a label it cuts reads whole in the node's tip.
    EXPECT_NE(qobject_cast<QSplitter *>(form->TreeViewDecl->parentWidget()->parentWidget()), nullptr);
    EXPECT_EQ(form->TreeViewDecl->textElideMode(), Qt::ElideRight);
    for (QTreeWidgetItem *n : Noeuds())
        EXPECT_EQ(n->toolTip(0), n->text(0));
    // Narrowed to its minimum width, the bars wrap: every button keeps its whole caption, the window
    // stays within the screen's height.
    form->resize(minimum.width(), form->height());
    // Wrapping changes the height of the bars, which asks for a further layout, so one round of
    // events may not be enough.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_LE(form->minimumSizeHint().expandedTo(form->minimumSize()).height(), 768 - 48 - 32);
    for (const char16_t *barre : {u"PanelHaut", u"PanelFiltre"})
        for (TXPBitBtn *b :
             form->findChild<QWidget *>(QString::fromUtf16(barre))->findChildren<TXPBitBtn *>())
            if (b->isVisible() && !b->text().isEmpty())
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    // The filter's rows, wrapped, stay above the grid.
    const int haut = form->QELLiveGridResulat->mapTo(form, QPoint(0, 0)).y();
    for (QWidget *w :
         {static_cast<QWidget *>(form->CheckBoxMasquer), static_cast<QWidget *>(form->LabelErreurs)})
        EXPECT_LE(w->mapTo(form, QPoint(0, w->height())).y(), haut) << w->objectName().toStdString();
    delete form;
    // Cleared so that the fixture's destructor does not delete the window twice.
    form = nullptr;
    QApplication::setFont(police);
}

// The look-up fields beside the codes are as tall as a line edit, their buttons square and whole.
TEST_F(FormDetailDsnTest, LookUpFieldsHaveALineEditsHeight)
{
    Ouvrir();
    Selectionner(TFormDetailDsn::imgSalarie, martin);
    QApplication::processEvents();
    // Taken from a line edit made on the spot, so the expected height follows the current style
    // and font instead of a fixed number.
    const int hauteur = QLineEdit().sizeHint().height();
    const auto choix = form->FrameSalarie()->findChildren<TQELEditChoixListe *>();
    ASSERT_FALSE(choix.isEmpty());
    for (TQELEditChoixListe *c : choix) {
        // A hidden field has not been through a layout, so its size means nothing.
        if (!c->isVisible())
            continue;
        EXPECT_GE(c->height(), hauteur) << c->objectName().toStdString();
        TXPBitBtn *bouton = c->BoutonRecherche();
        EXPECT_EQ(bouton->width(), bouton->height());
        EXPECT_GE(bouton->height(), hauteur - 4) << c->objectName().toStdString();
        // The button's geometry is relative to its parent, so the parent's position is added
        // before comparing with the field's rectangle.
        EXPECT_TRUE(c->rect().contains(bouton->geometry().translated(bouton->parentWidget()->pos())));
    }
}

namespace {

// Whether every node of the tree, in sight or not, has the room its picture and text need, with no
// sideways scroll.
bool LibellesEntiers(QTreeWidget *Arbre)
{
    // These two checks hold even for a tree whose labels are cut: too long a label must be
    // shortened, not widen the column or bring a scroll bar.
    EXPECT_LE(Arbre->header()->sectionSize(0), Arbre->viewport()->width());
    EXPECT_EQ(Arbre->horizontalScrollBar()->maximum(), 0);
    QStyleOptionViewItem option;
    option.initFrom(Arbre);
    option.decorationSize = Arbre->iconSize();
    option.widget = Arbre;
    const QAbstractItemModel *modele = Arbre->model();
    bool entiers = true;
    // Held in a std::function because the lambda calls itself on each node's children.
    const std::function<void(const QModelIndex &)> parcourir = [&](const QModelIndex &Parent) {
        for (int r = 0; r < modele->rowCount(Parent); ++r) {
            const QModelIndex i = modele->index(r, 0, Parent);
            // The delegate gives the width the picture and text need. The visual rectangle starts
            // after the indentation, so a deep node has less room than a top-level one.
            if (Arbre->itemDelegateForIndex(i)->sizeHint(option, i).width() > Arbre->visualRect(i).width())
                entiers = false;
            parcourir(i);
        }
    };
    parcourir({});
    return entiers;
}

// The frame keeps at least three fifths of the window's body.
void CadreMajoritaire(TFormDetailDsn *Form)
{
    const auto *corps = qobject_cast<QSplitter *>(Form->TreeViewDecl->parentWidget()->parentWidget());
    ASSERT_NE(corps, nullptr);
    // Index 0 is the tree's side and 1 the frame's. Three fifths against two is a ratio of 3 to 2:
    // in a body of 1200, a tree of 480 requires a frame of at least 720.
    EXPECT_GE(corps->sizes().value(1), corps->sizes().value(0) * 3 / 2);
}

} // namespace

// At the window's first size on the smallest screen, every label of the tree reads whole without
// scrolling sideways.
TEST_F(FormDetailDsnTest, TheTreesLabelsReadWholeWithoutScrolling)
{
    const QFont police = QApplication::font();
    QApplication::setFont(QFont(u"Segoe UI"_s, 10));
    Ouvrir();
    // The window's size on a 1366x768 screen (the tests' screen is smaller).
    form->resize(1200, 700);
    // Lets the splitter share out the new width before anything is measured.
    QApplication::processEvents();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(LibellesEntiers(form->TreeViewDecl));
    CadreMajoritaire(form);
    QApplication::setFont(police);
}

// A label too long for the tree's share is cut short and reads whole in its tip; the frame keeps its
// room.
TEST_F(FormDetailDsnTest, ALabelTooLongForTheTreeIsCutAndReadsWholeInItsTip)
{
    const QFont police = QApplication::font();
    QApplication::setFont(QFont(u"Segoe UI"_s, 10));
    // Stored before the opening, which builds the tree. Four times 22 characters give a name of
    // 88, more than the tree's share can show.
    Salarie(u"004"_s, QString(u"DE LA TOUR D'AUVERGNE "_s).repeated(4), 4);
    Ouvrir();
    form->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_FALSE(LibellesEntiers(form->TreeViewDecl));
    // The long label must not push the splitter: the frame keeps its three fifths and the text is
    // cut instead.
    CadreMajoritaire(form);
    EXPECT_EQ(form->TreeViewDecl->textElideMode(), Qt::ElideRight);
    for (QTreeWidgetItem *n : Noeuds())
        EXPECT_EQ(n->toolTip(0), n->text(0));
    // The font belongs to the application, so the next tests need the original one back.
    QApplication::setFont(police);
}
