/*
 * Edits fields in place on the sheet. The functions in Cellules decide from a field's display type
 * what a typed character becomes; TCCellule and TCCase draw the frame, and TCCase also owns the
 * TCEdit laid over the field. Entrer loads the value and remembers it in AncienneValeur,
 * TaperCaractere passes keys through the filter, and Valider stores the text, hides the editor and
 * calls Quitter. Quitter works out a typed formula, copies a changed value to the fields with the
 * same code and updates the calculations. SetFils must have named the field before any of this.
 */
#include "designer/Cellules.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "dal/QELDAL.h"
#include "dal/QELQuery.h"
#include "designer/Modification.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/formule/Evaluateur.h"
#include "ui/forms/ChoixEnreg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Display kinds as the fields store them.
constexpr int kAlphaNum = atcAlphaNum;
constexpr int kPersonnalise = atcPersonnalise;

} // namespace

namespace Cellules {

// A format such as "@BASE;CLIENTS;NOM" marks a choice list; TCEdit::OuvrirListe reads the parts
// after the "@".
bool EstListeChoix(const TCChampDynamique &Champ)
{
    return Champ.TypeChamp == kPersonnalise && Champ.FormatPerso.startsWith(u'@');
}

bool EstDate(const TCChampDynamique &Champ)
{
    return QELFormater::EstFormatDate(static_cast<TQELTypeChamp>(Champ.TypeChamp), Champ.FormatPerso);
}

// LongueurTexte is the length of the text that will remain, without the selection; only the date
// rule uses it. The tests run from the most particular kind of field to the common rules for
// numbers and dates, so their order counts.
TFiltre FiltrerCaractere(const TCChampDynamique &Champ, bool ModeCalc, QChar Car, int LongueurTexte)
{
    const QChar retourArriere(8);
    const QChar echap(27);
    const QChar entree(13);
    // The value comes from the list alone: a character other than backspace, escape and enter
    // opens it and is passed on as the first one.
    if (EstListeChoix(Champ)) {
        if (Car == retourArriere || Car == echap)
            return {TFiltre::faNormal, {}};
        if (Car == entree)
            return {};
        return {TFiltre::faOuvrirListe, QString(Car)};
    }
    if (Champ.TypeChamp == kAlphaNum) {
        if (Car == entree)
            return {};
        return {Car == retourArriere || Car == echap ? TFiltre::faNormal : TFiltre::faInserer, QString(Car)};
    }
    const bool date = EstDate(Champ);
    const QChar separateur = FormatSettings().DecimalSeparator;
    if (Car == retourArriere)
        return {TFiltre::faNormal, {}};
    // Operators have a meaning only in a formula. Outside calculator mode a typed "/" is refused,
    // and in a date the rule for digits adds it.
    if (QStringView(u"()*+/").contains(Car))
        return ModeCalc ? TFiltre{TFiltre::faInserer, QString(Car)} : TFiltre{};
    if (Car == u'-')
        return date ? TFiltre{} : TFiltre{TFiltre::faInserer, QString(Car)};
    // The point stands for the decimal separator in force: where that is a comma, typing 12.5
    // gives "12,5".
    if (Car == u'.')
        return date ? TFiltre{} : TFiltre{TFiltre::faInserer, QString(separateur)};
    // isDigit also accepts the digits of other scripts, hence the second test. In a date, typing
    // 2512 gives "2", "25/", "25/1" and "25/12/": the slash follows the digits typed at lengths 1
    // and 4.
    if (Car.isDigit() && Car.unicode() < 128) {
        // The day and the month are followed by their separator as they are typed.
        if (date && (LongueurTexte == 1 || LongueurTexte == 4))
            return {TFiltre::faInserer, QString(Car) + u'/'};
        return {TFiltre::faInserer, QString(Car)};
    }
    if (Car == separateur)
        return {TFiltre::faInserer, QString(Car)};
    return {};
}

} // namespace Cellules

// --- the frame

TCCellule::TCCellule(TCModification *Feuille, TCComposant *Contenu)
    : FFeuille(Feuille)
    , FContenu(Contenu)
{}

// Three pixels of margin on each side, so a field 100 wide gets a frame of 106. TCEdit::SetFils
// uses the same figures, which makes the editor cover the frame exactly.
QRect TCCellule::Bornes() const
{
    return QRect(FContenu->Left - 3, FContenu->Top - 3, FContenu->Width + 6, FContenu->Height + 6);
}

void TCCellule::Peindre(QPainter &Painter) const
{
    Painter.save();
    Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    // With a pen of one pixel, drawRect reaches one pixel further right and down than the
    // rectangle; the adjustment keeps the line inside Bornes.
    Painter.drawRect(Bornes().adjusted(0, 0, -1, -1));
    Painter.restore();
}

TCCase::TCCase(TCModification *Feuille, TCRubrique *Contenu)
    : TCCellule(Feuille, Contenu)
    , FEdit(new TCEdit(Feuille, this))
{
    FEdit->SetFils(Contenu);
}

TCCase::~TCCase()
{
    // The editor may be the one whose key moved the selection: it goes once its event is over.
    FEdit->hide();
    FEdit->deleteLater();
}

bool TCCase::ModeEdition() const
{
    return FEdit->isVisible();
}

// Gives the editor the same field again, so that it takes over the field's present position, size
// and font.
void TCCase::MAJPosEdition()
{
    FEdit->SetFils(Rubrique());
}

void TCCase::Edition(QChar Car)
{
    // Only modifiable fields can be typed in; for the other levels the call does nothing.
    if (Rubrique()->NiveauTab != TNiveauTab::ntModif)
        return;
    FEdit->setStyleSheet(u"background: yellow; border: none;"_s);
    FEdit->Entrer();
    // Without a character the editor stays open on the old value, fully selected.
    if (Car.isNull())
        return;
    // A character the filter takes replaces the value.
    if (Cellules::FiltrerCaractere(*Rubrique(), FEdit->ModeCalc(), Car, 0).Action !=
        Cellules::TFiltre::faRefuser) {
        // Emptied first, so that the character is filtered against a length of 0, as in the test
        // above. A refused character does not get here and leaves the old value selected.
        FEdit->clear();
        FEdit->TaperCaractere(Car);
    }
}

void TCCase::Calculatrice()
{
    if (Rubrique()->NiveauTab != TNiveauTab::ntModif)
        return;
    // Set before the editor opens, because the filter and Stocker treat the text differently in
    // this mode. Quitter and Abandonner end it.
    FEdit->SetModeCalc(true);
    FEdit->setStyleSheet(u"background: rgb(0, 255, 128); border: none;"_s);
    FEdit->Entrer();
}

void TCCase::Valider()
{
    FEdit->Valider();
}

void TCCase::Peindre(QPainter &Painter) const
{
    Painter.save();
    const QColor couleur = Rubrique()->NiveauTab == TNiveauTab::ntInter ? QColor(Qt::red) : QColor(0, 128, 0);
    Painter.setPen(QPen(couleur, 3));
    Painter.setBrush(Qt::NoBrush);
    // The pen is three pixels wide and centred on the line; one pixel in at the top left and two
    // at the bottom right keep it within Bornes.
    Painter.drawRect(Bornes().adjusted(1, 1, -2, -2));
    Painter.restore();
}

// --- the editor

std::function<QString(TCRubrique *, QChar)> TCEdit::SurChoisirDansListe;

TCEdit::TCEdit(TCModification *Feuille, TCCase *Case)
    : QLineEdit(Feuille->PanelFeuille())
    , FFeuille(Feuille)
    , FCase(Case)
{
    setObjectName(u"EditCellule"_s);
    hide();
    setFrame(false);
    setToolTip(u"Saisissez vos informations"_s);
    setStyleSheet(u"background: yellow; border: none;"_s);
    // A child of the panel, not of the editor, which would clip it: it is shown above the editor's
    // own area. The destructor therefore has to delete it.
    HintWindow = new QLabel(Feuille->PanelFeuille());
    HintWindow->setObjectName(u"AideCellule"_s);
    HintWindow->setWordWrap(true);
    HintWindow->setStyleSheet(u"background: #FFFFE1; border: 1px solid gray; padding: 2px;"_s);
    HintWindow->hide();
}

TCEdit::~TCEdit()
{
    delete HintWindow;
}

void TCEdit::SetFils(TCRubrique *Valeur)
{
    FFils = Valeur;
    setGeometry(Valeur->Left - 3, Valeur->Top - 3, Valeur->Width + 6, Valeur->Height + 6);
    setFont(PoliceEnPoints(Valeur->Font));
    // A size of 0 means no limit of the field's own, and QLineEdit's default of 32767 applies.
    setMaxLength(Valeur->TailleChamp > 0 ? Valeur->TailleChamp : 32767);
    if (Cellules::EstListeChoix(*Valeur))
        setToolTip(u"Pour accéder à la liste des choix possible appuyer sur la barre d'espacement"_s);
}

void TCEdit::Entrer()
{
    if (SurHint) {
        const QString aide = SurHint(FFils);
        if (!aide.isEmpty()) {
            HintWindow->setText(aide);
            HintWindow->setMaximumWidth(800);
            HintWindow->adjustSize();
            // The height is right only after adjustSize. The hint ends 6 pixels above the editor.
            HintWindow->move(x(), y() - 6 - HintWindow->height());
            HintWindow->show();
            HintWindow->raise();
        }
    }
    // The raw value is kept, not the formatted one, because Quitter compares it with EnChaine and
    // Stocker puts it back after a failed conversion.
    AncienneValeur = FFils->EnChaine();
    // A date is shown formatted, since Stocker reads the text back as a date; other values are
    // shown as they are stored.
    setText(Cellules::EstDate(*FFils) ? FFils->EnChaineFormatee() : FFils->EnChaine());
    selectAll();
    show();
    raise();
    setFocus();
}

bool TCEdit::TaperCaractere(QChar Car)
{
    // The selection is about to be replaced, so it does not count: with "25/12/2024" fully
    // selected the length is 0 and the slashes are added as in an empty edit.
    const Cellules::TFiltre filtre =
        Cellules::FiltrerCaractere(*FFils, FModeCalc, Car, int(text().size() - selectedText().size()));
    switch (filtre.Action) {
    case Cellules::TFiltre::faRefuser:
        return false;
    case Cellules::TFiltre::faOuvrirListe:
        OuvrirListe(Car);
        return true;
    // Only backspace acts here; another character of this kind is reported as taken without
    // changing the text.
    case Cellules::TFiltre::faNormal:
        if (Car == QChar(8))
            backspace();
        return true;
    case Cellules::TFiltre::faInserer:
        insert(filtre.Texte);
        return true;
    }
    return false;
}

void TCEdit::OuvrirListe(QChar Premier)
{
    QString valeur;
    if (SurChoisirDansListe) {
        valeur = SurChoisirDansListe(FFils, Premier);
    } else {
        // "@BASE;CLIENTS;NOM" loses its "@" and gives the database, the table and the field, in
        // that order. The query becomes SELECT NOM FROM CLIENTS.
        const QStringList parties = FFils->FormatPerso.mid(1).split(u';');
        if (parties.size() < 3)
            throw EConvertError(u"Liste de choix : format incorrect (%1) !"_s.arg(FFils->FormatPerso));
        // The template names a table and a field of the choice list, never SQL.
        const QString champ = TQELDAL::VerifierIdentifiant(parties.at(2).trimmed());
        // The order of declaration matters: locals are destroyed in reverse, so the form and the
        // source go before the query they point to.
        TQELQuery requete;
        requete.SetDatabaseName(parties.at(0).trimmed());
        requete.SetSQL(
            u"SELECT %1 FROM %2"_s.arg(champ, TQELDAL::VerifierIdentifiant(parties.at(1).trimmed())));
        requete.Open();
        requete.FieldByName(champ)->SetDisplayWidth(84);
        TDataSource source;
        source.SetDataSet(&requete);
        TChoixEnreg choix;
        choix.Titre = u"Choix possibles"_s;
        choix.ChampRech = champ;
        choix.PremierCar = Premier;
        choix.SetDataSource(&source);
        if (choix.Executer())
            valeur = requete.FieldByName(champ)->AsString();
    }
    // Nothing was chosen: the editor stays open and the field is not changed.
    if (valeur.isEmpty())
        return;
    setText(valeur);
    selectAll();
    // A chosen value is final, so it is stored at once without waiting for enter.
    Valider();
}

void TCEdit::keyPressEvent(QKeyEvent *Event)
{
    const bool liste = Cellules::EstListeChoix(*FFils);
    switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // A choice cannot be edited letter by letter, so either key empties it whole.
        if (liste) {
            clear();
            Event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int touche = Event->key();
        const bool arriere = touche == Qt::Key_Backtab || Event->modifiers().testFlag(Qt::ShiftModifier);
        TCModification *feuille = FFeuille;
        TCRubrique *courant = FFils;
        Event->accept();
        // The value is stored and passed on before the selection moves, while FFils is still the
        // field typed in. Enter stops there; the tab and arrow keys then move on.
        Valider();
        // The editor goes with its frame when the selection moves.
        if (touche == Qt::Key_Up || touche == Qt::Key_Down)
            feuille->FocaliserComposant(courant, feuille->ListeRubriques(), touche);
        else if (touche == Qt::Key_Tab || touche == Qt::Key_Backtab)
            feuille->CelluleSuivante(arriere);
        return;
    }
    case Qt::Key_Escape:
        Event->accept();
        Abandonner();
        return;
    default:
        break;
    }
    // Printable characters go through the filter. Control shortcuts and keys without text, such as
    // Home, are left to QLineEdit.
    const QString texte = Event->text();
    if (texte.size() == 1 && texte.at(0).unicode() >= 32 &&
        !Event->modifiers().testFlag(Qt::ControlModifier)) {
        TaperCaractere(texte.at(0));
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TCEdit::focusOutEvent(QFocusEvent *Event)
{
    QLineEdit::focusOutEvent(Event);
    // Valider and Abandonner raise FEnSortie around their own hide, so the loss of focus it causes
    // does not run Quitter from here.
    if (isVisible() && !FEnSortie) {
        hide();
        Quitter();
    }
}

void TCEdit::Stocker()
{
    const QString saisie = text();
    const auto type = static_cast<TQELTypeChamp>(FFils->TypeChamp);
    try {
        // How the text is stored depends on the type: plain text as it is, dates as a number with
        // 0 for an empty edit, and the rest as text that must read as a number.
        if (type == atcAlphaNum) {
            FFils->SetEnChaine(saisie);
        } else if (type == atcPersonnalise || type == atcDate1 || type == atcDate2) {
            if (type != atcPersonnalise || QELFormater::EstFormatDatePerso(FFils->FormatPerso))
                FFils->SetEnDecimal(saisie.isEmpty() ? 0 : Conversions::StrToDate(saisie));
            else
                FFils->SetEnChaine(saisie);
        } else {
            const QString nombre = saisie.isEmpty() ? u"0"_s : saisie;
            // The result is dropped: the call only raises an error for a text that is no number.
            // In calculator mode the text is a formula, which Quitter works out later.
            if (!FModeCalc)
                Conversions::StrToFloat(nombre);
            FFils->SetEnChaine(nombre);
        }
    } catch (const Exception &) {
        Hooks::MessageOK(u"Erreur de conversion (%1) !"_s.arg(saisie), mtError);
        // With the old value back, Quitter finds no change and passes nothing on.
        FFils->SetEnChaine(AncienneValeur);
    }
    FFils->SetModifie(true);
}

void TCEdit::Valider()
{
    // A hidden editor has nothing to store, so a second call does no harm.
    if (!isVisible())
        return;
    // Must come before Quitter, which works from the field's value and not from the editor's text.
    Stocker();
    FEnSortie = true;
    hide();
    FEnSortie = false;
    Quitter();
    FFeuille->setFocus();
    FFeuille->Rafraichir();
}

// Typed text reaches the field only through Stocker, so leaving without it keeps the old value.
// Quitter is not run either, which is why the hint and the calculator mode are reset here.
void TCEdit::Abandonner()
{
    FEnSortie = true;
    hide();
    FEnSortie = false;
    HintWindow->hide();
    FModeCalc = false;
    FFeuille->setFocus();
}

void TCEdit::Quitter()
{
    if (SurHint)
        HintWindow->hide();
    const auto type = static_cast<TQELTypeChamp>(FFils->TypeChamp);
    if (FModeCalc) {
        // Reset before the calculation, so that the mode ends even if the formula fails.
        FModeCalc = false;
        if ((type >= atcNumerique && type <= atcMonnetaireSansCtsCpt) || type == atc5Decimales) {
            // Stocker has put the formula itself in the field. "12*3" is read from there, worked
            // out and replaced by its rounded result, 36.
            const QString formule = FFils->EnChaine().trimmed();
            if (!formule.isEmpty()) {
                try {
                    TEvaluateur evaluateur;
                    evaluateur.SetFormule(formule);
                    const Currency resultat = QELFormater::ArrondiMonnetaire(evaluateur.Calculer(QString()));
                    FFils->SetEnChaine(Conversions::FloatToStr(resultat.ToDouble()));
                } catch (const Exception &e) {
                    // The typed formula stays in the field.
                    Hooks::MessageOK(e.Message(), mtError);
                }
            }
        }
    }
    // Compared after the formula is worked out: "12*1" typed over 12 counts as no change, and
    // nothing below runs.
    if (FFils->EnChaine() == AncienneValeur)
        return;
    // Called with the old value before the new one is copied to other fields and before the
    // calculations.
    if (SurValider)
        SurValider(FFils, AncienneValeur);
    // Fields with the same code show the same data, so the value goes to each of them in every
    // band. This precedes Recalculer, whose results may depend on them.
    for (TCComposant *b : FFeuille->FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (auto *autre = dynamic_cast<TCRubrique *>(c);
                autre && autre != FFils && autre->Code == FFils->Code)
                autre->SetEnChaine(FFils->EnChaine());
    if (type != atcAlphaNum)
        Recalculer(FFils);
    FFeuille->Rafraichir();
}

void TCEdit::Recalculer(TCRubrique *Edite)
{
    TCBande *bandeEditee = Edite->GetBandeMere();
    // Kept aside because the running fields below put the old value back into Edite for a moment.
    const QString nouvelle = Edite->EnChaine();
    for (TCComposant *b : FFeuille->FondDePage().Elements()) {
        auto *bande = static_cast<TCBande *>(b);
        // Done for the whole band before the loop, so that no calculation in it starts from a
        // result computed with the old value.
        bande->ComposantsEnfants().InvaliderChampsdeCalcul();
        for (TCComposant *c : bande->ComposantsEnfants().Elements()) {
            if (auto *graphe = dynamic_cast<TCChart *>(c)) {
                graphe->MAJSeries();
            } else if (auto *calcul = dynamic_cast<TCCalcul *>(c)) {
                if (calcul->TypeCalcul == tcSomme || calcul->TypeCalcul == tcDifference) {
                    // A running field holds the contributions of earlier records: only this field's
                    // change is taken out and put in.
                    if (bandeEditee)
                        calcul->ListeComposants = &bandeEditee->ComposantsEnfants();
                    // Gives what the present record adds to the running field when the edited
                    // field holds Valeur: the result is emptied first, so earlier records do not
                    // count.
                    const auto depuisZero = [&](const QString &Valeur) {
                        Edite->SetEnChaine(Valeur);
                        calcul->SetEnChaine(QString());
                        calcul->Calculer(true);
                        return calcul->EnChaine().isEmpty() ? 0 : calcul->EnDecimal();
                    };
                    try {
                        // Must be read first, since depuisZero overwrites the running result. With
                        // a total of 500 and a field changed from 20 to 30, this is 500, the two
                        // calls give 20 and 30, and the new total is 500 - 20 + 30 = 510.
                        const double actuelle = calcul->EnChaine().isEmpty() ? 0 : calcul->EnDecimal();
                        const double avant = depuisZero(AncienneValeur);
                        // The new value comes second, so Edite is left holding it.
                        const double apres = QELFormater::ArrondiDecimal(depuisZero(nouvelle), 4);
                        calcul->FixerResultat(QELFormater::ArrondiDecimal(actuelle - avant, 4) + apres);
                    } catch (const Exception &) {
                        // A field that cannot be read as a number ("#CALCUL") keeps its marker.
                        Edite->SetEnChaine(nouvelle);
                    }
                } else if (c->GetBandeMere() == bandeEditee) {
                    // Other calculations keep nothing from earlier records and are simply done
                    // again, but only in the edited field's band.
                    calcul->Calculer(false);
                }
            }
        }
    }
}
