/*
 * Fills a flat in-memory table with accounting entry lines and error messages, then prints it
 * through bands grouped by establishment and entry. The constructor lays the bands out before
 * there is any data, so they refer to fields by name or through lambdas that run at print time.
 * Afficher drives a run: it hands the results, title and period to the registered form, loads the
 * table, sets up the preview and passes it to the replaceable Afficheur. Entry rows and error rows
 * share the same table and bands, and a non-empty MessageErreur is what tells them apart.
 */
#include "paytools/ihm/EditionTransfertComptable.h"

#include "base/DateSerial.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/StyleEditions.h"
#include "templates/IntegrationQR.h"
#include "templates/apercu/Previsualisation.h"
#include "ui/messages/QelMessageDlg.h"

#include <QHash>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using namespace StyleEditions;

const QString Masque = u"#,###,##0.00"_s;
// The amount columns, in millimetres from the left margin.
constexpr double XDebit = 140;
constexpr double XCredit = 166;
// The right-hand column ends at 166 + 24 = 190, the width an A4 portrait page leaves between two
// 10 mm margins; the debit column ends at 164, 2 mm before the credit one starts.
constexpr double LargeurMontant = 24;

// The registration of the report being shown, with the parameters it prints from.
class TIntegQRTransfertComptableAvecParams : public TIntegQRTransfertComptable
{
public:
    // Owned here because the form works with the raw pointer it is given and reads it again in
    // QuickRepBeforePrint, long after Afficher has loaded the data.
    std::unique_ptr<TParamsEdition> Params;
};

} // namespace

TFormEditionTransfertComptable::TFormEditionTransfertComptable()
{
    // The header elements must exist before QuickRepBeforePrint writes through their pointers.
    Construire();
}

// Reads the establishments once, then appends the entry rows and the error rows of each result.
// The order of appending does not matter to the report, since the final sort brings the rows of a
// group together.
void TFormEditionTransfertComptable::Charger()
{
    ChargerStructure({
        {u"EtabId"_s, ftInteger, 0, false, u"Id établissement"_s, QString(), true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule"_s, QString(), false},
        {u"EtabLibelle"_s, ftString, 100, false, u"Établissement"_s, QString(), false},
        {u"NumeroEcriture"_s, ftInteger, 0, false, u"N° écriture"_s, QString(), true},
        {u"LibelleEcriture"_s, ftString, 100, false, u"Écriture"_s, QString(), false},
        {u"DateEcriture"_s, ftString, 7, false, u"Date"_s, QString(), false},
        {u"Journal"_s, ftString, 4, false, u"Journal"_s, QString(), false},
        {u"Jour"_s, ftInteger, 0, false, u"Jour"_s, QString(), false},
        {u"CodeCompte"_s, ftString, 13, false, u"Compte"_s, QString(), false},
        {u"LibelleCompte"_s, ftString, 100, false, u"Libellé de compte"_s, QString(), false},
        {u"LibelleLigneEcriture"_s, ftString, 100, false, u"Libellé de ligne d'écriture"_s, QString(), false},
        {u"Debit"_s, ftCurrency, 0, false, u"Débit"_s, Masque, false},
        {u"Credit"_s, ftCurrency, 0, false, u"Crédit"_s, Masque, false},
        {u"MessageErreur"_s, ftString, 100, false, u"Erreur"_s, QString(), false},
    });
    TDataSet &t = *GetKbmMemTable();

    // Keyed by establishment id, so that the rows need no query of their own. It stays empty
    // without parameters or a dossier database, and every row then takes the fallback texts.
    QHash<qint64, QPair<QString, QString>> etabs;
    if (FParams && FParams->BaseDossier()) {
        const auto q = RequeteDocuments::Ouvrir(
            FParams->BaseDossier(), u"SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT"_s, {});
        for (q->First(); !q->Eof(); q->Next())
            etabs.insert(q->FieldByName(u"ETAB_ID"_s)->AsLargeInt(),
                         {q->FieldByName(u"ETAB_MATRICULE"_s)->AsString(),
                          q->FieldByName(u"ETAB_LIBELLE"_s)->AsString()});
    }
    const auto champ = [&t](const QString &Nom) { return t.FieldByName(Nom); };
    // Writes the three establishment fields of the row being appended. An id missing from the map
    // keeps its own value, so its rows still form a group, but shows Inconnu as its number: id 7
    // on an error row gives "[7]".
    const auto etablissement = [&](int Id, const QString &Inconnu) {
        const auto e = etabs.constFind(Id);
        champ(u"EtabId"_s)->SetAsInteger(Id);
        champ(u"EtabMatricule"_s)->SetAsString(e != etabs.constEnd() ? e->first : Inconnu);
        champ(u"EtabLibelle"_s)
            ->SetAsString(e != etabs.constEnd() ? e->second : u"Etablissement non trouvé"_s);
    };

    for (int r = 0; r < FListeResultat.size(); ++r) {
        const TRetourEcrituresCompta &resultat = FListeResultat.at(r);
        for (int i = 0; i < resultat.Ecritures.size(); ++i) {
            const TEcritureCompta &e = resultat.Ecritures.at(i);
            // The entry's own values are repeated on each of its lines, because the group heading
            // reads them from the current row. An entry without lines adds no row and so does not
            // appear.
            for (const TLigneEcritureCompta &l : e.Lignes) {
                t.Append();
                etablissement(e.EtablissementId, u'[' + e.EtablissementMatricule + u']');
                champ(u"LibelleEcriture"_s)->SetAsString(e.Libelle);
                // Counted from 0, which keeps entries after the error rows, whose numbers are
                // negative.
                champ(u"NumeroEcriture"_s)->SetAsInteger(i);
                // March 2024 gives "03/2024", exactly the 7 characters the field is declared with.
                champ(u"DateEcriture"_s)
                    ->SetAsString(u"%1/%2"_s.arg(e.Mois, 2, 10, QLatin1Char('0'))
                                      .arg(e.Annee, 4, 10, QLatin1Char('0')));
                champ(u"Journal"_s)->SetAsString(e.Journal);
                champ(u"Jour"_s)->SetAsInteger(l.Jour);
                champ(u"CodeCompte"_s)->SetAsString(l.CompteCode);
                champ(u"LibelleCompte"_s)->SetAsString(l.CompteLibelle);
                champ(u"Debit"_s)->SetAsCurrency(l.Debit);
                champ(u"Credit"_s)->SetAsCurrency(l.Credit);
                champ(u"LibelleLigneEcriture"_s)->SetAsString(l.Libelle);
                t.Post();
            }
        }
        // Trimming first means that a final line break does not produce an extra error row, and
        // that a result holding only blanks produces none.
        const QString erreurs = resultat.MessagesErreurs.trimmed();
        if (erreurs.isEmpty())
            continue;
        const QStringList lignes = erreurs.split(u'\n');
        for (int j = 0; j < lignes.size(); ++j) {
            QString ligne = lignes.at(j);
            // Splitting on the line feed leaves the carriage return of a CRLF ending on the line.
            if (ligne.endsWith(u'\r'))
                ligne.chop(1);
            t.Append();
            etablissement(resultat.EtablissementId, u"[%1]"_s.arg(resultat.EtablissementId));
            // Result 0 gets -1, result 1 gets -2: each result has an error group of its own, and
            // all of them sort before entry 0 of the same establishment.
            champ(u"NumeroEcriture"_s)->SetAsInteger(-(r + 1));
            // Zero-padded to the field's size, the messages keep their order within the account sort.
            champ(u"CodeCompte"_s)->SetAsString(QString::number(j).rightJustified(13, u'0'));
            // The added blank keeps the message non-empty even for an empty line between two
            // others; an empty message would make the row count as an entry line.
            champ(u"MessageErreur"_s)->SetAsString(ligne + u' ');
            t.Post();
        }
    }
    // The first two keys are the fields the report groups on, in the same order, so the rows of a
    // group follow each other. The third orders the lines inside an entry by account.
    t.SortOn(u"EtabId;NumeroEcriture;CodeCompte"_s);
    t.First();
}

// The texts are set here and not in Construire because the title, the period and the parameters
// only arrive after construction. Without parameters the dossier and firm lines stay blank.
void TFormEditionTransfertComptable::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBase::QuickRepBeforePrint(PrintReport);
    FEtat.Titre = FTitre;
    FPeriode->Texte =
        u"Période du "_s + FDateD.toString(u"dd/MM/yyyy"_s) + u" au "_s + FDateF.toString(u"dd/MM/yyyy"_s);
    if (FParams) {
        FDossier->Texte = FParams->Infos().Dossier.Code + u" - "_s + FParams->Infos().Dossier.RaisonSociale;
        FCabinet->Texte = FParams->Infos().Cabinet.RaisonSociale;
    }
}

// Runs once, from the constructor. The lambdas given to the bands outlive this call, so they hold
// copies of pointers and of other lambdas, never references to locals.
void TFormEditionTransfertComptable::Construire()
{
    TEtatBandes &e = FEtat;
    e.SetPaysage(false);
    e.SetMarge(10);
    const double l = e.LargeurImprimable();
    TDataSet *table = GetKbmMemTable();
    // The table has no fields yet when the bands are built, so the lookup is made at each call,
    // and an absent field reads as an empty text.
    const auto valeur = [table](const QString &Champ) {
        TField *f = table->FindField(Champ);
        return f ? f->AsString() : QString();
    };
    // An error row carries its message; an entry line never does.
    const auto erreur = [valeur] { return !valeur(u"MessageErreur"_s).isEmpty(); };
    // Shared by the column titles and the entry total, neither of which has a meaning for a group
    // of error messages.
    const auto siEcriture = [erreur](TBandeEtat &, bool &Imprimer) { Imprimer = !erreur(); };

    TBandeEtat &titre = e.BandeTitre();
    titre.Hauteur = 11;
    TElementEtat &t = titre.Ajouter(TElementEtat::TitreEtat, 0, 2, l, Police(14), Qt::AlignHCenter);
    t.Couleur = Orange;

    TBandeEtat &entete = e.EnteteDePage();
    entete.Hauteur = 12;
    entete.TraitBas = Orange;
    // Created empty; the pointer is kept so that QuickRepBeforePrint can fill in the text.
    FPeriode = &entete.AjouterLibelle(QString(), 0, 1, l, Police(10), Qt::AlignHCenter);
    FPeriode->Couleur = Bleu;
    FDossier = &entete.AjouterLibelle(QString(), 0, 6, l, Police(10, true), Qt::AlignHCenter);
    FDossier->Couleur = Bleu;

    const QFont grasBleu = Police(9, true);
    // The groups are added in the order of the sort keys, establishment before entry.
    TGroupeEtat &etab = e.AjouterGroupe(u"QRGroupEtablissement"_s, u"EtabId"_s);
    etab.Entete.Hauteur = 7;
    etab.Entete.Couleur = FondEntete;
    etab.Entete.TraitHaut = Filet;
    etab.Entete.TraitBas = Filet;
    etab.Entete
        .AjouterExpression(
            [valeur] {
                return u"Établissement "_s + valeur(u"EtabMatricule"_s) + u" - "_s + valeur(u"EtabLibelle"_s);
            },
            1, 1.5, l - 2, grasBleu)
        .Couleur = Bleu;
    etab.Pied.Hauteur = 7;
    etab.Pied.Couleur = FondEntete;
    etab.Pied.TraitHaut = Filet;
    etab.Pied.AjouterLibelle(u"Total de l'établissement"_s, 1, 1.5, 100, grasBleu).Couleur = Bleu;
    etab.Pied.AjouterSomme(u"Debit"_s, XDebit, 1.5, LargeurMontant, grasBleu, Masque).Couleur = Bleu;
    etab.Pied.AjouterSomme(u"Credit"_s, XCredit, 1.5, LargeurMontant, grasBleu, Masque).Couleur = Bleu;
    // This child band has no elements: it only leaves 4 mm of space after an establishment's
    // total.
    etab.Pied.Enfant().Hauteur = 4;

    const QFont gras = Police(8.5, true);
    TGroupeEtat &ecriture = e.AjouterGroupe(u"QRGroupEcritureErreur"_s, u"NumeroEcriture"_s);
    ecriture.Entete.Hauteur = 6;
    TElementEtat &titreEcriture = ecriture.Entete.AjouterExpression(
        [valeur] {
            return valeur(u"LibelleEcriture"_s) + u" du journal "_s + valeur(u"Journal"_s) + u" - "_s +
                   valeur(u"DateEcriture"_s);
        },
        1, 1.5, l - 2, gras);
    // Placed at the same spot as the entry title; the handler below activates one of the two for
    // each group, so they never overprint.
    TElementEtat &titreErreur = ecriture.Entete.AjouterLibelle(u"Erreur"_s, 1, 1.5, 40, gras);
    titreErreur.Couleur = Qt::red;
    // Capturing the local references by copy would copy the elements themselves, and switching the
    // copies would not affect the report.
    TElementEtat *pTitreEcriture = &titreEcriture;
    TElementEtat *pTitreErreur = &titreErreur;
    ecriture.Entete.AvantImpression = [erreur, pTitreEcriture, pTitreErreur](TBandeEtat &, bool &) {
        pTitreErreur->Actif = erreur();
        pTitreEcriture->Actif = !pTitreErreur->Actif;
    };
    TBandeEtat &colonnes = ecriture.Entete.Enfant();
    colonnes.Hauteur = 5;
    colonnes.TraitBas = Filet;
    // Only this child is suppressed for an error group; the heading above it still prints, with
    // the word "Erreur".
    colonnes.AvantImpression = siEcriture;
    const QFont titreColonne = Police(7.5, true);
    colonnes.AjouterLibelle(u"Jour"_s, 1, 0.8, 8, titreColonne).Couleur = Bleu;
    colonnes.AjouterLibelle(u"Compte"_s, 10, 0.8, 24, titreColonne).Couleur = Bleu;
    colonnes.AjouterLibelle(u"Libellé de compte"_s, 35, 0.8, 50, titreColonne).Couleur = Bleu;
    colonnes.AjouterLibelle(u"Libellé de ligne d'écriture"_s, 86, 0.8, 52, titreColonne).Couleur = Bleu;
    colonnes.AjouterLibelle(u"Débit"_s, XDebit, 0.8, LargeurMontant, titreColonne, Qt::AlignRight).Couleur =
        Bleu;
    colonnes.AjouterLibelle(u"Crédit"_s, XCredit, 0.8, LargeurMontant, titreColonne, Qt::AlignRight).Couleur =
        Bleu;
    ecriture.Pied.Hauteur = 6;
    ecriture.Pied.TraitHaut = Filet;
    ecriture.Pied.AvantImpression = siEcriture;
    ecriture.Pied.AjouterLibelle(u"Total de l'écriture"_s, 1, 1, 100, gras);
    ecriture.Pied.AjouterSomme(u"Debit"_s, XDebit, 1, LargeurMontant, gras, Masque);
    ecriture.Pied.AjouterSomme(u"Credit"_s, XCredit, 1, LargeurMontant, gras, Masque);

    const QFont corps = Police(8);
    TBandeEtat &detail = e.Detail();
    detail.Hauteur = 4.5;
    // The positions and widths repeat those of the column titles and must change with them. The
    // account label, for example, ends at 35 + 50 = 85, 1 mm before the line label at 86.
    detail.AjouterDonnee(u"Jour"_s, 1, 0.5, 8, corps);
    detail.AjouterDonnee(u"CodeCompte"_s, 10, 0.5, 24, corps);
    detail.AjouterDonnee(u"LibelleCompte"_s, 35, 0.5, 50, corps);
    detail.AjouterDonnee(u"LibelleLigneEcriture"_s, 86, 0.5, 52, corps);
    detail.AjouterDonnee(u"Debit"_s, XDebit, 0.5, LargeurMontant, corps, Qt::AlignRight, Masque);
    detail.AjouterDonnee(u"Credit"_s, XCredit, 0.5, LargeurMontant, corps, Qt::AlignRight, Masque);
    // On an error row the detail shrinks to nothing and only its child, the message, prints (a band
    // that does not print takes its children with it).
    detail.AvantImpression = [erreur](TBandeEtat &B, bool &) {
        const bool err = erreur();
        // Both cases are set on every row because the band keeps its state: after an error row,
        // the next entry line would otherwise stay at height 0. The 4.5 has to match the height
        // given above.
        B.Hauteur = err ? 0 : 4.5;
        for (const auto &el : B.Elements())
            el->Actif = !err;
    };
    TBandeEtat &message = e.Detail().Enfant();
    message.Hauteur = 4.5;
    // Ends 1 mm short of the right edge whatever the printable width, since 10 + (l - 11) = l - 1.
    message.AjouterDonnee(u"MessageErreur"_s, 10, 0.5, l - 11, corps).Couleur = Qt::red;
    message.AvantImpression = [erreur](TBandeEtat &, bool &Imprimer) { Imprimer = erreur(); };

    FCabinet = &AjouterPiedDePage(e, 0, 9, 100);
}

// Returns a reference to a single function object for the whole process, so assigning to it
// changes how every later report is shown.
TFormEditionTransfertComptable::TAfficheur &TFormEditionTransfertComptable::Afficheur()
{
    static TAfficheur afficheur = [](std::unique_ptr<TPrevisualisationGenerique> Prev,
                                     std::unique_ptr<TUtilitaireGed> Ged) {
        // The order matters: the preview goes first, because its filing callback holds a raw
        // pointer to the Ged object and its report belongs to a registration, both of which are
        // released after it.
        const auto liberer = [&] {
            Prev->ViderListeEtats();
            Prev.reset();
            Ged.reset();
            ListeIntegrationQR::Vider();
        };
        try {
            Prev->Previsualiser();
        } catch (...) {
            // The registrations sit in a process-wide list that unwinding does not clear, so a
            // failed preview has to release them explicitly before the exception goes on.
            liberer();
            throw;
        }
        liberer();
    };
    return afficheur;
}

void TFormEditionTransfertComptable::Afficher(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                              const QDate &DateD, const QDate &DateF,
                                              const TListeRetoursCompta &Liste, const QString &Titre,
                                              const std::function<void(const QString &)> &Message)
{
    // Tested before anything is registered, so this path has nothing to release. Only a list
    // without results stops here; results that hold neither entries nor errors still open the
    // preview.
    if (Liste.isEmpty()) {
        if (Message)
            Message(u"Aucune information à imprimer"_s);
        else
            QelMessageDlg::Afficher(u"Aucune information à imprimer"_s, mtInformation, {mbOK}, 0, mrOk);
        return;
    }
    // The registration joins the process-wide list, which owns it and its form.
    auto *iqr = new TIntegQRTransfertComptableAvecParams;
    try {
        iqr->Params = TAppelMoteurEdition::RecupererParamsPourEtab(
            Dossier, BaseCPaie, TPeriode(DateSerial::FromQDate(DateD), DateSerial::FromQDate(DateF)), 0);
        TFormEditionTransfertComptable &f = iqr->Fiche();
        // The results must be in place before the load below, as the form's Charger builds its
        // rows from them.
        f.SetListeResultat(Liste);
        f.SetTitre(Titre);
        f.SetPeriode(DateD, DateF);
        iqr->Charger(iqr->Params.get(), {}, nullptr);

        auto prev = std::make_unique<TPrevisualisationGenerique>();
        TFormPrev *moniteur = prev->Moniteur();
        moniteur->SetAutoriserFiligrane(false);
        // Hides the stamp button through its action: a widget placed in a QToolBar is shown or
        // hidden by the action that wraps it, not by its own visibility. Without the button, or
        // with another kind of parent, nothing changes.
        if (QToolButton *tampon = moniteur->ToolButtonTampon())
            if (auto *barre = qobject_cast<QToolBar *>(tampon->parentWidget()))
                for (QAction *a : barre->actions())
                    if (barre->widgetForAction(a) == tampon)
                        a->setVisible(false);
        auto *cote = moniteur->findChild<QWidget *>(u"PanelGauche"_s);
        // Narrows the left panel by 120 pixels but not below its minimum: with a width of 300 and
        // a minimum of 200 it asks for 200, not 180. The large second figure weights the split
        // towards the other pane.
        if (auto *separation = moniteur->findChild<QSplitter *>(u"Splitter"_s); cote && separation)
            separation->setSizes({std::max(cote->minimumWidth(), cote->width() - 120), 10000});
        // The page's whole width on screen: the "Crédit" column is read without scrolling sideways.
        prev->SetZoom(-1);
        prev->SetTitreEtat(Titre);
        // The derived registration does not override NomClasse, so the name passed is
        // "*TIntegQRTransfertComptable".
        prev->AjouterEtat(Titre, u'*' + iqr->NomClasse());
        std::unique_ptr<TUtilitaireGed> ged;
        const auto &env = TAppelMoteurEdition::Environnement();
        // Without a filing class, ged stays null, no callback is installed, and the Afficheur
        // receives the null pointer.
        if (env.ClasseGed) {
            // The title is captured by value, as the function may be called after Afficher's
            // arguments are gone. The period is the month of DateD alone: 1 March 2024 gives
            // "202403", even if DateF falls in a later month.
            ged = env.ClasseGed([Titre] { return Titre; }, Dossier.Code(), u"PETC"_s,
                                DateD.toString(u"yyyyMM"_s), QString());
            // Ownership moves to the Afficheur below, but the object itself does not move, so this
            // pointer remains valid for as long as the Afficheur keeps it.
            TUtilitaireGed *g = ged.get();
            prev->SetSurAppelGED(
                [g](const QString &Fichier, TChoixUtilImpression Choix, bool Certifie, bool AfficherMessage) {
                    g->SurAppelGEDEdition(Fichier, Choix, Certifie, AfficherMessage);
                });
        }
        // Nothing may use iqr or f after this call: by default the registrations have been freed
        // by the time it returns.
        Afficheur()(std::move(prev), std::move(ged));
    } catch (...) {
        // Covers a failure at any step since the registration was created, including loading. It
        // empties the whole process-wide list, not just this report's entry.
        ListeIntegrationQR::Vider();
        throw;
    }
}
