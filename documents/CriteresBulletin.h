#pragma once

#include "base/Currency.h"

#include <QString>

#include <memory>
#include <vector>

// The document-store criteria of one payslip document, written as pairs of a key, "=", a value and
// ";" (the keys and type values are shared with the store's payslip deletions).
class TCriteresBulletin
{
public:
    TCriteresBulletin(bool BullDetaille, const QString &SalCode, const QString &SalNom,
                      const QString &SalPrenom, const QString &SalNumSecu, int IdEtablissement, int IdContrat,
                      const QString &Periode, Currency MontantNet, Currency SoldeRTT, Currency SoldeRCH,
                      Currency NombreRCH, Currency NombreRTT, Currency SoldeConges, Currency NombreConges,
                      Currency NbJrsMaladie, int NombreRepas, const QString &DateRegl);

    QString EnString() const;

    const QString &TypeDoc() const { return FTypeDoc; }
    const QString &Periode() const { return FPeriode; }
    int IdContrat() const { return FIdContrat; }

private:
    QString FTypeDoc;
    QString FEmploye;
    QString FPeriode;
    int FIdContrat;
    int FIdEtablissement;
    Currency FMontantNet;
    Currency FSoldeRTT;
    Currency FNombreRTT;
    Currency FSoldeRCH;
    Currency FNombreRCH;
    Currency FSoldeConges;
    Currency FNombreConges;
    Currency FNbJrsMaladie;
    int FNombreRepas;
    QString FDateRegl;
    QString FNumSecu;
};

// The criteria of each document of a payslip generation, document i at index i; owns them.
class TListeCriteresBulletin
{
public:
    void Add(std::unique_ptr<TCriteresBulletin> Criteres) { FItems.push_back(std::move(Criteres)); }
    int Count() const { return int(FItems.size()); }
    // Raises on an index out of range.
    TCriteresBulletin &GetCriteres(int Index) const;

private:
    std::vector<std::unique_ptr<TCriteresBulletin>> FItems;
};
