#pragma once

class IRegistreNet;

// The accounting link's types of the component's assembly ("QELVeyClientCOM.QELPaie.LienCompta").
void DeclarerLienCompta(IRegistreNet &Registre);
