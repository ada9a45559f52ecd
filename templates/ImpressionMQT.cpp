/*
 * Loads a report template into bands and components, binds it to a dataset and prints it to a
 * preview, printer, PDF, page images or file. Executer loads the template if needed, prepares the
 * data source, then calls Imprimer, which picks a path by format. ImprimerModele opens the
 * destination and dataset, prints a page background or a banded report, and closes both. Component
 * lists count from 1, and one component can sit in several of them. Runs are serialised by one
 * process-wide lock because they share the output devices. The small list class at the end keeps
 * engines with their print choices.
 */
#include "templates/ImpressionMQT.h"

#include "base/QELException.h"
#include "base/QELFormater.h"
#include "base/QELLog.h"
#include "base/theme/QELLangue.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImprimanteFichier.h"
#include "templates/IntegrationQR.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The run's pages and thumbnails are recorded at this orientation.
TOrientationPage OrientationDe(const TEnregHeader &Header)
{
    // Only the value 1 selects landscape; anything else falls back to portrait.
    return Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
}

// These two destinations go through ImprimanteFichier instead of a canvas, so opening, drawing,
// page breaks and closing must agree on this test.
bool EstFichiers(TDestinationImpression Destination)
{
    return Destination == TDestinationImpression::diFichiers ||
           Destination == TDestinationImpression::diFenModif;
}

// The device operations know diPrevu for both preview destinations.
TDestinationImpression DestinationPeripherique(TDestinationImpression Destination)
{
    return Destination == TDestinationImpression::diEMF ? TDestinationImpression::diPrevu : Destination;
}

// Maps each format without cents to its counterpart with cents, keeping the zero-suppressing and
// Cpt variants apart. A type that is not listed comes back unchanged, so it can be applied to any
// field type.
TQELTypeChamp AvecCentimes(TQELTypeChamp Type)
{
    switch (Type) {
    case atcMonnetaireSansZeroEtCts:
        return atcMonnetaireSansZero;
    case atcMonnetaireSansCts:
        return atcMonnetaire;
    case atcMonnetaireSansZeroEtCtsCpt:
        return atcMonnetaireSansZeroCpt;
    case atcMonnetaireSansCtsCpt:
        return atcMonnetaireCpt;
    default:
        return Type;
    }
}

} // namespace

// The function-local static gives all engines the same mutex, initialised once even under
// concurrent first calls. It is recursive so that a thread already inside a run can start another
// engine without deadlocking on itself.
std::recursive_mutex &TImpressionMQT::VerrouImpression()
{
    static std::recursive_mutex verrou;
    return verrou;
}

// Having an owner is what turns on FMultiThread, and with it the engine's own PDF device in
// Imprimer. An engine built without one falls back on the shared device.
TImpressionMQT::TImpressionMQT(TComponent *AOwner)
    : TComponent(AOwner)
    , FMultiThread(AOwner != nullptr)
{}

// SetDonnees(nullptr) must come before FDonneesPropres.reset(): it compares the current dataset
// with the owned one to know whether a notification has to be withdrawn. After the reset that
// comparison would miss, and a destroyed dataset would be used.
TImpressionMQT::~TImpressionMQT()
{
    QELLog::Ecrire(u"TImpressionMQT.Destroy"_s, FFichierSource + u"-Libération mémoire"_s);
    Reinitialiser();
    SetDonnees(nullptr);
    FDonneesPropres.reset();
    if (FIQRPropre)
        delete FIQR;
    // Only a device created by Imprimer is deleted; one supplied from outside stays with its
    // supplier.
    if (FPeripheriquePDFCree)
        delete PeripheriquePDF;
    // ApercuSiCree is asked rather than Apercu so that destroying an engine does not depend on a
    // preview existing; a null result means there is nothing to detach from.
    if (FVisualisateurApercu)
        if (TEnregistreurPages *apercu = Peripheriques::ApercuSiCree())
            apercu->Detacher(FVisualisateurApercu.get());
}

// An external dataset may be destroyed before the engine. Clearing the pointer here makes
// VerifierSourceDeDonnees report a missing source instead of handing out a dangling pointer.
void TImpressionMQT::Notification(TComponent *Component, TOperation Operation)
{
    if (Operation == opRemove && Component == FDonnees)
        FDonnees = nullptr;
    TComponent::Notification(Component, Operation);
}

// Free notifications are kept only for external datasets, since the owned one lives and dies with
// FDonneesPropres. The old registration is withdrawn before the pointer changes, so that one
// engine follows one dataset at a time.
void TImpressionMQT::SetDonnees(TDataSet *Valeur)
{
    if (Valeur == FDonnees)
        return;
    if (FDonnees && FDonnees != FDonneesPropres.get())
        RemoveFreeNotification(FDonnees);
    FDonnees = Valeur;
    if (FDonnees && FDonnees != FDonneesPropres.get())
        FreeNotification(FDonnees);
}

void TImpressionMQT::SetFichierSource(const QString &Valeur)
{
    FFichierSource = Valeur;
    // The first non-empty name is kept as the origin; later changes of source leave it alone.
    if (FFichierSourceOrigine.isEmpty())
        FFichierSourceOrigine = Valeur;
    // A new Excel or Word file is loaded straight into the first OLE object, without going through
    // Charger again. The static cast relies on Charger putting only TCOle components in this list.
    if ((EstFichierExcel(Valeur) || EstFichierWord(Valeur)) && FComposantsOle.NbComposants() > 0)
        static_cast<TCOle *>(FComposantsOle.LComposant(1))->ChargerOle(Valeur);
}

// Changing the scope rewrites the owned query at once and leaves it closed; with a table or an
// external dataset only the stored text changes.
void TImpressionMQT::SetPortee(const QString &Valeur)
{
    if (Valeur == FPortee)
        return;
    FPortee = Valeur;
    ReconstruireRequete();
}

// Each type is derived from TypeChampOrg and not from the current type, so modes can be switched
// in any order and tcvOrigine restores exactly what the template had. Only fields already loaded
// are touched.
void TImpressionMQT::SetTypeChampsVivants(TTypeChampsVivants Valeur)
{
    if (Valeur == FTypeChampsVivants)
        return;
    FTypeChampsVivants = Valeur;
    for (TCComposant *composant : FComposantsVivants.Elements()) {
        TCChampDynamique *champ = composant->ChampDynamique();
        if (!champ)
            continue;
        const auto origine = static_cast<TQELTypeChamp>(champ->TypeChampOrg);
        switch (Valeur) {
        case TTypeChampsVivants::tcvOrigine:
            champ->TypeChamp = champ->TypeChampOrg;
            break;
        case TTypeChampsVivants::tcvCts:
            champ->TypeChamp = static_cast<std::uint8_t>(AvecCentimes(origine));
            break;
        case TTypeChampsVivants::tcvSansCts:
            champ->TypeChamp = static_cast<std::uint8_t>(QELFormater::EstFormatMonnetaireSansCts(origine));
            break;
        }
    }
}

// A template without bands also counts as a page background, so a true result does not guarantee
// that band 1 exists. Callers that read it must check the count too.
bool TImpressionMQT::FDP() const
{
    return FBandes.NbComposants() == 0 || FBandes.LComposant(1)->TypeBande() == TTypeBande::tbFDP;
}

// Counts from the live component list, which Charger fills, so the result is 0 before loading.
int TImpressionMQT::NbChampsModifiables() const
{
    int n = 0;
    for (TCComposant *composant : FComposantsVivants.Elements())
        if (auto *rubrique = dynamic_cast<TCRubrique *>(composant);
            rubrique && rubrique->NiveauTab == TNiveauTab::ntModif)
            ++n;
    return n;
}

int TImpressionMQT::NbChampsInteractifs() const
{
    int n = 0;
    for (TCComposant *composant : FComposantsVivants.Elements())
        if (auto *rubrique = dynamic_cast<TCRubrique *>(composant);
            rubrique && rubrique->NiveauTab == TNiveauTab::ntInter)
            ++n;
    return n;
}

// The break, live and OLE lists point at components of the model, so they are emptied before the
// model itself is released. FDetail at -1 stands for no detail band.
void TImpressionMQT::Reinitialiser()
{
    FListeRuptures.ToutEffacer();
    FDPDt.reset();
    FComposantsVivants.ToutEffacer();
    FComposantsOle.ToutEffacer();
    LibererModele(FBandes, FComposants);
    FDetail = -1;
}

// Both lengths are checked before either field is written, so a refused call leaves the header as
// it was. 255 characters are accepted, 256 are not.
void TImpressionMQT::ModifierAccesBDD(const QString &Alias, const QString &Table)
{
    if (Alias.size() > 255 || Table.size() > 255)
        throw EQELException(u"ConvertirEnShortString"_s, u"Chaîne trop longue pour être convertie"_s);
    Header.Alias = Alias;
    Header.Table = Table;
}

// The path is stored twice: the header copy becomes the zone's path and the other its program
// folder when a band is printed. Charger replaces the header and clears the second copy, so a call
// made before loading is lost.
void TImpressionMQT::ModifierCheminCommentaire(const QString &Chemin)
{
    if (Chemin.size() > 255)
        throw EQELException(u"ConvertirEnShortString"_s, u"Chaîne trop longue pour être convertie"_s);
    Header.CheminCom = Chemin;
    FCheminCommentaireProgramme = Chemin;
}

// As with the path, this value lives in the header and is overwritten by the next Charger.
void TImpressionMQT::ModifierFichierCommentaire(const QString &Fichier)
{
    if (Fichier.size() > 255)
        throw EQELException(u"ConvertirEnShortString"_s, u"Chaîne trop longue pour être convertie"_s);
    Header.FichierCom = Fichier;
}

// Rebuilds the model from the source file. The order matters: the header must be read before the
// format and access type are tested, and a comment zone added here must be in FComposants before
// the loop that wires the event handlers.
void TImpressionMQT::Charger()
{
    Reinitialiser();
    FCheminCommentaireProgramme.clear();
    TChargerMQT lecteur;
    lecteur.Fichier = FFichierSource;
    lecteur.FichierStyle = FichierStyle;
    lecteur.Bandes = &FBandes;
    lecteur.Composants = &FComposants;
    lecteur.ImpressionMQT = this;
    lecteur.Charger();
    Header = lecteur.Header;
    if (FormatEtat() == TFormatEtat::feQuickRep)
        ChargerQR();
    // A page background whose header names a comment file needs a zone to show it. If the template
    // has none, one covering the page is created; otherwise only its font is refreshed from the
    // style file.
    if (FDP() && !Header.FichierCom.isEmpty() && FBandes.NbComposants() > 0) {
        bool commentaire = false;
        for (TCComposant *composant : FComposants.Elements())
            commentaire = commentaire || dynamic_cast<TCCommentaire *>(composant);
        if (commentaire) {
            if (!FichierStyle.isEmpty())
                FontZoneCommentaire = FonteZoneCommentaire(FichierStyle);
        } else {
            // The whole page shows the comment file.
            auto *zone = new TCCommentaire;
            zone->ImpressionMQT = this;
            zone->DossierModele = QFileInfo(FFichierSource).absolutePath();
            TCBande *bande = FBandes.LComposant(1);
            zone->SetBandeMere(bande);
            zone->SetPageComplete(true);
            // The zone goes into both lists because loading and data binding walk FComposants,
            // while drawing walks the children of the band.
            FComposants.Ajoute(zone);
            bande->ComposantsEnfants().Ajoute(zone);
        }
    }
    // Last-line components need the height of the bottom band, which is known only once the bands
    // are loaded; it is 0 when there are none.
    const int hauteurDerniere =
        FBandes.NbComposants() > 0 ? FBandes.LComposant(FBandes.NbComposants())->Height : 0;
    for (TCComposant *composant : FComposants.Elements()) {
        // The branches are exclusive and dynamic fields come first, so a component that has a
        // dynamic field is never translated as a label further down.
        if (TCChampDynamique *champ = composant->ChampDynamique()) {
            FComposantsVivants.Ajoute(composant);
            if (auto *dyna = dynamic_cast<TCDyna *>(champ); dyna && SurEvaluerDynas)
                dyna->SurEvaluer = SurEvaluerDynas;
            if (auto *calcul = dynamic_cast<TCCalcul *>(champ); calcul && SurRefsNonTrouvees)
                calcul->SurRefNonTrouvee = SurRefsNonTrouvees;
            // With taNormal the page is repeated for each record of the dataset, and the fields
            // carry no merge key.
            if (auto *rubrique = dynamic_cast<TCRubrique *>(champ);
                rubrique && Header.TypeAcces == TTypeAcces::taNormal)
                rubrique->SetCleDeFusion(QString());
        } else if (auto *ligne = dynamic_cast<TCLigneDer *>(composant)) {
            ligne->HauteurBDP = hauteurDerniere;
        } else if (auto *zone = dynamic_cast<TCCommentaire *>(composant)) {
            if (SurEvaluerCommentaires)
                zone->SurCodeCommentaire = SurEvaluerCommentaires;
        } else if (dynamic_cast<TCOle *>(composant)) {
            FComposantsOle.Ajoute(composant);
        } else if (dynamic_cast<TCLabel *>(composant) && Langue != 0) {
            composant->Caption = QELLangue::Traduire(ContexteTraduction, composant->Caption, Langue);
        }
    }
    // Pairs each break start with its end, from the outermost inwards. With bands 1 header, 2 and
    // 3 starts, 4 detail, 5 and 6 ends, 7 footer, band 2 takes 6 and band 3 takes 5, giving the
    // list 2, 6, 3, 5. Starts therefore sit at odd positions and ends at even ones, which
    // ReconstruireRequete relies on.
    if (!FDP()) {
        int finPrecedente = FBandes.NbComposants();
        for (int i = 2; i <= FBandes.NbComposants(); ++i) {
            auto *debut = dynamic_cast<TCRupture *>(FBandes.LComposant(i));
            if (!debut || debut->TypeBande() != TTypeBande::tbDebutRupture)
                continue;
            int fin = -1;
            // The search runs backwards from just before the previous end, which keeps the pairs
            // nested. The initial bound is the last band, so that band itself is never accepted as
            // a break end.
            for (int j = finPrecedente - 1; j > i; --j)
                if (FBandes.LComposant(j)->TypeBande() == TTypeBande::tbFinRupture) {
                    fin = j;
                    break;
                }
            if (fin < 0)
                throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, QString());
            FListeRuptures.Ajoute(debut, false);
            FListeRuptures.Ajoute(FBandes.LComposant(fin), false);
            finPrecedente = fin;
        }
        FDetail = FBandes.RechercherBande(TTypeBande::tbDetail, 1);
        // A banded template without detail band has no defined run: refused here.
        if (FDetail < 0)
            throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, FFichierSource);
        TCBande *detail = FBandes.LComposant(FDetail);
        // This extra band takes the detail's left edge, width and colour but starts with no
        // height. It is not added to FBandes, so band positions such as FDetail stay valid.
        FDPDt = std::make_unique<TCBande>();
        FDPDt->SetTypeBande(TTypeBande::tbComplementaire);
        FDPDt->ImpressionMQT = this;
        FDPDt->Left = detail->Left;
        FDPDt->Width = detail->Width;
        FDPDt->Top = 0;
        FDPDt->Height = 0;
        FDPDt->SetColor(detail->Color);
    }
    // Called last, so the handler sees the finished model with its breaks and detail band
    // resolved.
    if (SurApresChargement)
        SurApresChargement(this);
}

// A QuickRep template is reloaded on each call, while other formats reuse a model already in
// memory. The data source must be ready before printing because ImprimerModele opens it.
void TImpressionMQT::Executer()
{
    if (FormatEtat() == TFormatEtat::feQuickRep || !EtatCharge())
        Charger();
    InitialiserSourceDeDonnees();
    Imprimer();
}

// Does nothing unless the owned dataset is a query. For table VENTES, breaks on CLIENT and VILLE
// and scope "A;B", it selects from VENTES where CLIENT = :PORTEE1 and VILLE = :PORTEE2, ordered by
// CLIENT, VILLE, then binds A and B.
void TImpressionMQT::ReconstruireRequete()
{
    auto *requete = dynamic_cast<TQELQuery *>(FDonneesPropres.get());
    if (!requete)
        return;
    // The table and break fields are names from the template's file: checked before they reach the
    // statement, as every such name is (blanks around them are no part of the name).
    QStringList sql{u"SELECT * FROM "_s + TQELDAL::VerifierIdentifiant(Header.Table.trimmed())};
    QString portee = FPortee;
    QList<std::pair<QString, QString>> valeurs;
    // One value is consumed per break level, so values beyond the last level are ignored. A
    // trailing semicolon adds no condition: "A;" filters the first level only. An empty value in
    // the middle, as in "A;;C", is still compared with its field.
    for (int niveau = 1; 2 * niveau - 1 <= FListeRuptures.NbComposants() && !portee.isEmpty(); ++niveau) {
        const qsizetype separateur = portee.indexOf(u';');
        const QString valeur = separateur < 0 ? portee : portee.left(separateur);
        portee = separateur < 0 ? QString() : portee.mid(separateur + 1);
        const auto *rupture = static_cast<TCRupture *>(FListeRuptures.LComposant(2 * niveau - 1));
        // The scope's values are bound, never pasted into the statement.
        const QString parametre = u"PORTEE%1"_s.arg(niveau);
        sql << (valeurs.isEmpty() ? u"WHERE "_s : u"AND "_s) +
                   TQELDAL::VerifierIdentifiant(rupture->Champ.trimmed()) + u" = :"_s + parametre;
        valeurs << std::pair{parametre, valeur};
    }
    // The index has its own row filter and order, which replace the sort on the break fields. The
    // scope decides whether the filter opens the WHERE clause or continues it.
    if (UtiliseMQTIndex) {
        sql << (valeurs.isEmpty() ? u"WHERE "_s : u"AND "_s) + u"MQT_TYPE <> \"S\""_s;
        sql << u"ORDER BY MQT_NUM"_s;
    } else if (FListeRuptures.NbComposants() > 0) {
        const auto champ = [this](int Position) {
            return TQELDAL::VerifierIdentifiant(
                static_cast<TCRupture *>(FListeRuptures.LComposant(Position))->Champ.trimmed());
        };
        // Sorting by the break fields, outermost first, keeps the records of a group together;
        // otherwise the same group could come up several times. The step of 2 skips the end bands.
        sql << u"ORDER BY "_s + champ(1);
        for (int i = 3; i <= FListeRuptures.NbComposants(); i += 2)
            sql << u", "_s + champ(i);
    }
    // The query is closed before its text changes, and values are bound after it because the
    // parameter names come from the new text.
    requete->Close();
    requete->SetSQL(sql);
    for (const auto &[nom, valeur] : std::as_const(valeurs))
        requete->ParamByName(nom).SetAsString(valeur);
}

// The handler runs first and may supply a dataset, in which case none is created here. Otherwise
// an alias or table name in the header is enough to build one: a table when no ordering is needed,
// a query when there are breaks.
void TImpressionMQT::InitialiserSourceDeDonnees()
{
    if (SurInitialiserSourceDeDonnees)
        SurInitialiserSourceDeDonnees(this);
    if (!FDonnees && (!Header.Alias.isEmpty() || !Header.Table.isEmpty())) {
        if (FDP() || FListeRuptures.NbComposants() == 0) {
            auto table = std::make_unique<TQELTable>();
            table->SetDatabaseName(Header.Alias);
            table->SetTableName(Header.Table.isEmpty() ? Header.Table
                                                       : TQELDAL::VerifierIdentifiant(Header.Table));
            FDonneesPropres = std::move(table);
        } else {
            auto requete = std::make_unique<TQELQuery>();
            requete->SetDatabaseName(Header.Alias);
            // Ownership is handed over before the rebuild because ReconstruireRequete looks for
            // the query in FDonneesPropres.
            FDonneesPropres = std::move(requete);
            ReconstruireRequete();
        }
        FDonneesPropres->SetName(u"TImpressionMQT_Donnees"_s);
        FDonnees = FDonneesPropres.get();
    }
    // Data fields and dynamic calculations require a dataset, so a single one of them makes a
    // template without source fail here with ceErreurBDD. Comment zones accept a null one.
    for (TCComposant *composant : FComposants.Elements()) {
        if (auto *rubrique = dynamic_cast<TCRubrique *>(composant))
            rubrique->Donnees = VerifierSourceDeDonnees();
        else if (auto *calcul = dynamic_cast<TCCalculDyna *>(composant))
            calcul->Donnees = VerifierSourceDeDonnees();
        else if (auto *zone = dynamic_cast<TCCommentaire *>(composant))
            zone->Donnees = FDonnees;
    }
}

TDataSet *TImpressionMQT::VerifierSourceDeDonnees()
{
    if (!FDonnees)
        throw EMoteurImpression(TCodeErreur::ceErreurBDD, QString());
    return FDonnees;
}

// More than a getter: it runs the Office conversion for Excel, and for Word without a style file.
// A resulting PDF is printed as such; failing that, Excel with a style file is treated as an MQT
// model, and the other cases keep their own format.
TFormatEtat TImpressionMQT::FormatEtatImpression()
{
    const TFormatEtat format = FormatEtat();
    if (format == TFormatEtat::feExcel || (format == TFormatEtat::feWord && FichierStyle.isEmpty())) {
        ConvertirOfficeEnPdf();
        const QString &pdf = format == TFormatEtat::feExcel ? FichierExcelEnPdf : FichierWordEnPdf;
        if (!pdf.isEmpty())
            return TFormatEtat::fePDF;
        if (format == TFormatEtat::feExcel && !FichierStyle.isEmpty())
            return TFormatEtat::feMQT;
    }
    return format;
}

// A component that lies in no band is kept in FComposants only, so ImprimerBande, which draws the
// children of a band, does not reach it.
void TImpressionMQT::AffilierComposant(TCComposant *Composant)
{
    FComposants.Ajoute(Composant);
    if (TCBande *bande = FBandes.TrouverBandeMere(*Composant)) {
        bande->ComposantsEnfants().Ajoute(Composant);
        Composant->SetBandeMere(bande);
    }
}

// A false result means a background stamp found no band and was put in no list, so it still
// belongs to the caller. Other stamps are affiliated in the usual way and give true.
bool TImpressionMQT::AffilierTampon(TCTampon *Tampon, bool ArrierePlan)
{
    Tampon->ImpressionMQT = this;
    if (!ArrierePlan || !FDP()) {
        AffilierComposant(Tampon);
        return true;
    }
    TCBande *bande = FBandes.TrouverBandeMere(*Tampon);
    if (!bande)
        return false;
    // The stamp is drawn before the band's texts, so under them.
    TListeComposants &enfants = bande->ComposantsEnfants();
    QList<TCComposant *> textes;
    // Going backwards keeps the remaining positions valid after each removal, and prepending
    // restores the original order. Children label 1, field, label 2 end up as field, stamp, label
    // 1, label 2. Style labels are not moved and stay under the stamp.
    for (int i = enfants.NbComposants(); i >= 1; --i) {
        TCComposant *composant = enfants.LComposant(i);
        if (dynamic_cast<TCLabel *>(composant) && !dynamic_cast<TCTampon *>(composant) &&
            !composant->ComposantStyle)
            textes.prepend(enfants.Supprime(i));
    }
    AffilierComposant(Tampon);
    for (TCComposant *texte : std::as_const(textes))
        enfants.Ajoute(texte);
    return true;
}

// Destroys the component, so it is first taken out of its band and of the general, live and OLE
// lists. Positions start at 1, and a result that is not positive means it was not found.
void TImpressionMQT::RetirerComposant(TCComposant *Composant)
{
    if (TCBande *bande = Composant->GetBandeMere()) {
        const int position = bande->ComposantsEnfants().RechercherComposant(Composant);
        if (position > 0)
            bande->ComposantsEnfants().Supprime(position);
    }
    if (const int position = FComposants.RechercherComposant(Composant); position > 0)
        FComposants.Supprime(position);
    if (const int position = FComposantsVivants.RechercherComposant(Composant); position > 0)
        FComposantsVivants.Supprime(position);
    if (const int position = FComposantsOle.RechercherComposant(Composant); position > 0)
        FComposantsOle.Supprime(position);
    delete Composant;
}

// Without a device of its own the engine uses the shared one, so the returned pointer must not be
// deleted by the caller.
TPeripheriquePDF *TImpressionMQT::PeripheriquePDFUtilise()
{
    return PeripheriquePDF ? PeripheriquePDF : &Peripheriques::PDF();
}

TCanvas *TImpressionMQT::CanvasDestination()
{
    if (DestImp == TDestinationImpression::diPDF)
        return PeripheriquePDFUtilise()->Canvas();
    return Peripheriques::CanvasDestination(DestImp);
}

// --- print run

void TImpressionMQT::Imprimer()
{
    QELLog::Signaler(u"Génération de l'état \"%1\" (mode : %2)"_s.arg(FFichierSource).arg(int(DestImp)));
    // Taken for the whole run and released on every path, exceptions included.
    std::lock_guard<std::recursive_mutex> verrou(VerrouImpression());
    FTermine = false;
    // Marks the run as finished on every exit, including exceptions. Being declared after the
    // lock, it is destroyed first, so FTermine changes while the lock is still held.
    struct TFin
    {
        bool &Termine;
        ~TFin() { Termine = true; }
    } fin{FTermine};
    if (DestImp == TDestinationImpression::diPDF && FMultiThread) {
        if (!PeripheriquePDF) {
            PeripheriquePDF = new TPeripheriquePDF;
            FPeripheriquePDFCree = true;
        }
        // Text that is not a number converts to 0, and the device then keeps its current modes.
        if (PDFModes.toInt() != 0)
            PeripheriquePDF->Modes = PDFModes;
        // The old file is removed and the name set only while the device is idle. If a document is
        // already open, the run adds to it and must not delete its output.
        if (!FichierDestination.isEmpty() && !PeripheriquePDF->Printing()) {
            QFile::remove(FichierDestination);
            PeripheriquePDF->FichierSortie = FichierDestination;
        }
    }
    if (BarreDeProgression && FormatEtatImpression() != TFormatEtat::feMQT)
        BarreDeProgression->SetPosition(BarreDeProgression->Max());
    // Page number and missing values describe a single run, so they restart here.
    NumPageEnCoursImpression = 1;
    ValeursManquantes.clear();
    try {
        switch (FormatEtatImpression()) {
        case TFormatEtat::fePDF:
            ImprimerPDF();
            break;
        case TFormatEtat::feExcel:
        case TFormatEtat::feWord:
            // The Office programs do not print here: the document shows through its picture.
            ImprimerModele();
            break;
        case TFormatEtat::feCmt:
            throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                                    u"Etat \"cmt\" non imprimable directement !"_s);
        case TFormatEtat::feQuickRep:
            ImprimerQR();
            break;
        default:
            ImprimerModele();
            break;
        }
        // The counter starts at 1 and grows with each page break, so a report with 2 breaks ends
        // at 3. The real count is always stored; NbPages is replaced only under automatic
        // pagination.
        if (GestionAutoPagination)
            NbPages = NumPageEnCoursImpression;
        NbPagesReel = NumPageEnCoursImpression;
        if (BarreDeProgression)
            BarreDeProgression->SetPosition(0);
        // The run without destination is the one that feeds the thumbnail, so the label picture
        // can be taken only once it has ended.
        if (DestImp == TDestinationImpression::diNeant)
            CreerEtiquette();
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        QELLog::Signaler(u"Génération de l'état impossible (%1) ! (\"%2\")"_s.arg(FFichierSource, message));
        // Engine errors keep their own code. Other standard exceptions are wrapped in
        // ceGenerationImpossible with the source file and the message, so callers have one type to
        // handle.
        if (dynamic_cast<const EMoteurImpression *>(&e))
            throw;
        throw EMoteurImpression(TCodeErreur::ceGenerationImpossible,
                                FFichierSource + u" / \""_s + message + u'"');
    }
}

// Must be matched by FermerDestination under the same DestImp and GestionSpool, since both choose
// the device calls from these values.
void TImpressionMQT::OuvrirDestination(const QString &Titre)
{
    const TOrientationPage orientation = OrientationDe(Header);
    switch (DestImp) {
    case TDestinationImpression::diNeant:
    case TDestinationImpression::diPrevu:
    case TDestinationImpression::diEMF:
        Peripheriques::DebuterImpression(DestinationPeripherique(DestImp), orientation, Titre);
        break;
    case TDestinationImpression::diFichiers:
    case TDestinationImpression::diFenModif:
        // The report name in the header is cut to 64 characters before the header is handed to the
        // file printer.
        Header.NomEtat = FFichierSource.left(64);
        Peripheriques::ImprimanteFichier().DebutDocument(FichierDestination, Header);
        break;
    case TDestinationImpression::diImprimante:
    case TDestinationImpression::diPDF:
        // Without GestionSpool neither this method nor FermerDestination touches the document, so
        // it has to be opened and ended elsewhere. That lets several reports share one document.
        if (GestionSpool)
            Peripheriques::DebuterImpression(DestImp, orientation, Titre, PeripheriquePDF);
        break;
    }
}

void TImpressionMQT::FermerDestination()
{
    switch (DestImp) {
    case TDestinationImpression::diNeant:
    case TDestinationImpression::diPrevu:
        Peripheriques::TerminerImpression(DestImp);
        break;
    case TDestinationImpression::diEMF: {
        // Page images are recorded as a preview, and that recording has to be ended before the
        // pages are saved.
        Peripheriques::TerminerImpression(TDestinationImpression::diPrevu);
        // The recorded pages saved as page images named after the destination.
        Peripheriques::Apercu().SauverEtatEMF(FichierDestination);
        break;
    }
    case TDestinationImpression::diFichiers:
    case TDestinationImpression::diFenModif:
        Peripheriques::ImprimanteFichier().FinDocument();
        break;
    case TDestinationImpression::diImprimante:
    case TDestinationImpression::diPDF:
        if (GestionSpool)
            Peripheriques::TerminerImpression(DestImp, PeripheriquePDF);
        break;
    }
}

void TImpressionMQT::ImprimerModele()
{
    if (BarreDeProgression) {
        BarreDeProgression->SetMax(100);
        BarreDeProgression->SetPosition(100);
        BarreDeProgression->SetVisible(true);
    }
    // Hides the progress bar when the method is left, even by an exception, and copes with there
    // being no bar.
    struct TMasquer
    {
        TBarreProgression *Barre;
        ~TMasquer()
        {
            if (Barre)
                Barre->SetVisible(false);
        }
    } masquer{BarreDeProgression};
    OuvrirDestination(FFichierSource);
    if (FDonnees) {
        // An open dataset is only rewound, so the run starts at its first record. A closed table
        // is loaded in full, and any other dataset is simply opened.
        if (FDonnees->Active())
            FDonnees->First();
        else if (auto *table = dynamic_cast<TQELTable *>(FDonnees)) {
            table->SetModeChargement(mcComplet);
            table->FastOpen();
        } else
            FDonnees->Open();
    }
    // Calculations start from zero; otherwise printing the same loaded model twice would carry
    // amounts from the first run into the second.
    for (TCComposant *composant : FComposantsVivants.Elements())
        if (auto *calcul = dynamic_cast<TCCalcul *>(composant))
            calcul->SetEnDecimal(0);
    if (FDP())
        ImprimerFondDePage();
    else
        ImprimerEtatDetail();
    // Only the engine's own dataset is closed; an external one stays open for whoever supplied it.
    if (FDonnees && FDonnees == FDonneesPropres.get())
        FDonnees->Close();
    FermerDestination();
}

void TImpressionMQT::ImprimerFondDePage()
{
    if (FBandes.NbComposants() == 0)
        return;
    TCBande *bande = FBandes.LComposant(1);
    // Gives the first comment zone of the band, or null when it has none.
    auto zoneDe = [&]() -> TCCommentaire * {
        for (TCComposant *composant : bande->ComposantsEnfants().Elements())
            if (auto *zone = dynamic_cast<TCCommentaire *>(composant))
                return zone;
        return nullptr;
    };
    switch (Header.TypeAcces) {
    case TTypeAcces::taNormal: {
        TDataSet *donnees = VerifierSourceDeDonnees();
        // One page per record, with a break only if another record follows: 3 records give 2
        // breaks and no blank page at the end. An empty dataset prints nothing.
        while (!donnees->Eof()) {
            ImprimerBande(0, bande, true, donnees);
            donnees->Next();
            if (!donnees->Eof())
                PageSuivante(false);
        }
        break;
    }
    case TTypeAcces::taEnreg:
        // A single page is printed, so the comment restarts from its first line.
        if (TCCommentaire *zone = zoneDe())
            zone->LgnDebut = 0;
        ImprimerBande(0, bande, true, FDonnees);
        break;
    case TTypeAcces::taCommentaire: {
        TCCommentaire *zone = zoneDe();
        if (!zone)
            throw EMoteurImpression(TCodeErreur::ceErreurFormatCommentaires, QString());
        ImprimerBande(0, bande, true, FDonnees);
        // A positive LgnDebut after drawing means that text remains, so the band is printed again
        // on a new page from that line. The loop ends when drawing leaves it at 0 or below.
        while (zone->LgnDebut > 0) {
            PageSuivante(false);
            ImprimerBande(0, bande, true, FDonnees);
        }
        break;
    }
    }
}

// Single point where drawing splits between the file printer and a canvas; bands, components and
// stamps all pass through it.
void TImpressionMQT::DessinerElement(TCComposant &Composant)
{
    if (EstFichiers(DestImp))
        Peripheriques::ImprimanteFichier().Imprimer(Composant);
    else
        Composant.Imprime(DestImp);
}

// Prints a band at the given top in fixed stages: handler, comment files, evaluation of the
// fields, then drawing of the band and its children. Returns false when the band was hidden and
// nothing was drawn.
bool TImpressionMQT::ImprimerBande(int Top, TCBande *Bande, bool Fusionner, TDataSet *Donnees)
{
    Q_UNUSED(Donnees);
    if (SurImprimerBande)
        SurImprimerBande(Bande);
    // Masquer is read after the handler, which can therefore hide the band. It is reset at once
    // and so applies to one print only.
    if (Bande->Masquer) {
        Bande->Masquer = false;
        return false;
    }
    TListeComposants &enfants = Bande->ComposantsEnfants();
    for (TCComposant *composant : enfants.Elements()) {
        composant->NumeroDePageLocal = NumPageEnCoursImpression;
        if (auto *zone = dynamic_cast<TCCommentaire *>(composant)) {
            // A path or file name in the header overrides the zone's own; empty values leave the
            // template's settings in place. Both must be set before the file is loaded.
            if (!Header.CheminCom.isEmpty())
                zone->Chemin = Header.CheminCom;
            if (!Header.FichierCom.isEmpty())
                zone->Fichier = Header.FichierCom;
            zone->DossierProgramme = FCheminCommentaireProgramme;
            zone->ChargerFichierRTF();
        }
    }
    // A run without destination skips evaluation entirely; it lays out the page with whatever the
    // fields already hold.
    if (DestImp != TDestinationImpression::diNeant) {
        // All results of the band are invalidated before the next loop computes any, so no
        // calculation there can pick up a sibling's value from the previous print.
        for (TCComposant *composant : enfants.Elements())
            if (auto *calcul = dynamic_cast<TCCalcul *>(composant)) {
                calcul->InvaliderResultat();
                if (auto *dyna = dynamic_cast<TCCalculDyna *>(calcul))
                    dyna->Fusion();
            }
        for (TCComposant *composant : enfants.Elements()) {
            if (auto *graphe = dynamic_cast<TCChart *>(composant)) {
                graphe->MAJSeries();
            } else if (auto *rubrique = dynamic_cast<TCRubrique *>(composant)) {
                if (Fusionner)
                    rubrique->Fusion();
            } else if (auto *systeme = dynamic_cast<TCSysteme *>(composant)) {
                // Only this code receives the number of pages that precede the report, and it must
                // have it before being evaluated.
                if (systeme->Code == u"PAGE(G)"_s)
                    systeme->NbPagesAvant = NbPagesAvant;
                systeme->Evaluer();
            } else if (auto *calcul = dynamic_cast<TCCalcul *>(composant)) {
                // Only calculations of type tcAucun are computed here. The others are drawn with
                // the value they hold and set back to zero afterwards.
                if (calcul->TypeCalcul == tcAucun) {
                    // A failed calculation already shows its marker in the field.
                    try {
                        calcul->Calculer(false);
                        if (auto *dyna = dynamic_cast<TCCalculDyna *>(calcul))
                            dyna->MAJDonnees();
                    } catch (const Exception &e) {
                        QELLog::Signaler(e.Message());
                    }
                }
            } else if (auto *dyna = dynamic_cast<TCDyna *>(composant)) {
                dyna->Evaluer();
            }
        }
    }
    // The children move by the same distance as the band. For a band designed at 200 and printed
    // at 500 the offset is 300, so a child at 230 is drawn at 530.
    const int decalage = SoustraireCoordonnees(Top, Bande->Top);
    const int topBande = Bande->Top;
    // The position is changed only while drawing and is restored on failure as well, because later
    // prints compute their offset from the template's value.
    Bande->Top = Top;
    try {
        DessinerElement(*Bande);
    } catch (...) {
        Bande->Top = topBande;
        throw;
    }
    Bande->Top = topBande;
    // In a banded report stamps belong to the page, not the band, and are left to ImprimerTampons.
    // On a page background they are drawn here, in child order.
    const bool bandeau = !FDP();
    for (TCComposant *composant : enfants.Elements()) {
        if (bandeau && dynamic_cast<TCTampon *>(composant))
            continue;
        const int top = composant->Top;
        composant->Top = AjouterCoordonnees(top, decalage);
        try {
            DessinerElement(*composant);
        } catch (...) {
            composant->Top = top;
            throw;
        }
        composant->Top = top;
        // Once printed, a total restarts from zero for the next group. The run without destination
        // leaves it untouched.
        if (DestImp != TDestinationImpression::diNeant)
            if (auto *calcul = dynamic_cast<TCCalcul *>(composant); calcul && calcul->TypeCalcul != tcAucun)
                calcul->SetEnDecimal(0);
    }
    return true;
}

// Stamps are drawn before the break so that they land on the page being finished. The last page
// has no break after it, so its stamps need a direct call to ImprimerTampons.
void TImpressionMQT::PageSuivante(bool AvecTampons)
{
    if (AvecTampons)
        ImprimerTampons();
    if (EstFichiers(DestImp))
        Peripheriques::ImprimanteFichier().NouvellePage();
    else
        Peripheriques::NouvellePageImpression(DestinationPeripherique(DestImp), PeripheriquePDF);
    ++NumPageEnCoursImpression;
}

void TImpressionMQT::ImprimerTampons()
{
    for (TCComposant *composant : FComposants.Elements())
        if (dynamic_cast<TCTampon *>(composant))
            DessinerElement(*composant);
}

void TImpressionMQT::CreerEtiquette()
{
    // An existing picture is kept, so later runs do not replace it.
    if (!FBitMapEtiquette.isNull())
        return;
    const TEnregistreurPages &vignette = Peripheriques::Vignette();
    const bool paysage = vignette.Orientation == TOrientationPage::Paysage;
    // With TailleEtiq at 2 the picture is 210 by 296 pixels in portrait and 210 by 148 in
    // landscape. The recorded page decides the orientation, not the header.
    const int largeur = 105 * TailleEtiq;
    const int hauteur = (paysage ? 74 : 148) * TailleEtiq;
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvasPainter canvas(painter, 96);
    canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
    canvas.Brush = TBrush{clWhite, TBrushStyle::bsClear};
    canvas.Rectangle({0, 0, largeur - 1, hauteur - 1});
    // If no page was recorded the label stays an empty frame. The 5-pixel margin keeps the page
    // clear of the border.
    if (vignette.PageCount() > 0)
        canvas.DessinerPage({5, 5, largeur - 5, hauteur - 5}, vignette.Page(1), vignette.TaillePage(1));
    // Redraws the right and bottom edges in grey over the black frame.
    canvas.Pen.Color = clGray;
    canvas.MoveTo(largeur - 1, 0);
    canvas.LineTo(largeur - 1, hauteur - 1);
    canvas.LineTo(-1, hauteur - 1);
    // Painting has to be finished before the image is converted.
    painter.end();
    // A 16-colour picture, as thumbnails are kept.
    FBitMapEtiquette = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

// --- list of engines

void TListeImpressionMQT::Ajouter(TImpressionMQT *IMQT, bool ImprimerEtat, bool SurSommaire)
{
    // The list stores the pointer as given, without checking for null or duplicates.
    FElements.append(TInfosEtat{IMQT, ImprimerEtat, SurSommaire});
}

// Index starts at 0 here, unlike the component lists, and must be in range. The engine is deleted
// only on request; otherwise the caller keeps it.
void TListeImpressionMQT::Supprimer(int Index, bool SupprimerIMQT)
{
    if (SupprimerIMQT)
        delete FElements.at(Index).IMQT;
    FElements.removeAt(Index);
}

// Runs from the end so that each removal leaves the indexes still to visit unchanged.
void TListeImpressionMQT::ToutSupprimer(bool SupprimerIMQT)
{
    for (int i = Count() - 1; i >= 0; --i)
        Supprimer(i, SupprimerIMQT);
}

// Counts the entries marked for printing; being listed in the summary plays no part.
int TListeImpressionMQT::NbSelectionnes() const
{
    int n = 0;
    for (const TInfosEtat &infos : FElements)
        n += infos.ImprimerEtat ? 1 : 0;
    return n;
}
