#include "tests/dal/ConduitePannes.h"

#include "dal/engines/SQLiteConnexion.h"

#include <QCryptographicHash>

#include <algorithm>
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
    QStringList tables;
    for (auto it = A.cbegin(); it != A.cend(); ++it)
        if (B.value(it.key()) != it.value())
            tables << it.key();
    return tables;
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
    }
    if (erreurPropre || !propre) {
        rendu.Fautes << u"la route échoue sans panne : %1"_s.arg(erreurPropre ? Erreur(erreurPropre)
                                                                              : u"échec"_s);
        terminer();
        return rendu;
    }
    const TEmpreintes apres = Route.Empreintes();
    terminer();

    for (const PanneEssai::TGenre genre : Route.Genres) {
        const qint64 nombre = genre == PanneEssai::TGenre::Validation ? rendu.Validations : rendu.Etapes;
        for (const qint64 n : Etapes(nombre, Route.Echantillon)) {
            const QString cas = u"%1 %2/%3"_s.arg(NomGenre(genre)).arg(n).arg(nombre);
            const auto faute = [&](const QString &texte) { rendu.Fautes << cas + u" : "_s + texte; };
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
            QStringList etrangeres;
            for (auto it = etat.cbegin(); it != etat.cend(); ++it)
                if (avant.value(it.key()) != it.value() && apres.value(it.key()) != it.value())
                    etrangeres << it.key();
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
            const QStringList ouvertes = Route.TransactionsOuvertes();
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
                else if (Route.Empreintes() != apres)
                    faute(u"la route refaite sans panne ne donne pas le résultat de la route propre : "_s +
                          Differences(Route.Empreintes(), apres).join(u", "_s));
            }
            // (e) a later save is stored
            if (Route.SauverApres) {
                QString probleme;
                try {
                    probleme = Route.SauverApres();
                } catch (...) {
                    // A save that raises says its failure.
                }
                if (!probleme.isEmpty())
                    faute(u"enregistrement suivant : "_s + probleme);
            }
            terminer();
        }
    }
    return rendu;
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
