/*
 * Shows a declaration's payments in one grid and, under it, the components of the selected payment
 * when its fund is of type 9. The constructor builds both blocks and hangs the rules on their
 * adapters: which cells are read-only, what text and pictures they show, what follows a save.
 * ChargerFrame has to run before the rest, since it gives the payment grid its rows; from then on
 * a move, refresh or save in that grid goes through AfterScrollRefreshVersement, which decides
 * what the component grid holds. Both grids show sub-lists drawn from the cache.
 */
#include "dsn/cadres/FrameVersementOPS.h"

#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Amounts as the whole program shows them ("2 286,00").
QString Montant2(double Valeur)
{
    return QELFormater::Nombre(Valeur, atcMonnetaire);
}

} // namespace

TFrameVersementOPS::TFrameVersementOPS(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameVersementOPS"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Versements OPS"_s);
    auto *info =
        new QLabel(u"Actuellement aucun lissage n’est effectué dans les déclarations sur le montant des "
                   "versements aux différents organismes."_s,
                   this);
    info->setObjectName(u"LabelInformation"_s);
    info->setWordWrap(true);
    disposition->addWidget(info);
    // The handlers below address columns by position: 0 fund, 1 and 2 dates, 3 bank, 4 payment
    // mode, 5 amount, 6 payment date, 7 Siret, 8 ID CRM, 9 and 10 pictures. Inserting or moving a
    // column here means renumbering those tests and the SetListeValeurs calls in ChargerFrame.
    Versements = CreerBlocListe(this, u"Versement organisme de protection sociale"_s,
                                {u"GroupBoxVersementOPS"_s, u"PanelVersementOPS"_s, u"XPBitBtnAjouterVers"_s,
                                 u"BitBtnSupprimerVers"_s, u"QELLiveGridVersementOPS"_s,
                                 u"AdapterBindSourceVersementOPS"_s},
                                TVersementOps::ClasseStatique(),
                                {
                                    {u"DeclarationCaisseId"_s, u"Caisse"_s, 200, gclTexte},
                                    {u"DateDeb"_s, u"Date début"_s, 90, gclDate, true},
                                    {u"DateFin"_s, u"Date fin"_s, 90, gclDate, true},
                                    {u"BanqueId"_s, u"Banque"_s, 160, gclChoix},
                                    {u"ModePaiment"_s, u"Mode de paiement"_s, 160, gclChoix},
                                    {u"Montant"_s, u"Montant"_s, 100, gclMontant},
                                    {u"DatePaiment"_s, u"Date de paiement"_s, 100, gclDate, true},
                                    {u"SiretPayeur"_s, u"Siret payeur"_s, 120, gclTexte},
                                    {u"IdCrmReg"_s, u"ID CRM"_s, 80, gclTexte},
                                    {{}, {}, 20, gclImage},
                                    {{}, {}, 20, gclImage},
                                });
    Composants =
        CreerBlocListe(this, u"Composants de versement"_s,
                       {u"GroupBoxComposantsVersement"_s, u"PanelComposantsVersement"_s,
                        u"XpBitBtnAjouterComposantVersement"_s, u"XpBitBtnSupprComposantVersement"_s,
                        u"QELLiveGridComposantsVersement"_s, u"AdapterBindSourceComposantsVersement"_s},
                       TComposantVersement::ClasseStatique(),
                       {
                           {u"TypePop"_s, u"Type pop."_s, 100, gclTexte},
                           {u"CodeAff"_s, u"Code affectation"_s, 140, gclTexte},
                           {u"PerAffectation"_s, u"Période"_s, 100, gclTexte},
                           {u"IdCrmReg"_s, u"ID CRM"_s, 80, gclTexte},
                           {u"Montant"_s, u"Montant"_s, 100, gclMontant},
                           {{}, {}, 20, gclImage},
                       });
    auto *aide = new TXPBitBtn(u"Aide"_s, Versements.Panel);
    aide->setObjectName(u"XPBitBtnAide"_s);
    aide->setToolTip(u"Aide"_s);
    qobject_cast<QBoxLayout *>(Versements.Panel->layout())->insertWidget(1, aide);
    connect(aide, &QAbstractButton::clicked, this, [this] { XPBitBtnAideClick(); });
    disposition->addWidget(Versements.Groupe, 2);
    disposition->addWidget(Composants.Groupe, 1);

    TAdapterListeEntites *v = Versements.Adapter;
    v->EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TVersementOps &>(E).OrigineProd();
    };
    BrancherService<TVersementOps>(v, &TServiceQelPaieAbstrait::SauverVersementOps,
                                   &TServiceQelPaieAbstrait::AjouterVersementOps,
                                   &TServiceQelPaieAbstrait::SupprimerVersementOps);
    // The tests run in order and the first match decides. For a payment with a fund of type 14
    // that the payroll did not compute, columns 6 and 7 are locked while 1 to 5 and 8 stay open;
    // for type 9, columns 1, 2 and 5 are locked.
    v->SurLectureSeule = [this](int Colonne, TEntiteId &E) {
        const auto &vers = static_cast<TVersementOps &>(E);
        if (Colonne == 0 || Colonne > 8)
            return true;
        // Without a fund there is no type to go by, so columns 1 to 8 stay open; TypeCaisse would
        // give 0 and lock five of them.
        if (vers.DeclarationCaisseId() == 0)
            return false;
        const int type = TypeCaisse(vers);
        if ((Colonne == 1 || Colonne == 2) && vers.OrigineProd())
            return true;
        // Type 9 shows the total of its components, so column 5 is not typed. Type 0 also covers a
        // fund that Caisse does not find.
        if ((Colonne == 1 || Colonne == 2 || Colonne == 5) && (type == 9 || type == 0))
            return true;
        if (Colonne == 6 && (type == 0 || type == 1 || type == 6 || type == 10 || type == 14 || type == 22))
            return true;
        if (Colonne == 7 && (type == 0 || type == 4 || type == 11 || type == 14 || type == 22))
            return true;
        return false;
    };
    v->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        const auto &vers = static_cast<TVersementOps &>(E);
        if (Colonne == 0) {
            const TDeclarationCaisse *dc = Caisse(vers.DeclarationCaisseId());
            Texte = dc ? dc->Libelle() : QString();
        } else if (Colonne == 3 && vers.BanqueId() == 0) {
            Texte.clear();
        } else if (Colonne == 5 && TypeCaisse(vers) == 9) {
            // The cell shows the sum of the components, not the payment's own Montant, and never
            // less than zero: components of 50 and -80 sum to -30 and show as zero.
            Texte = Montant2(qMax(0.0, TotalComposants(vers)));
        }
    };
    v->SurImageEcart = [this](int Colonne, TEntiteId &E) {
        const auto &vers = static_cast<TVersementOps &>(E);
        // Column 10 marks a type 9 payment whose components add up to something; the test after it
        // serves column 9, which marks an amount that differs from the computed one.
        if (Colonne == 10)
            return TypeCaisse(vers) == 9 && TotalComposants(vers) != 0.0 ? true : false;
        return TypeCaisse(vers) != 9 && vers.OrigineProd() && !FLectureSeule && !vers.Exclure() &&
               vers.Montant() != vers.MontantCalc();
    };
    v->SurIconeImage = [](int Colonne) { return Colonne == 10 ? IconeComposants() : QIcon(); };
    v->SurClicImage = [this, v](int Colonne, TEntiteId &E) {
        auto &vers = static_cast<TVersementOps &>(E);
        if (Colonne != 9 || FLectureSeule || !vers.MontantSaisi().ContientValeur())
            return;
        if (QelMessageDlg::Afficher(u"Voulez-vous reprendre les valeurs calculées ?\nMontant : %1"_s.arg(
                                        Montant2(vers.MontantCalc())),
                                    mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
            return;
        // The flag is cleared only once the service has taken the amount: if saving throws, it is
        // left as it was and the grid is not refreshed.
        vers.SetMontant(vers.MontantCalc());
        FCache->Service()->SauverVersementOps(vers);
        vers.SetEstModifie(false);
        v->Refresh();
    };
    const auto apres = [this] { AfterScrollRefreshVersement(); };
    v->SurApresScroll = apres;
    v->SurApresRefresh = apres;
    v->SurApresPost = apres;
    v->SurApresDelete = [this] { MettreAJourBoutons(Versements); };

    TAdapterListeEntites *c = Composants.Adapter;
    BrancherService<TComposantVersement>(c, &TServiceQelPaieAbstrait::SauverComposantVersement,
                                         &TServiceQelPaieAbstrait::AjouterComposantVersement,
                                         &TServiceQelPaieAbstrait::SupprimerComposantVersement);
    // A new component is tied to the current payment here; TotalComposants and the filter in
    // AfterScrollRefreshVersement find it by this Id alone.
    c->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *vers = Versements.Adapter->Current())
            static_cast<TComposantVersement &>(E).SetVersementOpsId(vers->Id());
    };
    c->SurTexteAffichage = [](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne == 4)
            Texte = Montant2(static_cast<TComposantVersement &>(E).Montant());
    };
    c->SurLectureSeule = [](int Colonne, TEntiteId &) { return Colonne > 4; };
    SuivreBoutons(Composants);
    // Read after SuivreBoutons so that the handler in place at that point is kept: the new one
    // calls it first, then redraws the payments. A plain assignment would drop it.
    const auto composantsModifies = Composants.Adapter->SurApresPost;
    c->SurApresPost = [this, composantsModifies] {
        composantsModifies();
        // The payment's shown total follows its components.
        Versements.Adapter->Redessiner();
    };

    connect(Versements.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterVersClick(); }); });
    connect(Versements.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { BitBtnSupprimerVersClick(); }); });
    connect(Composants.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XpBitBtnAjouterComposantVersementClick(); }); });
    connect(Composants.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XpBitBtnSupprComposantVersementClick(); }); });
}

TFrameVersementOPS::~TFrameVersementOPS()
{
    // The component handlers reach Versements.Adapter, so that one is destroyed last.
    delete Composants.Adapter;
    delete Versements.Adapter;
}

TDeclarationCaisse *TFrameVersementOPS::Caisse(qint64 DeclarationCaisseId) const
{
    return FCache && FDsn ? FCache->GetDeclarationsCaisses(FDsn->Id())->Trouver(DeclarationCaisseId)
                          : nullptr;
}

int TFrameVersementOPS::TypeCaisse(const TVersementOps &Vers) const
{
    const TDeclarationCaisse *dc = Caisse(Vers.DeclarationCaisseId());
    return dc ? int(dc->TypeCaisse()) : 0;
}

double TFrameVersementOPS::TotalComposants(const TVersementOps &Vers) const
{
    double total = 0;
    // Id 0 marks a payment not stored yet; without this test it would collect any component whose
    // payment Id is also 0.
    if (Vers.Id() == 0 || !FCache || !FDsn)
        return total;
    for (TComposantVersement *c : *FCache->GetComposantsVersements(FDsn->Id()))
        if (c->VersementOpsId() == Vers.Id())
            total += c->Montant();
    return total;
}

// ChargerDeclaration comes before the uses of FLectureSeule, and AfterScrollRefreshVersement comes
// last, once the grid has its rows and can have a current payment. Recharger runs the whole of
// this again with the same cache and declaration.
void TFrameVersementOPS::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    Composants.Groupe->hide();
    auto *caisses = Cache->GetDeclarationsCaisses(Dsn->Id());
    auto *versements = Cache->GetVersementsOps(Dsn->Id());
    // Payments whose fund declaration is not among this declaration's are left out of the grid;
    // they stay in the cache list.
    auto sousListe = versements->SousEnsemble(
        [caisses](TVersementOps *V) { return caisses->Trouver(V->DeclarationCaisseId()) != nullptr; });
    TAdapterListeEntites *v = Versements.Adapter;
    v->SetLectureSeule(FLectureSeule);
    Composants.Adapter->SetLectureSeule(FLectureSeule);
    v->SetListeValeurs(4, ListeCodes(*Cache, u"S21.G00.20.010"_s));
    // Choices take the form Id=label, so bank 12 gives a line starting with 12=; inactive banks
    // are not offered.
    QStringList banques;
    for (TBanque *b : *Cache->Banques())
        if (b->Active())
            banques.append(QString::number(b->Id()) + u"="_s + b->LibAffichage());
    v->SetListeValeurs(3, banques);
    v->SetList<TVersementOps>(sousListe.release(), true, versements);
    v->SetActive(true);
    Versements.Panel->setEnabled(!FLectureSeule);
    Composants.Panel->setEnabled(!FLectureSeule);
    if (banques.isEmpty())
        Informer(u"Aucune banque existante à ajouter"_s, mtInformation);
    AfterScrollRefreshVersement();
}

void TFrameVersementOPS::Recharger()
{
    ChargerFrame(FCache, FDsn);
}

void TFrameVersementOPS::AfterScrollRefreshVersement()
{
    MettreAJourBoutons(Versements);
    auto *vers = static_cast<TVersementOps *>(Versements.Adapter->Current());
    // Components show for a type 9 payment, unless the payroll computed it and it is excluded. A
    // payment entered by hand shows them whatever its Exclure() value.
    const bool visible = vers && !(vers->OrigineProd() && vers->Exclure()) && TypeCaisse(*vers) == 9;
    Composants.Groupe->setVisible(visible);
    if (!visible) {
        Composants.Adapter->SetActive(false);
        return;
    }
    auto *composants = FCache->GetComposantsVersements(FDsn->Id());
    const qint64 id = vers->Id();
    auto sousListe =
        composants->SousEnsemble([id](TComposantVersement *C) { return C->VersementOpsId() == id; });
    Composants.Adapter->SetList<TComposantVersement>(sousListe.release(), true, composants);
    Composants.Adapter->SetActive(true);
    MettreAJourBoutons(Composants);
    // MettreAJourBoutons sets the buttons by its own rules; this line then closes Ajouter for a
    // payment without an Id, to which no component could be tied.
    Composants.Ajouter->setEnabled(!FLectureSeule && id != 0);
}

void TFrameVersementOPS::Valider()
{
    EnTransaction([this] {
        // Saving a payment runs AfterScrollRefreshVersement, which gives the component grid a new
        // list, so a component still being edited has to be posted before that.
        Composants.Adapter->PosChanging();
        Versements.Adapter->PosChanging();
    });
}

void TFrameVersementOPS::XPBitBtnAideClick()
{
    Informer(
        u"Nous vous rappelons que dans le cadre de la DSN, la norme autorise deux façons d'effectuer les "
        "versements trimestriels : \r\n - Soit dans les déclarations tous les mois comme pour les "
        "versements mensuels, avec un déclenchement à l'échéance du paiement.\r\n - Soit dans la "
        "déclaration du dernier mois du trimestre avec les trois versements (selon la préconisation "
        "URSSAF), le programme fonctionnant en automatique sur ce dernier"_s,
        mtInformation);
}

void TFrameVersementOPS::XPBitBtnAjouterVersClick()
{
    if (FLectureSeule || !FDsn)
        return;
    QStringList lignes;
    for (TDeclarationCaisse *dc : *FCache->GetDeclarationsCaisses(FDsn->Id()))
        lignes.append(QString::number(dc->Id()) + u"="_s + dc->Libelle());
    QString code;
    if (!ChoisirDansListe(lignes, code))
        return;
    const TDeclarationCaisse *dc = Caisse(code.toLongLong());
    if (!dc)
        return;
    auto *vers = static_cast<TVersementOps *>(Versements.Adapter->Append());
    vers->SetDeclarationCaisseId(dc->Id());
    // A complementary organism starts with 1 January 2000 for both dates, the DGFIP gets its
    // entity name and no dates, and the other funds get the declaration's month.
    switch (dc->TypeCaisse()) {
    case TCaisse::tcOrganismeComplementaire:
        vers->SetDateDeb(DateSerial::EncodeDate(2000, 1, 1));
        vers->SetDateFin(vers->DateDeb());
        break;
    case TCaisse::tcDgfip:
        vers->SetEntite(u"DGFIP_PAS"_s);
        break;
    default: {
        // Adding a month and taking a day back gives the month's end whatever its length: from 1
        // February 2024 to 1 March, then 29 February. This counts on DateMois being the first of
        // the month.
        const QDate mois = DateSerial::ToQDate(FDsn->DateMois());
        vers->SetDateDeb(FDsn->DateMois());
        vers->SetDateFin(DateSerial::FromQDate(mois.addMonths(1).addDays(-1)));
        break;
    }
    }
    try {
        Versements.Adapter->Post();
    } catch (...) {
        Versements.Adapter->Refresh();
        throw;
    }
    Versements.Adapter->Refresh();
}

void TFrameVersementOPS::BitBtnSupprimerVersClick()
{
    if (FLectureSeule || !Versements.Adapter->Current())
        return;
    // The verb is left open as %s because the same action deletes, excludes or includes back,
    // depending on the payment.
    Versements.Adapter->SupprimerOuExclure(u"Voulez-vous %s le versement ?"_s);
}

void TFrameVersementOPS::XpBitBtnAjouterComposantVersementClick()
{
    // A component stores its payment's Id, so a payment that has none yet cannot take one.
    TEntiteId *vers = Versements.Adapter->Current();
    if (FLectureSeule || !vers || vers->Id() == 0)
        return;
    Composants.Adapter->Append();
    Composants.Adapter->Post();
}

void TFrameVersementOPS::XpBitBtnSupprComposantVersementClick()
{
    if (FLectureSeule || !Composants.Adapter->Current())
        return;
    // The payment's amount cell shows the component total, so it is redrawn once a component has
    // gone.
    if (Composants.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer ce composant de versement ?"_s))
        Versements.Adapter->Redessiner();
}
