#pragma once

#include <QString>

class TQELDataBase;

// The JEI/JEU exemption check of a period ("yyyymm") before it is validated: for each establishment of
// the dossier base (in key order), the exempted amounts of its JEI/JEU contracts (exemption types "57"
// and "58", rubrics 2360, 2361, 2364 and 2365, column 9 of the payslip lines, summed per contract over
// its payslips) compared with five times the social-security ceiling of the common payroll base
// (variable 1, the latest value at or before the period): over twelve months in any month but December,
// over the months with a non-zero gross in December. The result is the text of the last establishment
// over its limit, empty when none is.
QString ControlerLimiteJeiJeu(TQELDataBase &BaseDossier, TQELDataBase &BaseCommune, const QString &Periode);
