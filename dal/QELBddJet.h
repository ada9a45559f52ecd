#pragma once

#include <QString>
#include <QVariant>

class TQELDataBase;

// The facade's companion for Access database files. This platform reads them (the Jet engine) but
// never writes them: compaction and repair, which rewrite the file, are refused before anything is
// copied or changed, with a message naming the file.
namespace QELBddJet {

// A closed database (no name) on the Access file SrcConnexion with the Jet engine, its structure in
// RepBase, file NomFicStruct or "DB_<file name without extension>.STRUCT"; connected when asked.
TQELDataBase *CreerConnexion(const QString &SrcConnexion, const QString &MdpConnexion, const QString &RepBase,
                             const QString &NomFicStruct, bool Connecter);
// Access's automation engine does not exist here: raises EDatabaseError "DAO non accessible !".
QVariant CreerMoteur();
// Refused (TQELDALException, message 64290): the file is left as it is and the base as it was.
void CompacterBase(TQELDataBase *Base, const QString &MotDePasse);
// Refused the same way; a path that is no readable Access file gets the reason instead.
void CompacterBase(const QString &NomFichierBase, const QString &MotDePasse);
// Runs CompacterBase in the wait window; the refusal is written to the error log and gives false.
bool CompacterBaseAvecAttente(TQELDataBase *Base, const QString &MotDePasse);

} // namespace QELBddJet
