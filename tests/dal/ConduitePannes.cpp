#include "tests/dal/ConduitePannes.h"

#include "dal/engines/SQLiteConnexion.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace ConduitePannes {

QString NomGenre(PanneEssai::TGenre Genre)
{
    switch (Genre) {
    case PanneEssai::TGenre::Instruction:
        return u"instruction refusée"_s;
    case PanneEssai::TGenre::Validation:
        return u"validation refusée"_s;
    case PanneEssai::TGenre::Coupure:
        return u"liaison coupée"_s;
    }
    return {};
}

QList<qint64> Etapes(qint64 Nombre, int Echantillon)
{
    QList<qint64> etapes;
    if (Echantillon <= 0 || Nombre <= Echantillon) {
        for (qint64 n = 1; n <= Nombre; ++n)
            etapes << n;
        return etapes;
    }
    for (int i = 0; i < Echantillon; ++i) {
        const qint64 n = 1 + (Nombre - 1) * i / qMax(1, Echantillon - 1);
        if (etapes.isEmpty() || etapes.last() != n)
            etapes << n;
    }
    return etapes;
}

QList<qint64> Frontieres(const QList<PanneEssai::TInstruction> &Journal)
{
    // Tables named after the keywords that name one (reads, writes, DDL), without quotes or base.
    static const QRegularExpression nomsTables(
        uR"((?:\bFROM|\bINTO|\bUPDATE|\bJOIN|\bTABLE)\s+[`"\[]?(?:\w+[`"\]]?\.[`"\[]?)?(\w+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Bases a statement names: in a back-quoted qualified name, or as the schema it looks up.
    static const QRegularExpression nomsBases(
        uR"(`(\w+)`\.`|(?:SCHEMA_NAME|TABLE_SCHEMA)\s*(?:=|IN\s*\()\s*'(\w+)')"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression debutTransaction(uR"(^\s*(?:START\s+TRANSACTION|BEGIN)\b)"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
    QMap<QString, std::pair<qint64, qint64>> bornes; // what -> first and last step
    const auto noter = [&](const QString &Quoi, qint64 Etape) {
        auto it = bornes.find(Quoi);
        if (it == bornes.end())
            bornes.insert(Quoi, {Etape, Etape});
        else
            it->second = Etape;
    };
    QSet<qint64> etapes;
    const qint64 nombre = Journal.size();
    for (qint64 n = 1; n <= nombre; ++n) {
        const PanneEssai::TInstruction &i = Journal.at(n - 1);
        noter(u"session %1"_s.arg(i.IndexSession), n);
        noter(u"session "_s + i.Session, n);
        for (auto m = nomsTables.globalMatch(i.Sql); m.hasNext();)
            noter(u"table "_s + m.next().captured(1).toLower(), n);
        for (auto m = nomsBases.globalMatch(i.Sql); m.hasNext();) {
            const QRegularExpressionMatch base = m.next();
            noter(u"base "_s + (base.captured(1) + base.captured(2)).toLower(), n);
        }
        if (i.Validation)
            etapes << n - 1 << n << n + 1;
        // Each file written (CrochetEnvoi::FichierRefuse).
        if (i.Session.startsWith(u"fichier:"_s))
            etapes << n;
        if (n > 1 && Journal.at(n - 2).IndexSession != i.IndexSession)
            etapes << n - 1 << n;
        // A transaction's start, and the reads just before it back to another session's last statement
        // (a filing), or a few: what fails there finds the other session's work done and this one not
        // begun.
        if (debutTransaction.match(i.Sql).hasMatch()) {
            etapes << n;
            for (qint64 k = n - 1; k >= 1 && n - k <= 8; --k) {
                etapes << k;
                if (Journal.at(k - 1).IndexSession != i.IndexSession)
                    break;
            }
        }
    }
    for (const auto &[premiere, derniere] : std::as_const(bornes))
        etapes << premiere << derniere;
    QList<qint64> liste;
    for (const qint64 n : std::as_const(etapes))
        if (n >= 1 && n <= nombre)
            liste << n;
    std::sort(liste.begin(), liste.end());
    return liste;
}

QString GraineCI()
{
    static const QString graine = [] {
        const QString donnee = qEnvironmentVariable("QEL_PANNES_GRAINE").trimmed();
        return donnee.isEmpty() ? QString::number(QRandomGenerator::global()->generate64()) : donnee;
    }();
    return graine;
}

int EchantillonCI(int Defaut)
{
    bool ok = false;
    const int valeur = qEnvironmentVariableIntValue("QEL_PANNES_ECHANTILLON", &ok);
    return ok ? valeur : Defaut;
}

namespace {

QString Empreinte(QStringList Lignes)
{
    Lignes.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(Lignes.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString Erreur(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return u"exception inconnue"_s;
    }
}

// The tables that differ between two sets of digests.
QStringList Differences(const TEmpreintes &A, const TEmpreintes &B)
{
    // An entry on one side only differs too: a kind of document missing is named like one changed.
    QStringList tables;
    for (auto it = A.cbegin(); it != A.cend(); ++it)
        if (!B.contains(it.key()) || B.value(it.key()) != it.value())
            tables << it.key();
    for (auto it = B.cbegin(); it != B.cend(); ++it)
        if (!A.contains(it.key()))
            tables << it.key();
    return tables;
}

// The entries of a converging road's partial state that are neither as before nor as after, taken from
// the keys of all three: an entry missing reads as empty, so one both states hold that the failed run lost
// is named too.
QStringList Etrangeres(const TEmpreintes &Etat, const TEmpreintes &Avant, const TEmpreintes &Apres)
{
    QSet<QString> cles;
    for (const TEmpreintes *e : {&Etat, &Avant, &Apres})
        for (auto it = e->cbegin(); it != e->cend(); ++it)
            cles.insert(it.key());
    QStringList etrangeres;
    for (const QString &cle : std::as_const(cles))
        if (Avant.value(cle) != Etat.value(cle) && Apres.value(cle) != Etat.value(cle))
            etrangeres << cle;
    etrangeres.sort();
    return etrangeres;
}

// The bases of the MariaDB sessions the switch saw since it was armed ("mariadb:<base>", "dsn:<base>").
QStringList BasesDesSessions()
{
    QStringList bases;
    for (const PanneEssai::TCompteSession &session : PanneEssai::Sessions()) {
        const qsizetype deuxPoints = session.Session.indexOf(u':');
        const QString moteur = session.Session.left(deuxPoints);
        const QString base = session.Session.mid(deuxPoints + 1);
        if ((moteur == u"mariadb"_s || moteur == u"dsn"_s) && !base.isEmpty() && !bases.contains(base))
            bases << base;
    }
    return bases;
}

// The steps tried for each kind of failure (see TRoute::Echantillon); the drawn ones are named with the
// seed that draws them again.
struct TChoix
{
    QList<qint64> Etapes;
    QSet<qint64> Tirees;
};

TChoix Choisir(const TRoute &Route, PanneEssai::TGenre Genre, qint64 Nombre, qint64 Essais,
               const QList<PanneEssai::TInstruction> &Journal)
{
    TChoix choix;
    if (const QString forcees = qEnvironmentVariable("QEL_PANNES_ETAPES"); !forcees.isEmpty()) {
        for (const QString &n : forcees.split(u','))
            if (n.toLongLong() >= 1 && n.toLongLong() <= Nombre)
                choix.Etapes << n.toLongLong();
        return choix;
    }
    if (Route.Echantillon <= 0 || Essais <= EssaisComplets || Nombre <= Route.Echantillon) {
        choix.Etapes = Etapes(Nombre, 0);
        return choix;
    }
    QSet<qint64> etapes;
    for (const qint64 n : Etapes(Nombre, Route.Echantillon))
        etapes << n;
    // Every commit is a boundary of its own kind.
    if (Genre == PanneEssai::TGenre::Validation) {
        choix.Etapes = Etapes(Nombre, 0);
        return choix;
    }
    const QList<qint64> frontieres = Frontieres(Journal);
    for (const qint64 i : Etapes(frontieres.size(), Route.MaxFrontieres))
        etapes << frontieres.at(i - 1);
    // The draw depends on the seed and the road, so that each road gets its own steps.
    const QByteArray empreinte = QCryptographicHash::hash(
        (GraineCI() + u'|' + Route.Nom + u'|' + NomGenre(Genre)).toUtf8(), QCryptographicHash::Sha256);
    QRandomGenerator tirage(qFromLittleEndian<quint32>(empreinte.constData()));
    for (int i = 0; i < Route.Echantillon && etapes.size() < Nombre; ++i) {
        qint64 n;
        do
            n = 1 + qint64(tirage.bounded(quint32(Nombre)));
        while (etapes.contains(n));
        etapes << n;
        choix.Tirees << n;
    }
    choix.Etapes = QList<qint64>(etapes.cbegin(), etapes.cend());
    std::sort(choix.Etapes.begin(), choix.Etapes.end());
    return choix;
}

// The statement a failed run failed: the nth counted, or the nth commit.
QString Visee(const QList<PanneEssai::TInstruction> &Journal, PanneEssai::TGenre Genre, qint64 N)
{
    qint64 rang = 0;
    for (const PanneEssai::TInstruction &i : Journal)
        if ((Genre != PanneEssai::TGenre::Validation || i.Validation) && ++rang == N)
            return u"[%1] %2"_s.arg(i.Session, i.Sql.left(120).simplified());
    return {};
}

// (c): what the road says is open, then the sessions it used, asked one by one, then the server.
QStringList TransactionsOuvertes(const TRoute &Route)
{
    QStringList ouvertes = Route.TransactionsOuvertes ? Route.TransactionsOuvertes() : QStringList();
    for (const QString &session : PanneEssai::TransactionsOuvertes())
        ouvertes << session + u" (@@in_transaction)"_s;
    // A transaction a living session says it holds is left open for good: the run is a fault already,
    // and waiting 20 s for the server's own view to clear could only add the sessions it shows.
    ouvertes << TransactionsInnoDB(BasesDesSessions(), ouvertes.isEmpty());
    return ouvertes;
}

} // namespace

TCompteRendu Conduire(const TRoute &Route)
{
    TCompteRendu rendu;
    const auto terminer = [&] {
        if (Route.Terminer)
            Route.Terminer();
    };

    // The clean run: its steps, its tables before and after.
    Route.Preparer();
    const TEmpreintes avant = Route.Empreintes();
    bool propre = false;
    std::exception_ptr erreurPropre;
    QList<PanneEssai::TInstruction> journal;
    {
        PanneEssai::TComptage comptage;
        if (!Route.Session.isEmpty())
            PanneEssai::Armer(PanneEssai::TGenre::Instruction, 0, Route.Session); // counts, fails nothing
        try {
            propre = Route.Rouler();
        } catch (...) {
            erreurPropre = std::current_exception();
        }
        rendu.Etapes = PanneEssai::Instructions();
        rendu.Validations = PanneEssai::Validations();
        journal = PanneEssai::Journal();
    }
    // The clean run's statements, numbered as the steps, for whoever picks the steps a road needs.
    if (qEnvironmentVariableIsSet("QEL_PANNES_JOURNAL"))
        for (qsizetype n = 0; n < journal.size(); ++n)
            std::printf("%s %lld%s [%s] %s\n", qPrintable(Route.Nom), qint64(n + 1),
                        journal.at(n).Validation ? " (validation)" : "", qPrintable(journal.at(n).Session),
                        qPrintable(journal.at(n).Sql.left(160).simplified()));
    std::fflush(stdout);
    if (erreurPropre || !propre) {
        rendu.Fautes << u"la route échoue sans panne : %1"_s.arg(erreurPropre ? Erreur(erreurPropre)
                                                                              : u"échec"_s);
        terminer();
        return rendu;
    }
    if (const QStringList ouvertes = TransactionsOuvertes(Route); !ouvertes.isEmpty()) {
        rendu.Fautes << u"la route propre laisse des transactions ouvertes : "_s + ouvertes.join(u", "_s);
        terminer();
        return rendu;
    }
    const TEmpreintes apres = Route.Empreintes();
    terminer();

    qint64 essais = 0;
    for (const PanneEssai::TGenre genre : Route.Genres)
        essais += genre == PanneEssai::TGenre::Validation ? rendu.Validations : rendu.Etapes;
    for (const PanneEssai::TGenre genre : Route.Genres) {
        const qint64 nombre = genre == PanneEssai::TGenre::Validation ? rendu.Validations : rendu.Etapes;
        const TChoix choix = Choisir(Route, genre, nombre, essais, journal);
        if (!choix.Tirees.isEmpty())
            std::printf("%s, %s : %lld étapes sur %lld, dont %lld tirées (QEL_PANNES_GRAINE=%s)\n",
                        qPrintable(Route.Nom), qPrintable(NomGenre(genre)), qint64(choix.Etapes.size()),
                        nombre, qint64(choix.Tirees.size()), qPrintable(GraineCI()));
        for (const qint64 n : choix.Etapes) {
            const QString cas =
                u"%1 %2/%3"_s.arg(NomGenre(genre)).arg(n).arg(nombre) +
                (choix.Tirees.contains(n) ? u" (tirée : QEL_PANNES_GRAINE=%1)"_s.arg(GraineCI()) : QString());
            // The statement the failed run failed, named with each fault: a road whose count of statements
            // changes from run to run (a wait that polls again) shifts its later steps, so a step's number
            // alone does not say which statement it was.
            QString visee;
            const auto faute = [&](const QString &texte) {
                rendu.Fautes << cas + u" : "_s + texte +
                                    (visee.isEmpty() ? QString() : u" ("_s + visee + u')');
            };
            Route.Preparer();
            ++rendu.Essais;
            bool succes = false;
            bool declenchee = false;
            std::exception_ptr erreur;
            {
                PanneEssai::TComptage comptage(genre, n, Route.Session);
                try {
                    succes = Route.Rouler();
                } catch (...) {
                    erreur = std::current_exception();
                }
                declenchee = PanneEssai::Declenchee();
                if (declenchee)
                    visee = Visee(PanneEssai::Journal(), genre, n);
            }
            // (b) whole before or whole after
            const TEmpreintes etat = Route.Empreintes();
            const bool commeAvant = etat == avant;
            const bool dit = !commeAvant && etat != apres && erreur && Route.EtatDit &&
                             Route.EtatDit(Erreur(erreur), etat, avant, apres);
            if (dit)
                rendu.EtatsDits << cas;
            // (a) the failure said: a success is only true when the road's work is all stored (a lost
            // idle session replaced before anything began loses nothing)
            if (declenchee && succes && !erreur && etat != apres)
                faute(u"la panne n'est pas signalée : la route annonce un succès"_s);
            if (!declenchee && (erreur || !succes))
                faute(u"échec sans panne : "_s + (erreur ? Erreur(erreur) : u"échec"_s));
            // A converging road's partial state: each of its entries as before or as after.
            const QStringList etrangeres = Etrangeres(etat, avant, apres);
            // A state the failure's message names is accepted as said, converging road or not.
            const bool partielle = Route.Convergente && !dit && !commeAvant && etat != apres;
            if (partielle && !etrangeres.isEmpty())
                faute(u"état intermédiaire hors de l'état d'avant et de celui d'après : "_s +
                      etrangeres.join(u", "_s));
            else if (!commeAvant && etat != apres && !dit && !partielle)
                faute(
                    u"tables à moitié écrites : %1 (différentes de l'état d'avant), %2 (de l'état d'après)"_s
                        .arg(Differences(etat, avant).join(u", "_s), Differences(etat, apres).join(u", "_s)));
            // (c) nothing left open
            const QStringList ouvertes = TransactionsOuvertes(Route);
            if (!ouvertes.isEmpty())
                faute(u"transactions restées ouvertes : "_s + ouvertes.join(u", "_s));
            // (d) the road again, clean, when the failed run left everything, or part of a converging road,
            // to do
            if (commeAvant || partielle) {
                bool encore = false;
                std::exception_ptr erreurEncore;
                try {
                    encore = Route.Rouler();
                } catch (...) {
                    erreurEncore = std::current_exception();
                }
                if (erreurEncore || !encore)
                    faute(u"la route refaite sans panne échoue : "_s +
                          (erreurEncore ? Erreur(erreurEncore) : u"échec"_s));
                else if (const TEmpreintes encoreEtat = Route.Empreintes(); encoreEtat != apres)
                    faute(u"la route refaite sans panne ne donne pas le résultat de la route propre : "_s +
                          Differences(encoreEtat, apres).join(u", "_s));
            }
            // (e) a later save is stored
            if (Route.SauverApres) {
                QString probleme;
                try {
                    probleme = Route.SauverApres();
                } catch (...) {
                    probleme = u"il échoue : "_s + Erreur(std::current_exception());
                }
                if (!probleme.isEmpty())
                    faute(u"enregistrement suivant : "_s + probleme);
            }
            terminer();
        }
    }
    return rendu;
}

void CopierTables(const TMariaDBParametres &Parametres, const QStringList &Tables, bool Retour)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres);
    cnx.Executer(u"SET FOREIGN_KEY_CHECKS = 0"_s);
    for (const QString &t : Tables) {
        const QString copie = t + u"_COPIE"_s;
        if (Retour) {
            cnx.Executer(u"DELETE FROM `%1`"_s.arg(t));
            cnx.Executer(u"INSERT INTO `%1` SELECT * FROM `%2`"_s.arg(t, copie));
        } else {
            cnx.Executer(u"DROP TABLE IF EXISTS `%1`"_s.arg(copie));
            cnx.Executer(u"CREATE TABLE `%1` AS SELECT * FROM `%2`"_s.arg(copie, t));
        }
    }
}

TEmpreintes EmpreintesMariaDB(const TMariaDBParametres &Parametres, const QStringList &Tables,
                              const QStringList &Ignorees)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres);
    TEmpreintes empreintes;
    for (const QString &table : Tables) {
        QStringList lignes;
        try {
            TMariaDBResultat r(cnx, u"SELECT * FROM "_s + TMariaDBConnexion::Identifiant(table));
            while (r.Suivant()) {
                QStringList valeurs;
                for (int i = 0; i < r.NbColonnes(); ++i)
                    if (!Ignorees.contains(r.Colonne(i).Nom, Qt::CaseInsensitive))
                        valeurs << (r.EstNull(i) ? u"\\N"_s : QString::fromUtf8(r.Brut(i).toHex()));
                lignes << valeurs.join(u'\t');
            }
        } catch (const EMariaDBError &e) {
            if (e.Code() != 1146) // ER_NO_SUCH_TABLE
                throw;
            empreintes.insert(table, u"absente"_s);
            continue;
        }
        empreintes.insert(table, Empreinte(lignes));
    }
    return empreintes;
}

TEmpreintes EmpreintesSQLite(const QString &Chemin, const QStringList &Tables)
{
    TSQLiteConnexion cnx;
    cnx.Ouvrir(Chemin, {}, false);
    TEmpreintes empreintes;
    for (const QString &table : Tables) {
        if (!cnx.TableExiste(table)) {
            empreintes.insert(table, u"absente"_s);
            continue;
        }
        QStringList lignes;
        TSQLiteRequete r(cnx, u"SELECT * FROM \"%1\""_s.arg(table));
        while (r.Suivant()) {
            QStringList valeurs;
            for (int i = 0; i < r.NbColonnes(); ++i)
                valeurs << (r.EstNull(i) ? u"\\N"_s
                                         : QString::fromLatin1(r.Valeur(i).toString().toUtf8().toHex()));
            lignes << valeurs.join(u'\t');
        }
        empreintes.insert(table, Empreinte(lignes));
    }
    return empreintes;
}

QStringList TransactionsInnoDB(const QStringList &Bases, bool AttendreAnnulations)
{
    const QString utilisateur = qEnvironmentVariable("QEL_TEST_MYSQL_USER");
    if (Bases.isEmpty() || utilisateur.isEmpty())
        return {};
    TMariaDBParametres parametres;
    parametres.Hote = qEnvironmentVariable("QEL_TEST_MYSQL_HOST");
    parametres.Port = qEnvironmentVariableIntValue("QEL_TEST_MYSQL_PORT");
    parametres.Socket = qEnvironmentVariable("QEL_TEST_MYSQL_SOCKET");
    parametres.Utilisateur = utilisateur;
    parametres.MotDePasse = qEnvironmentVariable("QEL_TEST_MYSQL_PASSWORD");
    TMariaDBConnexion cnx;
    cnx.Connecter(parametres);
    QStringList litteraux;
    for (const QString &base : Bases)
        litteraux << cnx.Litteral(base.toLower());
    // An idle session ("Sleep") with an InnoDB transaction left it open. A session still at work is
    // waited for: the server answers a statement before it marks the session idle again, so the session
    // the road used last may still read as at work just after the road, and only once idle does it say
    // whether it left its transaction open. A session whose link was just cut is rolled back once the
    // server has seen it go: its transaction is waited for too. Both waits last up to 20 s (a busy
    // machine's server may be slow; only a transaction found pays it); one left open stays.
    // The sessions are read from the process list and their transactions from the engine's status, both
    // read live. The engine's transaction table (INNODB_TRX) is a copy InnoDB takes again only once
    // nobody has read it for 100 ms, and every test on the server reads it after each road: under a
    // busy run it kept showing the state from before the road and missed the transaction left open.
    const QString sql =
        u"SELECT ID, DB, COMMAND = 'Sleep' FROM information_schema.PROCESSLIST WHERE LOWER(DB) "
        "IN (%1) ORDER BY DB, ID"_s.arg(litteraux.join(u", "_s));
    QElapsedTimer attente;
    attente.start();
    for (;;) {
        struct TSession
        {
            QString Base;
            bool Inactive;
        };
        QMap<qint64, TSession> sessions;
        {
            TMariaDBResultat r(cnx, sql, true);
            while (r.Suivant())
                sessions.insert(r.Valeur(0).toLongLong(), {r.Texte(1), r.Valeur(2).toInt() == 1});
        }
        QStringList ouvertes;
        bool auTravail = false;
        if (!sessions.isEmpty()) {
            TMariaDBResultat r(cnx, u"SHOW ENGINE INNODB STATUS"_s, true);
            QString statut;
            while (r.Suivant())
                statut = r.Texte(2);
            // "---TRANSACTION 21, ACTIVE 1 sec", a few lines ("2 lock struct(s), heap size 1128, 1 row
            // lock(s), undo log entries 2" when it holds locks), then "MariaDB thread id 12, ...".
            static const QRegularExpression bloc(
                u"^---TRANSACTION [^\\n]*ACTIVE([^\\n]*)\\n((?:(?!---TRANSACTION)[^\\n]*\\n)*?)"
                "(?:MariaDB|MySQL) thread id (\\d+),"_s,
                QRegularExpression::MultilineOption);
            static const QRegularExpression verrous(u"(\\d+) row lock\\(s\\)"_s);
            static const QRegularExpression annulables(u"undo log entries (\\d+)"_s);
            const auto nombre = [](const QRegularExpression &Motif, const QString &Texte) {
                const QRegularExpressionMatch m = Motif.match(Texte);
                return m.hasMatch() ? m.captured(1) : u"0"_s;
            };
            QMap<QPair<QString, qint64>, QString> trouvees;
            for (auto it = bloc.globalMatch(statut); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qint64 id = m.captured(3).toLongLong();
                if (!sessions.contains(id))
                    continue;
                const TSession &session = sessions[id];
                if (!session.Inactive) {
                    auTravail = true;
                    continue;
                }
                const QString etat = m.captured(1).contains(u"LOCK WAIT"_s) ? u"LOCK WAIT"_s : u"RUNNING"_s;
                trouvees.insert({session.Base, id},
                                u"%1 (session %2, InnoDB %3, %4 lignes verrouillées, %5 modifiées)"_s.arg(
                                    session.Base, QString::number(id), etat, nombre(verrous, m.captured(2)),
                                    nombre(annulables, m.captured(2))));
            }
            ouvertes = trouvees.values();
        }
        if ((ouvertes.isEmpty() || !AttendreAnnulations) && !auTravail)
            return ouvertes;
        if (attente.elapsed() > 20000)
            return ouvertes;
        QThread::msleep(120);
    }
}

QStringList VerrousRestes(const TMariaDBParametres &Parametres, const QStringList &Tables)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres);
    // A session whose link was just cut still holds its locks until the server has seen it go and rolled
    // it back: the take waits a little for it. A transaction left open holds them for good.
    cnx.Executer(u"SET SESSION innodb_lock_wait_timeout = 2"_s);
    QStringList tenues;
    for (const QString &table : Tables) {
        // Rows a session wrote and neither committed nor undid are locked: taking them fails.
        cnx.DebutTransaction();
        try {
            TMariaDBResultat r(
                cnx, u"SELECT * FROM %1 FOR UPDATE"_s.arg(TMariaDBConnexion::Identifiant(table)), true);
        } catch (const EMariaDBError &e) {
            if (e.Code() != 1205) // lock wait time-out
                throw;
            tenues << table;
        }
        cnx.Annuler();
    }
    return tenues;
}

} // namespace ConduitePannes
