#pragma once

#include <QString>
#include <functional>

// Which copy of the client component's assembly the program registers with the bridge. Up to three copies
// lie under the program's folder: a generic one and the variants kept for the accounting and the payroll
// products.
namespace ChoixAssemblyClient {

// The candidates, in the component world's form; the bridge maps them to shared libraries
// (TMiddle::CheminLocal).
QString CheminC(const QString &RepProgramme); // "\VeyClientCOM\Fendral\QELVeyClientCOM.dll"
QString CheminP(const QString &RepProgramme); // "\VeyClientCOM\Ombrelys\QELVeyClientCOM.dll"
QString CheminD(const QString &RepProgramme); // "\VeyClientCOM\QELVeyClientCOM.dll"

// The copy to register, or empty for none. Forcage is the value of the switch "/FORCE_CHOIX_MODULE"
// ("C", "P" or "D", case-sensitive; anything else counts as no switch); a forced copy that is missing
// leaves the choice to the program name: "pymcompta.exe" takes C, else D; "rirorur.exe" takes P, else D;
// any other name C, else P, else D. The name is compared in lower case, with or without ".exe" (programs
// here carry no extension). Existe tells whether a candidate's file exists.
QString Choisir(const QString &RepProgramme, const QString &Forcage, const QString &NomProgramme,
                const std::function<bool(const QString &)> &Existe);

// Start-up, once per process (later calls do nothing): checks the bridge's version for the client
// component's proxies, chooses the copy from the program's own path and parameter string, and
// registers it. With no copy present nothing is registered and the start goes on.
void Initialiser();

} // namespace ChoixAssemblyClient
