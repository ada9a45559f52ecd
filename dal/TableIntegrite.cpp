#include "dal/TableIntegrite.h"

#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/QELValSQL.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int TailleLot = 200;

void VerifierBase(const QString &NomBase)
{
    TQELDataBase *base = TQELDataBase::ObtenirDataBaseParNom(NomBase);
    if (!base)
        throw TQELDALException(QELDALMsg::Formater(64246, {NomBase}));
    if (!base->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
}

// Names come from the rule's declaration; they are checked all the same, since they are written
// into the statements as they stand.
QString Identifiant(const QString &Nom)
{
    const QString nom = Nom.trimmed();
    if (!TQELDAL::IdentifiantValide(nom))
        throw TQELDALException(u"Nom incorrect dans une règle d'intégrité : \"%1\""_s.arg(nom));
    return nom;
}

QStringList Identifiants(const QString &Liste)
{
    QStringList noms;
    for (const QString &nom : Liste.split(u';', Qt::SkipEmptyParts))
        noms << Identifiant(nom);
    return noms;
}

QStringList ValeursDe(const QString &Cle)
{
    return Cle.split(SeparateurCles);
}

} // namespace

TTableIntegrite::TTableIntegrite(const QString &NomBaseDeDonnees, const QString &NomTableTR,
                                 const QString &IndexTR, const QString &ChampRenommeDetailTR,
                                 const std::vector<TFieldType> &TypeChampsTR,
                                 const std::vector<TTableIntegrite *> &TablesTR)
    : FNomBase(NomBaseDeDonnees)
    , FNomTable(NomTableTR)
    , FIndexTable(IndexTR)
    , FChampRenommeDetail(ChampRenommeDetailTR)
    , TypeChamps(TypeChampsTR)
    , ListeTablesReliees(TablesTR)
{}

QStringList TTableIntegrite::ChampsCondition(const TTableIntegrite *Parent) const
{
    if (!Parent)
        return Identifiants(FIndexTable);
    return Identifiants(FChampRenommeDetail.isEmpty() ? Parent->FIndexTable : FChampRenommeDetail);
}

const std::vector<TFieldType> &TTableIntegrite::TypesCondition(const TTableIntegrite *Parent) const
{
    return Parent ? Parent->TypeChamps : TypeChamps;
}

QString TTableIntegrite::Litteral(TFieldType Type, const QString &Valeur)
{
    // Quoted texts, checked numbers, booleans and dates: a value never changes the statement.
    return QELValSQL::ValeurChamp(Type, Valeur);
}

QString TTableIntegrite::ConditionValeurs(const QStringList &Cles, const TTableIntegrite *Parent) const
{
    const QStringList champs = ChampsCondition(Parent);
    const std::vector<TFieldType> &types = TypesCondition(Parent);
    if (types.size() < size_t(champs.size()))
        throw TQELDALException(
            u"Règle d'intégrité de la table \"%1\" : types des champs incomplets"_s.arg(FNomTable));
    QStringList groupes;
    for (const QString &cle : Cles) {
        const QStringList valeurs = ValeursDe(cle);
        QStringList termes;
        for (int i = 0; i < champs.size(); ++i)
            termes << champs.at(i) + u"="_s + Litteral(types[i], valeurs.value(i));
        groupes << u"("_s + termes.join(u" AND "_s) + u")"_s;
    }
    return groupes.join(u" OR "_s);
}

void TTableIntegrite::Supprimer(const QStringList &ValeursASupp, TTableIntegriteBase *TableIntegriteParent)
{
    if (ValeursASupp.isEmpty())
        return;
    auto *parent = dynamic_cast<TTableIntegrite *>(TableIntegriteParent);
    const QString table = Identifiant(FNomTable);
    const QString condition = ConditionValeurs(ValeursASupp, parent);
    VerifierBase(FNomBase);

    if (!parent) {
        for (TTableIntegrite *reliee : ListeTablesReliees)
            reliee->Supprimer(ValeursASupp, this);
    } else if (!ListeTablesReliees.empty()) {
        // This level's own keys of the rows to delete, passed down in batches.
        const QStringList champs = Identifiants(FIndexTable);
        std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(
            FNomBase, u"SELECT %1 FROM %2 WHERE %3"_s.arg(champs.join(u','), table, condition), true));
        QStringList lot;
        auto transmettre = [&] {
            for (TTableIntegrite *reliee : ListeTablesReliees)
                reliee->Supprimer(lot, this);
            lot.clear();
        };
        for (requete->First(); !requete->Eof(); requete->Next()) {
            QStringList valeurs;
            for (const QString &champ : champs)
                valeurs << requete->FieldByName(champ)->AsString();
            lot << valeurs.join(SeparateurCles);
            if (lot.size() >= TailleLot)
                transmettre();
        }
        if (!lot.isEmpty())
            transmettre();
    }
    QELBdd::ExecuterSQL(FNomBase, u"DELETE * FROM %1 WHERE %2"_s.arg(table, condition));
}

void TTableIntegrite::Modifier(const QString &ValeurOrigine, const QString &NouvelleValeur,
                               TTableIntegriteBase *TableIntegriteParent)
{
    if (ValeurOrigine == NouvelleValeur)
        return;
    if (ValeurOrigine.count(SeparateurCles) != NouvelleValeur.count(SeparateurCles))
        throw Exception(u"Modification impossible : le nombre de données diffèrent"_s);
    auto *parent = dynamic_cast<TTableIntegrite *>(TableIntegriteParent);
    QStringList champs;
    if (!FChampRenommeDetail.isEmpty() &&
        FChampRenommeDetail.count(u';') == NouvelleValeur.count(SeparateurCles))
        champs = Identifiants(FChampRenommeDetail);
    else
        champs = Identifiants(parent ? parent->FIndexTable : FIndexTable);
    const std::vector<TFieldType> &types = TypesCondition(parent);
    if (types.size() < size_t(champs.size()))
        throw TQELDALException(
            u"Règle d'intégrité de la table \"%1\" : types des champs incomplets"_s.arg(FNomTable));
    const QStringList anciennes = ValeursDe(ValeurOrigine);
    const QStringList nouvelles = ValeursDe(NouvelleValeur);
    QStringList affectations, conditions;
    for (int i = 0; i < champs.size(); ++i) {
        affectations << champs.at(i) + u"="_s + Litteral(types[i], nouvelles.value(i));
        conditions << champs.at(i) + u"="_s + Litteral(types[i], anciennes.value(i));
    }
    VerifierBase(FNomBase);
    QELBdd::ExecuterSQL(FNomBase, u"UPDATE %1 SET %2 WHERE (%3)"_s.arg(Identifiant(FNomTable),
                                                                       affectations.join(u", "_s),
                                                                       conditions.join(u" AND "_s)));
    if (!parent)
        for (TTableIntegrite *reliee : ListeTablesReliees)
            reliee->Modifier(ValeurOrigine, NouvelleValeur, this);
}
