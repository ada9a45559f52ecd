#pragma once

// The capped social-security contributions (items 2200 to 2209): their base is the gross up to the
// month's social-security ceiling, which the payslip's net line carries (item 9950, amount 2).
inline bool CotisationPlafonnee(int Rubrique)
{
    return Rubrique >= 2200 && Rubrique <= 2209;
}
