// The reports: every "Éditions" and "Exportation" entry (editions-exportation,
// editions-etablissements), the figures they print against the payroll base, the payroll data
// extraction and the annual remuneration.
#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "dal/QELQuery.h"
#include "paytools/ihm/FormExtractionDonneesPaie.h"
#include "reports/GenererEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Parcours {

QList<TEditionVue> &EditionsVues()
{
    static QList<TEditionVue> vues;
    return vues;
}

namespace {

// Every establishment with payslips in the period is named in a report that names establishments:
// a report that prints one of them and drops another without a word is wrong.
QStringList EcartsEtablissementsEdition(const QString &Code, const QString &Periode,
                                        const TEditionVue &Edition)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT e.ETAB_MATRICULE, COALESCE(e.ETAB_LIBELLE, ''), COUNT(*) FROM BULLETIN b "
        "INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID "
        "WHERE b.BUL_DATE_DEB LIKE :DEBUT GROUP BY e.ETAB_ID, e.ETAB_MATRICULE, e.ETAB_LIBELLE "
        "ORDER BY e.ETAB_ID"_s,
        {{u"DEBUT"_s, Periode + u'%'}});
    struct TEtab
    {
        QString Matricule, Libelle;
        int Bulletins;
        bool Nomme;
    };
    QList<TEtab> etablissements;
    for (; !q->Eof(); q->Next()) {
        TEtab e{q->Fields(0)->AsString().trimmed(), q->Fields(1)->AsString().trimmed(),
                q->Fields(2)->AsInteger(), false};
        const QRegularExpression mot(u"(^|\\W)%1(\\W|$)"_s.arg(QRegularExpression::escape(e.Matricule)));
        e.Nomme = !e.Matricule.isEmpty() && Edition.Texte.contains(mot);
        etablissements << e;
    }
    QStringList ecarts;
    if (etablissements.size() < 2 ||
        std::none_of(etablissements.cbegin(), etablissements.cend(), [](const TEtab &e) { return e.Nomme; }))
        return ecarts;
    for (const TEtab &e : std::as_const(etablissements))
        if (!e.Nomme)
            ecarts
                << u"%1, « %2 » : l'établissement %3 (%4), %5 bulletin(s) sur la période, n'est pas imprimé "
                   "et l'édition ne dit pas pourquoi"_s.arg(Code, Edition.Titre, e.Matricule, e.Libelle)
                       .arg(e.Bulletins);
    return ecarts;
}

} // namespace

// An amount as the reports print it, and a report's text with its thousands separators taken out, so
// that the two compare.
QString TexteMontant(double Valeur)
{
    return QString::number(Valeur, 'f', 2).replace(u'.', u',');
}

QString SansMilliers(QString Texte)
{
    static const QRegularExpression milliers(u"(\\d)[\\s\\x{00A0}\\x{202F}](?=\\d{3}(\\D|$))"_s);
    return Texte.replace(milliers, u"\\1"_s);
}

namespace {

// The figures a report values from the payroll base, against what it prints: the valued paid leave and
// the provisions (days at the day cost of their period, items 9006 to 9008), the general reduction
// (items 2561 to 2578, with the minimum wage of item 7561 and the salary paid of item 7562). When the
// base holds what they value, every contract's value computed from it must be printed: for the paid
// leave one of its values (per reference period or their sum, as the report's variant adds them), for
// the reduction its amount, minimum wage and salary paid; when the base lacks it, the report must say so.
QStringList EcartsFiguresEdition(const QString &Code, const QString &Periode, const TEditionVue &Edition)
{
    const QString titre = Edition.Titre.toLower();
    const QString texte = SansMilliers(Edition.Texte);
    const bool valorisation = titre.contains(u"valorisation"_s);
    const bool provision = titre.contains(u"provision"_s);
    const bool reduction = titre.contains(u"réduction générale"_s);
    if (!valorisation && !provision && !reduction)
        return {};
    // Per contract, the values the report must print: all of them (reduction) or one (paid leave).
    QMap<qint64, QList<double>> attendues;
    if (reduction) {
        const auto q = Base(Code).CreerQuery(
            u"SELECT b.CTT_ID, -SUM(IF(l.RUB_ID = 7561 OR l.RUB_ID = 7562, 0, l.LB_R_MT_6)), SUM(IF(l.RUB_ID "
            u"= "
            "7561, l.LB_R_MT_6, 0)), SUM(IF(l.RUB_ID = 7562, l.LB_R_MT_6, 0)) FROM BULLETIN b INNER JOIN "
            "LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE b.BUL_DATE_DEB LIKE :P AND l.RUB_ID IN (2561, "
            "2563, "
            "2571, 2573, 2577, 2578, 7561, 7562) GROUP BY b.CTT_ID"_s,
            {{u"P"_s, Periode + u'%'}});
        for (; !q->Eof(); q->Next())
            if (q->Fields(1)->AsFloat() != 0)
                attendues[q->Fields(0)->AsLargeInt()] = {q->Fields(1)->AsFloat(), q->Fields(2)->AsFloat(),
                                                         q->Fields(3)->AsFloat()};
        if (attendues.isEmpty() && !texte.contains(u"Aucun montant"_s))
            return {u"%1, « %2 » : aucune réduction sur les bulletins de %3 et l'édition ne le dit pas"_s.arg(
                Code, Edition.Titre, Periode)};
    } else {
        // Per contract and reference period (in progress, N, N-1): days acquired, taken, day cost.
        struct TJours
        {
            double Acquis = 0, Pris = 0, Cout = 0;
        };
        QHash<qint64, std::array<TJours, 3>> contrats;
        const auto q = Base(Code).CreerQuery(
            u"SELECT b.CTT_ID, l.RUB_ID, COALESCE(l.LB_R_MT_1, 0), COALESCE(l.LB_R_MT_2, 0), "
            "COALESCE(l.LB_R_MT_10, 0) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID "
            "WHERE b.BUL_DATE_DEB LIKE :P AND l.RUB_ID IN (9006, 9007, 9008, 9953, 9963, 9973)"_s,
            {{u"P"_s, Periode + u'%'}});
        bool jours = false;
        for (; !q->Eof(); q->Next()) {
            const int rub = q->Fields(1)->AsInteger();
            const int x = rub == 9008 || rub == 9973 ? 0 : rub == 9007 || rub == 9953 ? 1 : 2;
            TJours &j = contrats[q->Fields(0)->AsLargeInt()][x];
            if (rub < 9900)
                j.Cout = q->Fields(4)->AsFloat();
            else {
                j.Acquis = q->Fields(2)->AsFloat();
                j.Pris = q->Fields(3)->AsFloat();
                jours = jours || j.Acquis != 0 || j.Pris != 0;
            }
        }
        for (auto it = contrats.cbegin(); it != contrats.cend(); ++it) {
            QList<double> valeurs;
            double total = 0;
            for (const TJours &j : it.value()) {
                const double valeur =
                    provision ? std::round((j.Acquis - j.Pris) * j.Cout * 100) / 100 : j.Acquis * j.Cout;
                total += valeur;
                if (valeur != 0)
                    valeurs << valeur;
            }
            if (total != 0)
                attendues[it.key()] = valeurs << total;
        }
        if (jours && attendues.isEmpty() && !texte.contains(u"sans coût journalier"_s))
            return {u"%1, « %2 » : des jours de congés sans coût journalier sur les bulletins de %3 et "
                    "l'édition ne le dit pas"_s.arg(Code, Edition.Titre, Periode)};
    }
    QStringList ecarts;
    const auto imprime = [&](double V) { return texte.contains(TexteMontant(V)); };
    for (auto it = attendues.cbegin(); it != attendues.cend(); ++it) {
        const QList<double> &v = it.value();
        if (reduction ? std::all_of(v.cbegin(), v.cend(), imprime)
                      : std::any_of(v.cbegin(), v.cend(), imprime))
            continue;
        QStringList montants;
        for (const double m : v)
            montants << TexteMontant(m);
        ecarts << u"%1, « %2 », contrat %3 : %4 de la base pour %5 non imprimé(s) (%6)"_s.arg(
            Code, Edition.Titre, QString::number(it.key()),
            reduction ? u"les montants"_s : u"aucun montant"_s, Periode, montants.join(u", "_s));
    }
    return ecarts;
}

// An amount as a report prints it ("1 627,21", "-359,78"), or NaN for any other text.
double MontantImprime(const QString &Texte)
{
    static const QRegularExpression montant(u"^-?\\d{1,3}([\\s\\x{00A0}\\x{202F}]?\\d{3})*(,\\d+)?$"_s);
    const QString t = Texte.trimmed();
    if (!montant.match(t).hasMatch())
        return std::nan("");
    return SansMilliers(t)
        .remove(QRegularExpression(u"[\\s\\x{00A0}\\x{202F}]"_s))
        .replace(u',', u'.')
        .toDouble();
}

// The tax sheet, one page per establishment: each row's total is the sum of its months; the gross's
// and the deductions' details add up to their "TOTAL" rows; the gross, deductions and net to pay of the
// year are the payroll base's (items 2000 to 2009, 5000 and the net to pay of item 9950).
QStringList EcartsFicheFiscale(const QString &Code, const QString &Periode, const TEditionVue &Edition)
{
    if (!Edition.Titre.startsWith(u"Fiche fiscale"_s))
        return {};
    QStringList ecarts;
    const auto base = [&](const QString &Etab, const QString &Rubriques, const QString &Colonne) {
        const auto q = Base(Code).CreerQuery(
            u"SELECT COALESCE(SUM(l.%1), 0) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = "
            u"b.BUL_ID "
            "INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID "
            "WHERE e.ETAB_MATRICULE = :E AND b.BUL_DATE_DEB LIKE :A AND l.RUB_ID %2"_s.arg(Colonne,
                                                                                           Rubriques),
            {{u"E"_s, Etab}, {u"A"_s, Periode.left(4) + u'%'}});
        return q->Fields(0)->AsFloat();
    };
    int pages = 0;
    for (const QString &page : Edition.Texte.split(u'\f')) {
        const QStringList lignes = page.split(u'\n');
        const qsizetype e = lignes.indexOf(u"Etablissement "_s);
        if (e < 0 || e + 1 >= lignes.size())
            continue;
        ++pages;
        const QString etab = lignes.at(e + 1).section(u' ', 0, 0);
        const QString qui = u"%1, « %2 », établissement %3"_s.arg(Code, Edition.Titre, etab);
        // The rows in print order: label, then the total and the months not blank.
        QList<std::pair<QString, QList<double>>> rangs;
        for (qsizetype i = e + 2; i < lignes.size(); ++i) {
            const double v = MontantImprime(lignes.at(i));
            if (!std::isnan(v) && !rangs.isEmpty())
                rangs.last().second << v;
            else if (std::isnan(v))
                rangs.append({lignes.at(i).trimmed(), {}});
        }
        const auto total = [](const std::pair<QString, QList<double>> &R) { return R.second.value(0); };
        const auto egal = [](double A, double B) { return std::abs(A - B) < 0.005; };
        for (const auto &r : std::as_const(rangs)) {
            double mois = 0;
            for (qsizetype m = 1; m < r.second.size(); ++m)
                mois += r.second.at(m);
            if (r.second.size() > 1 && !egal(mois, total(r)))
                ecarts << u"%1 : « %2 » totalise %3, ses mois %4"_s.arg(qui, r.first, TexteMontant(total(r)),
                                                                        TexteMontant(mois));
        }
        // A block's details (the rows between its heading and its "TOTAL") add up to that TOTAL.
        for (const auto &[bloc, details, rubriques, colonne] :
             {std::tuple{u"BRUT"_s,
                         QStringList{u"Sal. de base"_s, u"HR struct."_s, u"Av. en nature"_s, u"Autres"_s},
                         u"BETWEEN 2000 AND 2009"_s, u"LB_R_MT_3"_s},
              std::tuple{u"RETENUES"_s, QStringList(), u"= 5000"_s, u"LB_R_MT_3"_s}}) {
            qsizetype i = 0;
            while (i < rangs.size() && rangs.at(i).first != bloc)
                ++i;
            double somme = 0;
            for (++i; i < rangs.size() && rangs.at(i).first != u"TOTAL"_s; ++i)
                if (details.isEmpty() || details.contains(rangs.at(i).first))
                    somme += total(rangs.at(i));
            if (i >= rangs.size()) {
                ecarts << u"%1 : pas de ligne « TOTAL » sous « %2 »"_s.arg(qui, bloc);
                continue;
            }
            if (!egal(somme, total(rangs.at(i))))
                ecarts << u"%1 : le détail de « %2 » fait %3, son total %4"_s.arg(
                    qui, bloc, TexteMontant(somme), TexteMontant(total(rangs.at(i))));
            const double attendu = base(etab, rubriques, colonne);
            if (!egal(attendu, total(rangs.at(i))))
                ecarts << u"%1 : « TOTAL » de « %2 » %3, la base de paie %4"_s.arg(
                    qui, bloc, TexteMontant(total(rangs.at(i))), TexteMontant(attendu));
        }
        const auto net = std::find_if(rangs.cbegin(), rangs.cend(),
                                      [](const auto &R) { return R.first == u"NET A PAYER"_s; });
        const double attenduNet = base(etab, u"= 9950"_s, u"LB_R_MT_7"_s);
        if (net == rangs.cend() || !egal(total(*net), attenduNet))
            ecarts << u"%1 : « NET A PAYER » %2, le net à payer de la base %3"_s.arg(
                qui, net == rangs.cend() ? u"absent"_s : TexteMontant(total(*net)), TexteMontant(attenduNet));
    }
    if (pages == 0)
        ecarts << u"%1, « %2 » : aucune page d'établissement"_s.arg(Code, Edition.Titre);
    return ecarts;
}

// The payroll data extraction of the period: each employee's "Net à payer" (item 9950's employee
// amount, as the user picks it) is the net to pay of the employee's payslips of the period in the
// payroll base (item 9950's seventh amount), never the footer's gross.
QStringList EcartsExtraction(const QString &Code, const QString &Periode,
                             const ExtractionDonneesPaie::TExtraction &Extraction, const QString &Colonne)
{
    QMap<QString, double> extraits, attendus;
    TDataSet *r = Extraction.Resultat();
    if (!r || !r->FindField(Colonne))
        return {u"%1, extraction : pas de colonne « Net à payer »"_s.arg(Code)};
    for (r->First(); !r->Eof(); r->Next())
        extraits[r->FieldByName(u"SAL_MATRICULE"_s)->AsString().trimmed()] +=
            r->FieldByName(Colonne)->AsFloat();
    const auto q = Base(Code).CreerQuery(
        u"SELECT s.SAL_MATRICULE, SUM(l.LB_R_MT_7) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = "
        "b.BUL_ID AND l.RUB_ID = 9950 INNER JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID INNER JOIN SALARIE s ON "
        "s.SAL_ID = c.SAL_ID WHERE b.BUL_DATE_DEB LIKE :P GROUP BY s.SAL_MATRICULE"_s,
        {{u"P"_s, Periode + u'%'}});
    for (; !q->Eof(); q->Next())
        attendus[q->Fields(0)->AsString().trimmed()] = q->Fields(1)->AsFloat();
    QStringList ecarts;
    for (auto it = attendus.cbegin(); it != attendus.cend(); ++it)
        if (std::abs(extraits.value(it.key()) - it.value()) >= 0.005)
            ecarts
                << u"%1 %2, extraction, salarié %3 : « Net à payer » %4, le net à payer de ses bulletins %5"_s
                       .arg(Code, Periode, it.key(), TexteMontant(extraits.value(it.key())),
                            TexteMontant(it.value()));
    for (auto it = extraits.cbegin(); it != extraits.cend(); ++it)
        if (!attendus.contains(it.key()) && std::abs(it.value()) >= 0.005)
            ecarts << u"%1 %2, extraction, salarié %3 : « Net à payer » %4 sans bulletin de la période"_s.arg(
                Code, Periode, it.key(), TexteMontant(it.value()));
    if (attendus.isEmpty())
        ecarts << u"%1 %2 : aucun net à payer dans la base pour l'extraction"_s.arg(Code, Periode);
    return ecarts;
}

// Every entry of a menu and of its submenus, with the dialogs' default answers.
void ParcourirMenu(TFrameSuperviseurDossier &Vue, QMenu &Menu, const QStringList &Saufs, QStringList &Fautes)
{
    Q_EMIT Menu.aboutToShow();
    for (QAction *a : Menu.actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || Saufs.contains(Libelle(a)))
            continue;
        if (a->menu()) {
            ParcourirMenu(Vue, *a->menu(), Saufs, Fautes);
            continue;
        }
        Journal(u"entrée « %1 »"_s.arg(Libelle(a)));
        const int avant = int(Erreurs().size());
        const qsizetype editions = EditionsVues().size();
        a->trigger();
        Attendre();
        for (const QString &e : Erreurs().mid(avant))
            Fautes << u"%1, « %2 » : %3"_s.arg(Vue.CodeDossier(), Libelle(a), e);
        // The reports it showed, against the payslips of each establishment.
        for (qsizetype i = editions; i < EditionsVues().size(); ++i) {
            TEditionVue vue = EditionsVues().at(i);
            if (vue.Titre.isEmpty())
                vue.Titre = Libelle(a);
            Fautes += EcartsEtablissementsEdition(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
            Fautes += EcartsFiguresEdition(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
            Fautes += EcartsFicheFiscale(Vue.CodeDossier(), Vue.PeriodeAffichee(), vue);
        }
        // The previews and windows it left open, as the user closes them before the next one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != Vue.window() && !w->inherits("QMenu"))
                w->close();
        Attendre();
    }
}

// The paid-leave reports' dialog, which prints nothing until establishments are chosen: its filters
// opened, every establishment ticked, then "Valider" with its other choices as it proposes them.
TTraitant TraitantCongesPayes()
{
    return {"TFormParamsEditionCP", [](QWidget *W) {
                Traitants() << TTraitant{"TFormFiltreEdition", [](QWidget *F) {
                                             auto &filtre = *static_cast<TFormFiltreEdition *>(F);
                                             for (int i = 0; i < filtre.Etabs()->count(); ++i)
                                                 if (!filtre.Etabs()->Checked(i))
                                                     filtre.Etabs()->Toggle(i);
                                             filtre.ButtonValiderClick();
                                         }};
                for (QPushButton *b : W->findChildren<QPushButton *>())
                    if (b->text() == u"&Tris && filtres"_s) {
                        Cliquer(b);
                        break;
                    }
                static_cast<TFormParamsEditionCP *>(W)->ButtonValiderClick();
            }};
}

// The "Éditions" menu gone through, the paid-leave reports' establishments chosen.
void ParcourirEditions(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    for (int i = 0; i < 3; ++i)
        Traitants() << TraitantCongesPayes();
    ParcourirMenu(Vue, *Vue.MenuEditions(), {}, Fautes);
    Traitants().clear();
}

// A CSV line of the reports' exports: ";" between values, a value holding one quoted.
QStringList ValeursCsv(const QString &Ligne)
{
    QStringList valeurs;
    QString v;
    bool guillemets = false;
    for (qsizetype i = 0; i < Ligne.size(); ++i) {
        const QChar c = Ligne.at(i);
        if (c == u'"' && guillemets && i + 1 < Ligne.size() && Ligne.at(i + 1) == u'"') {
            v += c;
            ++i;
        } else if (c == u'"') {
            guillemets = !guillemets;
        } else if (c == u';' && !guillemets) {
            valeurs << v;
            v.clear();
        } else
            v += c;
    }
    return valeurs << v;
}

double NombreCsv(const QString &Texte)
{
    return QString(Texte).remove(u' ').replace(u',', u'.').toDouble();
}

// A report of the "Éditions" menu over the last three months, as a user asks it in its dialog ("3
// derniers mois"), first in the preview, then exported as CSV: the preview's text and the CSV's lines.
struct TEditionEtExport
{
    QString Apercu;
    QStringList Lignes;
    QDate Debut, Fin;
};

TEditionEtExport ApercuEtExport(TFrameSuperviseurDossier &Vue, const QString &Titre, QStringList &Fautes)
{
    TEditionEtExport r;
    QAction *entree = EntreeMenu(*Vue.MenuEditions(), Titre);
    if (!entree) {
        Fautes << u"%1 : pas d'entrée « %2 » dans le menu « Éditions »"_s.arg(Vue.CodeDossier(), Titre);
        return r;
    }
    QTemporaryDir dossier;
    const auto choisir = DialoguesEditions::ChoisirDossier();
    DialoguesEditions::ChoisirDossier() = [&dossier](QWidget *) { return dossier.path(); };
    const auto retablir = qScopeGuard([&] {
        DialoguesEditions::ChoisirDossier() = choisir;
        Traitants().clear();
    });
    for (const bool csv : {false, true}) {
        Traitants() << TTraitant{"TFormParamsEdition", [&r, csv](QWidget *W) {
                                     auto &f = *static_cast<TFormParamsEdition *>(W);
                                     f.RadioPeriode(2)->setChecked(true);
                                     f.RadioButtonPerClick();
                                     r.Debut = f.DateTimePickerPerDeb->date();
                                     r.Fin = f.DateTimePickerPerFin->date();
                                     (csv ? f.FormatCSV : f.FormatApercu)->setChecked(true);
                                     f.ButtonValiderClick();
                                 }};
        const qsizetype vues = EditionsVues().size();
        TGenererEditionGen::FichiersCSVEcrits().clear();
        entree->trigger();
        Attendre();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != Vue.window() && !w->inherits("QMenu"))
                w->close();
        Attendre();
        if (!csv) {
            for (qsizetype i = vues; i < EditionsVues().size(); ++i)
                r.Apercu += SansMilliers(EditionsVues().at(i).Texte);
            continue;
        }
        const QStringList fichiers = TGenererEditionGen::FichiersCSVEcrits();
        QFile f(fichiers.value(0));
        if (fichiers.size() != 1 || !f.open(QIODevice::ReadOnly)) {
            Fautes << u"%1, « %2 » : l'export CSV n'a écrit aucun fichier"_s.arg(Vue.CodeDossier(), Titre);
            return r;
        }
        QString texte = QString::fromUtf8(f.readAll());
        if (texte.startsWith(QChar(0xFEFF)))
            texte.remove(0, 1);
        r.Lignes = texte.split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
    if (r.Apercu.isEmpty())
        Fautes << u"%1, « %2 » : l'aperçu n'a rien montré"_s.arg(Vue.CodeDossier(), Titre);
    return r;
}

// The net paid over a period, from the payroll base: item 9950's seventh amount.
double NetPayeBase(const QString &Code, const QDate &Debut, const QDate &Fin)
{
    const auto q = Base(Code).CreerQuery(
        u"SELECT COALESCE(SUM(l.LB_R_MT_7), 0) FROM BULLETIN b INNER JOIN LIGNE_BULLETIN l ON l.BUL_ID = "
        "b.BUL_ID AND l.RUB_ID = 9950 WHERE b.BUL_DATE_DEB >= :D AND b.BUL_DATE_FIN <= :F"_s,
        {{u"D"_s, Debut.toString(u"yyyyMMdd"_s)},
         {u"F"_s, QDate(Fin.year(), Fin.month(), Fin.daysInMonth()).toString(u"yyyyMMdd"_s)}});
    return q->Fields(0)->AsFloat();
}

// The CSV exports carry the figures their preview prints. The payments state over three months: each
// row's net pay is printed in the preview, its months add up to it, the rows to the base's net paid,
// and the heading names the three months; the pay journal: every figure of a row is printed in the
// preview, its net paid adds up to the base's, its header as the preview's headings.
void VerifierExportsCsv(TFrameSuperviseurDossier &Vue, QStringList &Fautes)
{
    const QString code = Vue.CodeDossier();
    const qsizetype fautes = Fautes.size();
    const QLocale fr(QLocale::French, QLocale::France);
    {
        const QString titre = u"Etat des paiements"_s;
        const TEditionEtExport e = ApercuEtExport(Vue, titre, Fautes);
        const QString qui = u"%1, « %2 » du %3 au %4"_s.arg(code, titre, e.Debut.toString(u"dd/MM/yyyy"_s),
                                                            e.Fin.toString(u"dd/MM/yyyy"_s));
        const QString periode =
            u" De "_s + fr.toString(e.Debut, u"MMMM yyyy"_s) + u" à "_s + fr.toString(e.Fin, u"MMMM yyyy"_s);
        if (!e.Apercu.isEmpty() && !e.Apercu.contains(periode))
            Fautes << qui + u" : l'en-tête ne nomme pas la période (« %1 » attendu)"_s.arg(periode.trimmed());
        const QStringList entete = ValeursCsv(e.Lignes.value(0));
        if (!e.Lignes.isEmpty() && entete.value(entete.size() - 1) != u"Net à payer"_s)
            Fautes << qui + u" : l'export n'a pas de colonne « Net à payer » (%1)"_s.arg(e.Lignes.value(0));
        const qsizetype premierMois = entete.indexOf(u"Net à payer "_s + e.Debut.toString(u"MM/yyyy"_s));
        double total = 0;
        for (qsizetype i = 1; i < e.Lignes.size() && entete.last() == u"Net à payer"_s; ++i) {
            const QStringList v = ValeursCsv(e.Lignes.at(i));
            const double net = NombreCsv(v.value(v.size() - 1));
            total += net;
            if (!e.Apercu.contains(TexteMontant(net)))
                Fautes << qui + u", ligne %1 : net à payer %2 non imprimé dans l'aperçu"_s.arg(i).arg(
                                    TexteMontant(net));
            if (premierMois < 0)
                continue;
            double mois = 0;
            for (qsizetype c = premierMois; c < v.size() - 1; ++c)
                mois += NombreCsv(v.at(c));
            if (std::abs(mois - net) >= 0.005)
                Fautes << qui + u", ligne %1 : les mois font %2, le net à payer %3"_s.arg(i).arg(
                                    TexteMontant(mois), TexteMontant(net));
        }
        if (premierMois < 0 && e.Debut.month() != e.Fin.month())
            Fautes << qui + u" : l'export n'a pas de colonne par mois"_s;
        const double base = NetPayeBase(code, e.Debut, e.Fin);
        if (std::abs(total - base) >= 0.005)
            Fautes << qui + u" : l'export fait %1 de net à payer, les bulletins %2"_s.arg(TexteMontant(total),
                                                                                          TexteMontant(base));
    }
    {
        const QString titre = u"Journal des salaires"_s;
        const TEditionEtExport e = ApercuEtExport(Vue, titre, Fautes);
        const QString qui = u"%1, « %2 » du %3 au %4"_s.arg(code, titre, e.Debut.toString(u"dd/MM/yyyy"_s),
                                                            e.Fin.toString(u"dd/MM/yyyy"_s));
        const QStringList entete = ValeursCsv(e.Lignes.value(0));
        if (e.Lignes.value(0).contains(u"  "_s))
            Fautes << qui + u" : l'en-tête de l'export a des doubles espaces"_s;
        // The cells follow the identity: establishment, name, number, dates.
        const qsizetype premiereCellule = entete.indexOf(u"Heures"_s);
        const qsizetype net = entete.indexOf(u"Net à Payer"_s);
        double total = 0;
        for (qsizetype i = 1; i < e.Lignes.size() && premiereCellule > 0; ++i) {
            const QStringList v = ValeursCsv(e.Lignes.at(i));
            total += NombreCsv(v.value(net));
            for (qsizetype c = premiereCellule; c < v.size(); ++c)
                if (const double x = NombreCsv(v.at(c)); x != 0 && !e.Apercu.contains(TexteMontant(x)))
                    Fautes << qui + u", ligne %1 : « %2 » %3 non imprimé dans l'aperçu"_s.arg(i).arg(
                                        entete.value(c), TexteMontant(x));
        }
        if (premiereCellule <= 0 || net < 0)
            Fautes << qui + u" : l'export n'a pas les colonnes de l'aperçu (%1)"_s.arg(e.Lignes.value(0));
        const double base = NetPayeBase(code, e.Debut, e.Fin);
        if (std::abs(total - base) >= 0.005)
            Fautes << qui + u" : l'export fait %1 de net à payer, les bulletins %2"_s.arg(TexteMontant(total),
                                                                                          TexteMontant(base));
    }
    if (Fautes.size() == fautes)
        Journal(code + u" : les exports CSV de l'état des paiements et du journal des salaires portent les "
                       "chiffres de leur aperçu"_s);
}

} // namespace

// "Rémunération annuelle" of the displayed year, as a user runs it from the "Éditions" menu, the first
// establishment chosen when the dossier has several: no box (neither "Aucune information à imprimer" nor
// a failure), and one report per employee of the establishment paid in the year, which prints for each
// month of his payslips their gross, taxable net and net paid (items 2000, 5100 and 9950's amount 7) in
// its row, one after the other.
void VerifierRemunerationAnnuelle(TFenetreSuperviseur &F, const QString &Code, QStringList &Fautes)
{
    TFrameSuperviseurDossier &vue = TableauBord(F, Code);
    const QString annee = vue.PeriodeAffichee().left(4);
    const QString qui = u"%1, « Rémunération annuelle » %2"_s.arg(Code, annee);
    QAction *entree = EntreeMenu(*vue.MenuEditions(), u"Rémunération annuelle"_s);
    if (!entree) {
        Fautes << qui + u" : pas d'entrée dans le menu « Éditions »"_s;
        return;
    }
    QString etab;
    Traitants() << TTraitant{"TFormChoixListe", [&](QWidget *W) {
                                 auto &fenetre = *static_cast<TFormChoixListe *>(W);
                                 etab = fenetre.Valeur().section(u' ', 0, 0);
                                 Cliquer(fenetre.BoutonOk);
                             }};
    // The reports' texts, read from their files as they go to the preview.
    QStringList textes;
    TGestionDsnCom &com = *TGestionDsnCom::GetInstance();
    const auto afficher = com.AfficherEditions;
    com.AfficherEditions = [&](const QList<TParamEdition> &Editions, bool Eclater,
                               TClientEditionDsn &Client) {
        for (const TParamEdition &e : Editions)
            textes << SansMilliers(TextePdf(e.Fichier)).simplified();
        if (afficher)
            afficher(Editions, Eclater, Client);
    };
    const auto oubli = qScopeGuard([&] {
        Traitants().clear();
        com.AfficherEditions = afficher;
    });
    const qsizetype vus = Dialogues().size(), fautes = Fautes.size();
    entree->trigger();
    Attendre();
    // The boxes only: the preview is a dialog of its own.
    for (qsizetype i = vus; i < Dialogues().size(); ++i)
        if (const TDialogue &d = Dialogues().at(i);
            QStringList{u"Avertissement"_s, u"Information"_s, u"Erreur"_s, u"Échec"_s}.contains(d.Titre))
            Fautes << qui + u" : « %1 » %2"_s.arg(d.Titre, d.Texte.simplified());
    // Each report by the employee it names.
    static const QRegularExpression matricule(u"\\(matricule ([^,)]+)"_s);
    QHash<QString, QString> imprimes;
    for (const QString &t : std::as_const(textes))
        imprimes.insert(matricule.match(t).captured(1), t);
    // Per employee of the establishment, his payslips' months of the year up to the displayed one: a
    // payslip of the next month, calculated before the close, is declared with that month.
    QMap<QString, QList<std::pair<QString, QString>>> attendues;
    for (auto q = Base(Code).CreerQuery(
             u"SELECT s.SAL_MATRICULE, SUBSTR(b.BUL_DATE_DEB, 1, 6), SUM(IF(l.RUB_ID = 2000, l.LB_R_MT_3, "
             u"0)), "
             "SUM(IF(l.RUB_ID = 5100, l.LB_R_MT_3, 0)), SUM(IF(l.RUB_ID = 9950, l.LB_R_MT_7, 0)) FROM "
             "BULLETIN b JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN SALARIE s ON s.SAL_ID = c.SAL_ID JOIN "
             "ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID JOIN LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID WHERE "
             "b.BUL_DATE_DEB LIKE :A AND SUBSTR(b.BUL_DATE_DEB, 1, 6) <= :P AND (e.ETAB_MATRICULE = :E OR "
             ":TOUS = 1) AND COALESCE(b.BUL_PERIODE_REGUL, '') = '' GROUP BY s.SAL_MATRICULE, "
             "SUBSTR(b.BUL_DATE_DEB, 1, 6) ORDER BY 1, 2"_s,
             {{u"A"_s, annee + u'%'},
              {u"P"_s, vue.PeriodeAffichee()},
              {u"E"_s, etab},
              {u"TOUS"_s, etab.isEmpty() ? 1 : 0}});
         !q->Eof(); q->Next()) {
        const QString mois = q->Fields(1)->AsString();
        attendues[q->Fields(0)->AsString()] << std::pair{
            mois.mid(4, 2) + u'/' + mois.left(4),
            u"%1 %2 %3"_s.arg(TexteMontant(q->Fields(2)->AsFloat()), TexteMontant(q->Fields(3)->AsFloat()),
                              TexteMontant(q->Fields(4)->AsFloat()))};
    }
    if (textes.size() != attendues.size())
        Fautes << qui + u", établissement « %1 » : %2 édition(s) pour %3 salarié(s) payé(s) dans l'année"_s
                            .arg(etab)
                            .arg(textes.size())
                            .arg(attendues.size());
    for (auto it = attendues.cbegin(); it != attendues.cend(); ++it) {
        const QString salarie = u"%1, matricule %2"_s.arg(qui, it.key());
        if (!imprimes.contains(it.key())) {
            Fautes << salarie + u" : aucune édition"_s;
            continue;
        }
        const QString &texte = imprimes.value(it.key());
        for (const auto &[mois, montants] : it.value())
            if (!texte.contains(mois) || !texte.contains(montants))
                Fautes << salarie +
                              u" : le mois %1 des bulletins (brut, net fiscal, net versé : %2) n'est pas "
                              "imprimé"_s.arg(mois, montants);
    }
    if (Fautes.size() == fautes)
        Journal(qui + u" : %1 salarié(s), les mois de leurs bulletins imprimés"_s.arg(attendues.size()));
    else
        Journal(qui + u", textes imprimés :\n"_s + textes.join(u"\n----\n"_s));
}

void EtapeEditionsExportation(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const QString code = F.Source().Dossiers(false).value(0).Code;
    TFrameSuperviseurDossier &vue = TableauBord(F, code);
    ParcourirEditions(vue, Fautes);
    VerifierExportsCsv(vue, Fautes);
    const QString colonne = u"9950_LB_R_MT_3"_s;
    bool extrait = false;
    // The extraction's bounds as the window proposes them (every establishment and employee, the
    // month), then its columns: the user adds the net to pay's line; its result is read as it shows.
    Traitants() << TTraitant{"TFormExtractionDonneesPaie",
                             [](QWidget *W) {
                                 if (auto *ok = W->findChild<QAbstractButton *>(u"BoutonOK"_s))
                                     Cliquer(ok);
                             }}
                << TTraitant{"TFormInformationsExtractionDonneesPaie",
                             [colonne](QWidget *W) {
                                 auto &colonnes = *static_cast<TFormInformationsExtractionDonneesPaie *>(W);
                                 colonnes.AjouterLignesBulletin({colonne + u"=Net à payer"_s});
                                 colonnes.Valider();
                             }}
                << TTraitant{"TFormRecapExtractionDonneesPaie", [&](QWidget *W) {
                                 extrait = true;
                                 Fautes += EcartsExtraction(
                                     code, vue.PeriodeAffichee(),
                                     static_cast<TFormRecapExtractionDonneesPaie *>(W)->Extraction(),
                                     colonne);
                             }};
    // The backup is the step below's, with the path typed; the import windows are the tour's.
    ParcourirMenu(vue, *vue.MenuExportation(), {u"Sauvegarde dossier..."_s}, Fautes);
    Traitants().clear();
    if (!extrait)
        Fautes << code + u" : l'extraction des données de paie n'a montré aucun résultat"_s;
}

// The reports of a dossier of several establishments, each establishment's payslips in each.
void EtapeEditionsEtablissements(TFenetreSuperviseur &F, QStringList &Fautes)
{
    const QString premier = F.Source().Dossiers(false).value(0).Code;
    for (const TDossierListe &d : F.Source().Dossiers(false))
        if (d.Code != premier && EtablissementsVus().contains(d.Code)) {
            TFrameSuperviseurDossier &vue = TableauBord(F, d.Code);
            ParcourirEditions(vue, Fautes);
            return;
        }
    Journal(u"aucun autre dossier de plusieurs établissements"_s);
}

} // namespace Parcours
