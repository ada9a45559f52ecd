/*
 * Picks the report class for a record's nature, then reads the report and puts its states and
 * content into a frame. TCRMFrameBase::Afficher sets the order: VerifierConteneur, ChargerCR, then
 * RemplirFrame, so the filling methods use what the reading has stored. The XML kinds read their
 * file once through LireCR, while the PDF kind hands its file to the viewer each time it is
 * filled.
 */
#include "dsn/ihm/CRM.h"

#include "base/Exception.h"
#include "dsn/retours/LectureNE_AA.h"
#include "dsn/retours/LectureNE_DSN.h"
#include "dsn/retours/LectureNE_OC.h"

#include <QFileInfo>
#include <QLineEdit>

using namespace Qt::StringLiterals;

QString TCRMBase::RecupererLibelleService() const
{
    return u"Net Entreprise"_s;
}

std::unique_ptr<TCRMBase> TCRMBase::Creer(const TCRMDoc &CRMDoc)
{
    switch (TLectureNE::RecupererTypeCRNature(CRMDoc.CodeNature)) {
    case tcrDSN:
        return std::make_unique<TCRM_XML_Dsn>(CRMDoc);
    case tcrOC:
        return std::make_unique<TCRM_XML_OC>(CRMDoc);
    case tcrAA:
        return std::make_unique<TCRM_XML_AA>(CRMDoc);
    case tcrPDF:
        return std::make_unique<TCRM_PDF>(CRMDoc);
    case tcrAucun:
        break;
    }
    return nullptr;
}

void VerifierConteneur(QWidget *Conteneur)
{
    if (!Conteneur)
        throw EArgumentNilException(u"Paramètre Conteneur non assigné"_s);
    // Afficher creates the frame under the container's parent before attaching it, hence this
    // second requirement.
    if (!Conteneur->parentWidget())
        throw EArgumentNilException(
            u"Paramètre Owner non assigné et obligatoire pour la création de la frame"_s);
}

bool TCRM_XML_Dsn::LireCR()
{
    // Here the states come from the file itself, not from the record's status; a part absent from
    // the file leaves its state untouched.
    const TLectureNE_DSN lecteur(FCRMDoc.NomFichier);
    if (lecteur.InfosEnvoi())
        FEtatEnvoi = lecteur.InfosEnvoi()->GetEtatEnvoi();
    if (lecteur.InfosDecla())
        FEtatDecla = lecteur.InfosDecla()->GetEtatDeclaration();
    FTexteCR = lecteur.Serialize();
    return true;
}

void TCRM_XML_Dsn::RemplirFrame(TFrameCRM_XML_Dsn &Frame)
{
    RemplirTexte(Frame);
    TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptDecl(), FEtatDecla);
}

bool TCRM_XML_OC::LireCR()
{
    // The state is set before the file is read, so if the reading throws, a later display still
    // has it to show.
    FEtatEnvoi = TLectureNE::RecupererEtatEnvoi(FCRMDoc.Statut);
    FTexteCR = TLectureNE_OC(FCRMDoc.NomFichier).Serialize();
    return true;
}

bool TCRM_XML_AA::LireCR()
{
    FEtatEnvoi = TLectureNE::RecupererEtatEnvoi(FCRMDoc.Statut);
    FTexteCR = TLectureNE_AA(FCRMDoc.NomFichier).Serialize();
    return true;
}

bool TCRM_PDF::ChargerCR()
{
    FEtatEnvoi = TLectureNE::RecupererEtatEnvoi(FCRMDoc.Statut);
    return true;
}

void TCRM_PDF::RemplirFrame(TFrameCRM_PDF &Frame)
{
    TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptEnvoi(), FEtatEnvoi);
    const QFileInfo fichier(FCRMDoc.NomFichier);
    // The viewer reads the file whole: a received file past the bound is not given to it.
    if (fichier.size() > TLectureNE::TailleMaxFichier)
        throw Exception(TLectureNE::MessageTropGrand(FCRMDoc.NomFichier));
    // A missing file has size 0, so it passes the bound and fails here. Either exception makes
    // Afficher delete the frame.
    if (!Frame.Charger(FCRMDoc.NomFichier))
        throw Exception(u"Le fichier PDF du compte rendu \"%1\" est illisible."_s.arg(fichier.fileName()));
}
