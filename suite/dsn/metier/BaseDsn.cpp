#include "suite/dsn/metier/BaseDsn.h"

#include "base/CrochetEnvoi.h"
#include "base/QuestionTransactionMariaDB.h"

#include <errmsg.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

TBaseDsn::~TBaseDsn()
{
    Deconnecter();
}

void TBaseDsn::NoterPerte(unsigned int Code) const
{
    if (Code == CR_SERVER_GONE_ERROR || Code == CR_SERVER_LOST)
        FPerdue = true;
}

void TBaseDsn::Erreur(const QString &Contexte) const
{
    if (FSession)
        NoterPerte(mysql_errno(FSession));
    throw std::runtime_error(
        (Contexte + u" : "_s + QString::fromUtf8(FSession ? mysql_error(FSession) : "pas de connexion"))
            .toStdString());
}

// A session lost between two blocks (a cut link, the server's idle time-out) held nothing: the next
// statement outside a block goes on a new one, so that one lost link does not fail every later read and
// save of the dossier until a block happens to begin. Inside a block the loss stands: the block's work
// went with the session and the block must fail whole.
void TBaseDsn::Retablir()
{
    if (!FPerdue || FProfondeur > 0 || FAdresse.isEmpty())
        return;
    try {
        Connecter(FAdresse, FBase, FUtilisateur, FMotDePasse);
    } catch (...) {
        FPerdue = true;
        throw;
    }
}

int TBaseDsn::EnTransaction(const void *Base)
{
    return CrochetEnvoi::EnTransactionMariaDB(static_cast<const TBaseDsn *>(Base)->FSession);
}

void TBaseDsn::AvantEnvoi(const QString &Requete)
{
    // The send hook: a test program's failure switch may refuse the statement or cut the link first.
    switch (CrochetEnvoi::Avant(this, u"dsn", FBase, Requete, &EnTransaction)) {
    case CrochetEnvoi::TAction::Envoyer:
        return;
    case CrochetEnvoi::TAction::Refuser:
        throw std::runtime_error(
            (Requete.left(60) + u" : refusée (panne provoquée par l'essai)"_s).toStdString());
    case CrochetEnvoi::TAction::Couper:
        CrochetEnvoi::CouperSocket(int(mysql_get_socket(FSession)));
        return;
    }
}

void TBaseDsn::Connecter(const QString &Adresse, const QString &Base, const QString &Utilisateur,
                         const QString &MotDePasse)
{
    Deconnecter();
    FSession = mysql_init(nullptr);
    if (!FSession)
        throw std::runtime_error("Mémoire insuffisante pour la connexion à la base DSN");
    mysql_options(FSession, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The session never reads local files for the server.
    const my_bool non = 0;
    mysql_options(FSession, MYSQL_OPT_LOCAL_INFILE, &non);
    QByteArray hote, socket;
    unsigned int port = 0;
    if (Adresse.startsWith(u'/'))
        socket = Adresse.toUtf8();
    else {
        const qsizetype deuxPoints = Adresse.lastIndexOf(u':');
        hote = (deuxPoints < 0 ? Adresse : Adresse.left(deuxPoints)).toUtf8();
        if (deuxPoints >= 0)
            port = Adresse.mid(deuxPoints + 1).toUInt();
    }
    const QByteArray utilisateur = Utilisateur.toUtf8(), motDePasse = MotDePasse.toUtf8();
    if (!mysql_real_connect(FSession, hote.isEmpty() ? nullptr : hote.constData(), utilisateur.constData(),
                            motDePasse.constData(), nullptr, port,
                            socket.isEmpty() ? nullptr : socket.constData(), CLIENT_FOUND_ROWS)) {
        const QString message = u"Connexion impossible au serveur %1 : %2"_s.arg(
            Adresse, QString::fromUtf8(mysql_error(FSession)));
        Deconnecter();
        throw std::runtime_error(message.toStdString());
    }
    FBase = Base;
    FAdresse = Adresse;
    FUtilisateur = Utilisateur;
    FMotDePasse = MotDePasse;
    Executer(u"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"_s);
    // A collaborator's account holds only data rights on the common bases: the server refuses it even
    // CREATE DATABASE IF NOT EXISTS on a base that exists, so the base is created only when missing.
    const QByteArray base = Base.toUtf8();
    if (mysql_select_db(FSession, base.constData()) != 0) {
        Executer(u"CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4"_s.arg(Identifiant(Base)));
        if (mysql_select_db(FSession, base.constData()) != 0)
            Erreur(u"Base "_s + Base);
    }
}

void TBaseDsn::Deconnecter()
{
    for (MYSQL_STMT *instruction : std::as_const(FPreparees))
        mysql_stmt_close(instruction);
    FPreparees.clear();
    if (FSession) {
        CrochetEnvoi::Fin(this);
        mysql_close(FSession);
    }
    FSession = nullptr;
    FProfondeur = 0;
    FPerdue = false;
    FDifferees.clear();
    FDiffereesPerdues = false;
    FPasCles = 0;
    FTailleEnvoi = 0;
    FEspacementARetablir = false;
    ++FGeneration;
}

namespace {
QString PointSauvegarde(int Profondeur)
{
    return u"niveau_%1"_s.arg(Profondeur);
}
} // namespace

void TBaseDsn::DebuterTransaction()
{
    // The rows held back belong to the level they were written in.
    EnvoyerDifferees();
    if (FProfondeur > 0) {
        Envoyer(u"SAVEPOINT "_s + PointSauvegarde(FProfondeur));
        ++FProfondeur;
        return;
    }
    ++FGeneration;
    try {
        Envoyer(u"START TRANSACTION"_s);
    } catch (const std::runtime_error &) {
        // A session the server closed while it stood idle (its idle time-out) held nothing: a new one
        // takes its place, once, so that a block never begins on one session and not on the other.
        const unsigned int code = FSession ? mysql_errno(FSession) : 0;
        if ((code != CR_SERVER_GONE_ERROR && code != CR_SERVER_LOST) || FAdresse.isEmpty())
            throw;
        Connecter(FAdresse, FBase, FUtilisateur, FMotDePasse);
        Envoyer(u"START TRANSACTION"_s);
    }
    ++FProfondeur;
}

void TBaseDsn::ValiderTransaction()
{
    if (FProfondeur == 0)
        throw std::logic_error("Aucune transaction ouverte à valider sur la base DSN");
    // Rows of the level that could not be written, or that cannot be now, leave it open for the
    // caller to undo: it was told of the failure, but may have gone on as if the rows were stored.
    if (FDiffereesPerdues)
        throw std::runtime_error("Des enregistrements du bloc n'ont pas pu être écrits : le bloc ne peut "
                                 "pas être validé");
    EnvoyerDifferees();
    // The level ends whatever the server answers: the caller undoes the outer ones on an error.
    const int niveau = --FProfondeur;
    if (niveau > 0) {
        Envoyer(u"RELEASE SAVEPOINT "_s + PointSauvegarde(niveau));
        return;
    }
    ++FGeneration;
    try {
        Envoyer(u"COMMIT"_s);
    } catch (...) {
        // A refused commit leaves no transaction open behind it: the next statements of the session
        // would otherwise join it and never be stored.
        if (FSession)
            mysql_query(FSession, "ROLLBACK");
        throw;
    }
}

void TBaseDsn::AnnulerTransaction()
{
    if (FProfondeur == 0)
        throw std::logic_error("Aucune transaction ouverte à annuler sur la base DSN");
    // The rows held back are those of the level undone.
    FDifferees.clear();
    FDiffereesPerdues = false;
    ++FGeneration;
    const int niveau = --FProfondeur;
    Envoyer(niveau == 0 ? u"ROLLBACK"_s : u"ROLLBACK TO SAVEPOINT "_s + PointSauvegarde(niveau));
}

void TBaseDsn::Executer(const QString &Requete)
{
    EnvoyerDifferees();
    RetablirEspacement();
    ++FGeneration;
    Envoyer(Requete);
}

void TBaseDsn::Envoyer(const QString &Requete)
{
    Retablir();
    if (!FSession)
        Erreur(Requete.left(60));
    AvantEnvoi(Requete);
    const QByteArray texte = Requete.toUtf8();
    if (mysql_real_query(FSession, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
        Erreur(Requete.left(60));
    if (MYSQL_RES *resultat = mysql_store_result(FSession))
        mysql_free_result(resultat);
}

QList<QStringList> TBaseDsn::Lire(const QString &Requete)
{
    QList<QStringList> lignes;
    Parcourir(
        Requete, [&](unsigned int Colonnes, const char *const *Valeurs, const unsigned long *Longueurs) {
            QStringList valeurs;
            valeurs.reserve(Colonnes);
            for (unsigned int i = 0; i < Colonnes; ++i)
                valeurs << (Valeurs[i] ? QString::fromUtf8(Valeurs[i], qsizetype(Longueurs[i])) : QString());
            lignes << valeurs;
        });
    return lignes;
}

void TBaseDsn::Parcourir(const QString &Requete, const TLigneBrute &Ligne, bool Differees)
{
    // A read sees the rows held back.
    if (Differees)
        EnvoyerDifferees();
    Retablir();
    if (!FSession)
        Erreur(Requete.left(60));
    AvantEnvoi(Requete);
    const QByteArray texte = Requete.toUtf8();
    if (mysql_real_query(FSession, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
        Erreur(Requete.left(60));
    // The rows as the server sends them, not once all have come: a long list is converted while the
    // server is still reading and sending the rest. Freeing the result reads what is left, so that a
    // reader that raises half-way leaves the session ready for the next statement.
    MYSQL_RES *resultat = mysql_use_result(FSession);
    if (!resultat)
        Erreur(Requete.left(60));
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> libere(resultat, &mysql_free_result);
    const unsigned int colonnes = mysql_num_fields(resultat);
    while (MYSQL_ROW ligne = mysql_fetch_row(resultat))
        Ligne(colonnes, ligne, mysql_fetch_lengths(resultat));
    // The end of the rows and a connection lost on the way both end the loop.
    if (mysql_errno(FSession) != 0)
        Erreur(Requete.left(60));
}

qint64 TBaseDsn::LignesTouchees() const
{
    return FSession ? qint64(mysql_affected_rows(FSession)) : 0;
}

qint64 TBaseDsn::DernierIdInsere() const
{
    return FSession ? qint64(mysql_insert_id(FSession)) : 0;
}

QString TBaseDsn::Litteral(const QString &Texte) const
{
    if (Texte.isNull())
        return u"NULL"_s;
    const QByteArray source = Texte.toUtf8();
    QByteArray cible(source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(FSession, cible.data(), source.constData(),
                                                     static_cast<unsigned long>(source.size()));
    cible.truncate(qsizetype(n));
    return u"'"_s + QString::fromUtf8(cible) + u"'"_s;
}

QString TBaseDsn::Identifiant(const QString &Nom)
{
    QString nom = Nom;
    return u"`"_s + nom.replace(u"`"_s, u"``"_s) + u"`"_s;
}

qint64 TBaseDsn::ExecuterPrepare(const QString &Requete, const QList<TParametreDsn> &Parametres, int Reserve,
                                 QList<qint64> *Cles)
{
    EnvoyerDifferees();
    RetablirEspacement();
    if (Reserve > 1)
        Reserve = std::min(Reserve, ReserveMaximale());
    Retablir();
    if (!FSession)
        Erreur(Requete.left(60));
    MYSQL_STMT *instruction = FPreparees.value(Requete);
    const auto echec = [this, &Requete](MYSQL_STMT *I) {
        NoterPerte(mysql_stmt_errno(I));
        return std::runtime_error(
            (Requete.left(60) + u" : "_s + QString::fromUtf8(mysql_stmt_error(I))).toStdString());
    };
    if (!instruction) {
        instruction = mysql_stmt_init(FSession);
        if (!instruction)
            Erreur(Requete.left(60));
        const QByteArray texte = Requete.toUtf8();
        if (mysql_stmt_prepare(instruction, texte.constData(), static_cast<unsigned long>(texte.size())) !=
            0) {
            const std::runtime_error erreur = echec(instruction);
            mysql_stmt_close(instruction);
            throw erreur;
        }
        FPreparees.insert(Requete, instruction);
    }
    std::vector<MYSQL_BIND> liens(size_t(Parametres.size()));
    std::vector<unsigned long> longueurs(size_t(Parametres.size()));
    for (qsizetype i = 0; i < Parametres.size(); ++i) {
        MYSQL_BIND &lien = liens[size_t(i)];
        lien = MYSQL_BIND{};
        const TParametreDsn &p = Parametres[i];
        if (const QByteArray *texte = std::get_if<QByteArray>(&p)) {
            lien.buffer_type = MYSQL_TYPE_STRING;
            lien.buffer = const_cast<char *>(texte->constData());
            lien.buffer_length = longueurs[size_t(i)] = static_cast<unsigned long>(texte->size());
            lien.length = &longueurs[size_t(i)];
        } else if (const qint64 *entier = std::get_if<qint64>(&p)) {
            lien.buffer_type = MYSQL_TYPE_LONGLONG;
            lien.buffer = const_cast<qint64 *>(entier);
        } else if (const double *reel = std::get_if<double>(&p)) {
            lien.buffer_type = MYSQL_TYPE_DOUBLE;
            lien.buffer = const_cast<double *>(reel);
        } else
            lien.buffer_type = MYSQL_TYPE_NULL;
    }
    // The server gives this insert the next key of a series Reserve times as spaced as the session's
    // and moves its counter past the whole space, under its own lock: the keys between are this
    // session's alone, whoever inserts at the same time.
    if (Reserve > 1) {
        Envoyer(u"SET SESSION auto_increment_increment = %1"_s.arg(FPasCles * Reserve));
        FEspacementARetablir = true;
    }
    AvantEnvoi(Requete);
    if (mysql_stmt_bind_param(instruction, liens.data()) != 0 || mysql_stmt_execute(instruction) != 0)
        throw echec(instruction);
    const qint64 cle = qint64(mysql_stmt_insert_id(instruction));
    if (Reserve > 1) {
        RetablirEspacement();
        if (Cles)
            for (int i = 1; i < Reserve; ++i)
                *Cles << cle + qint64(FPasCles) * i;
    }
    return cle;
}

void TBaseDsn::RetablirEspacement()
{
    if (!FEspacementARetablir || !FSession)
        return;
    Envoyer(u"SET SESSION auto_increment_increment = %1"_s.arg(FPasCles));
    FEspacementARetablir = false;
}

void TBaseDsn::LireReglages()
{
    if (FPasCles > 0)
        return;
    EnvoyerDifferees();
    Retablir();
    if (!FSession)
        Erreur(u"Réglages de la session"_s);
    const QString requete = u"SELECT @@auto_increment_increment, @@max_allowed_packet"_s;
    AvantEnvoi(requete);
    const QByteArray texte = requete.toUtf8();
    if (mysql_real_query(FSession, texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
        Erreur(requete);
    MYSQL_RES *resultat = mysql_store_result(FSession);
    if (!resultat)
        Erreur(requete);
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> libere(resultat, &mysql_free_result);
    const MYSQL_ROW ligne = mysql_fetch_row(resultat);
    if (!ligne || !ligne[0] || !ligne[1])
        Erreur(requete);
    FPasCles = std::max(1, QByteArray(ligne[0]).toInt());
    // A UTF-16 unit of the text takes at most three bytes on the link; the head and the rows' separators
    // take little.
    FTailleEnvoi =
        std::clamp<qsizetype>(QByteArray(ligne[1]).toLongLong() / 3 - 4096, 1024, TailleEnvoiMaximale);
}

int TBaseDsn::ReserveMaximale()
{
    LireReglages();
    // The server takes a spacing of 65,535 at most.
    return std::max(1, 65535 / FPasCles);
}

void TBaseDsn::Differer(const QString &Entete, const QString &Ligne)
{
    if (FProfondeur == 0) {
        Executer(Entete + Ligne);
        return;
    }
    LireReglages();
    auto d = std::find_if(FDifferees.begin(), FDifferees.end(),
                          [&](const TDifferees &D) { return D.Entete == Entete; });
    if (d == FDifferees.end()) {
        FDifferees << TDifferees{Entete, {}, Entete.size()};
        d = FDifferees.end() - 1;
    }
    d->Lignes << Ligne;
    d->Taille += Ligne.size() + 1;
    if (d->Lignes.size() < LignesParEnvoi && d->Taille < FTailleEnvoi)
        return;
    const TDifferees envoi = std::move(*d);
    FDifferees.erase(d);
    EnvoyerLot(envoi);
}

void TBaseDsn::EnvoyerLot(const TDifferees &Lot)
{
    try {
        Envoyer(Lot.Entete + Lot.Lignes.join(u','));
    } catch (...) {
        FDifferees.clear();
        FDiffereesPerdues = true;
        throw;
    }
}

void TBaseDsn::EnvoyerDifferees()
{
    while (!FDifferees.isEmpty())
        EnvoyerLot(FDifferees.takeFirst());
}
