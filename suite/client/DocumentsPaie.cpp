#include "suite/client/DocumentsPaie.h"

#include "suite/client/RequeteLiee.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString TDocumentsPaie::RepertoireEchangeParDefaut()
{
    const QString chemin = qEnvironmentVariable("QEL_VEYCLIENT_ECHANGE");
    if (!chemin.isEmpty())
        return chemin;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/QEL/Echange"_s;
}

QString TDocumentsPaie::SectionJeton()
{
    return u"JETON_PARTENAIRE"_s;
}

QString TDocumentsPaie::EmpreinteJeton(const QString &Jeton)
{
    return QString::fromLatin1(QCryptographicHash::hash(Jeton.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TDocumentsPaie::TDocumentsPaie(TStockDocuments &Stock, QString RepertoireEchange)
    : FStock(Stock)
    , FRepertoireEchange(std::move(RepertoireEchange))
{}

template<typename F>
auto TDocumentsPaie::SurDossier(qint64 AdrId, F Operation) -> decltype(Operation())
{
    TConnexionClient &cnx = FStock.Connexion();
    if (!cnx.Connecte()) {
        cnx.Refuser(u"Aucun collaborateur connecté."_s);
        return {};
    }
    const QList<TEnregistrementClient> lignes =
        RequeteLiee::Lignes(cnx.Connexion(), u"SELECT DOS_CODE FROM DOSSIER WHERE DOS_ADRID = ?"_s, {AdrId});
    if (lignes.isEmpty()) {
        cnx.Refuser(u"Aucun dossier n°%1."_s.arg(AdrId));
        return {};
    }
    const QString courant = FStock.CodeDossier();
    if (!FStock.SetCodeDossier(lignes.first().value(u"DOS_CODE"_s).toString())) {
        if (!courant.isEmpty())
            FStock.SetCodeDossier(courant);
        return {};
    }
    auto resultat = Operation();
    const QString errMsg = cnx.ErrMsg();
    const QString errMsgComplet = cnx.ErrMsgComplet();
    if (!courant.isEmpty())
        FStock.SetCodeDossier(courant);
    cnx.Refuser(errMsg, errMsgComplet);
    return resultat;
}

std::optional<TDocumentStocke>
TDocumentsPaie::ModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant, const QString &Niveau)
{
    return SurDossier(AdrIdDossierCabinet, [&] { return FStock.Modele(Niveau, Identifiant, 0); });
}

bool TDocumentsPaie::SauverModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant,
                                         const QString &Fichier, const QString &Niveau)
{
    return SurDossier(AdrIdDossierCabinet,
                      [&] { return FStock.SauverModele(Niveau, Identifiant, 0, Fichier); });
}

bool TDocumentsPaie::ValiderJeton(const QString &Jeton)
{
    TConnexionClient &cnx = FStock.Connexion();
    if (!cnx.Connecte()) {
        cnx.Refuser(u"Aucun collaborateur connecté."_s);
        return false;
    }
    QString cabinet = cnx.Collaborateur().value(u"COL_SOC_CODE"_s).toString();
    if (!FStock.CodeDossier().isEmpty()) {
        const std::optional<TEnregistrementClient> ligne = cnx.CabinetDuDossier(FStock.CodeDossier());
        if (ligne)
            cabinet = ligne->value(u"SOC_CODE"_s).toString();
    }
    const QByteArray attendu =
        cabinet.isEmpty() ? QByteArray() : cnx.ParamMemo(SectionJeton(), cabinet).trimmed().toLatin1();
    const QByteArray donne = EmpreinteJeton(Jeton).toLatin1();
    // Compared in full whatever the first difference, so that the time taken tells nothing.
    unsigned char difference = attendu.size() == donne.size() ? 0 : 1;
    for (qsizetype i = 0; i < qMin(attendu.size(), donne.size()); ++i)
        difference |= static_cast<unsigned char>(attendu.at(i) ^ donne.at(i));
    if (Jeton.isEmpty() || attendu.isEmpty() || difference != 0) {
        cnx.Refuser(u"Jeton refusé pour le cabinet %1."_s.arg(cabinet));
        return false;
    }
    return true;
}

QString TDocumentsPaie::TelechargerDocumentsEtab(qint64 IdEtab, qint64 Noeud)
{
    TConnexionClient &cnx = FStock.Connexion();
    if (FStock.CodeDossier().isEmpty()) {
        cnx.Refuser(u"Aucun dossier choisi pour la GED."_s);
        return {};
    }
    const std::optional<TEnregistrementClient> dossier = cnx.Dossier(FStock.CodeDossier());
    if (!dossier)
        return {};
    const QDir echange(
        QDir(FRepertoireEchange)
            .filePath(u"D%1/E%2"_s.arg(dossier->value(u"DOS_ADRID"_s).toLongLong()).arg(IdEtab)));
    QStringList lignes;
    for (const QFileInfo &info : echange.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        TDocumentStocke document;
        document.ArbogedId = Noeud;
        document.DocNom = info.fileName();
        document.Origine = u"PARTENAIRE"_s;
        document.Criteres = {{u"ETAB"_s, {}, QString::number(IdEtab)}};
        const qint64 id = FStock.Ajouter(document, info.absoluteFilePath());
        if (id == 0) {
            lignes << u"%1 : non classé : %2"_s.arg(info.fileName(), cnx.ErrMsgComplet());
            continue;
        }
        // Filed: the dropped copy goes, so that the next download does not file it twice.
        if (!QFile::remove(info.absoluteFilePath()))
            lignes << u"%1 : classé (n°%2), copie déposée non supprimée"_s.arg(info.fileName()).arg(id);
        else
            lignes << u"%1 : classé (n°%2)"_s.arg(info.fileName()).arg(id);
    }
    if (lignes.isEmpty())
        return u"Aucun document à télécharger pour l'établissement %1."_s.arg(IdEtab);
    return lignes.join(u"\r\n"_s);
}
