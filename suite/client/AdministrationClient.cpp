/*
 * Runs administration commands as SQL statements over one server connection, opened in the
 * constructor before a base is selected. Commands that add or replace rows gather column values in
 * a hash, check through Exiger that the rows they refer to exist where that matters, and end in
 * Ecrire; updates and deletions go through Modifier. UtiliserBase selects the base on first need,
 * so creating the base can be the first command on a new server. Locking, dossier rights and the
 * administration right end by aligning the collaborator's database account, and what that leaves
 * undone collects in FAvertissements.
 */
#include "suite/client/AdministrationClient.h"

#include "base/Exception.h"
#include "dal/CodeDossier.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/EchecsConnexion.h"
#include "suite/client/MotDePasseHache.h"

using namespace Qt::StringLiterals;

namespace {

const TStructureBase &Structure()
{
    // Read on the first call and kept for the life of the process: the object is never deleted, so
    // the returned reference stays valid even while other static objects are being destroyed.
    static const TStructureBase *const structure = [] {
        auto *s = new TStructureBase;
        s->Lire(BaseClient::LignesStructure());
        return s;
    }();
    return *structure;
}

} // namespace

// The connection is opened in the initialiser list, so a server or account failure is raised
// before the base name is looked at. An invalid name then raises from the body, and the unique_ptr
// releases the connection already opened.
TAdministrationClient::TAdministrationClient(const TCompteSysteme &Compte, const QString &Serveur,
                                             const QString &Base)
    : FConnexion(OuvrirBaseClient(Compte, Serveur, {}))
    , FBase(Base)
{
    if (!BaseClient::NomBaseValide(Base))
        throw Exception(u"Nom de base invalide : %1"_s.arg(Base));
    ComptesCollaborateurs::ControlerBasesCommunes(*FConnexion);
}

// Defined here and not in the header, where TMariaDBConnexion is only declared: the unique_ptr
// needs the complete type to delete it.
TAdministrationClient::~TAdministrationClient() = default;

void TAdministrationClient::CreerBase()
{
    BaseClient::CreerBase(*FConnexion, FBase);
    // Reached only when the creation did not raise. From here on UtiliserBase returns at once and
    // no longer changes base.
    FBaseChoisie = true;
}

void TAdministrationClient::UtiliserBase()
{
    if (FBaseChoisie)
        return;
    try {
        FConnexion->ChangerBase(FBase);
    } catch (const std::exception &e) {
        throw Exception(
            u"Base %1 inaccessible (créez-la d'abord) : %2"_s.arg(FBase, QString::fromUtf8(e.what())));
    }
    // Set only after the change succeeded, so a command that failed here leaves the next one free
    // to try again, for example once the base has been created.
    FBaseChoisie = true;
}

// Raises unless a row of Table holds Valeur in column Cle; Quoi is the word shown to the user.
// With Quoi "Cabinet" and Valeur "C9", a missing row gives "Cabinet C9 inconnu".
void TAdministrationClient::Exiger(const QString &Table, const QString &Cle, const QString &Valeur,
                                   const QString &Quoi)
{
    UtiliserBase();
    TMariaDBResultat resultat(*FConnexion,
                              u"SELECT 1 FROM %1 WHERE %2 = %3"_s.arg(TMariaDBConnexion::Identifiant(Table),
                                                                      TMariaDBConnexion::Identifiant(Cle),
                                                                      FConnexion->Litteral(Valeur)));
    const bool trouve = resultat.Suivant();
    // Reads the result to its end, so that no unread row is left on the shared connection when the
    // next statement runs.
    while (resultat.Suivant()) {
    }
    if (!trouve)
        throw Exception(u"%1 %2 inconnu"_s.arg(Quoi, Valeur));
}

// Ordre is the SQL verb. INSERT fails on a key already present, while REPLACE removes the old row
// and writes a new one, so a column not given in Valeurs goes back to its default instead of
// keeping its former value.
void TAdministrationClient::Ecrire(const QString &Ordre, const QString &Table, const QVariantHash &Valeurs)
{
    UtiliserBase();
    QStringList colonnes;
    QStringList valeurs;
    // Both lists grow in the same pass, so the nth value belongs to the nth column whatever order
    // the hash gives. Names are raised to upper case before the schema check: "dos_nom" is
    // accepted as DOS_NOM.
    for (auto it = Valeurs.cbegin(); it != Valeurs.cend(); ++it) {
        const QString colonne = it.key().toUpper();
        if (!Structure().StructureChampExiste(colonne, Table))
            throw Exception(u"Colonne %1 inconnue dans la table %2"_s.arg(colonne, Table));
        colonnes << TMariaDBConnexion::Identifiant(colonne);
        const QVariant &valeur = it.value();
        // Tested first, because toString would turn a null into an empty text. In Qt 6 a variant
        // that holds a null QString is not itself null: it goes to the last branch and is written
        // as a text literal.
        if (valeur.isNull())
            valeurs << u"NULL"_s;
        else if (valeur.typeId() == QMetaType::Bool)
            valeurs << (valeur.toBool() ? u"1"_s : u"0"_s);
        else
            valeurs << FConnexion->Litteral(valeur.toString());
    }
    FConnexion->Executer(u"%1 INTO %2 (%3) VALUES (%4)"_s.arg(Ordre, TMariaDBConnexion::Identifiant(Table),
                                                              colonnes.join(u", "_s), valeurs.join(u", "_s)));
}

// The callers here ignore the returned number, so taking away a right that was not held ends
// quietly.
int TAdministrationClient::Modifier(const QString &Sql)
{
    UtiliserBase();
    return int(FConnexion->Executer(Sql));
}

void TAdministrationClient::AjouterCabinet(const QString &Code, const QString &Nom,
                                           const QVariantHash &Autres)
{
    if (Code.trimmed().isEmpty())
        throw Exception(u"Le code du cabinet est obligatoire"_s);
    // The extra columns are copied first and the named arguments inserted over them: an SOC_CODE
    // among Autres loses to Code.
    QVariantHash valeurs = Autres;
    valeurs.insert(u"SOC_CODE"_s, Code);
    valeurs.insert(u"SOC_NOM"_s, Nom);
    Ecrire(u"INSERT"_s, u"CABINET"_s, valeurs);
}

void TAdministrationClient::AjouterDossier(const QString &Code, const QString &Nom, const QString &Cabinet,
                                           const QVariantHash &Autres)
{
    // The supervisor's own rule: a dossier it would refuse to open is never created.
    if (!CodeDossier::Valide(Code))
        throw Exception(
            u"Code de dossier invalide : « %1 » (lettres, chiffres et « _ », 1 à 58 caractères)"_s.arg(Code));
    // Checked before the insertion, so an unknown cabinet is reported by name and no dossier row
    // is written.
    Exiger(u"CABINET"_s, u"SOC_CODE"_s, Cabinet, u"Cabinet"_s);
    QVariantHash valeurs = Autres;
    valeurs.insert(u"DOS_CODE"_s, Code);
    valeurs.insert(u"DOS_NOM"_s, Nom);
    valeurs.insert(u"DOS_SOC_CODE"_s, Cabinet);
    Ecrire(u"INSERT"_s, u"DOSSIER"_s, valeurs);
}

void TAdministrationClient::AjouterBanque(const QString &Dossier, const QVariantHash &Valeurs)
{
    Exiger(u"DOSSIER"_s, u"DOS_CODE"_s, Dossier, u"Dossier"_s);
    QVariantHash valeurs = Valeurs;
    valeurs.insert(u"BQ_DOS_CODE"_s, Dossier);
    Ecrire(u"INSERT"_s, u"BANQUE"_s, valeurs);
}

void TAdministrationClient::AjouterCollaborateur(const QString &Code, const QString &Nom,
                                                 const QString &Prenom, int Niveau,
                                                 const QVariantHash &Autres)
{
    if (Code.trimmed().isEmpty())
        throw Exception(u"Le code du collaborateur est obligatoire"_s);
    QVariantHash valeurs = Autres;
    if (valeurs.contains(u"COL_HACHAGE"_s))
        throw Exception(u"Le mot de passe se définit par la commande prévue, jamais en valeur directe"_s);
    valeurs.insert(u"COL_CODE"_s, Code);
    valeurs.insert(u"COL_NOM"_s, Nom);
    valeurs.insert(u"COL_PRENOM"_s, Prenom);
    valeurs.insert(u"COL_I_NIVEAU"_s, Niveau);
    Ecrire(u"INSERT"_s, u"COLLABORATEUR"_s, valeurs);
}

void TAdministrationClient::DefinirMotDePasse(const QString &Collaborateur, const QString &MotDePasse)
{
    // An UPDATE that matches no row is not an error for the server: without this check a mistyped
    // code would look like a password change that worked.
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    const QByteArray hache = MotDePasseHache::Hacher(MotDePasse);
    Modifier(u"UPDATE COLLABORATEUR SET COL_HACHAGE = %1 WHERE COL_CODE = %2"_s.arg(
        FConnexion->Litteral(QString::fromLatin1(hache)), FConnexion->Litteral(Collaborateur)));
}

void TAdministrationClient::Bloquer(const QString &Collaborateur, bool Bloque)
{
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    Modifier(u"UPDATE COLLABORATEUR SET COL_B_BLOQUE = %1 WHERE COL_CODE = %2"_s.arg(
        Bloque ? u"1"_s : u"0"_s, FConnexion->Litteral(Collaborateur)));
    // Unblocking also forgets the failed sign-ins that blocked him, or the next failure would block
    // him again.
    if (!Bloque)
        EchecsConnexion::Effacer(*FConnexion, Collaborateur);
    // Runs after the flag is written, so the account is aligned with the new state and not the
    // former one.
    AlignerCompte(Collaborateur);
}

void TAdministrationClient::AlignerCompte(const QString &Collaborateur)
{
    UtiliserBase();
    QString reporte;
    // Aligner fills reporte with what it could not finish; an empty text means nothing to tell.
    // The messages pile up over the life of the object.
    ComptesCollaborateurs::Aligner(*FConnexion, FBase, Collaborateur, &reporte);
    if (!reporte.isEmpty())
        FAvertissements << reporte;
}

void TAdministrationClient::DonnerDroitCabinet(const QString &Collaborateur, const QString &Cabinet)
{
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    Exiger(u"CABINET"_s, u"SOC_CODE"_s, Cabinet, u"Cabinet"_s);
    // REPLACE lets the same right be given twice without failing on a duplicate key.
    Ecrire(u"REPLACE"_s, u"DROIT_CABINET"_s,
           {{u"DC_COL_CODE"_s, Collaborateur}, {u"DC_SOC_CODE"_s, Cabinet}});
}

void TAdministrationClient::DonnerDroitDossier(const QString &Collaborateur, const QString &Dossier)
{
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    Exiger(u"DOSSIER"_s, u"DOS_CODE"_s, Dossier, u"Dossier"_s);
    Ecrire(u"REPLACE"_s, u"DROIT_DOSSIER"_s,
           {{u"DD_COL_CODE"_s, Collaborateur}, {u"DD_DOS_CODE"_s, Dossier}});
    AlignerCompte(Collaborateur);
}

void TAdministrationClient::AjouterPortefeuille(const QString &Collaborateur, const QString &Dossier,
                                                int Produit)
{
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    UtiliserBase();
    // The cabinet is read from the dossier instead of being asked of the caller, so the portfolio
    // row agrees with it. A dossier whose cabinet code is empty is answered like one that does not
    // exist.
    QString cabinet;
    {
        TMariaDBResultat resultat(*FConnexion, u"SELECT DOS_SOC_CODE FROM DOSSIER WHERE DOS_CODE = %1"_s.arg(
                                                   FConnexion->Litteral(Dossier)));
        if (resultat.Suivant())
            cabinet = resultat.Texte(0);
        while (resultat.Suivant()) {
        }
    }
    if (cabinet.isEmpty())
        throw Exception(u"Dossier %1 inconnu"_s.arg(Dossier));
    // The portfolio lists only dossiers the collaborator has a right on: without it the entry would
    // stay invisible.
    {
        TMariaDBResultat droit(
            *FConnexion, u"SELECT 1 FROM DROIT_DOSSIER WHERE DD_COL_CODE = %1 AND DD_DOS_CODE = %2"_s.arg(
                             FConnexion->Litteral(Collaborateur), FConnexion->Litteral(Dossier)));
        const bool trouve = droit.Suivant();
        while (droit.Suivant()) {
        }
        if (!trouve)
            throw Exception(
                u"Le collaborateur %1 n'a pas de droit sur le dossier %2"_s.arg(Collaborateur, Dossier));
    }
    Ecrire(u"REPLACE"_s, u"PORTEFEUILLE"_s,
           {{u"PF_I_PRODUIT"_s, Produit},
            {u"PF_SOC_CODE"_s, cabinet},
            {u"PF_DOS_CODE"_s, Dossier},
            {u"PF_COL_CODE"_s, Collaborateur}});
}

void TAdministrationClient::RetirerDroitCabinet(const QString &Collaborateur, const QString &Cabinet)
{
    Modifier(u"DELETE FROM DROIT_CABINET WHERE DC_COL_CODE = %1 AND DC_SOC_CODE = %2"_s.arg(
        FConnexion->Litteral(Collaborateur), FConnexion->Litteral(Cabinet)));
}

void TAdministrationClient::RetirerDroitDossier(const QString &Collaborateur, const QString &Dossier)
{
    Modifier(u"DELETE FROM DROIT_DOSSIER WHERE DD_COL_CODE = %1 AND DD_DOS_CODE = %2"_s.arg(
        FConnexion->Litteral(Collaborateur), FConnexion->Litteral(Dossier)));
    AlignerCompte(Collaborateur);
}

void TAdministrationClient::DonnerDroitAdministration(const QString &Collaborateur)
{
    Exiger(u"COLLABORATEUR"_s, u"COL_CODE"_s, Collaborateur, u"Collaborateur"_s);
    Ecrire(u"REPLACE"_s, u"DROIT_ADMINISTRATION"_s, {{u"DA_COL_CODE"_s, Collaborateur}});
    // The administration right reaches every dossier's progress rows.
    AlignerCompte(Collaborateur);
}

void TAdministrationClient::RetirerDroitAdministration(const QString &Collaborateur)
{
    Modifier(u"DELETE FROM DROIT_ADMINISTRATION WHERE DA_COL_CODE = %1"_s.arg(
        FConnexion->Litteral(Collaborateur)));
    AlignerCompte(Collaborateur);
}

void TAdministrationClient::DefinirParametresPaie(const QString &Cabinet, const QVariantHash &Valeurs)
{
    Exiger(u"CABINET"_s, u"SOC_CODE"_s, Cabinet, u"Cabinet"_s);
    QVariantHash valeurs = Valeurs;
    valeurs.insert(u"PPC_SOC_CODE"_s, Cabinet);
    // The row is replaced as a whole: parameters left out of Valeurs are not carried over from the
    // cabinet's former row.
    Ecrire(u"REPLACE"_s, u"PARAM_PAIE_CABINET"_s, valeurs);
}

void TAdministrationClient::DefinirAdresse(const QString &Cle, const QString &Adresse)
{
    if (Cle.trimmed().isEmpty())
        throw Exception(u"Clé d'adresse vide"_s);
    // The key is trimmed and raised to upper case, so " portail " and "PORTAIL" name the same
    // setting. The address is stored as given.
    Ecrire(u"REPLACE"_s, u"SERVEUR"_s,
           {{u"SRV_CLE"_s, Cle.trimmed().toUpper()}, {u"SRV_ADRESSE"_s, Adresse}});
}
