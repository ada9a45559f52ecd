/*
 * Holds what the data engines have in common: a registry from engine kind to factory, the choice
 * of an engine from a path, and the base class's rules on statements, names and blocks. A factory
 * must be registered before CreerMoteurDeClasse can build that kind of engine. The AdapterRequete
 * methods rewrite a statement in place for one dialect. Transaction blocks rest on two flags,
 * active and failed, that the block methods set and test. The registry is shared under a mutex,
 * whereas the activity panel and control are plain main-thread pointers.
 */
#include "dal/QELDAL.h"

#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Rows are indexed by TGenreMoteurQEL, so their order must follow that enum's values. Each starts
// without a factory until EnregistrerClasseMoteur fills it. A TTypeMoteurQEL is the address of a
// row, so rows must be updated in place and never moved.
struct TRegistreClasses
{
    QMutex Verrou;
    TClasseMoteurQEL Classes[4] = {
        {moJet, u"TQELMoteurJet"_s, {}},
        {moMySQL, u"TQELMoteurMySQL"_s, {}},
        {moSQLite, u"TQELMoteurSQLite"_s, {}},
        {moWebService, u"TQELMoteurWebService"_s, {}},
    };
    TTypeMoteurQEL ParDefaut = &Classes[moJet];
};

TRegistreClasses &Registre()
{
    // Built on first use, which C++ guarantees to happen once even when threads arrive together.
    static TRegistreClasses registre;
    return registre;
}

// Columns of different tables that share a field name get distinct result names, so that a dataset
// keeps both: SELECT A.CODE, B.CODE becomes SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE'. The
// statement is MySQL (escaped literals, back-quoted names); it is read once.
QString AliaserColonnesHomonymes(const QString &requete)
{
    using TexteSQL::dsMySQL;
    QString r = TexteSQL::Rogner(requete);
    if (TexteSQL::Ordre(r) != u"SELECT"_s)
        return r;
    // Opening parentheses are set aside so that the column list can be found after the first
    // space; they are put back before the rebuilt SELECT.
    QString parentheses;
    while (r.startsWith(u'(')) {
        parentheses += u'(';
        r = TexteSQL::Rogner(r.mid(1));
    }
    const qsizetype blanc = r.indexOf(u' ');
    const QString apresSelect = blanc < 0 ? QString() : r.mid(blanc + 1);
    const qsizetype from = TexteSQL::IndexHors(apresSelect, u" FROM "_s, dsMySQL);
    if (from < 0)
        return TexteSQL::Rogner(requete);
    const QString liste = TexteSQL::Rogner(apresSelect.left(from));
    const QString reste = TexteSQL::Rogner(apresSelect.mid(from));
    if (!liste.contains(u'.'))
        return TexteSQL::Rogner(requete);

    // A column that may need an alias: its text, the index in liste just past it, and the
    // upper-cased name after its first dot, by which homonyms are matched.
    struct TColonne
    {
        QString Texte;
        qsizetype Fin;
        QString Champ;
    };
    QList<TColonne> colonnes;
    QHash<QString, int> parChamp;
    // Delimiters are searched in the masked copy while the text is cut from liste at the same
    // positions, so both must have the same length.
    const QString masque = TexteSQL::Masque(liste, dsMySQL);
    int profondeur = 0;
    bool parentheseVue = false;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < masque.size(); ++i) {
        const QChar c = masque.at(i);
        if (c == u'(') {
            ++profondeur;
            parentheseVue = true;
        } else if (c == u')') {
            --profondeur;
        }
        const bool finParVirgule = c == u',' && profondeur == 0;
        // The last column has no comma after it, so its end is one past the final character. A
        // list ending in a parenthesis is not closed here: that column would be skipped anyway,
        // parentheseVue being set.
        const bool finDeListe = i == masque.size() - 1 && c != u'(' && c != u')';
        if (!finParVirgule && !finDeListe)
            continue;
        const qsizetype fin = finParVirgule ? i : i + 1;
        if (!parentheseVue) {
            const QString texte = TexteSQL::Rogner(liste.mid(debut, fin - debut).remove(u','));
            if (texte.contains(u'.') && !texte.contains(u" AS "_s, Qt::CaseInsensitive) &&
                !texte.contains(u'*')) {
                const QString champ = texte.mid(texte.indexOf(u'.') + 1).toUpper();
                colonnes.append({texte, fin, champ});
                ++parChamp[champ];
            }
        }
        // Every column ends here, read or not: the next one starts after its comma.
        parentheseVue = false;
        debut = fin + 1;
    }

    int nbGardees = 0;
    // Counts the columns whose name occurs at least twice. For A.CODE, B.CODE, C.NOM the map holds
    // CODE 2 and NOM 1, giving 2; below two, no alias is added.
    for (const TColonne &c : colonnes)
        nbGardees += parChamp.value(c.Champ) > 1 ? 1 : 0;
    if (nbGardees < 2)
        return TexteSQL::Rogner(requete);
    QString resultat = parentheses + u"SELECT "_s;
    resultat.reserve(requete.size() + 16 * nbGardees);
    qsizetype copie = 0;
    // Copies the list up to each homonym's end, then inserts its alias. For A.CODE, B.CODE the
    // ends are 6 and 14: the second copy starts at the comma at index 6, so separators and
    // untouched columns are kept.
    for (const TColonne &c : colonnes) {
        if (parChamp.value(c.Champ) < 2)
            continue;
        resultat += QStringView(liste).mid(copie, c.Fin - copie);
        resultat += TexteSQL::Litteral(c.Texte, dsMySQL).prepend(u" AS "_s);
        copie = c.Fin;
    }
    resultat += QStringView(liste).mid(copie);
    return resultat + u' ' + reste;
}

} // namespace

// No lock is taken, since only the row's fixed address is computed and its content is not read.
// genre is not checked against the array's bounds.
TTypeMoteurQEL ClasseMoteur(TGenreMoteurQEL genre)
{
    return &Registre().Classes[genre];
}

// Registering a kind again replaces its name and factory for later creations.
void EnregistrerClasseMoteur(TGenreMoteurQEL genre, const QString &nomClasse,
                             std::function<TQELDAL *(const TParametresMoteur &)> creer)
{
    TRegistreClasses &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    registre.Classes[genre].NomClasse = nomClasse;
    registre.Classes[genre].Creer = std::move(creer);
}

TQELDAL *CreerMoteurDeClasse(TTypeMoteurQEL type, const TParametresMoteur &parametres)
{
    std::function<TQELDAL *(const TParametresMoteur &)> creer;
    QString nomClasse;
    {
        // The factory is copied under the lock and called after its release: QMutex is not
        // recursive, so a factory that used the registry would otherwise deadlock. type must not
        // be null.
        TRegistreClasses &registre = Registre();
        QMutexLocker verrou(&registre.Verrou);
        creer = type->Creer;
        nomClasse = type->NomClasse;
    }
    if (!creer)
        throw TQELDALException(QELDALMsg::Formater(64203, {u"CreerMoteur"_s, nomClasse}));
    return creer(parametres);
}

TTypeMoteurQEL TypeMoteurParDefaut()
{
    TRegistreClasses &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    return registre.ParDefaut;
}

// Null restores the Jet default instead of being stored, so TypeMoteurParDefaut does not return
// null.
void SetTypeMoteurParDefaut(TTypeMoteurQEL type)
{
    TRegistreClasses &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    registre.ParDefaut = type ? type : &registre.Classes[moJet];
}

namespace {

// Set and read on the main thread only.
IPanneauActivite *Panneau = nullptr;
IControleActivite *Controle = nullptr;

} // namespace

IPanneauActivite *PanneauActivite()
{
    return Panneau;
}

// Only the pointer is kept: the previous panel is not deleted, and null must be set before the
// current one is destroyed.
void SetPanneauActivite(IPanneauActivite *Valeur)
{
    Panneau = Valeur;
}

IControleActivite *ControleActivite()
{
    return Controle;
}

void SetControleActivite(IControleActivite *Valeur)
{
    Controle = Valeur;
}

TTypeMoteurQEL TypeMoteurSelonChemin(const QString &Chemin)
{
    const QString chemin = Chemin.trimmed();
    const qsizetype barre = std::max(chemin.lastIndexOf(u'/'), chemin.lastIndexOf(u'\\'));
    const QString dossier = barre < 0 ? QString() : chemin.left(barre + 1);
    if (!chemin.isEmpty() && (dossier.isEmpty() || !QDir(dossier).exists())) {
        if (chemin.size() < 4)
            return ClasseMoteur(moMySQL);
        if (chemin.startsWith(u"HTTP"_s, Qt::CaseInsensitive))
            return ClasseMoteur(moWebService);
        return ClasseMoteur(moMySQL);
    }
    if (QFileInfo(chemin).suffix().compare(u"DB"_s, Qt::CaseInsensitive) == 0)
        return ClasseMoteur(moSQLite);
    return ClasseMoteur(moJet);
}

TQELDAL::TQELDAL(TComponent *owner)
    : TComponent(owner)
{}

TQELDAL::~TQELDAL() = default;

void TQELDAL::SetTimeOut(TTimeOut valeur)
{
    if (valeur == FTimeOut)
        return;
    // valeur indexes this table, so its order must match the values of TTimeOut.
    static const int millisecondes[] = {10000, 30000, 60000, 90000};
    // Applied before being stored: if this raises, FTimeOut keeps the old value and a retry is not
    // skipped as unchanged.
    AppliquerTimeOut(millisecondes[valeur]);
    FTimeOut = valeur;
}

void TQELDAL::AdapterRequeteGeneree(QString &Requete)
{
    QELAdaptationSQL::RemplacerConditionNull(Requete, ServeurMySQL() ? TexteSQL::dsMySQL : TexteSQL::dsJet);
}

// Blocks do not nest: a second start raises. A new block begins with any earlier failure cleared.
void TQELDAL::ActiverBlocTransactionnel()
{
    if (FBlocTransactionnelActif)
        throw TQELDALException(QELDALMsg::Texte(64230));
    FBlocTransactionnelActif = true;
    FBlocTransactionnelEchoue = false;
}

namespace {
QString MessageBlocEchoue()
{
    return u"Une instruction du bloc transactionnel a échoué : le bloc a été annulé et aucune de ses "
           u"instructions n'est enregistrée !"_s;
}
} // namespace

void TQELDAL::VerifierBlocTransactionnel() const
{
    if (BlocTransactionnelEchoue())
        throw TQELDALException(MessageBlocEchoue());
}

void TQELDAL::TerminerBlocEchoue()
{
    DesactiverBlocTransactionnel();
    throw TQELDALException(MessageBlocEchoue());
}

// Undoes the block at its first failure; outside a block, or once it has failed, nothing happens.
void TQELDAL::EchouerBloc()
{
    if (!FBlocTransactionnelActif || FBlocTransactionnelEchoue)
        return;
    try {
        AnnulerBlocTransactionnel();
    } catch (const std::exception &) {
        // The undo failed too: the block is failed all the same, the store drops an open transaction
        // when its connection goes.
    }
    // Set after the undo, whatever that call did to the flags. The block stays open as failed, so
    // ActiverBlocTransactionnel keeps refusing a new one until it is closed.
    FBlocTransactionnelActif = true;
    FBlocTransactionnelEchoue = true;
}

// Engines other than MySQL return without error, so callers need not test the kind. For MySQL, a
// second start or an absent QELDatabaseSynchro raises.
void TQELDAL::ActiverBlocSynchronisation()
{
    if (GenreMoteur() != moMySQL)
        return;
    if (FBlocSynchronisationActif)
        throw TQELDALException(QELDALMsg::Texte(64184));
    if (!QELDatabaseSynchro)
        throw TQELDALException(QELDALMsg::Texte(64186));
    FBlocSynchronisationActif = true;
    QELDatabaseSynchro->DebutBlocTransactionnel(false);
}

void TQELDAL::DesactiverBlocSynchronisation()
{
    if (GenreMoteur() != moMySQL || !QELDatabaseSynchro)
        return;
    if (!FBlocSynchronisationActif)
        throw TQELDALException(QELDALMsg::Texte(64185));
    // Cleared before the call, so that an exception from it does not leave the block marked
    // active.
    FBlocSynchronisationActif = false;
    QELDatabaseSynchro->FinBlocTransactionnel();
}

void TQELDAL::AdapterRequeteJet(QString &Requete)
{
    QELAdaptationSQL::RemplacerConditionLike(Requete, false);
    QELAdaptationSQL::RemplacerConcat(Requete);
    QELAdaptationSQL::RemplacerConditionNull(Requete);
}

void TQELDAL::AdapterRequeteSQLite(QString &Requete)
{
    QELAdaptationSQL::RemplacerConditionLike(Requete, true, TexteSQL::dsSQLite);
    QELAdaptationSQL::RemplacerConditionNull(Requete, TexteSQL::dsSQLite);
}

void TQELDAL::AdapterRequeteMySQL(QString &Requete, bool Traduire)
{
    // With the escaping left to the application, its statements already carry MySQL literals.
    if (Traduire)
        Jet2MySQL::Transformer(Requete, FGestionCaractereEchappement ? TexteSQL::dsJet : TexteSQL::dsMySQL);
    // Escaping works on the translated text, and aliasing comes last because it reads the
    // statement with MySQL's literal rules.
    if (FGestionCaractereEchappement)
        Jet2MySQL::GererCaractereEchappement(Requete);
    Requete = AliaserColonnesHomonymes(Requete);
}

// Accepts 1 to 64 ASCII letters, digits, underscores and dollars, but not digits alone: 2024 is
// refused, A2024 passes.
bool TQELDAL::IdentifiantValide(const QString &Nom)
{
    if (Nom.isEmpty() || Nom.size() > 64)
        return false;
    bool chiffresSeulement = true;
    for (QChar c : Nom) {
        const bool chiffre = c >= u'0' && c <= u'9';
        const bool lettre = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!chiffre && !lettre && c != u'_' && c != u'$')
            return false;
        chiffresSeulement = chiffresSeulement && chiffre;
    }
    return !chiffresSeulement;
}

QString TQELDAL::VerifierIdentifiant(const QString &Nom)
{
    if (!IdentifiantValide(Nom))
        throw TQELDALException(u"Nom \"%1\" incorrect dans une requête SQL !"_s.arg(Nom));
    return Nom;
}

// The check rejects brackets, quotes and back-quotes, so the name goes between its delimiters
// without escaping.
QString TQELDAL::QuoterIdentifiant(const QString &Nom, TGenreMoteurQEL Genre)
{
    VerifierIdentifiant(Nom);
    switch (Genre) {
    case moJet:
        return u'[' + Nom + u']';
    case moSQLite:
        return u'"' + Nom + u'"';
    case moMySQL:
    case moWebService:
        break;
    }
    return u'`' + Nom + u'`';
}

void TQELDAL::VerifierSelectUnique(const QString &Requete)
{
    const auto refuser = [&Requete](const QString &Raison) {
        throw TQELDALException(u"Requête refusée (%1) : %2"_s.arg(Raison, Requete));
    };
    // A backslash escapes a quote for MySQL and not for the others: the text must read as one
    // statement both ways.
    for (const TexteSQL::TDialecteSQL dialecte : {TexteSQL::dsJet, TexteSQL::dsMySQL}) {
        QString code = Requete;
        for (qsizetype i = 0; i < code.size();) {
            if (!TexteSQL::OuvreLitteral(code.at(i), dialecte)) {
                // Every blank reads as a space, so that the command word ends at any of them.
                if (code.at(i).unicode() < 33)
                    code[i] = u' ';
                ++i;
                continue;
            }
            bool ferme = false;
            const qsizetype fin = TexteSQL::FinLitteral(Requete, i, dialecte, &ferme);
            if (!ferme)
                refuser(u"texte non fermé"_s);
            // Blanks the literal's content but keeps its quotes and length, so that indexes stay
            // common to code and Requete. In SELECT 'a;b' the literal runs from 7 to fin 12 and
            // positions 8 to 10 are blanked: its semicolon no longer counts as a separator.
            for (qsizetype k = i + 1; k < fin - 1; ++k)
                code[k] = u' ';
            i = fin;
        }
        code = TexteSQL::Rogner(code);
        // Trailing semicolons go, with the blanks between them: SELECT 1 ; ; is accepted, while a
        // semicolon followed by more text is refused.
        while (code.endsWith(u';'))
            code = TexteSQL::Rogner(code.chopped(1));
        if (code.contains(u';'))
            refuser(u"plusieurs instructions"_s);
        if (code.contains(u"--"_s) || code.contains(u"/*"_s) || code.contains(u'#'))
            refuser(u"commentaire"_s);
        if (TexteSQL::Ordre(code) != u"SELECT"_s)
            refuser(u"seule une instruction SELECT est permise"_s);
        // Word boundaries let a column such as INTO_X through.
        static const QRegularExpression into(u"\\bINTO\\b"_s, QRegularExpression::CaseInsensitiveOption);
        if (into.match(code).hasMatch())
            refuser(u"SELECT ... INTO"_s);
    }
}

// Stores a generated key in the current record. A record already being edited or inserted only
// receives the value, its Post being left to the caller; otherwise the method edits and posts by
// itself, and an empty dataset is left alone. EnAlimentation is true meanwhile and gets its former
// value back even when a step raises.
void TQELDAL::EcrireCleInseree(TQELDataSet *QELDataSet, TField *Champ, qint64 Valeur)
{
    QScopedValueRollback<bool> alimentation(QELDataSet->EnAlimentation, true);
    if (QELDataSet->State() == dsEdit || QELDataSet->State() == dsInsert) {
        Champ->SetValue(Valeur);
    } else if (!QELDataSet->IsEmpty()) {
        QELDataSet->Edit();
        Champ->SetValue(Valeur);
        QELDataSet->Post();
    }
}
