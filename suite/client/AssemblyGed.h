#pragma once

class IRegistreNet;

// The document store's types of the component's assembly ("QELVeyClientCOM.Ged"), and the payroll
// product's documents in it ("QELVeyClientCOM.QELPaie.QELPaieDocuments").
void DeclarerGed(IRegistreNet &Registre);
