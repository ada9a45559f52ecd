/*
 * Edits the contacts of a declaration in one list, bound directly to the cache's list for that
 * declaration. The constructor wires the adapter to the service and adds a second way to create a
 * contact, by copying one read from the service. Both ways validate the pending lines first, then
 * append, and button states are updated after scrolls, refreshes, posts and deletions.
 */
#include "dsn/cadres/FrameContactDsn.h"

#include "base/Hooks.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString MessageNom = u"Le nom et le prénom doivent être renseignés."_s;
}

TFrameContactDsn::TFrameContactDsn(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameContactDsn"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Contacts chez le déclaré"_s);
    auto *corps = new QWidget(this);
    disposition->addWidget(corps, 1);
    Contacts = CreerBlocListe(corps, QString(),
                              {{},
                               u"PanelBoutonsContact"_s,
                               u"XPBitBtnAjout"_s,
                               u"XPBitBtnSupprContact"_s,
                               u"QELLiveGridContact"_s,
                               u"AdapterBindSourceContacts"_s},
                              TContactDsn::ClasseStatique(),
                              {
                                  {u"Nom"_s, u"Nom et prénom"_s, 250, gclTexte},
                                  {u"Tel"_s, u"Téléphone"_s, 130, gclTexte},
                                  {u"Mail"_s, u"Mail"_s, 250, gclTexte},
                                  {u"TypeContact"_s, u"Type"_s, 250, gclChoix},
                              },
                              u"Nouveau contact"_s);
    XPBitBtnAjoutExistant = new TXPBitBtn(u"Inclure un contact existant"_s, Contacts.Panel);
    XPBitBtnAjoutExistant->setObjectName(u"XPBitBtnAjoutExistant"_s);
    XPBitBtnAjoutExistant->setToolTip(u"Inclure un contact existant"_s);
    static_cast<QHBoxLayout *>(Contacts.Panel->layout())->insertWidget(1, XPBitBtnAjoutExistant);
    // The context menu is looked up among the grid's children, so it may be absent, which is why
    // MenuItemAjoutExistant is tested before use. The entry only clicks the button, and Qt ignores
    // click() on a disabled button, so both follow the same rule.
    if (auto *menu = Contacts.Adapter->WidgetGrille()->findChild<QMenu *>()) {
        MenuItemAjoutExistant = new QAction(u"Inclure un contact existant..."_s, menu);
        menu->insertAction(Contacts.Menu.Supprimer, MenuItemAjoutExistant);
        connect(MenuItemAjoutExistant, &QAction::triggered, XPBitBtnAjoutExistant, &QAbstractButton::click);
    }
    TAdapterListeEntites *a = Contacts.Adapter;
    a->SurNouveau = [this](TEntiteId &E) { static_cast<TContactDsn &>(E).SetDsnId(FDsn->Id()); };
    // The single Nom field holds the name and the first name, so one test covers both; a value
    // made of blanks is refused.
    a->EstComplet = [](const TEntiteId &E) {
        return !static_cast<const TContactDsn &>(E).Nom().trimmed().isEmpty();
    };
    BrancherService<TContactDsn>(a, &TServiceQelPaieAbstrait::SauverContactDsn,
                                 &TServiceQelPaieAbstrait::AjouterContactDsn,
                                 &TServiceQelPaieAbstrait::SupprimerContactDsn);
    const auto maj = [this] { MettreAJourBoutonsContact(); };
    a->SurApresScroll = maj;
    a->SurApresRefresh = maj;
    a->SurApresPost = maj;
    a->SurApresDelete = maj;
    connect(Contacts.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutClick(); }); });
    connect(XPBitBtnAjoutExistant, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutExistantClick(); }); });
    connect(Contacts.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprContactClick(); }); });
}

TFrameContactDsn::~TFrameContactDsn()
{
    delete Contacts.Adapter;
}

void TFrameContactDsn::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    Contacts.Panel->setEnabled(!FLectureSeule);
    TAdapterListeEntites *a = Contacts.Adapter;
    a->SetLectureSeule(FLectureSeule);
    // The cache's own list is given here, without a filtered copy, so the frame has no sublist to
    // hand over or to keep in step.
    a->SetList<TContactDsn>(Cache->GetContactsDsn(Dsn->Id()), false);
    a->SetListeValeurs(3, ListeCodes(*Cache, u"S20.G00.07.004"_s));
    a->SetActive(true);
    MettreAJourBoutonsContact();
}

void TFrameContactDsn::Recharger()
{
    ChargerFrame(FCache, FDsn);
}

void TFrameContactDsn::MettreAJourBoutonsContact()
{
    MettreAJourBoutons(Contacts);
    // Including a contact needs no current line, so only the read-only state counts.
    XPBitBtnAjoutExistant->setEnabled(!FLectureSeule);
    if (MenuItemAjoutExistant)
        MenuItemAjoutExistant->setEnabled(!FLectureSeule);
}

void TFrameContactDsn::Valider()
{
    Contacts.Adapter->PosChanging();
    ValiderContact();
}

void TFrameContactDsn::ValiderContact()
{
    if (!FDsn)
        return;
    // An incomplete pending line throws with MessageNom, which stops the two adding methods before
    // they append.
    EnTransaction([this] { Contacts.Adapter->ValiderLignesEnAttente(MessageNom); });
}

void TFrameContactDsn::XPBitBtnAjoutClick()
{
    if (FLectureSeule || !FDsn)
        return;
    Valider();
    Contacts.Adapter->Append();
}

void TFrameContactDsn::XPBitBtnAjoutExistantClick()
{
    if (FLectureSeule || !FDsn)
        return;
    Valider();
    // The known contacts are read from the service on first use and kept, so later clicks offer
    // the same list while it is held. FNbLecturesRecherche counts the readings.
    if (!FListeRecherche) {
        FListeRecherche = FCache->Service()->RecupListeRechercheContactDsn();
        ++FNbLecturesRecherche;
    }
    if (FListeRecherche->IsEmpty()) {
        Informer(u"Aucun contact existant à ajouter"_s, mtInformation);
        return;
    }
    QStringList lignes;
    // The position in the list serves as the code: the third contact becomes "2=" followed by its
    // label, and the chosen code is turned back into an index below.
    for (int i = 0; i < FListeRecherche->Count(); ++i)
        lignes.append(QString::number(i) + u"="_s + FListeRecherche->Items(i)->LibAffichage());
    QString code;
    if (!ChoisirDansListe(lignes, code))
        return;
    bool lu = false;
    const int index = code.toInt(&lu);
    // With three contacts, only 0 to 2 pass; text that is not a number is refused through lu.
    if (!lu || index < 0 || index >= FListeRecherche->Count())
        return;
    const TContactDsn *connu = FListeRecherche->Items(index);
    // The four fields are copied into a new contact, so the known one is left as it was, and Post
    // is called at once without waiting for the user to leave the line.
    auto *contact = static_cast<TContactDsn *>(Contacts.Adapter->Append());
    contact->SetNom(connu->Nom());
    contact->SetTel(connu->Tel());
    contact->SetMail(connu->Mail());
    contact->SetTypeContact(connu->TypeContact());
    Contacts.Adapter->Post();
}

void TFrameContactDsn::XPBitBtnSupprContactClick()
{
    if (FLectureSeule)
        return;
    if (!Contacts.Adapter->Current()) {
        Informer(u"Aucun contact à supprimer."_s, mtInformation);
        return;
    }
    // The result is not used: the list is refreshed whether or not the contact was removed.
    Contacts.Adapter->SupprimerOuExclure(u"Voulez vous supprimer ce contact ?"_s);
    Contacts.Adapter->Refresh();
}
