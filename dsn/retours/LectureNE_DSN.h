#pragma once

#include "dsn/retours/LectureNE.h"

#include <QList>

#include <memory>
#include <vector>

// The return reports of the DSN platform itself: a sending part ("envoi") and a declaration part
// ("declaration") with their states, anomalies, and the employees and contracts concerned.

struct TSalarieIdentification
{
    QString FNIR, FNTT, FNomFamille, FNomUsage, FPrenom, FMatricule, FTauxImpositionPAS;
};

struct TContratIdentification
{
    QString FDateDebutContrat, FNumeroContrat;
};

struct TBaseAnomalie
{
    QString FCode, FMessageAno, FNumeroLigne, FNombreAno;
    bool FAnoBloquante = false;
};

struct TDeclarationAnomalie : TBaseAnomalie
{
    QList<TSalarieIdentification> FListeSalarie;
    QList<TContratIdentification> FListeContrat;
};

struct TDeclarationBilan
{
    QList<TSalarieIdentification> FListeSalarie;
};

struct TInfosEnvoi
{
    QString FIdFlux, FSIRETEmetteur, FEtatEnvoi;
    QList<TBaseAnomalie> FListeEnvoiAno;
    TEtatEnvoiDeclaration GetEtatEnvoi() const { return TLectureNE::RecupererEtatEnvoi(FEtatEnvoi); }
};

struct TInfosDeclaration
{
    QString FEtatDeclaration, FSIREN, FNic;
    QList<TDeclarationAnomalie> FListeDeclaAno;
    QList<TDeclarationBilan> FListeDeclaBilan;
    TEtatEnvoiDeclaration GetEtatDeclaration() const
    {
        return TLectureNE::RecupererEtatEnvoi(FEtatDeclaration);
    }
    QString GetSIRET() const { return FSIREN + FNic; }
};

class TLectureNE_DSN : public TLectureNE
{
public:
    explicit TLectureNE_DSN(const QString &Chemin);

    QString Serialize() const override;

    // nullptr when the document has no such part.
    const TInfosEnvoi *InfosEnvoi() const { return FInfosEnvoi.get(); }
    const TInfosDeclaration *InfosDecla() const { return FInfosDecla.get(); }
    const QString &IdentifiantCRM() const { return FIdentifiantCRM; }
    const QString &TypeCRM() const { return FTypeCRM; }

    // The anomaly message as the platform writes it: UTF-8 read a second time as the ANSI code page
    // is decoded back; text that is not such a double decoding stays as it is.
    static QString DecoderMessage(const QString &Texte);

protected:
    void InterpreterXML() override;

private:
    std::unique_ptr<TInfosEnvoi> FInfosEnvoi;
    std::unique_ptr<TInfosDeclaration> FInfosDecla;
    QString FIdentifiantCRM;
    QString FTypeCRM;
};
