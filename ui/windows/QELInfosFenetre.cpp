/*
 * Keeps control values as text pairs in one database row per window class, and offers a few window
 * helpers that share none of that data. Saving goes from the control's text through a read of the
 * whole row and a change to one pair to a rewrite of the row; restoring starts with the same read
 * and ends in the control's setter. Nothing is cached between calls, so each save or restore goes
 * back to the database. A value is tied to its control by object name, so renaming a control or
 * its window class loses what was stored for it.
 */
#include "ui/windows/QELInfosFenetre.h"

#include "base/Conversions.h"
#include "base/QELBooleen.h"
#include "base/QELException.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "platform/dataset/QELValSQL.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace QELInfosFenetre {

namespace {

// The statements below spell the table name out themselves; this constant serves the existence
// tests and an error text, so a rename has to touch both.
const QString Table = u"INFOS_FENETRE"_s;

QString Fonction(const QString &methode)
{
    return u"QELInfosFenetre."_s + methode + u"()"_s;
}

// className() gives the nearest class declared with Q_OBJECT: a window subclass without that macro
// shares the row of its base class.
QString NomClasse(const QWidget *fenetre)
{
    return QString::fromLatin1(fenetre->metaObject()->className());
}

// A text value as the data layer's statement builders write it: between single quotes, which every
// engine reads as a text (SQLite would take a double-quoted text naming a column for that column) and
// the MySQL engine escapes.
QString Litteral(const QString &valeur)
{
    return QELValSQL::ValeurChamp(ftString, valeur);
}

// The caller owns the query and frees it by leaving scope. champs enters the statement as it is,
// so it must hold column names.
std::unique_ptr<TQELQuery> Lire(const QString &Base, const QString &champs, QWidget *Fenetre)
{
    // One arg() call fills both places at once, so a "%1" inside a value is not taken for a
    // placeholder.
    return std::unique_ptr<TQELQuery>(QELBdd::CreerRequete(
        Base,
        u"SELECT %1 FROM INFOS_FENETRE WHERE IF_FENETRE = %2"_s.arg(champs, Litteral(NomClasse(Fenetre))),
        true));
}

// --- The pairs of IF_INFO, as comma-text ---

bool AGuillemeter(const QString &element)
{
    // ";" too: unquoted, it would read back as a separator and cut the value.
    for (const QChar c : element)
        if (c <= u' ' || c == u'"' || c == u',' || c == u';')
            return true;
    return false;
}

// Only items that need it are quoted: Nom=Jean Paul and Age=5 give "Nom=Jean Paul",Age=5. A quote
// inside a quoted item is doubled.
QString EcrireTexteVirgules(const QStringList &elements)
{
    QStringList sortie;
    for (const QString &e : elements) {
        if (AGuillemeter(e))
            sortie << u'"' + QString(e).replace(u"\""_s, u"\"\""_s) + u'"';
        else
            sortie << e;
    }
    return sortie.join(u',');
}

// Reads items separated by "," or blanks; an item beginning with '"' runs to the next lone '"', with
// '""' standing for one.
QStringList LireTexteVirgules(const QString &texte)
{
    QStringList elements;
    const qsizetype n = texte.size();
    qsizetype i = 0;
    const auto sauterBlancs = [&] {
        while (i < n && texte.at(i) > QChar(0) && texte.at(i) <= u' ')
            ++i;
    };
    sauterBlancs();
    while (i < n) {
        QString element;
        if (texte.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (texte.at(i) == u'"') {
                    // A doubled quote adds one quote and reading goes on, while a lone one closes
                    // the item: "a""b" gives a"b.
                    if (i + 1 < n && texte.at(i + 1) == u'"') {
                        element += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                element += texte.at(i++);
            }
        } else {
            const qsizetype debut = i;
            // An unquoted item ends at a blank as well as at a comma, so x y reads as two items.
            while (i < n && texte.at(i) > u' ' && texte.at(i) != u',')
                ++i;
            element = texte.mid(debut, i - debut);
        }
        elements << element;
        sauterBlancs();
        if (i < n && texte.at(i) == u',') {
            // A comma as the last character announces one more, empty item: a, gives a and an
            // empty text. In a,,b the main loop itself produces the empty middle item.
            if (i + 1 == n)
                elements << QString();
            ++i;
            sauterBlancs();
        }
    }
    return elements;
}

// The pairs stored in IF_INFO (";" stands for ",").
QStringList LirePaires(const QString &info)
{
    return LireTexteVirgules(QString(info).replace(u';', u','));
}

// The replacement also reaches commas inside quotes; LirePaires undoes it over the whole text, so
// a value a,b is stored as a;b and comes back as a,b.
QString EcrirePaires(const QStringList &paires)
{
    return EcrireTexteVirgules(paires).replace(u',', u';');
}

// The first match wins when a name occurs twice. An item without "=" counts as a name by itself,
// and its value then reads as empty.
qsizetype IndexNom(const QStringList &paires, const QString &nom)
{
    for (qsizetype i = 0; i < paires.size(); ++i)
        if (paires.at(i).section(u'=', 0, 0).compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- The window's row ---

bool LireInfosFenetre(const QString &Base, QWidget *Fenetre, QString &Info, QString &InfoSupp)
{
    if (!Fenetre)
        throw EQELException(Fonction(u"LireInfosFenetre"_s), u"La fenêtre donnée n'est pas instanciée"_s, 0);
    // A base that remembers nothing has nothing to give back.
    if (!QELBdd::ExisteTable(Base, Table))
        return false;
    const auto requete = Lire(Base, u"IF_INFO, IF_INFO_SUPP"_s, Fenetre);
    // Info and InfoSupp stay untouched when nothing is found; SauverValeurParam relies on that to
    // start from empty texts.
    if (requete->IsEmpty())
        return false;
    Info = requete->FieldByName(u"IF_INFO"_s)->AsString();
    InfoSupp = requete->FieldByName(u"IF_INFO_SUPP"_s)->AsString();
    return true;
}

// Both columns are written together, so the caller must pass back the IF_INFO_SUPP it read to
// preserve it.
void EcrireInfosFenetre(const QString &Base, QWidget *Fenetre, const QString &InfoSupp, const QString &Info)
{
    if (!QELBdd::ExisteTable(Base, Table))
        throw EQELException(Fonction(u"EcrireInfosFenetre"_s),
                            u"La base \"%1\" ne possede pas de table \"%2\""_s.arg(Base, Table), 1);
    if (!Fenetre)
        throw EQELException(Fonction(u"EcrireInfosFenetre"_s), u"La fenêtre donnée n'est pas instanciée"_s,
                            0);
    const QString classe = Litteral(NomClasse(Fenetre));
    // An empty pair list is stored as NULL, while an empty IF_INFO_SUPP still goes through
    // Litteral.
    const QString info = Info.isEmpty() ? u"NULL"_s : Litteral(Info);
    QString requete;
    // This read only finds out whether the row exists, and its query is freed before the write
    // runs.
    if (!Lire(Base, u"IF_CODE"_s, Fenetre)->IsEmpty())
        requete = u"UPDATE INFOS_FENETRE SET IF_INFO = %1, IF_INFO_SUPP = %2 WHERE IF_FENETRE = %3"_s.arg(
            info, Litteral(InfoSupp), classe);
    else
        requete = u"INSERT INTO INFOS_FENETRE(IF_FENETRE, IF_INFO, IF_INFO_SUPP) VALUES(%1, %2, %3)"_s.arg(
            classe, info, Litteral(InfoSupp));
    QELBdd::ExecuterSQL(Base, requete);
}

// --- Control values ---

QString ObtenirValeurControle(QWidget *Controle)
{
    // QPlainTextEdit and QTextEdit are unrelated classes, hence a cast for each. Only the plain
    // text of a QTextEdit is kept, so its formatting is lost.
    if (auto *edit = qobject_cast<QLineEdit *>(Controle))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(Controle))
        return memo->toPlainText();
    if (auto *memo = qobject_cast<QTextEdit *>(Controle))
        return memo->toPlainText();
    if (auto *coche = qobject_cast<QCheckBox *>(Controle))
        return QELBooleen::ConvertirEnChaine(coche->isChecked());
    throw EQELException(Fonction(u"ObtenirValeurControle"_s),
                        Conversions::Format(u"Type de controle %s non géré"_s, {NomClasse(Controle)}), 0);
}

// Mirrors ObtenirValeurControle: a control type added to one needs its branch in the other. The
// setters emit the usual change signals, so slots connected to the control can run during a
// restore.
void AttribuerValeurControle(QWidget *Controle, const QString &Valeur)
{
    if (auto *edit = qobject_cast<QLineEdit *>(Controle))
        edit->setText(Valeur);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(Controle))
        memo->setPlainText(Valeur);
    else if (auto *memo = qobject_cast<QTextEdit *>(Controle))
        memo->setPlainText(Valeur);
    else if (auto *coche = qobject_cast<QCheckBox *>(Controle))
        coche->setChecked(QELBooleen::ObtenirDepuisChaine(Valeur));
    else
        throw EQELException(Fonction(u"AttribuerValeurControle"_s),
                            Conversions::Format(u"Type de controle %s non géré"_s, {NomClasse(Controle)}), 0);
}

// Must run before the callers reach Controle->window(), which would dereference a null pointer.
void ExigerControle(QWidget *Controle, const QString &methode)
{
    if (!Controle)
        throw EQELException(Fonction(methode), u"Le contrôle donné n'est pas instancié"_s, 0);
}

bool PeutPrendreFocus(const QWidget *w)
{
    // Comparing with the whole mask accepts StrongFocus and WheelFocus, which include TabFocus,
    // and refuses ClickFocus. isVisible() is also false for a control whose parent is hidden, such
    // as one on an unselected tab page.
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

bool RecupererValeurParam(const QString &Base, QWidget *Fenetre, const QString &Parametre, QString &Valeur)
{
    QString info;
    QString infoSupp;
    if (!LireInfosFenetre(Base, Fenetre, info, infoSupp))
        return false;
    const QStringList paires = LirePaires(info);
    const qsizetype i = IndexNom(paires, Parametre);
    if (i < 0)
        return false;
    // Everything after the first "=" is the value, so Filtre=a=b gives a=b.
    Valeur = paires.at(i).section(u'=', 1);
    return true;
}

void SauverValeurParam(const QString &Base, QWidget *Fenetre, const QString &Parametre, const QString &Valeur)
{
    QString info;
    QString infoSupp;
    // A false result just means starting from an empty list. When the table is missing, the new
    // pair makes the two texts differ below, so EcrireInfosFenetre is reached and raises.
    LireInfosFenetre(Base, Fenetre, info, infoSupp);
    QStringList paires = LirePaires(info);
    const QString paire = Parametre + u'=' + Valeur;
    if (const qsizetype i = IndexNom(paires, Parametre); i >= 0)
        paires[i] = paire;
    else
        paires << paire;
    const QString nouvelleInfo = EcrirePaires(paires);
    // Texts are compared, not values: a row stored as A=1,B=2 is rewritten as A=1;B=2 even if the
    // saved value is the same.
    if (nouvelleInfo != info)
        EcrireInfosFenetre(Base, Fenetre, infoSupp, nouvelleInfo);
}

// Controls of one window class need distinct object names, case aside; otherwise they overwrite
// the same pair.
void SauverValeurControle(const QString &Base, QWidget *Controle)
{
    ExigerControle(Controle, u"SauverValeurControle"_s);
    SauverValeurParam(Base, Controle->window(), Controle->objectName(), ObtenirValeurControle(Controle));
}

void SauverValeursControles(const QString &Base, const QList<QWidget *> &Controles)
{
    // Each control rereads the row and so keeps the pairs written just before. An exception stops
    // the loop, leaving the later controls unsaved.
    for (QWidget *controle : Controles)
        SauverValeurControle(Base, controle);
}

bool RestaurerValeurControle(const QString &Base, QWidget *Controle)
{
    ExigerControle(Controle, u"RestaurerValeurControle"_s);
    QString valeur;
    // Without a stored value the control keeps its present content.
    if (!RecupererValeurParam(Base, Controle->window(), Controle->objectName(), valeur))
        return false;
    AttribuerValeurControle(Controle, valeur);
    return true;
}

bool RestaurerValeursControles(const QString &Base, const QList<QWidget *> &Controles)
{
    bool tous = true;
    // The call stands left of &&, so the remaining controls are still restored after one had no
    // stored value.
    for (QWidget *controle : Controles)
        tous = RestaurerValeurControle(Base, controle) && tous;
    return tous;
}

void ActiverFenetre(QWidget *Form)
{
    if (!Form)
        return;
    Form->raise();
    Form->activateWindow();
}

QWidget *FocaliserSuivant(QWidget *Form, bool GoForward)
{
    if (!Form)
        return nullptr;
    QList<QWidget *> ordre;
    // The focus chain is a ring through the whole window: the walk ends on coming back to Form,
    // and the ancestor test drops outside widgets when Form is only a part of a window.
    for (QWidget *w = Form->nextInFocusChain(); w && w != Form; w = w->nextInFocusChain())
        if (Form->isAncestorOf(w))
            ordre << w;
    if (ordre.isEmpty())
        return nullptr;
    const qsizetype n = ordre.size();
    qsizetype depart = ordre.indexOf(Form->focusWidget());
    // With no current control, the start is chosen so that the first step lands on an end: with 3
    // controls, forward goes from 2 to 0 and backward from 0 to 2.
    if (depart < 0)
        depart = GoForward ? n - 1 : 0;
    // The starting control itself is tried last, after a whole turn.
    qsizetype i = depart;
    do {
        // Adding n before subtracting 1 keeps the index from going negative.
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        if (PeutPrendreFocus(ordre.at(i))) {
            ordre.at(i)->setFocus(GoForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return ordre.at(i);
        }
    } while (i != depart);
    return nullptr;
}

int HauteurBarreDeTache(const QRect &Ecran, const QRect &Disponible)
{
    if (Disponible == Ecran)
        return -1;
    // A panel on a side leaves the full height and counts as a panel as tall as the screen.
    const int hauteur = Ecran.height() - (Disponible.isValid() ? Disponible.height() : 0);
    // A screen 1080 high with 1040 left to windows gives 40. With a side panel the difference is
    // 0, and with an invalid rectangle it is the full 1080; both give 30.
    if (hauteur <= 0 || hauteur >= Ecran.height())
        return 30;
    return hauteur;
}

int ObtenirHauteurBarreDeTache()
{
    const QScreen *ecran = QGuiApplication::primaryScreen();
    // Without a screen the answer is the same -1 as without a panel.
    if (!ecran)
        return -1;
    return HauteurBarreDeTache(ecran->geometry(), ecran->availableGeometry());
}

} // namespace QELInfosFenetre
