#pragma once

#include "documents/UtilitaireGed.h"
#include "paytools/ihm/ResultatsCompta.h"
#include "reports/GenererEdition.h"

#include <QDate>

#include <functional>
#include <memory>

class TPrevisualisationGenerique;
class TQELDataBase;
class TQELPaieDossier;

// The accounting entries the client component's accounting link computed or posted, printed: per
// establishment, the messages of the results that failed first, then each entry with its lines ordered
// by account and its debit and credit totals, then the establishment's totals.
class TFormEditionTransfertComptable : public TFormQRBase
{
public:
    TFormEditionTransfertComptable();
    QString ClassName() const override { return QStringLiteral("TFormEditionTransfertComptable"); }
    static QString GetNom() { return QStringLiteral("Tranfert Comptable"); }
    QString Nom() const override { return GetNom(); }
    // The report's title.
    QString GetLibelle() const override { return FTitre; }
    void SetTitre(const QString &Valeur) { FTitre = Valeur; }
    // The period the header prints.
    void SetPeriode(const QDate &DateD, const QDate &DateF)
    {
        FDateD = DateD;
        FDateF = DateF;
    }
    // The results printed (a shallow copy).
    void SetListeResultat(const TListeRetoursCompta &Liste) { FListeResultat = Liste; }

    // One row per entry line and per error line, sorted on establishment, entry number (the errors
    // of a result numbered from -1 downwards) and account.
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // Prints Liste for the dossier over DateD to DateF under Titre in the preview, filed under
    // "PETC"; "Aucune information à imprimer" (Message, or the message box) when Liste is empty.
    static void Afficher(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, const QDate &DateD,
                         const QDate &DateF, const TListeRetoursCompta &Liste, const QString &Titre,
                         const std::function<void(const QString &)> &Message = {});

    // How the preview is shown: modally by default, after which the preview, its filing object and
    // the report registrations are freed. The tour and the tests replace it; they then own both
    // and clear the registrations (ListeIntegrationQR::Vider) once done.
    using TAfficheur = std::function<void(std::unique_ptr<TPrevisualisationGenerique> Prev,
                                          std::unique_ptr<TUtilitaireGed> Ged)>;
    static TAfficheur &Afficheur();

private:
    void Construire();

    QString FTitre;
    QDate FDateD;
    QDate FDateF;
    TListeRetoursCompta FListeResultat;
    TElementEtat *FPeriode = nullptr;
    TElementEtat *FDossier = nullptr;
    TElementEtat *FCabinet = nullptr;
};

// The registration the preview finds the report by.
class TIntegQRTransfertComptable : public TIntegQRBase<TFormEditionTransfertComptable>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIntegQRTransfertComptable"); }
};
