/*
 * Builds databases over Access files and answers requests to rewrite such a file with an
 * exception. A connection registers the Jet engine class, configures a TQELDataBase step by step
 * and hands it to the caller. Both CompacterBase forms raise, and CompacterBaseAvecAttente turns
 * that into a boolean behind a wait window. The column size lookup goes past the database objects
 * and reads the file directly.
 */
#include "dal/QELBddJet.h"

#include "base/Exception.h"
#include "base/QELLog.h"
#include "dal/Attente.h"
#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/engines/JetFichier.h"
#include "dal/engines/QELMoteurJet.h"

#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The file a database reads: its Jet engine's source, else its name.
QString FichierBase(TQELDataBase *Base)
{
    if (const auto *jet = dynamic_cast<const TQELMoteurJet *>(Base->Moteur()))
        return jet->Source();
    return Base->DatabaseName();
}

} // namespace

namespace QELBddJet {

TQELDataBase *CreerConnexion(const QString &SrcConnexion, const QString &MdpConnexion, const QString &RepBase,
                             const QString &NomFicStruct, bool Connecter)
{
    EnregistrerMoteurJet();
    // The smart pointer frees the base when a later step raises; release() then gives it to the
    // caller, who must delete it.
    auto base = std::make_unique<TQELDataBase>();
    base->SetRepertoireStructure(RepBase);
    base->CreerMoteur(ClasseMoteur(moJet), SrcConnexion, MdpConnexion);
    // completeBaseName drops the last extension only: for clients.v2.mdb the default is
    // DB_clients.v2.STRUCT.
    base->SetNomFichierStruct(NomFicStruct.isEmpty()
                                  ? u"DB_%1.STRUCT"_s.arg(QFileInfo(SrcConnexion).completeBaseName())
                                  : NomFicStruct);
    base->SetConnected(Connecter);
    return base.release();
}

QVariant CreerMoteur()
{
    throw EDatabaseError(u"DAO non accessible !"_s);
}

void CompacterBase(TQELDataBase *Base, const QString &)
{
    throw TQELDALException(QELDALMsg::Formater(64290, {FichierBase(Base), u"CompacterBase"_s}));
}

void CompacterBase(const QString &NomFichierBase, const QString &)
{
    const TJetFichier fichier(NomFichierBase); // says why a path is no readable Access file
    throw TQELDALException(QELDALMsg::Formater(64290, {NomFichierBase, u"CompacterBase"_s}));
}

// reussi is captured by reference and set only after CompacterBase returns normally, so either
// exception leaves it false.
bool CompacterBaseAvecAttente(TQELDataBase *Base, const QString &MotDePasse)
{
    bool reussi = false;
    TAttente attente(u"Compactage de la base \"%1\"..."_s.arg(QFileInfo(FichierBase(Base)).fileName()));
    attente.SetTraitement([&] {
        try {
            CompacterBase(Base, MotDePasse);
            reussi = true;
        } catch (const TQELDALException &) { // already written to the log when raised
        } catch (const Exception &e) {
            QELLog::Signaler(e.Message());
        }
    });
    attente.Executer();
    return reussi;
}

} // namespace QELBddJet

namespace QELBdd {

int RecupererLongueurChamp(const QString &CheminBase, const QString &Table, const QString &Champ)
{
    const TJetFichier fichier(CheminBase);
    for (const TJetFichier::TColonne &colonne : fichier.Colonnes(Table))
        if (colonne.Nom.compare(Champ, Qt::CaseInsensitive) == 0)
            return colonne.Taille;
    // Raises rather than giving 0, which is a real size for memo columns.
    throw TQELDALException(QELDALMsg::Formater(64297, {Champ, Table, CheminBase}));
}

} // namespace QELBdd
