#pragma once

#include <QtGlobal>

class TServiceQelPaieCT;

// The blocks the production stand-in leaves out of a monthly declaration and that the declaration
// window shows: the URSSAF fund with its membership, its contribution slip and aggregated
// contributions on the liable bases the production declared from the payslips, and its payment from the
// dossier's bank account (made once per DSN base); a sick leave of the first employee, whose contract
// carries a training leave and a change of conventional status. Shared by the demo's seeding and the tests
// that walk the demo's declarations.
namespace DeclarationDemo {

// Adds the blocks to the declaration DsnId, once: a declaration that has an URSSAF fund already is
// left as it is. Returns whether something was added.
bool Completer(TServiceQelPaieCT &Service, qint64 DsnId);

} // namespace DeclarationDemo
