/*
 * Shows the tax liabilities of one declaration in an editable grid and stores the edits through
 * the cache's service. The constructor builds the grid and gives its adapter the callbacks;
 * ChargerFrame then supplies the list, the code labels and the read-only state. The callbacks read
 * FLectureSeule, FDsn and FCache when they run, so they follow the declaration loaded last, and
 * they need one to be loaded.
 */
#include "dsn/cadres/FrameFiscalDsn.h"

#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrameFiscalDsn::TFrameFiscalDsn(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameFiscalDsn"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"Données fiscales"_s);
    Assujettissements =
        CreerBlocListe(this, u"Assujettissement fiscal"_s,
                       {u"GroupBoxAssujettissement"_s, u"PanelAssujettissement"_s,
                        u"XPBitBtnAjouterAssujettissement"_s, u"XPBitBtnSupprimerAssujettissement"_s,
                        u"QELLiveGridAssujettissement"_s, u"AdapterBindSourceAssujettissement"_s},
                       TAssujettissementFiscal::ClasseStatique(),
                       {
                           {u"Code"_s, u"Code"_s, 300, gclChoix},
                           {u"Montant"_s, u"Montant"_s, 110, gclMontant},
                           {u"Millesime"_s, u"Millésime"_s, 80, gclEntier},
                           {u"MotifNonAssuj"_s, u"Motif non assujetissement"_s, 300, gclChoix},
                           {{}, {}, 20, gclImage},
                       });
    disposition->addWidget(Assujettissements.Groupe, 1);
    TAdapterListeEntites *a = Assujettissements.Adapter;
    a->EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TAssujettissementFiscal &>(E).OrigineProd();
    };
    // Columns count from 0: the code, amount, year and reason are 0 to 3 and can be edited, the
    // image in column 4 can't.
    a->SurLectureSeule = [](int Colonne, TEntiteId &) { return Colonne > 3; };
    // The image marks a payroll line whose amount differs from the computed one: 120.00 against
    // 100.00 shows it, unless the line is excluded or the declaration read-only.
    a->SurImageEcart = [this](int, TEntiteId &E) {
        const auto &af = static_cast<TAssujettissementFiscal &>(E);
        return !FLectureSeule && af.OrigineProd() && !af.Exclure() && af.Montant() != af.MontantCalc();
    };
    a->SurClicImage = [this, a](int, TEntiteId &E) {
        auto &af = static_cast<TAssujettissementFiscal &>(E);
        if (FLectureSeule || !af.MontantSaisi().ContientValeur())
            return;
        if (QelMessageDlg::Afficher(u"Voulez-vous reprendre les valeurs calculées ?\nMontant : %1"_s.arg(
                                        af.MontantCalc(), 0, 'f', 2),
                                    mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
            return;
        // This save bypasses the grid's own posting, so the modified flag is cleared by hand; left
        // set, the line would still count as changed.
        af.SetMontant(af.MontantCalc());
        FCache->Service()->SauverAssujettissementFiscal(af);
        af.SetEstModifie(false);
        a->Refresh();
    };
    a->SurNouveau = [this](TEntiteId &E) { static_cast<TAssujettissementFiscal &>(E).SetDsnId(FDsn->Id()); };
    BrancherService<TAssujettissementFiscal>(a, &TServiceQelPaieAbstrait::SauverAssujettissementFiscal,
                                             &TServiceQelPaieAbstrait::AjouterAssujettissementFiscal,
                                             &TServiceQelPaieAbstrait::SupprimerAssujettissementFiscal);
    SuivreBoutons(Assujettissements);
    connect(Assujettissements.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterAssujettissementClick(); }); });
    connect(Assujettissements.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprimerAssujettissementClick(); }); });
}

TFrameFiscalDsn::~TFrameFiscalDsn()
{
    // Deleted while the frame's members still exist, because the adapter's callbacks capture this.
    delete Assujettissements.Adapter;
}

void TFrameFiscalDsn::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    TAdapterListeEntites *a = Assujettissements.Adapter;
    a->SetLectureSeule(FLectureSeule);
    // The list belongs to the cache, hence false; a frame that hands over a list of its own passes
    // true.
    a->SetList<TAssujettissementFiscal>(Cache->GetAssujettissementsFiscaux(Dsn->Id()), false);
    // Positions 0 and 3 are the two choice columns in the order given to the constructor; moving a
    // column means changing them here and in SurLectureSeule.
    a->SetListeValeurs(0, ListeCodes(*Cache, u"S21.G00.44.001"_s));
    a->SetListeValeurs(3, ListeCodes(*Cache, u"S21.G00.44.004"_s));
    a->SetActive(true);
    Assujettissements.Panel->setEnabled(!FLectureSeule);
    MettreAJourBoutons(Assujettissements);
}

void TFrameFiscalDsn::Recharger()
{
    ChargerFrame(FCache, FDsn);
}

void TFrameFiscalDsn::Valider()
{
    EnTransaction([this] { Assujettissements.Adapter->PosChanging(); });
}

void TFrameFiscalDsn::XPBitBtnAjouterAssujettissementClick()
{
    if (FLectureSeule || !FDsn)
        return;
    Assujettissements.Adapter->Append();
    Assujettissements.Adapter->SetColonneCourante(0);
}

void TFrameFiscalDsn::XPBitBtnSupprimerAssujettissementClick()
{
    if (FLectureSeule || !Assujettissements.Adapter->Current())
        return;
    // The %s stays open in the text, as this method doesn't know whether the line will be deleted,
    // excluded or included back.
    Assujettissements.Adapter->SupprimerOuExclure(
        u"Êtes-vous sûr de vouloir %s l'assujettissement fiscal ?"_s);
}
