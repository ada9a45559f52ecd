#pragma once

#include "reports/GenererEdition.h"

#include <QList>

// An establishment with payslips in the report's closing month that the report does not print, and
// why, in the report's own words.
struct TEtabNonImprime
{
    QString Matricule;
    QString Libelle;
    QString Raison;
};

// The paid-leave reports' form over TParamsEditionCp (A4 portrait); their registration and generator
// are TIntegQRBaseCP and TGenererEditionQRBaseCP.
class TFormQRBaseCP : public TFormQRBase
{
public:
    TFormQRBaseCP();
    QString ClassName() const override { return QStringLiteral("TFormQRBaseCP"); }
    // Keeps the parameters and banks; with a table, the form's table takes its structure and records.
    void Initialiser(TParamsEditionCp *Params, const TBanqueEditions &Banques, TDataSet *PKbmMemTable);
    QString GetLibelle() const override;
    TParamsEditionCp *ParamsCp() const { return FParamsCp; }
    // The establishments the loading left out, said at the end of the report under "Etablissements
    // non imprimés :", one line each, then what the payslips lacked for the figures printed (Manques),
    // under "Données absentes des bulletins :", then the figures printed that the reader should check
    // (AVerifier), under "Points à vérifier :"; nothing is added when all are empty. Once per loading.
    void NoterNonImprimes(const QList<TEtabNonImprime> &Etabs, const QStringList &Manques = {},
                          const QStringList &AVerifier = {});
    const QList<TEtabNonImprime> &NonImprimes() const { return FNonImprimes; }
    const QStringList &Manques() const { return FManques; }
    const QStringList &AVerifier() const { return FAVerifier; }

protected:
    TParamsEditionCp *FParamsCp = nullptr;

private:
    QList<TEtabNonImprime> FNonImprimes;
    QStringList FManques;
    QStringList FAVerifier;
};

template<class TForm>
using TIntegQRBaseCP = TIntegQRBase<TForm, TParamsEditionCp>;
template<class TForm, class TIQR>
using TGenererEditionQRBaseCP = TGenererEditionQRBase<TForm, TIQR, TParamsEditionCp>;
