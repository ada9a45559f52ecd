/*
 * Picks the template file a payslip is printed with. GetFichierMQT reads the five names from the
 * two bases and hands them to FichierMQT, which tries them from the most specific to the most
 * general and falls back on what the templates folder holds. A name is resolved either in the
 * document store, when it equals ModeleGed, or in the folder through FichierDuRepertoire. A place
 * that yields no file is passed over without error, so only an empty result at the very end
 * raises.
 */
#include "documents/GestionMQTBulletin.h"

#include "base/Exception.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/RequeteDocuments.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace GestionMQTBulletin {

namespace {

// The value is bound under the name ID, so the statement given must use :ID as its parameter.
QString Colonne(const TContexteModeles &C, const QString &Sql, int Id)
{
    return RequeteDocuments::Lire(C.BaseDossier->Base(), Sql, {{u"ID"_s, Id}});
}

// A personalised template of the store: its local file when it exists; any failure of the store is
// taken as "none", and the search goes on.
QString Personnalise(const TContexteModeles &C, bool Cabinet)
{
    if (!C.Ged)
        return {};
    try {
        const QString f = Cabinet ? C.Ged->FichierModeleCabinet(ModeleGed)
                                  : C.Ged->FichierModeleDossier(C.CodeDossier, ModeleGed);
        // A path given by the store counts only if a file is really there.
        return !f.isEmpty() && QFileInfo(f).isFile() ? f : QString();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QString FichierDuRepertoire(const QString &RepEtat, const QString &Nom)
{
    // A name read from the bases never leads out of the templates folder.
    if (Nom.isEmpty() || Nom.contains(u'/') || Nom.contains(u'\\') || Nom == u"."_s || Nom == u".."_s)
        return {};
    const QDir rep(RepEtat);
    if (QFileInfo(rep.filePath(Nom)).isFile())
        return rep.filePath(Nom);
    // The exact name was tried first; this scan serves file systems that tell case apart, where
    // "BULLETIN.MQT" must still find "Bulletin.mqt".
    for (const QString &f : rep.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.compare(Nom, Qt::CaseInsensitive) == 0)
            return rep.filePath(f);
    return {};
}

QStringList GetListeMQTRepEtat(const QString &RepEtat)
{
    QStringList r;
    for (const QString &f : QDir(RepEtat).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.contains(u"bulletin"_s, Qt::CaseInsensitive) && f.endsWith(u".mqt"_s, Qt::CaseInsensitive))
            r << f;
    // Names equal but for case are then ordered exactly, so that the first one, FichierMQT's last
    // resort, does not depend on the order the folder was read in.
    std::sort(r.begin(), r.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return r;
}

QString GetMQTDossier(const TContexteModeles &C)
{
    return TParamDossier(C.BaseDossier).ModeleBulletin();
}

QString GetMQTCabinet(const TContexteModeles &C)
{
    return TParamCabinet(C.BaseSuperviseur).ModeleBulletin();
}

void SetMQTDossier(const TContexteModeles &C, const QString &NomFichierMQT)
{
    TParamDossier(C.BaseDossier).SetModeleBulletin(NomFichierMQT);
}

void SetMQTCabinet(const TContexteModeles &C, const QString &NomFichierMQT)
{
    TParamCabinet(C.BaseSuperviseur).SetModeleBulletin(NomFichierMQT);
}

QString GetFichierMQT(const TContexteModeles &C, int IdEtablissement, int IdContrat, int IdBulletin)
{
    // The values fill TNomsModeles by position: their order must stay that of its fields.
    return FichierMQT(
        C,
        {Colonne(C, u"SELECT BUL_MODELE FROM BULLETIN WHERE BUL_ID = :ID"_s, IdBulletin),
         Colonne(C, u"SELECT CTT_MODELE_BULLETIN FROM CONTRAT WHERE CTT_ID = :ID"_s, IdContrat),
         Colonne(C, u"SELECT ETAB_MODELE_BULLETIN FROM ETABLISSEMENT WHERE ETAB_ID = :ID"_s, IdEtablissement),
         GetMQTDossier(C), GetMQTCabinet(C)});
}

QString FichierMQT(const TContexteModeles &C, const TNomsModeles &Noms)
{
    const QString &dossier = Noms.Dossier;
    const QString &cabinet = Noms.Cabinet;
    // The index is the priority, and 3 and 4 are tested below as the dossier and the cabinet.
    const QString places[] = {Noms.Bulletin, Noms.Contrat, Noms.Etablissement, dossier, cabinet};
    for (int place = 0; place < 5; ++place) {
        const QString &nom = places[place];
        if (nom == ModeleGed) {
            QString f;
            if (place == 3)
                f = Personnalise(C, false);
            else if (place == 4)
                f = Personnalise(C, true);
            else {
                // The first three places do not say whose personalised template they mean, so the
                // settings decide, the dossier's before the cabinet's. With Contrat "-1.mqt",
                // Dossier "A.mqt" and Cabinet "-1.mqt", the dossier's is not asked for and the
                // cabinet's is fetched.
                if (dossier == ModeleGed)
                    f = Personnalise(C, false);
                if (f.isEmpty() && cabinet == ModeleGed)
                    f = Personnalise(C, true);
            }
            if (!f.isEmpty())
                return f;
            // The store's name is not looked up in the folder; the next place is tried.
            continue;
        }
        const QString f = FichierDuRepertoire(C.RepEtat, nom);
        if (!f.isEmpty())
            return f;
    }
    const QString standard = FichierDuRepertoire(C.RepEtat, u"Bulletin.mqt"_s);
    if (!standard.isEmpty())
        return standard;
    const QStringList liste = GetListeMQTRepEtat(C.RepEtat);
    if (liste.isEmpty())
        throw Exception(u"Echec de récupération d'un modèle de bulletin valide"_s);
    return QDir(C.RepEtat).filePath(liste.first());
}

} // namespace GestionMQTBulletin
