#include "suite/client/ComptesCollaborateurs.h"

#include "base/Exception.h"
#include "dal/CodeDossier.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/MotDePasseHache.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace ComptesCollaborateurs {

namespace {

QString Base(const QString &BaseClient, const QString &Table)
{
    return TMariaDBConnexion::Identifiant(BaseClient) + u'.' + TMariaDBConnexion::Identifiant(Table);
}

QStringList Colonne(TMariaDBConnexion &Connexion, const QString &Sql)
{
    QStringList valeurs;
    TMariaDBResultat resultat(Connexion, Sql, true);
    while (resultat.Suivant())
        valeurs << resultat.Texte(0);
    return valeurs;
}

// A base name as a grant's pattern, where "_" and "%" would otherwise stand for any character and
// "paie_A1" would also open "paieXA1".
QString Motif(const QString &NomBase)
{
    QString motif = NomBase;
    motif.replace(u'\\', u"\\\\"_s).replace(u'_', u"\\_"_s).replace(u'%', u"\\%"_s);
    return motif;
}

// The hash the server keeps for a password (mysql_native_password), so that the clear password never
// travels in a statement that an error message could quote.
QString Empreinte(const QString &MotDePasse)
{
    const QByteArray un = QCryptographicHash::hash(MotDePasse.toUtf8(), QCryptographicHash::Sha1);
    return u"*"_s +
           QString::fromLatin1(QCryptographicHash::hash(un, QCryptographicHash::Sha1).toHex().toUpper());
}

QHash<QString, QString> LireMotsDePasse(const QString &Chemin)
{
    QHash<QString, QString> mots;
    if (!QFileInfo::exists(Chemin))
        return mots;
    const QByteArray contenu = CompteSysteme::LireFichierPrive(Chemin, u"Fichier des comptes"_s);
    for (const QString &ligne : QString::fromUtf8(contenu).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype egal = ligne.lastIndexOf(u'=');
        if (egal > 0)
            mots.insert(ligne.left(egal), ligne.mid(egal + 1).trimmed());
    }
    return mots;
}

// The account's password: the one the file keeps, or a new random one written there first. The
// read, draw and write happen under a lock, so that two sessions never draw two passwords.
QString MotDePasse(const QString &Chemin, const QString &Compte)
{
    QLockFile verrou(Chemin + u".verrou"_s);
    if (!verrou.tryLock(10000))
        throw Exception(u"Fichier des comptes %1 : verrou non obtenu"_s.arg(Chemin));
    QHash<QString, QString> mots = LireMotsDePasse(Chemin);
    const QString existant = mots.value(Compte);
    if (!existant.isEmpty())
        return existant;
    const QString nouveau = MotDePasseHache::JetonAleatoire().left(32);
    mots.insert(Compte, nouveau);
    QStringList noms = mots.keys();
    noms.sort();
    QByteArray texte;
    for (const QString &nom : std::as_const(noms))
        texte += (nom + u'=' + mots.value(nom) + u'\n').toUtf8();
    CompteSysteme::EcrireFichierPrive(Chemin, texte, u"fichier des comptes"_s);
    return nouveau;
}

// Runs a statement whose text names a password's hash: a refusal keeps the server's code and drops
// the statement from the message.
void ExecuterSansTexte(TMariaDBConnexion &Connexion, const QString &Sql, const QString &Quoi)
{
    try {
        Connexion.Executer(Sql);
    } catch (const EMariaDBError &e) {
        throw Exception(u"%1 refusé par le serveur (erreur %2)"_s.arg(Quoi).arg(e.Code()));
    }
}

} // namespace

QStringList BasesCommunes()
{
    return {u"c_superviseur_paie"_s, u"c_paieqel"_s};
}

QString CheminMotsDePasse(const QString &CheminCompte)
{
    return QFileInfo(CheminCompte).absolutePath() + u"/QELVeyClient.comptes"_s;
}

QString NomCompte(const QString &BaseClient, const QString &Collaborateur)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(BaseClient.toLower().toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"qel_"_s + Collaborateur + u'_' + QString::fromLatin1(empreinte.left(6));
}

QStringList BasesAutorisees(TMariaDBConnexion &Connexion, const QString &BaseClient,
                            const QString &Collaborateur)
{
    TMariaDBResultat collaborateur(
        Connexion,
        u"SELECT COL_B_BLOQUE FROM %1 WHERE COL_CODE = %2"_s.arg(Base(BaseClient, u"COLLABORATEUR"_s),
                                                                 Connexion.Litteral(Collaborateur)),
        true);
    if (!collaborateur.Suivant())
        throw Exception(u"Collaborateur %1 inconnu"_s.arg(Collaborateur));
    if (collaborateur.Valeur(0).toInt() != 0)
        return {};
    QStringList bases = BasesCommunes();
    const QStringList dossiers =
        Colonne(Connexion, u"SELECT O.DOS_CODE FROM %1 O JOIN %2 D ON D.DD_DOS_CODE = O.DOS_CODE "
                           "WHERE D.DD_COL_CODE = %3 ORDER BY O.DOS_CODE"_s.arg(
                               Base(BaseClient, u"DOSSIER"_s), Base(BaseClient, u"DROIT_DOSSIER"_s),
                               Connexion.Litteral(Collaborateur)));
    for (const QString &code : dossiers)
        if (CodeDossier::Valide(code))
            bases << u"paie_"_s + code << u"dsn_"_s + code;
    return bases;
}

namespace {

// The code as the base keeps it, whatever case the caller typed.
QString CodeConnu(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur)
{
    const QStringList codes =
        Colonne(Connexion, u"SELECT COL_CODE FROM %1 WHERE COL_CODE = %2"_s.arg(
                               Base(BaseClient, u"COLLABORATEUR"_s), Connexion.Litteral(Collaborateur)));
    if (codes.isEmpty())
        throw Exception(u"Collaborateur %1 inconnu"_s.arg(Collaborateur));
    return codes.first();
}

// Grants and revokes until the account's entry reaches exactly these bases, without the right to
// grant.
void AlignerEntree(TMariaDBConnexion &Connexion, const QString &Login, const QString &Hote,
                   const QStringList &Bases)
{
    const QString entree = Connexion.Litteral(Login) + u'@' + Connexion.Litteral(Hote);
    // A server that folds names to lower case keeps its grants' patterns that way.
    const bool minuscules = Colonne(Connexion, u"SELECT @@lower_case_table_names"_s).value(0).toInt() != 0;
    QSet<QString> voulus;
    for (const QString &base : Bases) {
        const QString motif = Motif(minuscules ? base.toLower() : base);
        voulus.insert(motif);
        // A dossier's restore loads its bases into working bases named after them first (the database
        // tools' "<base>_qelrst_<hex>" and "<base>_qelanc_<hex>"), so the account reaches those too.
        if (base.startsWith(u"paie_"_s, Qt::CaseInsensitive) ||
            base.startsWith(u"dsn_"_s, Qt::CaseInsensitive)) {
            voulus.insert(motif + u"\\_qelrst\\_%"_s);
            voulus.insert(motif + u"\\_qelanc\\_%"_s);
        }
    }
    QSet<QString> presents;
    QList<std::pair<QString, bool>> aRetirer; // pattern, with the right to grant
    {
        TMariaDBResultat droits(Connexion,
                                u"SELECT Db, Grant_priv FROM mysql.db WHERE User = %1 AND Host = %2"_s.arg(
                                    Connexion.Litteral(Login), Connexion.Litteral(Hote)),
                                true);
        while (droits.Suivant()) {
            const QString motif = droits.Texte(0);
            const bool transmissible = droits.Texte(1) == u"Y"_s;
            // A grant that may pass itself on is taken back and given again without that right.
            if (voulus.contains(motif) && !transmissible)
                presents.insert(motif);
            else
                aRetirer.append({motif, transmissible});
        }
    }
    for (const auto &[motif, transmissible] : std::as_const(aRetirer)) {
        const QString cible = TMariaDBConnexion::Identifiant(motif) + u".* FROM "_s + entree;
        if (transmissible)
            Connexion.Executer(u"REVOKE GRANT OPTION ON "_s + cible);
        Connexion.Executer(u"REVOKE ALL PRIVILEGES ON "_s + cible);
    }
    for (const QString &motif : std::as_const(voulus))
        if (!presents.contains(motif))
            Connexion.Executer(
                u"GRANT ALL PRIVILEGES ON %1.* TO %2"_s.arg(TMariaDBConnexion::Identifiant(motif), entree));
}

} // namespace

TCompteSysteme CompteSession(TMariaDBConnexion &Connexion, const QString &BaseClient,
                             const QString &Collaborateur, const QString &CheminMotsDePasse)
{
    const QString code = CodeConnu(Connexion, BaseClient, Collaborateur);
    const QStringList bases = BasesAutorisees(Connexion, BaseClient, code);
    // The collaborator's account comes from where the system account's own entry comes from.
    const QString systeme = Colonne(Connexion, u"SELECT CURRENT_USER()"_s).value(0);
    const QString hote = systeme.mid(systeme.lastIndexOf(u'@') + 1);
    TCompteSysteme compte;
    compte.Login = NomCompte(BaseClient, code);
    compte.Password = MotDePasse(CheminMotsDePasse, compte.Login);
    const QString entree = Connexion.Litteral(compte.Login) + u'@' + Connexion.Litteral(hote);
    const QString empreinte = Connexion.Litteral(Empreinte(compte.Password));
    ExecuterSansTexte(Connexion,
                      u"CREATE USER IF NOT EXISTS %1 IDENTIFIED BY PASSWORD %2"_s.arg(entree, empreinte),
                      u"Création du compte %1"_s.arg(compte.Login));
    ExecuterSansTexte(Connexion, u"ALTER USER %1 IDENTIFIED BY PASSWORD %2"_s.arg(entree, empreinte),
                      u"Mot de passe du compte %1"_s.arg(compte.Login));
    AlignerEntree(Connexion, compte.Login, hote, bases);
    return compte;
}

bool Aligner(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur)
{
    const QString code = CodeConnu(Connexion, BaseClient, Collaborateur);
    const QString login = NomCompte(BaseClient, code);
    const QStringList hotes = Colonne(
        Connexion,
        u"SELECT Host FROM mysql.user WHERE User = %1 ORDER BY Host"_s.arg(Connexion.Litteral(login)));
    if (hotes.isEmpty())
        return false;
    const QStringList bases = BasesAutorisees(Connexion, BaseClient, code);
    for (const QString &hote : hotes)
        AlignerEntree(Connexion, login, hote, bases);
    return true;
}

} // namespace ComptesCollaborateurs
