#include "documents/DocumentEditionBulletin.h"

using namespace Qt::StringLiterals;

QString TypeModeleCMT(TTMonCMT Type)
{
    switch (Type) {
    case TTMonCMT::SoldeToutCompte:
        return u"SOLDE_TOUT_COMPTE"_s;
    case TTMonCMT::CertificatTravail:
        return u"CERTIFICAT_TVL"_s;
    case TTMonCMT::CertificatTravailPrevo:
        return u"CERTIFICAT_TVL_PREV"_s;
    case TTMonCMT::CertificatTravailMutu:
        return u"CERTIFICAT_TVL_MUT"_s;
    case TTMonCMT::CertificatTravailSansPorta:
        return u"CERTIFICAT_TVL_SANS_PORT"_s;
    case TTMonCMT::CourrierReprise:
        return u"COURRIER_REPRISE"_s;
    }
    return {};
}

QList<TFichierPDFBulletin> FichiersBulletins(const QList<TFichierPDF<TEditionDocContrat>> &Fichiers)
{
    QList<TFichierPDFBulletin> bulletins;
    for (const auto &f : Fichiers)
        if (f.Edition->EstBulletin())
            bulletins << TFichierPDFBulletin{f.Nom, static_cast<TEditionBulletin *>(f.Edition)->Clarifie()};
    return bulletins;
}
