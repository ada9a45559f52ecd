// The payslips' validation: one by one from the keyboard and by establishment, taken back and validated
// again, each validated payslip's documents in the store; and the payslip output to a PDF file
// (sortie-bulletin).
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "core/GestionPeriode.h"
#include "dal/QELQuery.h"
#include "documents/FormPrevisuBulletin.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/visite/CaptureEcran.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Parcours {

namespace {

// The ids of the store's documents of the criteria, in the dossier; null when the store cannot be read.
std::unique_ptr<QStringList> IdsGed(const QString &Code, const QList<std::pair<QString, QString>> &Criteres)
{
    const auto filtre = NET::QELVeyClientCOM::QELFiltreCritere::Create();
    for (const auto &[code, valeur] : Criteres)
        filtre->AjouterCritere(code, valeur);
    return Vey().RecupererDocumentsAvecFiltreCriteres(filtre.get(), Code, QString());
}

// How many documents of the criteria the store holds; -1 when it cannot be read.
int DocumentsGed(const QString &Code, const QList<std::pair<QString, QString>> &Criteres)
{
    const auto ids = IdsGed(Code, Criteres);
    return ids ? int(ids->size()) : -1;
}

} // namespace

namespace {

// The documents of the contract's payslip of the month: how many the store holds, how many the payslip
// names (simplified and detailed).
QPair<int, int> DocumentsBulletin(const QString &Code, const QString &Periode, qint64 Ctt)
{
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    const int nommes =
        Compter(Code,
                u"SELECT (COALESCE(DAA_ID, 0) > 0) + (COALESCE(BUL_DAA_ID_BUL_CLARIFIE, 0) > 0) "
                "FROM BULLETIN WHERE CTT_ID = :C AND BUL_DATE_DEB LIKE :P AND "
                "COALESCE(BUL_PERIODE_REGUL, '') = '' ORDER BY BUL_ID LIMIT 1"_s,
                {{u"C"_s, Ctt}, {u"P"_s, Periode + u'%'}});
    int ranges = 0;
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s})
        ranges += DocumentsGed(
            Code, {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, type}, {u"CTTQELPAIE"_s, QString::number(Ctt)}});
    return {ranges, nommes};
}

} // namespace

// Each validated payslip of the month has its documents in the store, as many as the payslip names
// (simplified and detailed), and each establishment of validated payslips its summary; none of a payslip
// not validated.
void VerifierGed(const QString &Code, const QString &Periode, QStringList &Fautes)
{
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    QSet<qint64> etablissements;
    for (const TSuiviMois &s : SuivisMois(Code, Periode)) {
        const QString qui = u"%1 %2, contrat %3"_s.arg(Code, Periode).arg(s.Ctt);
        const auto [ranges, nommes] = DocumentsBulletin(Code, Periode, s.Ctt);
        if (s.Validation.isEmpty()) {
            if (ranges != 0)
                Fautes << qui + u" : %1 document(s) dans la GED pour un bulletin non validé"_s.arg(ranges);
            continue;
        }
        etablissements.insert(s.Etab);
        if (nommes == 0 || ranges != nommes)
            Fautes << qui + u" : bulletin validé, %1 document(s) dans la GED, %2 nommé(s) par le bulletin"_s
                                .arg(ranges)
                                .arg(nommes);
    }
    for (const qint64 etab : std::as_const(etablissements)) {
        const int n = DocumentsGed(
            Code,
            {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"ETAB"_s, QString::number(etab)}});
        if (n != 1)
            Fautes << u"%1 %2, établissement %3 : %4 récapitulatif(s) dans la GED au lieu d'un"_s
                          .arg(Code, Periode)
                          .arg(etab)
                          .arg(n);
    }
}

// A key of the employees grid on the contract's row, as a user validates (Alt+V) or devalidates (Alt+D)
// one payslip from the keyboard: the row clicked, the keys typed in the grid, the question answered.
void ToucheContrat(TFenetreSuperviseur &F, TGrilleSalaries &Grille, int Ligne, Qt::Key Touche)
{
    F.activateWindow();
    if (!QTest::qWaitForWindowActive(&F))
        Journal(u"la fenêtre principale ne devient pas active"_s);
    static_cast<QTableView &>(Grille).scrollTo(Grille.model()->index(Ligne, 0));
    QTest::mouseClick(Grille.viewport(), Qt::LeftButton, {},
                      Grille.visualRect(Grille.model()->index(Ligne, 0)).center() + QPoint(20, 0));
    Grille.setFocus();
    Attendre();
    QTest::keyClick(&Grille, Touche, Qt::AltModifier);
    Attendre();
}

namespace {

// The boxes since Vus that warn or fail, in one text each.
QStringList Avertissements(qsizetype Vus)
{
    QStringList textes;
    for (qsizetype i = Vus; i < Dialogues().size(); ++i)
        if (Dialogues().at(i).Titre == u"Avertissement"_s)
            textes << Dialogues().at(i).Texte.simplified();
    return textes;
}

} // namespace

// Each validated payslip of the month as the store hands its documents back (simplified and detailed):
// every contribution and the total of contributions (item 5000, which each payslip must have) named on
// it with their amounts, as the payroll base holds them; VerifierGed counts the documents. A payslip
// validated without any document in the store is a fault here, where the month is about to be closed.
void VerifierBulletinsNommes(const QString &Code, const QString &Periode, QStringList &Fautes)
{
    int lus = 0, bulletins = 0;
    for (auto q = Base(Code).CreerQuery(
             u"SELECT b.BUL_ID, b.CTT_ID, b.DAA_ID, b.BUL_DAA_ID_BUL_CLARIFIE FROM BULLETIN b JOIN "
             "DONNEES_SUPERVISEUR_BULLETIN d ON d.BUL_ID = b.BUL_ID WHERE d.DSB_PERIODE = :P AND "
             "COALESCE(d.DSB_DATE_BUL_VALIDATION, '') <> '' ORDER BY b.BUL_ID"_s,
             {{u"P"_s, Periode}});
         !q->Eof(); q->Next()) {
        const QString qui = u"%1 %2, contrat %3"_s.arg(Code, Periode, q->Fields(1)->AsString());
        QList<BulletinsDemo::TLigneCotisation> lignes;
        for (auto l = Base(Code).CreerQuery(
                 u"SELECT RUB_ID, COALESCE(LB_LIBELLE, ''), COALESCE(LB_R_MT_3, 0), COALESCE(LB_R_MT_6, 0) "
                 "FROM LIGNE_BULLETIN WHERE BUL_ID = :B AND RUB_ID BETWEEN 2001 AND 5000 ORDER BY RUB_ID, "
                 "LB_ID"_s,
                 {{u"B"_s, q->Fields(0)->AsLargeInt()}});
             !l->Eof(); l->Next())
            lignes << BulletinsDemo::TLigneCotisation{l->Fields(0)->AsInteger(), l->Fields(1)->AsString(),
                                                      l->Fields(2)->AsFloat(), l->Fields(3)->AsFloat()};
        if (std::none_of(lignes.cbegin(), lignes.cend(),
                         [](const BulletinsDemo::TLigneCotisation &l) { return l.Rubrique == 5000; }))
            Fautes << qui + u" : le bulletin n'a pas de total des cotisations (rubrique 5000)"_s;
        ++bulletins;
        const auto classe = [&q](int I) { return !q->Fields(I)->IsNull() && q->Fields(I)->AsLargeInt() > 0; };
        // The month is handed out: a validated payslip with no document in the store is one the employee
        // never gets.
        if (!classe(2) && !classe(3))
            Fautes << qui + u" : bulletin validé sans aucun document dans la GED"_s;
        for (int i : {2, 3}) {
            if (!classe(i))
                continue;
            NET::QELVeyClientCOM::TQELDocument document;
            document.DaaId = q->Fields(i)->AsString();
            const QString copie = Vey().RecupererFichierGED(document, Code);
            if (copie.isEmpty()) {
                Fautes << qui + u" : le fichier du document %1 n'est pas dans la GED"_s.arg(document.DaaId);
                continue;
            }
            const QString texte = TextePdf(copie, true);
            QFile::remove(copie);
            ++lus;
            if (texte.isEmpty())
                Fautes << qui + u", document %1 : texte illisible"_s.arg(document.DaaId);
            for (const QString &m : BulletinsDemo::LignesNonNommees(lignes, texte))
                Fautes << qui + u", document %1 : %2"_s.arg(document.DaaId, m);
        }
    }
    Journal(u"%1 %2 : %3 bulletin(s) validé(s), %4 document(s) relus, lignes de cotisations et totaux "
            "nommés"_s.arg(Code, Periode)
                .arg(bulletins)
                .arg(lus));
}

namespace {

// The contract's state, -1 when there is no such contract.
int EtatContrat(const QString &Code, qint64 Ctt)
{
    const auto q =
        Base(Code).CreerQuery(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = :C"_s, {{u"C"_s, Ctt}});
    return q->IsEmpty() ? -1 : q->Fields(0)->AsInteger();
}

// Two months at once on one contract: its payslip of the current month validated, the next month opened
// and its payslips calculated by a pass of the production stand-in, as the suite's input of the next
// month does before the close (hooks stand for that input: the next month's rows made and its
// calculation asked). The contract is then at 140, its payslip of the next month calculated.
bool CalculerMoisSuivant(TFrameSuperviseurDossier &Vue, qint64 Ctt, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(),
                  suivante = TGestionPeriode::PeriodeSuivante(Vue.PeriodeAffichee());
    const QString qui = u"%1 %2, contrat %3"_s.arg(code, suivante).arg(Ctt);
    try {
        if (!TGestionPeriode::TesterPeriodeExiste(Vue.AdresseId(), suivante))
            TGestionPeriode::CreerPeriode(code, Vue.AdresseId(), suivante);
        TGestionPeriode::EcrireDossierEtAvancement(
            code, {TGestionPeriode::TAvancementDu::CalculBulletins, Vue.AdresseId(), suivante},
            [](TQELPaieDossier &) {}, u"Demande de calcul non écrite."_s, u"Demande de calcul écrite"_s);
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        Fautes << qui + u" : le mois suivant n'a pas pu être ouvert : "_s +
                      (x ? x->Message() : QString::fromUtf8(e.what()));
        return false;
    }
    if (!PasseProduction(code, Fautes))
        return false;
    const int etat = EtatContrat(code, Ctt);
    if (EtatSuivi(code, suivante, Ctt).first != 4 || etat != 140) {
        Fautes << qui + u" : après la passe, bulletin à l'état %1 et contrat à %2 au lieu de 4 et 140"_s
                            .arg(EtatSuivi(code, suivante, Ctt).first)
                            .arg(etat);
        return false;
    }
    Journal(qui + u" : bulletin du mois suivant calculé, contrat à 140"_s);
    return true;
}

// The contract's payslip of the next month, calculated while the month's others were validated by
// establishment: the establishment's validation left it at 140, and Alt+V on its row of the next month
// validates it (200) with its documents in the store.
void ValiderMoisSuivant(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, qint64 Ctt,
                        QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(),
                  suivante = TGestionPeriode::PeriodeSuivante(Vue.PeriodeAffichee());
    const QString qui = u"%1 %2, contrat %3"_s.arg(code, suivante).arg(Ctt);
    if (const int etat = EtatContrat(code, Ctt); etat != 140)
        Fautes << qui + u" : la validation des établissements du mois a porté le contrat à %1 au lieu de le "
                        "laisser à 140"_s.arg(etat);
    Vue.RevenirPeriodeEnCours();
    Vue.PeriodeSuivante();
    Attendre();
    const auto retour = qScopeGuard([&Vue] {
        Vue.RevenirPeriodeEnCours();
        Attendre();
    });
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    const int ligne = Vue.PeriodeAffichee() == suivante ? LigneContrat(g, Ctt) : -1;
    if (ligne < 0) {
        Fautes << qui + u" : absent du tableau de bord de %1 (le tableau de bord montre %2)"_s.arg(
                            suivante, Vue.PeriodeAffichee());
        return;
    }
    const qsizetype vus = Dialogues().size();
    ToucheContrat(F, g, ligne, Qt::Key_V);
    const int etat = EtatContrat(code, Ctt);
    if (EtatSuivi(code, suivante, Ctt).second.isEmpty() || etat != 200)
        Fautes << qui + u" : Alt+V n'a pas validé le bulletin du mois suivant (contrat à %1 ; %2)"_s.arg(etat)
                            .arg((Avertissements(vus) + Erreurs()).join(u" / "_s));
    const auto [ranges, nommes] = DocumentsBulletin(code, suivante, Ctt);
    if (nommes == 0 || ranges != nommes)
        Fautes << qui + u" : bulletin validé, %1 document(s) dans la GED, %2 nommé(s) par le bulletin"_s
                            .arg(ranges)
                            .arg(nommes);
}

// The entry of each establishment row's context menu clicked, on the rows that offer it; Apres is
// told the establishment and how many boxes had been seen before the click.
void ParEtablissement(TGrilleSalaries &G, const QString &Commande,
                      const std::function<void(qint64 Etab, qsizetype Vus)> &Apres)
{
    QList<qint64> etablissements;
    for (int l = G.FixedRows(); l < G.RowCount(); ++l)
        if (G.Valeur(u"ID"_s, l).toLongLong() == 0 && G.Valeur(u"ETA_ID"_s, l).toLongLong() > 0)
            etablissements << G.Valeur(u"ETA_ID"_s, l).toLongLong();
    // The grid is loaded again after each click: each row is looked for again.
    for (const qint64 etab : std::as_const(etablissements)) {
        int l = G.FixedRows();
        while (l < G.RowCount() &&
               !(G.Valeur(u"ID"_s, l).toLongLong() == 0 && G.Valeur(u"ETA_ID"_s, l).toLongLong() == etab))
            ++l;
        QMenu *menu = l < G.RowCount() ? MenuContextuel(G, l) : nullptr;
        QAction *action = menu ? Entree(*menu, Commande) : nullptr;
        if (!action) {
            if (menu)
                menu->close();
            continue;
        }
        const qsizetype vus = Dialogues().size();
        CliquerEntree(*menu, action);
        Apres(etab, vus);
    }
}

// Each establishment's payslips still to validate validated by "Valider bulletins" on its row, which
// must ask first (the validation files every payslip and calculates the declaration) and warn of nothing.
void ValiderEtablissements(TGrilleSalaries &G, const QString &Qui, QStringList &Fautes)
{
    ParEtablissement(G, u"Valider bulletins"_s, [&](qint64 Etab, qsizetype Vus) {
        const QString question = u"Voulez-vous valider les bulletins de l'établissement "_s;
        if (std::none_of(Dialogues().cbegin() + Vus, Dialogues().cend(),
                         [&](const TDialogue &D) { return D.Texte.startsWith(question); }))
            Fautes << Qui +
                          u", établissement %1 : « Valider bulletins » valide sans rien demander"_s.arg(Etab);
        for (const QString &t : Avertissements(Vus))
            Fautes << Qui + u", établissement %1 : « Valider bulletins » avertit : %2"_s.arg(Etab).arg(t);
    });
}

} // namespace

// The month's payslips validated as a user does it: the first contract's still to validate by Alt+V
// (with MoisSuivant, its next month's payslip then calculated), then each establishment's payslips by
// "Valider bulletins" on its row, its question answered, and the first contract's payslip of the next
// month by Alt+V. Every payslip of the month is then validated, its documents and the establishment's in
// the store, and no replacement declaration made.
void ValiderMois(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, bool MoisSuivant, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    const QList<TSuiviMois> suivis = SuivisMois(code, periode);
    const auto aValider = std::find_if(suivis.cbegin(), suivis.cend(),
                                       [](const TSuiviMois &S) { return S.Validation.isEmpty(); });
    if (aValider == suivis.cend())
        return;
    const qint64 premier = aValider->Ctt;
    const int ligne = LigneContrat(g, premier);
    if (ligne < 0) {
        Fautes << qui + u", contrat %1 : absent du tableau de bord"_s.arg(premier);
        return;
    }
    const qsizetype vus = Dialogues().size();
    ToucheContrat(F, g, ligne, Qt::Key_V);
    if (EtatSuivi(code, periode, premier).second.isEmpty())
        Fautes << qui + u", contrat %1 : Alt+V n'a pas validé le bulletin (%2)"_s.arg(premier).arg(
                            (Avertissements(vus) + Erreurs()).join(u" / "_s));
    const bool deuxMois = MoisSuivant && CalculerMoisSuivant(Vue, premier, Fautes);
    Rafraichir(F);
    ValiderEtablissements(g, qui, Fautes);
    for (const TSuiviMois &s : SuivisMois(code, periode))
        if (s.Validation.isEmpty())
            Fautes << qui + u", contrat %1 : bulletin non validé (état %2, contrat %3)"_s.arg(s.Ctt)
                                .arg(s.EtatBulletin)
                                .arg(s.EtatContrat);
    if (deuxMois)
        ValiderMoisSuivant(F, Vue, premier, Fautes);
    VerifierGed(code, periode, Fautes);
    if (const int remplacements = DeclarationsRemplacement(code, periode); remplacements > 0)
        Fautes << qui + u" : %1 déclaration(s) « annule et remplace » faite(s) par la validation"_s.arg(
                            remplacements);
}

// A devalidated payslip has none of its documents left in the store.
void VerifierRetiresGed(const QString &Code, const QString &Periode, qint64 Ctt, const QString &Qui,
                        QStringList &Fautes)
{
    const QString mois = Periode.mid(4, 2) + u'/' + Periode.left(4);
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s})
        if (const int n = DocumentsGed(
                Code, {{u"PERIODE"_s, mois}, {u"TYPEDOC"_s, type}, {u"CTTQELPAIE"_s, QString::number(Ctt)}});
            n != 0)
            Fautes << Qui + u" : %1 document(s) « %2 » restés dans la GED après la dévalidation"_s.arg(n).arg(
                                type);
}

// The month's establishments taken back once its declarations are accepted, then validated again, as
// a user files again payslips validated before the store kept their documents: "Dévalider bulletins" on
// each establishment's row says the declaration was accepted and takes its payslips back with their
// documents; "Valider bulletins" files them again and asks whether the accepted declaration is to be
// replaced ("annule et remplace"), No by default. The journey answers as Enter does: nothing is
// replaced, the declarations stay accepted, and every payslip is validated again with its documents in
// the store.
void RevaliderApresAcceptation(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    const QMap<qint64, int> etats = EtatsDeclarations(code, periode);
    if (etats.isEmpty() || SuivisMois(code, periode).isEmpty() ||
        std::any_of(etats.cbegin(), etats.cend(), [](int E) { return E != 120; })) {
        Fautes << qui + u" : déclarations non acceptées avant la dévalidation (%1)"_s.arg(TexteEtats(etats));
        return;
    }
    TGrilleSalaries &g = *Vue.GrilleSalaries();
    ParEtablissement(g, u"Dévalider bulletins"_s, [&](qint64 Etab, qsizetype Vus) {
        if (std::none_of(Dialogues().cbegin() + Vus, Dialogues().cend(),
                         [](const TDialogue &D) { return D.Texte.contains(u"La DSN a été acceptée"_s); }))
            Fautes << qui + u", établissement %1 : « Dévalider bulletins » ne dit pas que la DSN est "
                            "acceptée"_s.arg(Etab);
    });
    for (const TSuiviMois &s : SuivisMois(code, periode)) {
        const QString contrat = u"%1, contrat %2"_s.arg(qui).arg(s.Ctt);
        if (!s.Validation.isEmpty())
            Fautes << contrat + u" : « Dévalider bulletins » n'a pas dévalidé le bulletin"_s;
        else
            VerifierRetiresGed(code, periode, s.Ctt, contrat, Fautes);
    }
    if (!Fautes.isEmpty())
        return;
    const QString question = u"La DSN mensuelle étant acceptée"_s;
    ReponsesParDefaut() << question;
    const auto oubli = qScopeGuard([] { ReponsesParDefaut().clear(); });
    ParEtablissement(g, u"Valider bulletins"_s, [&](qint64 Etab, qsizetype Vus) {
        const QString etab = u"%1, établissement %2"_s.arg(qui).arg(Etab);
        const auto posee = std::find_if(Dialogues().cbegin() + Vus, Dialogues().cend(),
                                        [&](const TDialogue &D) { return D.Texte.startsWith(question); });
        if (posee == Dialogues().cend())
            Fautes << etab + u" : la validation n'a pas demandé s'il fallait remplacer la DSN acceptée"_s;
        else if (posee->Reponse != mrNo)
            Fautes << etab + u" : la question du remplacement répond %1 par défaut, et non « Non »"_s.arg(
                                 posee->Reponse);
    });
    for (const TSuiviMois &s : SuivisMois(code, periode))
        if (s.Validation.isEmpty())
            Fautes << u"%1, contrat %2 : le bulletin n'est pas validé à nouveau"_s.arg(qui).arg(s.Ctt);
    if (const int remplacements = DeclarationsRemplacement(code, periode); remplacements > 0)
        Fautes << qui +
                      u" : %1 déclaration(s) « annule et remplace » faite(s) sans l'accord de l'utilisateur"_s
                          .arg(remplacements);
    if (const QMap<qint64, int> apres = EtatsDeclarations(code, periode); apres != etats)
        Fautes << qui + u" : les déclarations acceptées sont devenues %1"_s.arg(TexteEtats(apres));
    VerifierGed(code, periode, Fautes);
}

// Every validated payslip of the dossier that was filed has each document its row names (simplified
// and detailed) as a file the store hands back, and so has the summary of each establishment whose
// payslips of the month are all validated; the store's rows of the month are counted by VerifierGed.
void VerifierFichiersGed(const QString &Code, QStringList &Fautes)
{
    int fichiers = 0;
    const auto fichier = [&](const QString &Id, const QString &Quoi) {
        NET::QELVeyClientCOM::TQELDocument document;
        document.DaaId = Id;
        const QString copie = Vey().RecupererFichierGED(document, Code);
        if (copie.isEmpty()) {
            Fautes << Quoi + u" : le fichier du document %1 n'est pas dans la GED"_s.arg(Id);
            return;
        }
        QFile::remove(copie);
        ++fichiers;
    };
    QMap<QString, QSet<qint64>> recapitulatifs; // by period, the establishments whose summary is due
    for (auto q = Base(Code).CreerQuery(
             u"SELECT d.DSB_PERIODE, c.ETAB_ID, d.CTT_ID, b.DAA_ID, b.BUL_DAA_ID_BUL_CLARIFIE, NOT EXISTS "
             "(SELECT 1 FROM DONNEES_SUPERVISEUR_BULLETIN d2 JOIN CONTRAT c2 ON c2.CTT_ID = d2.CTT_ID WHERE "
             "d2.DSB_PERIODE = d.DSB_PERIODE AND c2.ETAB_ID = c.ETAB_ID AND "
             "COALESCE(d2.DSB_DATE_BUL_VALIDATION, '') = '') FROM DONNEES_SUPERVISEUR_BULLETIN d JOIN "
             "BULLETIN b ON b.BUL_ID = d.BUL_ID JOIN CONTRAT c ON c.CTT_ID = d.CTT_ID WHERE "
             "COALESCE(d.DSB_DATE_BUL_VALIDATION, '') <> '' ORDER BY d.DSB_PERIODE, d.CTT_ID"_s,
             {});
         !q->Eof(); q->Next()) {
        const QString periode = q->Fields(0)->AsString();
        for (int i : {3, 4})
            if (!q->Fields(i)->IsNull() && q->Fields(i)->AsLargeInt() > 0) {
                fichier(q->Fields(i)->AsString(),
                        u"%1 %2, contrat %3, bulletin validé"_s.arg(Code, periode, q->Fields(2)->AsString()));
                if (q->Fields(5)->AsInteger() != 0)
                    recapitulatifs[periode].insert(q->Fields(1)->AsLargeInt());
            }
    }
    for (auto it = recapitulatifs.cbegin(); it != recapitulatifs.cend(); ++it)
        for (const qint64 etab : it.value()) {
            const QString qui = u"%1 %2, établissement %3, récapitulatif"_s.arg(Code, it.key()).arg(etab);
            const auto ids = IdsGed(Code, {{u"PERIODE"_s, it.key().mid(4, 2) + u'/' + it.key().left(4)},
                                           {u"TYPEDOC"_s, u"BULLETINS ETAB"_s},
                                           {u"ETAB"_s, QString::number(etab)}});
            if (!ids || ids->isEmpty())
                Fautes << qui + u" : absent de la GED"_s;
            else
                for (const QString &id : *ids)
                    fichier(id, qui);
        }
    Journal(u"%1 : %2 fichier(s) de bulletins validés et de récapitulatifs lus dans la GED"_s.arg(Code).arg(
        fichiers));
}

// The payslip output's "Générer" to a PDF file: the file is written and the user told so.
void EtapeSortieBulletin(TFenetreSuperviseur &F, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, F.Source().Dossiers(false).value(0).Code);
    TGrilleSalaries &g = *vue.GrilleSalaries();
    TFormPrevisuBulletin *apercu = nullptr;
    for (int l = g.FixedRows(); l < g.RowCount() && !apercu; ++l) {
        if (g.Valeur(u"ID"_s, l).toLongLong() <= 0)
            continue;
        QMenu *menu = MenuContextuel(g, l);
        QAction *voir = menu ? Entree(*menu, u"Visualiser bulletin"_s) : nullptr;
        if (!voir) {
            if (menu)
                menu->close();
            continue;
        }
        CliquerEntree(*menu, voir);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = dynamic_cast<TFormPrevisuBulletin *>(w); b && b->isVisible())
                apercu = b;
    }
    if (!apercu) {
        Fautes << u"aucun bulletin à générer"_s;
        return;
    }
    const QString pdf = QDir(CaptureEcran::Dossier()).filePath(u"sortie-bulletin.pdf"_s);
    QFile::remove(pdf);
    Traitants() << TTraitant{"TFormChoixImpression", [&](QWidget *W) {
                                 // The PDF file alone: no printer, mail or filing.
                                 for (const char *nom : {"CheckBoxImprimer", "CheckBoxMail", "CheckBoxGed"})
                                     if (auto *c = W->findChild<QCheckBox *>(QLatin1String(nom)))
                                         c->setChecked(false);
                                 if (auto *c = W->findChild<QCheckBox *>(u"CheckBoxPdf"_s))
                                     c->setChecked(true);
                                 if (auto *c = W->findChild<QCheckBox *>(u"CheckBoxOuvrirPDF"_s))
                                     c->setChecked(false);
                                 if (auto *e = W->findChild<QLineEdit *>(u"EditCheminNomPDF"_s))
                                     e->setText(pdf);
                                 if (auto *b = W->findChild<QAbstractButton *>(u"XPBitBtnGenerer"_s))
                                     Cliquer(b);
                                 Attendre();
                             }};
    const qsizetype vus = Dialogues().size();
    apercu->ToolButtonImprimerClick();
    Attendre();
    Traitants().clear();
    bool dit = false;
    for (qsizetype i = vus; i < Dialogues().size(); ++i)
        dit = dit || Dialogues().at(i).Texte.startsWith(u"Génération terminée"_s);
    if (!QFileInfo(pdf).size())
        Fautes << u"« Générer » n'a pas écrit %1"_s.arg(pdf);
    else if (!dit)
        Fautes << u"« Générer » a écrit le bulletin sans le dire"_s;
    FermerFenetres<TFormPrevisuBulletin>();
}

} // namespace Parcours
