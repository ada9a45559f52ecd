#pragma once

#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "dsn/ihm/FrameCRM.h"
#include "dsn/retours/LectureNE.h"

#include <QPointer>

#include <memory>

// One return report of a DSN as the report window lists and shows it: the document store's record
// and, for display, a frame of the report's kind.
class TCRMBase
{
public:
    using TCRMDoc = TVeyClientSuperviseur::TCRM;

    explicit TCRMBase(TCRMDoc CRMDoc)
        : FCRMDoc(std::move(CRMDoc))
    {}
    virtual ~TCRMBase() = default;
    TCRMBase(const TCRMBase &) = delete;
    TCRMBase &operator=(const TCRMBase &) = delete;

    // Prepares the report for display.
    virtual bool ChargerCR() = 0;
    QString RecupererLibelleService() const;
    // Shows the report's frame in Conteneur (its parent widget owns the frame).
    virtual void Afficher(QWidget *Conteneur) = 0;
    virtual void Masquer() = 0;

    // The report for a document-store record, by its nature's kind; nullptr for kinds without a reader.
    static std::unique_ptr<TCRMBase> Creer(const TCRMDoc &CRMDoc);

    const QString &CodeOPS() const { return FCRMDoc.CodeOPS; }
    const QString &Delegataire() const { return FCRMDoc.Delegataire; }
    const QString &CodeNature() const { return FCRMDoc.CodeNature; }
    TDateTime DateHeureProduction() const { return FCRMDoc.DateProduction; }
    TDateTime DateHeurePublication() const { return FCRMDoc.DatePublication; }
    QString LibNature() const { return TLectureNE::RecupererLibelleNature(FCRMDoc.CodeNature); }
    QString LibOPS() const { return TLectureNE::RecupererLibOPSSelonNature(FCRMDoc.CodeNature); }
    const QString &NomFichier() const { return FCRMDoc.NomFichier; }
    const QString &Statut() const { return FCRMDoc.Statut; }

protected:
    TCRMDoc FCRMDoc;
};

template<class T>
class TCRMFrameBase : public TCRMBase
{
public:
    using TCRMBase::TCRMBase;
    ~TCRMFrameBase() override { Masquer(); }

    void Afficher(QWidget *Conteneur) override;
    void Masquer() override
    {
        delete FFrame.data();
        FFrame.clear();
    }
    T *Frame() const { return FFrame.data(); }

protected:
    virtual void RemplirFrame(T &Frame) = 0;

private:
    QPointer<T> FFrame;
};

void VerifierConteneur(QWidget *Conteneur); // raises EArgumentNilException for a missing container or owner

template<class T>
void TCRMFrameBase<T>::Afficher(QWidget *Conteneur)
{
    VerifierConteneur(Conteneur);
    if (!FFrame)
        FFrame = new T(Conteneur->parentWidget());
    try {
        ChargerCR();
        RemplirFrame(*FFrame);
    } catch (...) {
        // A frame never attached would stay an empty pane of the container's parent.
        Masquer();
        throw;
    }
    FFrame->Attacher(Conteneur);
}

template<class T>
class TCRM_XML : public TCRMFrameBase<T>
{
public:
    using TCRMFrameBase<T>::TCRMFrameBase;

    // The first call reads the report; later calls do nothing (a failed read is not retried).
    bool ChargerCR() override
    {
        if (FEstCharge)
            return true;
        FEstCharge = true;
        return LireCR();
    }
    bool EstCharge() const { return FEstCharge; }
    const QString &TexteCR() const { return FTexteCR; }

protected:
    virtual bool LireCR() = 0;
    void RemplirTexte(T &Frame)
    {
        TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptEnvoi(), FEtatEnvoi);
        Frame.AfficherTexte(FTexteCR);
    }

    TEtatEnvoiDeclaration FEtatEnvoi;
    bool FEstCharge = false;
    QString FTexteCR;
};

class TCRM_XML_Dsn : public TCRM_XML<TFrameCRM_XML_Dsn>
{
public:
    using TCRM_XML::TCRM_XML;

protected:
    bool LireCR() override;
    void RemplirFrame(TFrameCRM_XML_Dsn &Frame) override;

private:
    TEtatEnvoiDeclaration FEtatDecla;
};

class TCRM_XML_OC : public TCRM_XML<TFrameCRM_XML_OC>
{
public:
    using TCRM_XML::TCRM_XML;

protected:
    bool LireCR() override;
    void RemplirFrame(TFrameCRM_XML_OC &Frame) override { RemplirTexte(Frame); }
};

class TCRM_XML_AA : public TCRM_XML<TFrameCRM_XML_AA>
{
public:
    using TCRM_XML::TCRM_XML;

protected:
    bool LireCR() override;
    void RemplirFrame(TFrameCRM_XML_AA &Frame) override { RemplirTexte(Frame); }
};

class TCRM_PDF : public TCRMFrameBase<TFrameCRM_PDF>
{
public:
    using TCRMFrameBase::TCRMFrameBase;
    bool ChargerCR() override;

protected:
    void RemplirFrame(TFrameCRM_PDF &Frame) override;

private:
    TEtatEnvoiDeclaration FEtatEnvoi;
};
