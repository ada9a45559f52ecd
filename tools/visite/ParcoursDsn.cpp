// The declarations: a declaration opened, corrected and controlled (declaration-corrigee), its net pay
// and its synthesis against the payslips, generated through the stand-in and recorded as accepted, and a
// closing month's declarations' URSSAF slips and payments against the payslips' contribution lines.
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/GrilleDsn.h"
#include "base/QELException.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "dsn/declaration/FormEditionSyntheseDsn.h"
#include "model/entities/Declaration.h"
#include "suite/production/CotisationsUrssaf.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Parcours {

// The declaration's net pay per contract against the payslips' net paid (the net line's amount 7).
QStringList EcartsNetDsn(const QString &Code, const QString &Periode, TFormDetailDsn &Fenetre)
{
    QStringList ecarts;
    if (!Fenetre.Dsn())
        return {u"la fenêtre n'a pas de déclaration"_s};
    const qint64 dsn = Fenetre.Dsn()->Id();
    const QString schema = GetServeurQELPaie()->GetSchemaDsn(Code);
    const auto q = Base(Code).CreerQuery(
        u"SELECT v.CONTRATID, SUM(IF(COALESCE(v.NETVERSESAISI, '') <> '', v.NETVERSESAISI + 0, "
        "v.NETVERSECALC)) AS DSN, (SELECT COALESCE(SUM(l.LB_R_MT_7), 0) FROM BULLETIN b INNER JOIN "
        "LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID AND l.RUB_ID = 9950 WHERE b.CTT_ID = v.CONTRATID AND "
        "b.BUL_DATE_DEB LIKE :DEBUT) AS PAIE FROM `%1`.VERSEMENT v WHERE v.DSNID = :DSN GROUP BY "
        "v.CONTRATID"_s.arg(schema),
        {{u"DEBUT"_s, Periode + u'%'}, {u"DSN"_s, dsn}});
    for (; !q->Eof(); q->Next()) {
        const double declare = q->Fields(1)->AsFloat(), paie = q->Fields(2)->AsFloat();
        if (qAbs(declare - paie) > 0.005)
            ecarts << u"contrat %1 : net déclaré %2, net des bulletins %3"_s.arg(q->Fields(0)->AsString())
                          .arg(declare, 0, 'f', 2)
                          .arg(paie, 0, 'f', 2);
    }
    return ecarts;
}

// The declaration's synthesis printed from its window ("Synthèse", its payments and remunerations
// ticked): every employee the declaration pays, by the payroll base's name, is named in both tables.
QStringList EcartsSyntheseDsn(const QString &Code, TFormDetailDsn &Fenetre)
{
    if (!Fenetre.Dsn() || !Fenetre.XPBitBtnImpSynthese || !Fenetre.XPBitBtnImpSynthese->isVisible() ||
        !Fenetre.XPBitBtnImpSynthese->isEnabled())
        return {};
    QStringList fichiers;
    Traitants() << TTraitant{
        "TFormEditionSyntheseDsn", [&fichiers](QWidget *W) {
            auto &s = *static_cast<TFormEditionSyntheseDsn *>(W);
            for (QCheckBox *c : {s.CheckBoxVersement, s.CheckBoxRemuneration})
                if (c && c->isEnabled() && !c->isChecked())
                    c->click(); // its label, as a click on a box wider than its text may miss it
            s.AfficherEditions = [&fichiers](const QList<TFormEditionSyntheseDsn::TEdition> &E) {
                for (const auto &e : E)
                    fichiers << e.Fichier;
            };
            Cliquer(s.XpBitBtnImprimer);
            Attendre();
        }};
    Cliquer(Fenetre.XPBitBtnImpSynthese);
    Attendre();
    Traitants().clear();
    // Read line by line as printed: the tool's own reading order may take a table column by column, and
    // put the employees' names before the title of the table they are in.
    QString texte;
    for (const QString &f : std::as_const(fichiers))
        if (QFileInfo(f).fileName().startsWith(u"SyntheseDsn"_s))
            texte += TextePdf(f, true).simplified() + u' ';
    const QString qui = u"synthèse de la DSN %1"_s.arg(Fenetre.Dsn()->Id());
    // The payments' table, headed by its net paid, comes before the remunerations' title, its table
    // after it.
    const qsizetype versements = texte.indexOf(u"Net versé"_s);
    const qsizetype remunerations = texte.indexOf(u"Rémunérations"_s, qMax<qsizetype>(versements, 0));
    if (versements < 0 || remunerations < 0)
        return {qui + u" : pas de table des versements et des rémunérations ("_s + fichiers.join(u", "_s) +
                u')'};
    const QString tableVersements = texte.mid(versements, remunerations - versements);
    const QString tableRemunerations = texte.mid(remunerations);
    const auto q = Base(Code).CreerQuery(
        u"SELECT DISTINCT CONCAT(TRIM(s.SAL_NOM_NAISSANCE), ' ', TRIM(s.SAL_PRENOM)) FROM `%1`.VERSEMENT v "
        "INNER JOIN CONTRAT c ON c.CTT_ID = v.CONTRATID INNER JOIN SALARIE s ON s.SAL_ID = c.SAL_ID WHERE "
        "v.DSNID = :DSN"_s.arg(GetServeurQELPaie()->GetSchemaDsn(Code)),
        {{u"DSN"_s, Fenetre.Dsn()->Id()}});
    QStringList ecarts;
    int salaries = 0;
    for (; !q->Eof(); q->Next(), ++salaries) {
        const QString nom = q->Fields(0)->AsString();
        for (const auto &[table, titre] : {std::pair{&tableVersements, u"versements"_s},
                                           std::pair{&tableRemunerations, u"rémunérations"_s}})
            if (!table->contains(nom, Qt::CaseInsensitive))
                ecarts << u"%1 : « %2 » absent de la table des %3"_s.arg(qui, nom, titre);
    }
    if (salaries == 0)
        ecarts << qui + u" : la base ne tient aucun versement de la déclaration"_s;
    return ecarts;
}

namespace {

QByteArray LireFichier(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A generated declaration saved where the user chooses ("Enregistrer Fichier DSN sous…", the save
// dialog given a file of the journey's home) and read back: the file the production wrote, which the
// dossier's store now holds too.
void EnregistrerDeclaration(TGrilleDsn &Grille, const QString &Code, qint64 Id, const QString &Qui,
                            QStringList &Fautes)
{
    const QString qui = Qui + u", suivi DSN %1"_s.arg(Id);
    QMenu *menu = nullptr;
    QAction *enregistrer = EntreeMenuDsn(Grille, u"ID"_s, Id, u"Enregistrer Fichier DSN sous…"_s, menu);
    if (!enregistrer) {
        Fautes << qui + u" : le menu n'offre pas « Enregistrer Fichier DSN sous… »"_s;
        return;
    }
    const QString cible = QDir(QDir::homePath()).filePath(u"DSN_enregistree_%1.dsn"_s.arg(Id));
    QFile::remove(cible);
    bool montre = false;
    Traitants() << TTraitant{"QFileDialog", [&](QWidget *W) {
                                 if (auto *dialogue = qobject_cast<QFileDialog *>(W)) {
                                     montre = true;
                                     dialogue->selectFile(cible);
                                     // selectFile leaves the name field as it is when the field has
                                     // the focus, which depends on when the window got activated: the
                                     // name is then typed in the field, as the user types it.
                                     if (auto *nom = dialogue->findChild<QLineEdit *>(u"fileNameEdit"_s);
                                         nom && dialogue->selectedFiles() != QStringList{cible})
                                         nom->setText(QFileInfo(cible).fileName());
                                     if (dialogue->selectedFiles() != QStringList{cible})
                                         Fautes
                                             << qui + u" : la fenêtre d'enregistrement retient « %1 »"_s.arg(
                                                          dialogue->selectedFiles().join(u", "_s));
                                     // The dialog's own Save: its check that the name is one to write.
                                     QMetaObject::invokeMethod(dialogue, "accept", Qt::DirectConnection);
                                 }
                                 Attendre();
                             }};
    CliquerEntree(*menu, enregistrer);
    Traitants().clear();
    const qint64 dsnId =
        Compter(Code, u"SELECT DSN_ID FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = :ID"_s, {{u"ID"_s, Id}});
    const auto q = Base(Code).CreerQuery(
        u"SELECT DSD_MEMO_COMMENTAIRE FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = :ID"_s, {{u"ID"_s, Id}});
    const QString genere =
        q->IsEmpty() ? QString() : TCommandesDsnTableauBord::FichierGenere(q->Fields(0)->AsString(), dsnId);
    if (!montre) {
        Fautes << qui + u" : la fenêtre d'enregistrement ne s'est pas montrée"_s;
        return;
    }
    const QByteArray enregistre = LireFichier(cible);
    if (enregistre.isEmpty())
        Fautes << qui + u" : rien n'est écrit dans %1"_s.arg(cible);
    else if (genere.isEmpty() || enregistre != LireFichier(genere))
        Fautes << qui + u" : le fichier enregistré n'est pas celui que la production a généré (%1)"_s.arg(
                            genere);
    else if (TVeyClientSuperviseur *frontal = GetServeurQELPaie()->DllVey();
             !frontal || LireFichier(frontal->RecupererDSN(Code, dsnId)) != enregistre)
        Fautes << qui + u" : la GED du dossier ne rend pas le fichier enregistré"_s;
    else
        Journal(qui + u" : « Enregistrer Fichier DSN sous… » écrit %1, relu égal au fichier généré et "
                      "à celui de la GED"_s.arg(QFileInfo(cible).fileName()));
}

// The generated declarations of the dashboard's month, each saved where the user chooses and read back,
// then recorded as the platform accepted them, from the DSN grid's menu ("Modifier l'état de la
// déclaration...", "Acceptée"); each then accepted in the base.
void AccepterDeclarations(TFrameSuperviseurDossier &Vue, const QString &Qui, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier();
    TGrilleDsn &d = *Vue.GrilleDsn();
    QList<qint64> suivis;
    for (int l = 1; l <= d.NbLignesAffichees(); ++l)
        if (d.Valeur(u"ID"_s, l).toLongLong() > 0 && d.Valeur(u"ETAT"_s, l).toInt() == 90)
            suivis << d.Valeur(u"ID"_s, l).toLongLong();
    for (const qint64 id : std::as_const(suivis)) {
        EnregistrerDeclaration(d, code, id, Qui, Fautes);
        QMenu *menu = nullptr;
        QAction *modifier = EntreeMenuDsn(d, u"ID"_s, id, u"Modifier l'état de la déclaration..."_s, menu);
        if (!modifier) {
            Fautes << Qui + u", suivi DSN %1 : le menu n'offre pas « Modifier l'état de la déclaration... »"_s
                                .arg(id);
            continue;
        }
        bool choisi = false;
        Traitants() << TTraitant{"TFormModifEtatDecl", [&](QWidget *W) {
                                     for (QRadioButton *r : W->findChildren<QRadioButton *>())
                                         if (r->text() == u"Acceptée"_s) {
                                             Cliquer(r);
                                             choisi = r->isChecked();
                                         }
                                     if (auto *ok = W->findChild<QAbstractButton *>(u"ButtonOk"_s);
                                         ok && choisi)
                                         Cliquer(ok);
                                     Attendre();
                                 }};
        CliquerEntree(*menu, modifier);
        Traitants().clear();
        if (!choisi)
            Fautes << Qui + u", suivi DSN %1 : la fenêtre « Acceptée » ne s'est pas montrée"_s.arg(id);
        else if (Compter(code, u"SELECT DSD_I_ETAT FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_ID = :ID"_s,
                         {{u"ID"_s, id}}) != 120)
            Fautes << Qui + u", suivi DSN %1 : la déclaration n'est pas acceptée dans la base"_s.arg(id);
    }
}

// The replacement declarations ("03 - déclaration annule et remplace intégral") of the month.
int DeclarationsRemplacement(const QString &Code, const QString &Periode)
{
    return Compter(
        Code, u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND DSD_TYPE = '03'"_s,
        {{u"P"_s, Periode}});
}

// The month's declarations' tracking records (replacements aside) and their states.
QMap<qint64, int> EtatsDeclarations(const QString &Code, const QString &Periode)
{
    const auto q = Base(Code).CreerQuery(u"SELECT DSD_ID, DSD_I_ETAT FROM DONNEES_SUPERVISEUR_DSN WHERE "
                                         "DSD_PERIODE = :P AND DSD_TYPE <> '03' ORDER BY DSD_ID"_s,
                                         {{u"P"_s, Periode}});
    QMap<qint64, int> etats;
    for (; !q->Eof(); q->Next())
        etats.insert(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger());
    return etats;
}

QString TexteEtats(const QMap<qint64, int> &Etats)
{
    QStringList t;
    for (auto it = Etats.cbegin(); it != Etats.cend(); ++it)
        t << u"%1 : %2"_s.arg(it.key()).arg(it.value());
    return t.join(u", "_s);
}

// Each monthly declaration of the month handed out (generated, or accepted since) against its
// establishment's payslips: in its file, every contribution slip (S21.G00.22) totals its aggregated
// contributions (S21.G00.23) and its body is paid that total (S21.G00.20 of the same body); per
// contribution code and base qualifier, the aggregated base and amount are the sums of the payslips' lines
// of its items (bases; employee's plus employer's amounts); the slips' total is the payslips'
// social-security lines' (items 2001 to 2999). Each establishment with payslips in the month has one.
QStringList EcartsCotisationsDsn(const QString &Code, const QString &Periode)
{
    QStringList ecarts;
    const auto montant = [](double V) { return QString::number(V, 'f', 2); };
    for (auto e = Base(Code).CreerQuery(
             u"SELECT c.ETAB_ID, (SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN d WHERE d.ETAB_ID = c.ETAB_ID "
             "AND d.DSD_PERIODE = :P AND d.DSD_TYPE <> '03' AND d.DSD_NATURE = '01' AND d.DSD_I_ETAT IN (90, "
             "120)) FROM BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE b.BUL_DATE_DEB LIKE :D AND "
             "COALESCE(b.BUL_PERIODE_REGUL, '') = '' GROUP BY c.ETAB_ID ORDER BY c.ETAB_ID"_s,
             {{u"P"_s, Periode}, {u"D"_s, Periode + u'%'}});
         !e->Eof(); e->Next())
        if (e->Fields(1)->AsInteger() != 1)
            ecarts << u"établissement %1 : %2 déclaration(s) mensuelle(s) générée(s) pour ses bulletins"_s
                          .arg(e->Fields(0)->AsString(), e->Fields(1)->AsString());
    const auto q = Base(Code).CreerQuery(
        u"SELECT DSD_ID, ETAB_ID, DSN_ID FROM DONNEES_SUPERVISEUR_DSN WHERE DSD_PERIODE = :P AND DSD_TYPE <> "
        "'03' AND DSD_NATURE = '01' AND DSD_I_ETAT IN (90, 120) ORDER BY DSD_ID"_s,
        {{u"P"_s, Periode}});
    TVeyClientSuperviseur *frontal = GetServeurQELPaie()->DllVey();
    for (; !q->Eof(); q->Next()) {
        const QString suivi = u"suivi DSN %1"_s.arg(q->Fields(0)->AsString());
        // The file the dossier's store keeps, the one handed out (saving it checked it is the generated one).
        QString chemin, raison;
        try {
            chemin = frontal ? frontal->RecupererDSN(Code, q->Fields(2)->AsLargeInt()) : QString();
        } catch (const std::exception &e) {
            raison = MessageException(e);
        }
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            ecarts << suivi + u" : la GED du dossier ne rend pas le fichier de la DSN %1 (%2)"_s.arg(
                                  q->Fields(2)->AsString(), raison.simplified());
            continue;
        }
        // The file's blocks read in order: a slip's or a payment's rubrics come sorted, its body first.
        QMap<QString, double> bordereaux, versements, sommesLignes;
        QMap<QString, std::pair<double, double>> parCode; // code/qualifier: base, amount
        QString ops, code, qualifiant;
        double assiette = 0;
        for (const QString &ligne : QString::fromLatin1(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            const QString rubrique = ligne.section(u',', 0, 0), valeur = ligne.section(u'\'', 1, 1);
            if (rubrique == u"S21.G00.20.001"_s || rubrique == u"S21.G00.22.001"_s)
                ops = valeur;
            else if (rubrique == u"S21.G00.20.005"_s)
                versements[ops] += valeur.toDouble();
            else if (rubrique == u"S21.G00.22.005"_s)
                bordereaux[ops] += valeur.toDouble();
            else if (rubrique == u"S21.G00.23.001"_s)
                code = valeur;
            else if (rubrique == u"S21.G00.23.002"_s)
                qualifiant = valeur;
            else if (rubrique == u"S21.G00.23.004"_s)
                assiette = valeur.toDouble();
            else if (rubrique == u"S21.G00.23.005"_s) {
                auto &[b, m] = parCode[code + u'/' + qualifiant];
                b += assiette;
                m += valeur.toDouble();
                sommesLignes[ops] += valeur.toDouble();
                assiette = 0;
            }
        }
        if (bordereaux.isEmpty())
            ecarts << suivi + u" : aucun bordereau de cotisations (S21.G00.22)"_s;
        for (auto it = bordereaux.cbegin(); it != bordereaux.cend(); ++it) {
            if (montant(it.value()) != montant(sommesLignes.value(it.key())))
                ecarts << suivi + u" : bordereau %1 de %2, ses cotisations font %3"_s.arg(
                                      it.key(), montant(it.value()), montant(sommesLignes.value(it.key())));
            if (montant(it.value()) != montant(versements.value(it.key())))
                ecarts << suivi + u" : bordereau %1 de %2, versement de %3"_s.arg(
                                      it.key(), montant(it.value()), montant(versements.value(it.key())));
        }
        // The payslips' side, per item of the month's payslips of the establishment.
        const auto l = Base(Code).CreerQuery(
            u"SELECT l.RUB_ID, SUM(l.LB_R_MT_1), SUM(l.LB_R_MT_3 + l.LB_R_MT_6) FROM BULLETIN b JOIN CONTRAT "
            u"c "
            "ON c.CTT_ID = b.CTT_ID JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE c.ETAB_ID = :E AND "
            "b.BUL_DATE_DEB LIKE :D AND COALESCE(b.BUL_PERIODE_REGUL, '') = '' AND l.RUB_ID BETWEEN 2001 AND "
            "2999 GROUP BY l.RUB_ID"_s,
            {{u"E"_s, q->Fields(1)->AsLargeInt()}, {u"D"_s, Periode + u'%'}});
        QMap<QString, std::pair<double, double>> paie;
        double totalPaie = 0;
        for (; !l->Eof(); l->Next()) {
            const int rubrique = l->Fields(0)->AsInteger();
            totalPaie += l->Fields(2)->AsFloat();
            QString cle = u"rubrique %1 sans code"_s.arg(rubrique);
            for (const CotisationsUrssaf::TCode &c : CotisationsUrssaf::Codes)
                if (c.Rubrique == rubrique)
                    cle = QString::fromUtf16(c.Code) + u'/' + QString::fromUtf16(c.Qualifiant);
            auto &[b, m] = paie[cle];
            b += l->Fields(1)->AsFloat();
            m += l->Fields(2)->AsFloat();
        }
        double totalBordereaux = 0;
        for (double t : std::as_const(bordereaux))
            totalBordereaux += t;
        if (montant(totalBordereaux) != montant(totalPaie))
            ecarts << suivi + u" : bordereaux de %1, lignes de sécurité sociale des bulletins %2"_s.arg(
                                  montant(totalBordereaux), montant(totalPaie));
        QStringList cles = paie.keys() + parCode.keys();
        cles.removeDuplicates();
        for (const QString &cle : std::as_const(cles)) {
            const auto declare = parCode.value(cle), bulletins = paie.value(cle);
            if (montant(declare.first) != montant(bulletins.first) ||
                montant(declare.second) != montant(bulletins.second))
                ecarts << suivi + u" : cotisation %1 déclarée %2 sur %3, bulletins %4 sur %5"_s.arg(
                                      cle, montant(declare.second), montant(declare.first),
                                      montant(bulletins.second), montant(bulletins.first));
        }
    }
    return ecarts;
}

// The month's declarations' contributions checked (EcartsCotisationsDsn), each gap a fault.
void VerifierCotisationsDsn(const QString &Code, const QString &Periode, QStringList &Fautes)
{
    const QString qui = u"%1 %2"_s.arg(Code, Periode);
    const QStringList ecarts = EcartsCotisationsDsn(Code, Periode);
    for (const QString &e : ecarts)
        Fautes << qui + u", "_s + e;
    Journal(
        u"%1 : bordereaux et versements URSSAF contrôlés contre les bulletins (%2 écart(s))"_s.arg(qui).arg(
            ecarts.size()));
}

// The month's declarations brought to the deposit: the stand-in builds those the validation asked for,
// each is then "Valider et générer la DSN..." from the DSN grid's menu, and the stand-in generates it.
void GenererDeclarations(TFenetreSuperviseur &F, TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier(), periode = Vue.PeriodeAffichee();
    const QString qui = u"%1 %2"_s.arg(code, periode);
    if (EtatsDeclarations(code, periode).isEmpty()) {
        Fautes << qui + u" : la validation des bulletins n'a demandé aucune déclaration"_s;
        return;
    }
    if (!PasseProduction(code, Fautes))
        return;
    Rafraichir(F);
    QMap<qint64, int> etats = EtatsDeclarations(code, periode);
    TGrilleDsn &d = *Vue.GrilleDsn();
    for (auto it = etats.cbegin(); it != etats.cend(); ++it) {
        if (it.value() != 30 && it.value() != 50) {
            Fautes << qui +
                          u", suivi DSN %1 : à l'état %2 après la passe de la production"_s.arg(it.key()).arg(
                              it.value());
            continue;
        }
        QMenu *menu = nullptr;
        QAction *valider = EntreeMenuDsn(d, u"ID"_s, it.key(), u"Valider et générer la DSN..."_s, menu);
        if (!valider) {
            Fautes << qui + u", suivi DSN %1 : le menu n'offre pas « Valider et générer la DSN... »"_s.arg(
                                it.key());
            continue;
        }
        CliquerEntree(*menu, valider);
    }
    etats = EtatsDeclarations(code, periode);
    if (std::none_of(etats.cbegin(), etats.cend(), [](int E) { return E == 60; })) {
        Fautes << qui + u" : aucune déclaration validée pour le dépôt (%1)"_s.arg(TexteEtats(etats));
        return;
    }
    if (!PasseProduction(code, Fautes))
        return;
    Rafraichir(F);
    etats = EtatsDeclarations(code, periode);
    if (std::any_of(etats.cbegin(), etats.cend(), [](int E) { return E != 90; }))
        Fautes << qui + u" : déclarations non générées après la passe de la production (%1)"_s.arg(
                            TexteEtats(etats));
}

// The first dossier's declaration of last month, which the demo leaves in error on purpose (its
// ninth employee's NIR carries its key twice), corrected as its README says: the NIR typed back to
// its thirteen digits in the employee's frame, the control then finds no error.
void EtapeDeclarationCorrigee(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const QString code = F.Source().Dossiers(false).value(0).Code;
    TFrameSuperviseurDossier &vue = TableauBord(F, code);
    vue.RevenirPeriodeEnCours();
    if (vue.IndexPeriode() == 0) {
        Fautes << code + u" : pas de mois précédent"_s;
        return;
    }
    vue.PeriodePrecedente();
    Attendre();
    const auto retour = qScopeGuard([&vue] {
        vue.RevenirPeriodeEnCours();
        Attendre();
    });
    TGrilleDsn &g = *vue.GrilleDsn();
    QList<qint64> ids;
    for (int l = 1; l <= g.NbLignesAffichees(); ++l)
        if (g.Valeur(u"DSN_ID"_s, l).toLongLong() > 0)
            ids << g.Valeur(u"DSN_ID"_s, l).toLongLong();
    bool corrige = false;
    for (const qint64 id : std::as_const(ids)) {
        if (corrige)
            break;
        QMenu *menu = nullptr;
        QAction *ouvrir = EntreeMenuDsn(g, u"DSN_ID"_s, id, u"Ouvrir la DSN..."_s, menu);
        if (!ouvrir)
            continue;
        QString resultat;
        Traitants() << TTraitant{
            "TFormDetailDsn", [&](QWidget *W) {
                auto &fenetre = *static_cast<TFormDetailDsn *>(W);
                Attendre();
                const auto cliquer = [&](QTreeWidgetItem *Noeud) {
                    fenetre.TreeViewDecl->scrollToItem(Noeud);
                    QTest::mouseClick(fenetre.TreeViewDecl->viewport(), Qt::LeftButton, {},
                                      fenetre.TreeViewDecl->visualItemRect(Noeud).center());
                    Attendre();
                };
                for (QTreeWidgetItemIterator it(fenetre.TreeViewDecl); *it && !corrige; ++it) {
                    cliquer(*it);
                    for (QLineEdit *nir : fenetre.findChildren<QLineEdit *>(u"EditNIR"_s))
                        if (nir->isVisible() && nir->isEnabled() && !nir->isReadOnly() &&
                            nir->text().trimmed().size() == 15) {
                            Taper(*nir, nir->text().trimmed().left(13), Fautes);
                            corrige = true;
                        }
                }
                if (!corrige || fenetre.TreeViewDecl->topLevelItemCount() == 0)
                    return;
                // Leaving the frame keeps what was typed; the whole declaration
                // is then controlled from its top.
                cliquer(fenetre.TreeViewDecl->topLevelItem(0));
                if (fenetre.XPBitBtnControle && fenetre.XPBitBtnControle->isVisible())
                    Cliquer(fenetre.XPBitBtnControle);
                Attendre();
                resultat = fenetre.LabelResultat ? fenetre.LabelResultat->text() : QString();
                if (fenetre.LabelErreurs)
                    resultat += u" ; "_s + fenetre.LabelErreurs->text();
            }};
        CliquerEntree(*menu, ouvrir);
        Traitants().clear();
        FermerFenetres<TFormDetailDsn>();
        if (corrige && !resultat.contains(u"aucune anomalie détectée"_s) &&
            !resultat.contains(u"Erreurs (0)"_s))
            Fautes << u"%1, DSN %2 corrigée comme le dit le README : le contrôle répond « %3 »"_s.arg(code)
                          .arg(id)
                          .arg(resultat);
    }
    if (!corrige)
        Fautes << u"%1 : aucune déclaration du mois précédent ne porte le NIR trop long à corriger"_s.arg(
            code);
}

} // namespace Parcours
