/*
 * Shows the recipients of one declaration in a single grid and lets the user add or remove them
 * while that declaration is modifiable. ChargerFrame has to come first: it records the cache and
 * the declaration that the display callback and the add handler read, then fills the adapter. An
 * added recipient goes through the service before its row joins the cached list, while a removal
 * is left to the adapter. Both clicks run inside Executer, so an exception ends as a message.
 */
#include "dsn/cadres/FrameDeclDestinataire.h"

#include "dsn/cache/FonctionsDsn.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString RubriqueDestinataire = u"S20.G00.08.001"_s;
}

TFrameDeclDestinataire::TFrameDeclDestinataire(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameDeclDestinataire"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Destinataire Néant"_s);
    auto *corps = new QWidget(this);
    disposition->addWidget(corps, 1);
    // The null title makes CreerBlocListe skip the group box and lay the buttons and grid directly
    // in this widget, so the empty group name goes unused.
    Destinataires = CreerBlocListe(corps, QString(),
                                   {{},
                                    u"PanelBoutonsDeclDestinataire"_s,
                                    u"XPBitBtnAjoutDeclDestinataire"_s,
                                    u"XPBitBtnSupprDeclDestinataire"_s,
                                    u"QELLiveGridDeclarationDestinataire"_s,
                                    u"AdapterBindSourceDeclDestinataire"_s},
                                   TDeclarationDestinataire::ClasseStatique(),
                                   {{u"Code"_s, u"Destinataire"_s, 1650, gclTexte}});
    Destinataires.Adapter->SurLectureSeule = [](int, TEntiteId &) { return true; };
    // A row holds just the code; its label is looked up for the declaration's phase. Without a
    // cache or a declaration the text stays as received.
    Destinataires.Adapter->SurTexteAffichage = [this](int, TEntiteId &E, QString &Texte) {
        if (FCache && FDsn)
            Texte = FonctionsDsn::LibelleDsnSegment(*FCache, RubriqueDestinataire,
                                                    static_cast<TDeclarationDestinataire &>(E).Code(),
                                                    FDsn->Phase(), true, 0);
    };
    BrancherService<TDeclarationDestinataire>(Destinataires.Adapter,
                                              &TServiceQelPaieAbstrait::SauverDeclarationDestinataire,
                                              &TServiceQelPaieAbstrait::AjouterDeclarationDestinataire,
                                              &TServiceQelPaieAbstrait::SupprimerDeclarationDestinataire);
    SuivreBoutons(Destinataires);
    connect(Destinataires.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutDeclDestinataireClick(); }); });
    connect(Destinataires.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprDeclDestinataireClick(); }); });
}

TFrameDeclDestinataire::~TFrameDeclDestinataire()
{
    // Deleted while this object's members still exist. Left to the parent's child cleanup, the
    // adapter would outlive Destinataires, and its callbacks capture this.
    delete Destinataires.Adapter;
}

void TFrameDeclDestinataire::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    // ChargerDeclaration has just computed FLectureSeule, so it must run before this line.
    Destinataires.Adapter->SetLectureSeule(FLectureSeule);
    Destinataires.Adapter->SetList<TDeclarationDestinataire>(Cache->GetDeclarationsDestinataires(Dsn->Id()),
                                                             false);
    Destinataires.Adapter->SetActive(true);
    MettreAJourBoutons(Destinataires);
}

void TFrameDeclDestinataire::Recharger()
{
    ChargerFrame(FCache, FDsn);
}

void TFrameDeclDestinataire::Valider()
{
    Destinataires.Adapter->PosChanging();
}

void TFrameDeclDestinataire::XPBitBtnAjoutDeclDestinataireClick()
{
    if (FLectureSeule || !FDsn)
        return;
    // This is the list the grid was given, so appending to it and calling Refresh is enough to
    // show the new row.
    auto *liste = FCache->GetDeclarationsDestinataires(FDsn->Id());
    // Each line reads "code=label". If A and B are allowed and A is already named, the user is
    // offered B alone.
    QStringList lignes;
    // A phase without values for the rubric offers an empty list.
    if (auto valeurs = FonctionsDsn::ListeValeurDSN(*FCache, RubriqueDestinataire, FDsn->Phase(), {}))
        for (TListeDsn *v : *valeurs)
            if (!liste->Trouver([v](TDeclarationDestinataire *D) { return D->Code() == v->Valeur(); }))
                lignes.append(v->Valeur() + u"="_s + v->Lib());
    QString code;
    if (!ChoisirDansListe(lignes, code, false))
        return;
    auto dest = std::make_unique<TDeclarationDestinataire>();
    dest->SetCode(code);
    dest->SetDsnId(FDsn->Id());
    // Stored before it joins the list: if the service throws, the unique_ptr frees the entity and
    // the grid is unchanged.
    FCache->Service()->AjouterDeclarationDestinataire(*dest);
    dest->SetEstModifie(false);
    // Read before the move below, which leaves dest null.
    const qint64 id = dest->Id();
    liste->Add(std::move(dest));
    Destinataires.Adapter->Refresh();
    Destinataires.Adapter->Locate(id);
}

void TFrameDeclDestinataire::XPBitBtnSupprDeclDestinataireClick()
{
    if (FLectureSeule || !Destinataires.Adapter->Current())
        return;
    Destinataires.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer cet organisme destinataire ?"_s);
}
