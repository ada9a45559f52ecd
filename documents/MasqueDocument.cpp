/*
 * Builds the name of a document from a mask stored in the filing plan, then turns a name into a
 * path inside one folder. Callers first register tag values with AjouterCodeValeur;
 * AppliquerMasque then loads the mask, adds the bounds taken from the report's selections and
 * replaces the tags. Both work on the same list, FListeCodeValeur, so values registered after
 * AppliquerMasque has run do not reach the name it returned. CheminDocument is independent of that
 * state and takes any name, built from a mask or not.
 */
#include "documents/MasqueDocument.h"

#include "base/Exception.h"
#include "base/QELFichier.h"
#include "documents/RequeteDocuments.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// This table feeds the display only: AppliquerMasque does not read it, so a new row replaces
// nothing until a value is registered or substituted for its tag. The size 18 is repeated in the
// header, and with fewer rows than that the last entries would hold null pointers.
const TEnregCodeMasque CodesMasque[18] = {
    {u"[CODE_DOSSIER]", u"Code du dossier"},
    {u"[DATE_DEB]", u"Date de début"},
    {u"[DATE_FIN]", u"Date de fin"},
    {u"[ETAB_DEB]", u"Premier établissement du filtre (Vide si non filtré)"},
    {u"[ETAB_FIN]", u"Dernier établissement du filtre (Vide si non filtré)"},
    {u"[CATEGORIE_DEB]", u"Première catégorie du filtre (Vide si non filtré)"},
    {u"[CATEGORIE_FIN]", u"Dernière catégorie du filtre (Vide si non filtré)"},
    {u"[SERVICE_EQUIPE_DEB]", u"Premier service du filtre (Vide si non filtré)"},
    {u"[SERVICE_EQUIPE_FIN]", u"Dernier service du filtre (Vide si non filtré)"},
    {u"[ETAB_FOURCHETTE]", u"Fourchette des établissements du filtre (Vide si non filtré)"},
    {u"[CATEGORIE_FOURCHETTE]", u"Fourchette des catégories du filtre (Vide si non filtré)"},
    {u"[SERVICE_FOURCHETTE]", u"Fourchette des services du filtre (Vide si non filtré)"},
    {u"[ETAB_MATRICULE]", u"Matricule de l'établissement"},
    {u"[SAL_MATRICULE]", u"Matricule du salarié"},
    {u"[SAL_NOM]", u" Nom du salarié"},
    {u"[SAL_PRENOM]", u"Prénom du salarié"},
    {u"[BUL_DATE_DEB]", u"Date de début du bulletin"},
    {u"[BUL_DATE_FIN]", u"Date de fin du bulletin"},
};

namespace {

// End-of-range values that stand for "to the end": stored empty so that they do not show in names.
const QList<QPair<QString, QStringList>> &Sentinelles()
{
    // Keys are bare codes, without brackets, because the lookup runs before the brackets are
    // added. Values are in upper case because the incoming value is upper-cased before the
    // comparison.
    static const QList<QPair<QString, QStringList>> s{
        {u"ETAB_FIN"_s, {u"ZZZZ"_s}},
        {u"SAL_FIN"_s, {u"ZZZZZZ"_s}},
        {u"CPT_DEB"_s, {u"1"_s, u"C"_s, u"F"_s}},
        {u"CPT_FIN"_s, {u"999999999999"_s, u"CZZZZZZZZZZZZ"_s, u"FZZZZZZZZZZZZ"_s}},
        {u"CPT_CLID"_s, {u"C"_s}},
        {u"CPT_CLIF"_s, {u"CZZZZZZZZZZZZ"_s}},
        {u"CPT_FOUD"_s, {u"F"_s}},
        {u"CPT_FOUF"_s, {u"FZZZZZZZZZZZZ"_s}},
        {u"BDX_FIN"_s, {u"ZZZZZZZZZZ"_s}},
        {u"CONV_FIN"_s, {u"ZZZZZ"_s}},
        {u"CYCL_FIN"_s, {u"Z"_s}},
        {u"DOS_FIN"_s, {u"ZZZZZZZZZZ"_s}},
        {u"REG_FIN"_s, {u"9999"_s}},
        {u"SEC_FIN"_s, {u"ZZ"_s}},
        {u"GRP_FIN"_s, {u"9999"_s}},
        {u"IMMO_FIN"_s, {u"ZZZZZZ"_s}},
        {u"JNL_FIN"_s, {u"ZZZZ"_s}},
        {u"TVA_FIN"_s, {u"ZZZZZZZZZZZZZZZZ"_s}},
    };
    return s;
}

// Month without leading zero, "/", four-digit year.
QString MoisAnnee(TDateTime D)
{
    // March 2024 gives "3/2024". The slash is a path separator, so CheminDocument refuses a name
    // that still contains it.
    int a = 0, m = 0, j = 0;
    DateSerial::DecodeDate(D, a, m, j);
    return u"%1/%2"_s.arg(m).arg(a, 4, 10, QLatin1Char('0'));
}

// Text of a range whose bounds may be missing: "001" and "003" give "001 à 003", "001" and "001"
// give "001", and a single known bound is shown alone. Two empty bounds give an empty text.
QString Fourchette(const QString &Debut, const QString &Fin)
{
    if (Debut.isEmpty() && Fin.isEmpty())
        return {};
    if (Debut == Fin || Fin.isEmpty())
        return Debut;
    if (Debut.isEmpty())
        return Fin;
    return u"%1 à %2"_s.arg(Debut, Fin);
}

} // namespace

// Codes are trimmed and upper-cased, so " etab_deb " and "ETAB_DEB" address the same entry, stored
// as "[ETAB_DEB]".
void TMasqueDocument::AjouterCodeValeur(const QString &Code, const QString &Valeur)
{
    QString code = Code.trimmed().toUpper();
    QString valeur = Valeur;
    for (const auto &[nom, valeurs] : Sentinelles())
        if (nom == code && valeurs.contains(Valeur.toUpper()))
            valeur.clear();
    if (!code.startsWith(u'[') && !code.endsWith(u']'))
        code = u'[' + code + u']';
    // Removing the old entry keeps at most one value per code. The new one goes to the end, which
    // matters because AppliquerMasque replaces the tags in list order.
    for (qsizetype i = 0; i < FListeCodeValeur.size(); ++i)
        if (FListeCodeValeur[i].first == code) {
            FListeCodeValeur.removeAt(i);
            break;
        }
    FListeCodeValeur.append({code, valeur.trimmed()});
}

// An empty result means "no mask here" and makes AppliquerMasque try the next base. The trim makes
// a mask of spaces count as empty too.
QString TMasqueDocument::Masque(TQELDataBase *Base, const QString &PlanClassCode) const
{
    if (!Base)
        return {};
    return RequeteDocuments::Lire(Base,
                                  u"SELECT PLANC_MASQUE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
                                  {{u"CODE"_s, PlanClassCode}})
        .trimmed();
}

// The entries added here stay in FListeCodeValeur after the call, and ListeCodeValeur() shows
// them.
QString TMasqueDocument::AppliquerMasque(const QString &PlanClassCode, const QString &NomDocParDefaut,
                                         bool Corriger)
{
    QString resultat;
    if (!PlanClassCode.isEmpty()) {
        QString masque = Masque(FParamsEdition.BaseSuperviseur, PlanClassCode);
        if (masque.isEmpty())
            masque = Masque(FParamsEdition.BaseCommune, PlanClassCode);
        if (!masque.isEmpty()) {
            // A title the caller has already registered takes precedence over the default name.
            bool titre = false;
            for (const auto &l : std::as_const(FListeCodeValeur))
                titre = titre || l.first == u"[TITRE]"_s;
            if (!NomDocParDefaut.isEmpty() && !titre)
                AjouterCodeValeur(u"TITRE"_s, NomDocParDefaut);
            // These three tags are replaced straight from the report parameters, before the list
            // is applied, so a list entry with the same code finds nothing left to replace.
            masque.replace(u"[CODE_DOSSIER]"_s, FParamsEdition.CodeDossier);
            masque.replace(u"[DATE_DEB]"_s, MoisAnnee(FParamsEdition.DateDebut));
            masque.replace(u"[DATE_FIN]"_s, MoisAnnee(FParamsEdition.DateFin));
            // The selection takes precedence over the full list. The bounds are the first and last
            // items in list order, without sorting: a selection of "002", "005" gives 002 and 005.
            // Going through AjouterCodeValeur lets a closing "ZZZZ" establishment be stored empty.
            // With both lists empty, bounds registered by the caller are left alone.
            const auto bornes = [this](const QStringList &Liste, const QStringList &Choix, const QString &Deb,
                                       const QString &Fin) {
                const QStringList &source = Choix.isEmpty() ? Liste : Choix;
                if (source.isEmpty())
                    return;
                AjouterCodeValeur(Deb, source.first());
                AjouterCodeValeur(Fin, source.last());
            };
            bornes(FParamsEdition.Etablissements, FParamsEdition.EtablissementsChoisis, u"ETAB_DEB"_s,
                   u"ETAB_FIN"_s);
            bornes(FParamsEdition.Categories, FParamsEdition.CategoriesChoisies, u"CATEGORIE_DEB"_s,
                   u"CATEGORIE_FIN"_s);
            bornes(FParamsEdition.Services, FParamsEdition.ServicesChoisis, u"SERVICE_EQUIPE_DEB"_s,
                   u"SERVICE_EQUIPE_FIN"_s);
            // The search is case-sensitive and the stored codes are in upper case, so a tag must
            // be in upper case in the mask. A value that itself contains the tag of a later entry
            // is expanded in turn.
            for (const auto &[nom, valeur] : std::as_const(FListeCodeValeur))
                masque.replace(nom, valeur);
            // An unregistered code reads as empty, which Fourchette treats as a missing bound.
            const auto valeur = [this](const QString &Code) {
                for (const auto &l : std::as_const(FListeCodeValeur))
                    if (l.first == Code)
                        return l.second;
                return QString();
            };
            // Each row holds a range tag, then the tags of its lower and upper bounds. This must
            // run after the bounds are registered: with ETAB_DEB at "001" and ETAB_FIN stored
            // empty, [ETAB_FOURCHETTE] becomes "001".
            const QList<std::array<QString, 3>> fourchettes{
                {u"[ETAB_FOURCHETTE]"_s, u"[ETAB_DEB]"_s, u"[ETAB_FIN]"_s},
                {u"[CATEGORIE_FOURCHETTE]"_s, u"[CATEGORIE_DEB]"_s, u"[CATEGORIE_FIN]"_s},
                {u"[SERVICE_FOURCHETTE]"_s, u"[SERVICE_EQUIPE_DEB]"_s, u"[SERVICE_EQUIPE_FIN]"_s}};
            for (const auto &f : fourchettes)
                if (masque.contains(f[0]))
                    masque.replace(f[0], Fourchette(valeur(f[1]), valeur(f[2])));
            resultat = masque;
            // A name cleared here falls back to the default below. Empty text is cleared as well,
            // since it has zero dots for a length of zero.
            if (Corriger) {
                resultat = QELFichier::SupprimerCaracteresInterdit(resultat);
                // A name of dots alone would name the folder or its parent.
                if (resultat.trimmed().count(u'.') == resultat.trimmed().size())
                    resultat.clear();
            }
        }
    }
    // The default is returned as it was passed, because Corriger acts only on text built from a
    // mask.
    if (resultat.trimmed().isEmpty())
        resultat = NomDocParDefaut;
    return resultat;
}

// Only computes the path; it neither creates the file nor checks whether it exists.
QString TMasqueDocument::CheminDocument(const QString &Dossier, const QString &Nom, const QString &Extension)
{
    const QString nom = Nom + Extension;
    const QString t = Nom.trimmed();
    // Both separators are refused on every platform. "." and ".." fail the dot count, while "a.b"
    // passes. The null character is looked for in the name with its extension, because system file
    // calls end a path there.
    if (t.isEmpty() || Nom.contains(u'/') || Nom.contains(u'\\') || t.count(u'.') == t.size() ||
        nom.contains(QChar(0)))
        throw Exception(
            u"Le nom de document \"%1\" sortirait du dossier des documents : il est refusé"_s.arg(Nom));
    const QString chemin = QDir(Dossier).filePath(nom);
    // Second barrier, on the resulting path: the parent of the file must be the requested folder
    // itself. It also covers Extension, which the separator tests above do not examine.
    if (QFileInfo(chemin).absolutePath() != QFileInfo(Dossier).absoluteFilePath())
        throw Exception(
            u"Le nom de document \"%1\" sortirait du dossier des documents : il est refusé"_s.arg(Nom));
    return chemin;
}
