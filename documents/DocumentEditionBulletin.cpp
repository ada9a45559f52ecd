/*
 * Builds the merge data of the rich-text documents, gives the type text of their models, and picks
 * documents by kind out of a group or an export. A rich-text document receives an empty merge
 * table when it is constructed, and callers then add one row per data code. Changing or reading a
 * text first moves the table's current row to the code, so a row has to be added before
 * ModifierTexte can change it.
 */
#include "documents/DocumentEditionBulletin.h"

#include "base/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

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

// The cast is valid because EstBulletin answers true for TEditionBulletin; leaving documents and
// letters in the same export are passed over.
QList<TFichierPDFBulletin> FichiersBulletins(const QList<TFichierPDF<TEditionDocContrat>> &Fichiers)
{
    QList<TFichierPDFBulletin> bulletins;
    for (const auto &f : Fichiers)
        if (f.Edition->EstBulletin())
            bulletins << TFichierPDFBulletin{f.Nom, static_cast<TEditionBulletin *>(f.Edition)->Clarifie()};
    return bulletins;
}

TEditionCMT::TEditionCMT(const QString &Libelle, const QString &FichierEtat, const QString &NomCMT,
                         TTMonCMT Type, const QString &Periode)
    : TEditionDocContrat(Libelle, FichierEtat, Periode)
    , TypeDeCMT(Type)
{
    FichierCMT = NomCMT;
    SetDonnees(EditionMQT::CreerTableFusion());
    // An evaluation event, even one that gives no value, is what makes the comment zone fill the model's
    // data codes from the merge table.
    SurEvaluerDynas = [](TCChampDynamique *) {};
}

void TEditionCMT::AjouterTexte(const QString &Code, const QString &Texte_)
{
    EditionMQT::AjouterTexte(*Donnees(), Code, Texte_);
}

void TEditionCMT::AjouterMontant(const QString &Code, double Montant)
{
    EditionMQT::AjouterMontant(*Donnees(), Code, Montant);
}

void TEditionCMT::ModifierTexte(const QString &Code, const QString &Texte_)
{
    TDataSet *d = Donnees();
    // Locate also makes the found row current, and that is the row Edit and Post change.
    if (!d->Locate(u"CODE"_s, Code))
        throw Exception(u"Le code de la balise [%1] n'a pas été trouvé dans l'édition."_s.arg(Code));
    d->Edit();
    d->FieldByName(u"TEXTE"_s)->SetValue(Texte_);
    d->Post();
}

QString TEditionCMT::Texte(const QString &Code) const
{
    TDataSet *d = Donnees();
    if (!d->Locate(u"CODE"_s, Code))
        return {};
    TField *f = d->FieldByName(u"TEXTE"_s);
    // A code without a row and a row with a null text both give an empty string, so a caller
    // cannot tell them apart.
    return f->IsNull() ? QString() : f->AsString();
}

QList<TEditionCMT *> TGroupeBulletin::DocumentsCMT() const
{
    QList<TEditionCMT *> documents;
    for (const auto &e : Editions())
        if (e->EstCMT())
            documents << static_cast<TEditionCMT *>(e.get());
    return documents;
}
