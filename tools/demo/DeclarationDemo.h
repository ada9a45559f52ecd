#pragma once

#include <QtGlobal>

class TServiceQelPaieCT;

// The blocks the production stand-in leaves out of a monthly declaration and that the declaration
// window shows: the bank account of the dossier its payments to organisms are made from (made once per
// DSN base); a sick leave of the first employee, whose contract carries a training leave and a change of
// conventional status. A declaration made without payslips (the tests') has no URSSAF slip of the
// production: it gets the URSSAF fund with its membership, its slip of aggregated contributions on its
// uncapped liable bases at fixed rates, and its payment, written as the production writes them. Shared
// by the demo's seeding and the tests that walk the demo's declarations.
namespace DeclarationDemo {

// Adds the blocks to the declaration DsnId, once: an URSSAF fund, or a sick leave, that the declaration
// has already is not added again. Returns whether something was added.
bool Completer(TServiceQelPaieCT &Service, qint64 DsnId);

} // namespace DeclarationDemo
