/*
 * Gives a database form its working life around the components held in FComposants. The first
 * showing sorts them into lists of tables, queries, memory datasets and data sources; the window
 * is then placed, from its saved settings unless it is docked or centred on another window, and
 * the tables are opened. Closing posts pending table edits and may be refused; hiding posts again,
 * closes queries and memory datasets and saves the place, while tables stay open until
 * destruction. The add and delete helpers and the event filter act on the same datasets, so the
 * lists must be filled before these are used.
 */
#include "ui/forms/FicheBDD.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELExecuter.h"
#include "base/QELLog.h"
#include "base/RegistreIni.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELLangue.h"
#include "base/theme/QELUtilsTheme.h"
#include "dal/QELBatchMove.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/QELValSQL.h"
#include "platform/report/Rapport.h"
#include "ui/grids/DBEdit.h"
#include "ui/grids/FormAjoutEnreg.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/windows/QELInfosFenetre.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// The plain owner of the form's non-visual components.
class TComposantsFiche : public TComponent
{
public:
    QString ClassName() const override { return QStringLiteral("TFicheBDD"); }
};

// True for a record being changed or inserted and not yet posted. Table is dereferenced unchecked,
// so it must not be null.
bool EstEnEdition(const TDataSet *Table)
{
    return Table->State() == dsEdit || Table->State() == dsInsert;
}

int NombreEcrans()
{
    return int(QGuiApplication::screens().size());
}

// The rectangle covers all the screens together, so its left or top is negative when a screen
// stands left of or above the primary one.
QRect Bureau()
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

// The data grid showing a widget, the widget itself or its viewport.
TQELDbGrid *GrilleDe(QObject *Objet)
{
    // The walk starts at the object itself and climbs through its parents, so a cell editor inside
    // a grid leads to that grid too.
    for (; Objet; Objet = Objet->parent())
        if (auto *grille = qobject_cast<TQELDbGrid *>(Objet))
            return grille;
    return nullptr;
}

} // namespace

TFicheBDD::TFicheBDD(QWidget *Parent, Qt::WindowFlags Flags)
    : TFicheMacro(Parent, Flags)
    , FComposants(std::make_unique<TComposantsFiche>())
{}

TFicheBDD::~TFicheBDD()
{
    QELLog::Ecrire(u"%1.Destroy"_s.arg(objectName()), windowTitle());
    // An exception leaving a destructor would end the program, so a failed close is only logged.
    // Closing comes first because FComposants, which owns the datasets, is destroyed after this
    // body.
    try {
        FermerTables();
        FermerRequetes();
    } catch (const Exception &e) {
        QELLog::Signaler(e.Message());
    }
}

// Rebuilds every list from nothing, so it can be run again after components or controls are added.
// DoShow runs it by itself only while FTrie is false.
void TFicheBDD::TrierComposants()
{
    FTrie = true;
    FTables.clear();
    FRequetes.clear();
    FKbmMemTables.clear();
    FDataSources.clear();
    for (int i = 0; i < FComposants->ComponentCount(); ++i) {
        TComponent *c = FComposants->Components(i);
        if (auto *table = dynamic_cast<TQELTable *>(c)) {
            FTables << table;
        } else if (auto *requete = dynamic_cast<TQELQuery *>(c)) {
            FRequetes << requete;
        } else if (auto *source = dynamic_cast<TDataSource *>(c)) {
            FDataSources << source;
        } else if (auto *copie = dynamic_cast<TQELBatchMove *>(c)) {
            // A batch copy works on whole tables.
            if (auto *t = dynamic_cast<TQELTable *>(copie->Source()))
                t->SetModeChargement(mcComplet);
            if (auto *t = dynamic_cast<TQELTable *>(copie->Destination()))
                t->SetModeChargement(mcComplet);
        } else if (auto *memoire = dynamic_cast<TDataSet *>(c); memoire && !dynamic_cast<TQELDataSet *>(c)) {
            // Datasets derived from TQELDataSet that matched no earlier branch are left out, so
            // this list holds only the datasets that do not come from the database layer.
            FKbmMemTables << memoire;
        }
    }

    const QList<QTabWidget *> pages = findChildren<QTabWidget *>();
    // The first tab widget found counts as the form's main one: DoShow and Ajouter bring it back
    // to its first page.
    FPageControl = pages.isEmpty() ? nullptr : pages.first();
    FPanelsRedim.clear();
    for (QWidget *w : findChildren<QWidget *>()) {
        bool ok = false;
        // A Tag of -2 marks a panel whose size is saved and restored along with the window's
        // place.
        if (w->property("Tag").toInt(&ok) == -2 && ok)
            FPanelsRedim << w;
        // Every control tells the form of its keys first, as the form's key preview.
        w->removeEventFilter(this);
        // Qt calls the filter installed last first, which puts the form ahead of filters set
        // earlier on the control. Controls created after this pass are not watched by it.
        w->installEventFilter(this);
    }
    for (TQELDbGrid *grille : findChildren<TQELDbGrid *>()) {
        grille->viewport()->removeEventFilter(this);
        grille->viewport()->installEventFilter(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

void TFicheBDD::DoShow()
{
    // The sort has to come before the rest: placing the window reads FPanelsRedim, and opening
    // reads FTables and FDataSources.
    if (!FTrie)
        TrierComposants();
    // Taken once, before ChargerCoordonnees can maximize the window; read on a later showing, a
    // restored state would pass for the designed one.
    if (!FEtatOriginePris) {
        FMaximiseeALaConception = windowState() & Qt::WindowMaximized;
        FEtatOriginePris = true;
    }
    if (!FFenetreAncree) {
        if (FCentrerSurFenetre) {
            const QRect autre = FCentrerSurFenetre->frameGeometry();
            // Middles are aligned vertically, but a taller form must not start above the other
            // window. With the other at top 100 and 600 high and this form 800 high, 100 + 300 -
            // 400 gives 0, so the form goes to 110.
            int haut = autre.top() + autre.height() / 2 - frameGeometry().height() / 2;
            if (haut < autre.top())
                haut = autre.top() + 10;
            const QRect ecran = screen()->geometry();
            if (haut + frameGeometry().height() > ecran.height())
                haut =
                    ecran.height() - frameGeometry().height() - QELInfosFenetre::ObtenirHauteurBarreDeTache();
            move(autre.left() + autre.width() / 2 - frameGeometry().width() / 2, haut);
        } else if (!FRacineBaseRegistre.isEmpty()) {
            ChargerCoordonnees(true);
            // A window of fixed size has equal minimum and maximum sizes; it is never shrunk to
            // the screen below.
            const bool redimensionnable = minimumSize() != maximumSize();
            const QRect ecran = screen()->availableGeometry();
            if (NombreEcrans() == 1 && !FQuickRep && FTestTaille && redimensionnable &&
                !DataModuleTheme()->GetEstThemeActif() &&
                (frameGeometry().width() > ecran.width() || frameGeometry().height() > ecran.height())) {
                // resize sets the size without the frame, so 20 pixels of height are held back: an
                // available area of 1920 x 1040 gives a client area of 1920 x 1020.
                move(0, 0);
                resize(ecran.width(), ecran.height() - 20);
            }
        } else {
            SetDefaultMonitor(dmMainForm);
        }
    }
    // With false, tables whose Tag is -1 stay closed until something opens them explicitly.
    OuvrirTables(false);
    if (FPageControl && FPageControl->count() > 0)
        FPageControl->setCurrentIndex(0);
    if (DataModuleTheme()->GetEstThemeActif())
        for (QObject *enfant : findChildren<QObject *>())
            QELUtilsTheme::AdapterComposantsAuTheme(enfant);
    TFicheMacro::DoShow();
    QELInfosFenetre::ActiverFenetre(this);
}

void TFicheBDD::SetLangue(quint8 Valeur)
{
    if (Valeur == FLangue)
        return;
    FLangue = Valeur;
    if (!FQuickRep)
        return;
    for (TLibelleRapport &libelle : FLibellesRapport) {
        if (libelle.Caption.isEmpty())
            continue;
        // Hint keeps the first caption as the source text. Each later change of language
        // translates from it and not from the previous translation.
        if (libelle.Hint.isEmpty())
            libelle.Hint = libelle.Caption;
        libelle.Caption = QELLangue::Traduire(FContexteTraductionQR, libelle.Hint, FLangue);
    }
}

// Gives the caption in its current language, from the first label of that name, or an empty string
// when there is none.
QString TFicheBDD::LibelleRapport(const QString &Nom) const
{
    for (const TLibelleRapport &libelle : FLibellesRapport)
        if (libelle.Nom == Nom)
            return libelle.Caption;
    return QString();
}

// Returns null without a report. Otherwise the preview is shown without blocking and frees itself
// when closed, so the caller must not keep the pointer beyond that. Both GestionBoutonPrev and
// SurPrevisualiser get it before it is visible.
TFormPrevisuGen *TFicheBDD::Previsualiser()
{
    if (!FQuickRep)
        return nullptr;
    auto *prev = new TFormPrevisuGen(this);
    prev->setAttribute(Qt::WA_DeleteOnClose);
    prev->SetGererMacros(false);
    prev->SetSurGEDClick(SurGEDClick);
    prev->SetSurMailClick(SurMailClick);
    prev->SetQuickRepActif(FQuickRep);
    if (GestionBoutonPrev)
        GestionBoutonPrev->AffilierPrev(prev);
    if (SurPrevisualiser)
        SurPrevisualiser(prev);
    prev->setModal(false);
    prev->show();
    return prev;
}

void TFicheBDD::hideEvent(QHideEvent *Event)
{
    // A spontaneous hide comes from the window system, as when the window is minimized; the data
    // then stays open and nothing is saved.
    if (!Event->spontaneous()) {
        // A failure here must not stop the window from hiding: it is shown, never thrown through the
        // event loop.
        try {
            // Posting goes first: if it fails, the queries and memory datasets are left open, but
            // the place is still saved below.
            ToutValider();
            FermerRequetes();
            FermerKbmMemTables();
        } catch (const Exception &e) {
            Hooks::MessageOK(e.Message(), mtError);
        }
        // The same conditions as for loading in DoShow, so a docked or centred position never
        // replaces the user's own.
        if (!FRacineBaseRegistre.isEmpty() && !FCentrerSurFenetre && !FFenetreAncree)
            SauvegarderCoordonnees();
    }
    TFicheMacro::hideEvent(Event);
}

void TFicheBDD::done(int Resultat)
{
    // A dialog's close event ends here too (QDialog::closeEvent rejects): the window stays open when a
    // post is refused, so the record is neither lost when the form is freed nor left unsaid.
    if (isVisible()) {
        try {
            ToutValider();
        } catch (const Exception &e) {
            Hooks::MessageOK(e.Message(), mtError);
            return;
        } catch (const std::exception &e) {
            Hooks::MessageOK(QString::fromLocal8Bit(e.what()), mtError);
            return;
        }
    }
    // The inherited call hides the window, and hideEvent then runs ToutValider once more; the
    // tables posted above are no longer in edit, so they are not posted twice.
    TFicheMacro::done(Resultat);
}

void TFicheBDD::_Show()
{
    // Must be set before the window is shown, since changeEvent relies on it to undo any
    // disabling, such as that caused by a modal dialog.
    FMultiFenetrage = true;
    // Detaching makes this a top-level window and also hides it, hence the show at the end. The
    // former parent no longer frees it.
    if (parentWidget())
        setParent(nullptr, windowFlags() | Qt::Window);
    if (!QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());
    show();
}

void TFicheBDD::changeEvent(QEvent *Event)
{
    // A window of its own stays usable whoever asks to disable it.
    if (Event->type() == QEvent::EnabledChange && FMultiFenetrage && !isEnabled())
        setEnabled(true);
    TFicheMacro::changeEvent(Event);
}

// ---------------------------------------------------------------------------------------------
// Places

int TFicheBDD::EtatFenetre(Qt::WindowStates Etat)
{
    // These codes are the ones kept under WindowState: 1 minimized, 2 maximized, 0 normal.
    // Minimized is tested first, so a window that is both gives 1.
    if (Etat & Qt::WindowMinimized)
        return 1;
    if (Etat & Qt::WindowMaximized)
        return 2;
    return 0;
}

// Adding the screen's own origin keeps the window on its current screen when that is not the
// primary one. A frame 800 wide on a 1920 screen starts 560 from its left edge.
void TFicheBDD::CentrerSurEcran()
{
    const QRect ecran = screen()->geometry();
    move(ecran.left() + (ecran.width() - frameGeometry().width()) / 2,
         ecran.top() + (ecran.height() - frameGeometry().height()) / 2);
}

void TFicheBDD::ChargerCoordonnees(bool TesterHorsEcran)
{
    const TRegistreIni reg(FRacineBaseRegistre);
    const QString section = objectName();
    // A form designed maximized ignores the saved state. Without a saved state, a form whose
    // object name contains "Menu" opens maximized and the others normal.
    const int etat = FMaximiseeALaConception ? 2
                                             : reg.ReadInteger(section, u"WindowState"_s,
                                                               objectName().contains(u"Menu"_s) ? 2 : 0);
    if (etat == 1 || etat == 2) {
        if (etat == 2) {
            // The normal size is applied before maximizing, so that the window has it to return to
            // when restored.
            const int largeur = reg.ReadInteger(section, u"Width"_s, 0);
            const int hauteur = reg.ReadInteger(section, u"Height"_s, 0);
            if (largeur > 0 && hauteur > 0)
                resize(largeur, hauteur);
            // With several screens the saved position decides on which one the window is
            // maximized.
            if (NombreEcrans() > 1)
                move(reg.ReadInteger(section, u"Left"_s, 0), reg.ReadInteger(section, u"Top"_s, 0));
        }
        setWindowState(etat == 2 ? Qt::WindowMaximized : Qt::WindowMinimized);
    } else {
        const int largeur = reg.ReadInteger(section, u"Width"_s, 0);
        const int hauteur = reg.ReadInteger(section, u"Height"_s, 0);
        const int haut = reg.ReadInteger(section, u"Top"_s, 0);
        const int gauche = reg.ReadInteger(section, u"Left"_s, 0);
        if (TesterHorsEcran) {
            const QRect bureau = Bureau();
            const int l = frameGeometry().width(), h = frameGeometry().height();
            // QRect's right and bottom are the last pixels inside, hence the + 1: a desktop 1920
            // wide from 0 has right 1919 and limit 1920. Seven pixels of overhang are allowed on
            // each side, so a left of -7 is kept and -8 is refused.
            const bool dedans = haut + h <= bureau.bottom() + 1 && gauche + l <= bureau.right() + 1 + 7 &&
                                haut >= bureau.top() && gauche >= bureau.left() - 7;
            // Leaving here skips the saved window size and the panel sizes as well.
            if (!dedans) {
                CentrerSurEcran();
                return;
            }
        }
        // Zero means that no size was saved, as on the first use; the window then keeps its
        // designed size.
        if (largeur != 0 && hauteur != 0) {
            move(gauche, haut);
            resize(largeur, hauteur);
            SetClientSizeConception(size());
        } else if (NombreEcrans() == 1) {
            CentrerSurEcran();
        }
    }
    for (QWidget *panneau : FPanelsRedim) {
        const QString sousSection = section + u'\\' + panneau->objectName();
        // The current size is the default, so a panel never saved keeps its own.
        panneau->resize(reg.ReadInteger(sousSection, u"Width"_s, panneau->width()),
                        reg.ReadInteger(sousSection, u"Height"_s, panneau->height()));
    }
}

void TFicheBDD::SauvegarderCoordonnees()
{
    // Nothing is written for a minimized window, which leaves the last useful place in the
    // settings.
    if (windowState() & Qt::WindowMinimized)
        return;
    // hideEvent calls this outside its own try block, so a settings failure has to be caught here;
    // it is logged without disturbing the user.
    try {
        TRegistreIni reg(FRacineBaseRegistre);
        const QString section = objectName();
        const int etat = EtatFenetre(windowState());
        // For a maximized window only the state is written; the saved bounds remain those of the
        // normal window, which ChargerCoordonnees needs.
        if (etat != 2) {
            reg.WriteInteger(section, u"Top"_s, pos().y());
            reg.WriteInteger(section, u"Left"_s, pos().x());
            reg.WriteInteger(section, u"Width"_s, width());
            reg.WriteInteger(section, u"Height"_s, height());
        }
        reg.WriteInteger(section, u"WindowState"_s, etat);
        for (QWidget *panneau : FPanelsRedim) {
            const QString sousSection = section + u'\\' + panneau->objectName();
            reg.WriteInteger(sousSection, u"Width"_s, panneau->width());
            reg.WriteInteger(sousSection, u"Height"_s, panneau->height());
        }
    } catch (const Exception &e) {
        QELLog::Signaler(e.Message());
    }
}

// ---------------------------------------------------------------------------------------------
// Datasets

void TFicheBDD::OuvrirTables(bool ToutOuvrir)
{
    for (TQELTable *table : FTables)
        if (ToutOuvrir || table->Tag() != -1)
            OuvrirTable(table);
}

void TFicheBDD::OuvrirTable(TQELTable *Table)
{
    QELLog::Ecrire(u"%1.OuvrirTable"_s.arg(objectName()), Table->Name() + u'/' + Table->TableName());
    // A table already open is refreshed instead, so showing the form again brings its data up to
    // date.
    if (Table->Active()) {
        QELBdd::RafraichirTables({Table});
        return;
    }
    // A table shown through one of the form's data sources gets a full Open; one used by code
    // alone goes through FastOpen below.
    for (const TDataSource *source : FDataSources)
        if (source->DataSet() == Table) {
            Table->Open();
            break;
        }
    if (!Table->Active())
        Table->FastOpen();
}

void TFicheBDD::FermerTables()
{
    QELLog::Ecrire(u"%1.FermerTable"_s.arg(objectName()), u"Nb : %1"_s.arg(FTables.size()));
    // Runs in the reverse of the opening order. No Tag spares a table here, unlike the queries and
    // memory datasets, where -2 means stay open.
    for (qsizetype i = FTables.size() - 1; i >= 0; --i)
        FTables[i]->Close();
}

void TFicheBDD::FermerRequetes()
{
    QELLog::Ecrire(u"%1.FermerRequetes"_s.arg(objectName()), u"Nb : %1"_s.arg(FRequetes.size()));
    for (qsizetype i = FRequetes.size() - 1; i >= 0; --i)
        if (FRequetes[i]->Tag() != -2)
            FRequetes[i]->Close();
}

void TFicheBDD::FermerKbmMemTables()
{
    QELLog::Ecrire(u"%1.FermerKbmMemTable"_s.arg(objectName()), u"Nb : %1"_s.arg(FKbmMemTables.size()));
    for (qsizetype i = FKbmMemTables.size() - 1; i >= 0; --i)
        if (FKbmMemTables[i]->Tag() != -2)
            FKbmMemTables[i]->Close();
}

void TFicheBDD::Valider(TQELDataSet *Table)
{
    QELBdd::ValiderEnreg(Table);
}

void TFicheBDD::ModeEdition(TDataSet *Table)
{
    QELBdd::EditerEnreg(Table);
}

void TFicheBDD::Annuler(TDataSet *Table)
{
    if (EstEnEdition(Table))
        Table->Cancel();
}

// Covers the sorted tables only, not queries or memory datasets. The first refused Post throws and
// leaves the following tables unposted; done and hideEvent catch it.
void TFicheBDD::ToutValider()
{
    for (TQELTable *table : FTables)
        if (table->Active() && EstEnEdition(table))
            table->Post();
}

bool TFicheBDD::Ajouter(TQELTable *Table, TDBEdit *DBEdit, bool UtiliserFiltre)
{
    return Ajouter(Table, DBEdit, QString(), false, QString(), UtiliserFiltre);
}

// Asks for a key, checks that it is free, then starts a new record holding it. The result is false
// when the user cancels or the key is taken; missing arguments or an unknown field throw. This
// method does not post the new record itself.
bool TFicheBDD::Ajouter(TQELTable *Table, TDBEdit *DBEdit, const QString &LibCle, bool Diese,
                        const QString &ValDefaut, bool UtiliserFiltre)
{
    if (!Table)
        throw Exception(u"TFicheBDD.Ajouter : \"Table\" non affectée !"_s);
    if (!DBEdit)
        throw Exception(u"TFicheBDD.Ajouter : \"DbEdit\" non affecté !"_s);
    TField *champ = DBEdit->Field();
    if (!champ)
        throw Exception(u"TFicheBDD.Ajouter : le champ \"%1\" est introuvable !"_s.arg(DBEdit->DataField()));
    // Any pending edit is posted before the dialog, so a refusal shows up before the user types a
    // key.
    Valider(Table);
    if (FPageControl && FPageControl->count() > 0)
        FPageControl->setCurrentIndex(0);

    TFormAjoutEnreg dialogue(this);
    dialogue.setWindowTitle(u"Ajouter"_s);
    dialogue.SetCode(ValDefaut);
    dialogue.LabelClePrimaire->setText(LibCle.isEmpty() ? champ->DisplayLabel() : LibCle);
    // Size limits the typing for text fields only; for other types it does not stand for a number
    // of characters.
    if (champ->Size() > 0 && IsStringType(champ->DataType()))
        dialogue.MaskEditClePrimaire->setMaxLength(champ->Size());
    dialogue.SetCarDiese(Diese);
    if (dialogue.exec() != QDialog::Accepted)
        return false;
    const QString cle = dialogue.MaskEditClePrimaire->text().trimmed();

    // The typed key reaches the statement as a checked literal of the field's type.
    QString filtre;
    if (UtiliserFiltre && Table->Filtered() && !Table->Filter().isEmpty()) {
        // Turns the table's filter into SQL. The quoted booleans must be replaced before the
        // quotes change, or they would no longer match: Actif='True' AND Code='A' becomes
        // Actif=TRUE AND Code="A".
        QString f = Table->Filter();
        f.replace(u"'False'"_s, u"FALSE"_s);
        f.replace(u"'True'"_s, u"TRUE"_s);
        f.replace(u'\'', u'"');
        filtre = u"AND "_s + f;
    }
    // A single arg call fills the four places in one pass, so a typed key such as "%4" stays as it
    // is; chained calls would expand it.
    const QString sql = u"SELECT COUNT(*) AS NB FROM %1 WHERE (%2 = %3) %4"_s.arg(
        Table->TableName(), champ->FieldName(), QELValSQLJet().Valeur(cle, champ->DataType()), filtre);
    std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(Table->DataBase(), sql, true));
    const int nb = requete->FieldByName(u"NB"_s)->AsInteger();
    requete.reset();

    // A key found in the table is refused only when the field belongs to the table's current
    // index; otherwise duplicates are accepted.
    bool champIndex = false;
    for (const QString &nom : Table->IndexFieldNames().split(u';', Qt::SkipEmptyParts))
        champIndex = champIndex || nom.trimmed().compare(champ->FieldName(), Qt::CaseInsensitive) == 0;
    if (champIndex && nb > 0) {
        // FindKey also puts the table on the existing record. In a filtered table that record may
        // be hidden, so not finding it is an error only without a filter.
        if (!Table->FindKey({cle}) && !Table->Filtered())
            throw Exception(u"Code non trouvé !"_s);
        Hooks::MessageOK(u"Code déjà existant !"_s, mtWarning);
        return false;
    }

    QELBdd::AjouterEnreg(Table, -1);
    champ->SetAsString(cle);
    DBEdit->setFocus();
    QELInfosFenetre::FocaliserSuivant(this, true);
    return true;
}

bool TFicheBDD::AjouterPremierEnreg(TQELTable *Table, TDBEdit *DBEdit, bool Diese)
{
    if (!QELBdd::EstTableVide(Table))
        return false;
    const bool ajoute = Ajouter(Table, DBEdit, QString(), Diese, QString(), true);
    // Without a first record the form has nothing to show. The queued close runs from the event
    // loop, once the calling method has returned.
    if (!ajoute)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return ajoute;
}

bool TFicheBDD::Supprimer(TDataSet *Table, const QString &Msg)
{
    const QString question = Msg.isEmpty() ? u"Êtes-vous sûr ?"_s : Msg;
    // The state is tested too, because a record being inserted into an empty table can still be
    // given up.
    if (Table->State() != dsInsert && Table->IsEmpty()) {
        Hooks::MessageOK(u"Il n'y a plus d'enregistrement à supprimer !"_s, mtWarning);
        return false;
    }
    if (QelMessageDlg::Afficher(question, mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0, mrNo, this) != mrYes)
        return false;
    // An inserted record is not in the table yet, so cancelling it is enough; this also counts as
    // a deletion and returns true.
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
    return true;
}

bool TFicheBDD::SupprimerEtFermer(TDataSet *Table, const QString &Msg)
{
    const bool supprime = Supprimer(Table, Msg);
    // Tests the table and not the answer: on a table already empty the form closes although the
    // result is false.
    if (Table->IsEmpty())
        close();
    return supprime;
}

void TFicheBDD::MAJTitre(const QString &S)
{
    QString titre = windowTitle();
    // Cutting at the first " - " lets repeated calls replace the suffix: "Clients - A1" with "B2"
    // becomes "Clients - B2". The fixed part of the title must therefore not contain " - ".
    const qsizetype tiret = titre.indexOf(u" - "_s);
    if (tiret >= 0)
        titre.truncate(tiret);
    if (!S.isEmpty())
        titre += u" - "_s + S;
    setWindowTitle(titre);
}

// Closes every table, including those whose Tag of -2 keeps them on their own database, and
// reopens none; the caller does that.
void TFicheBDD::ChangerDataBase(const QString &NomDB)
{
    FermerTables();
    for (TQELTable *table : FTables)
        if (table->Tag() != -2)
            table->SetDatabaseName(NomDB);
}

// The Tag that keeps a query on its database is -3, not -2 as for tables; on a query, -2 is what
// FermerRequetes reads as stay open.
void TFicheBDD::ChangerDataBaseRequete(const QString &NomDB)
{
    FermerRequetes();
    for (TQELQuery *requete : FRequetes)
        if (requete->Tag() != -3)
            requete->SetDatabaseName(NomDB);
}

void TFicheBDD::ChangerDataBaseTblReq(const QString &NomDB)
{
    ChangerDataBase(NomDB);
    ChangerDataBaseRequete(NomDB);
}

// ---------------------------------------------------------------------------------------------
// Keys and wheel

void TFicheBDD::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier) {
        if (!FAidePDF.isEmpty())
            QELExecuter::LancePrg(FAidePDF, QString(), true);
        // F1 is consumed even without a help file, so it does not travel on to the inherited
        // handling.
        Event->accept();
        return;
    }
    TFicheMacro::keyPressEvent(Event);
}

bool TFicheBDD::eventFilter(QObject *Objet, QEvent *Event)
{
    // Keys are handled only for controls of this very window, not for a child that is a window of
    // its own.
    if (Event->type() == QEvent::KeyPress && Objet->isWidgetType() &&
        static_cast<QWidget *>(Objet)->window() == this) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        if (touche->key() == Qt::Key_F1 && touche->modifiers() == Qt::NoModifier) {
            keyPressEvent(touche);
            return true;
        }
        if (FAutoriserCopierDBGrid && touche->matches(QKeySequence::Copy)) {
            // Outside a grid the copy shortcut goes on to the control, which copies its own
            // selection.
            if (TQELDbGrid *grille = GrilleDe(Objet)) {
                FCopierCollerEnCours = true;
                grille->CopierDansPressePapier();
                FCopierCollerEnCours = false;
                return true;
            }
        }
        if (FGererTouchePoint && touche->text() == u"."_s) {
            // The point becomes a comma for decimal entry. The event sent passes through this
            // filter again, but its text is now a comma, so it is not replaced a second time.
            QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, touche->modifiers(), u","_s);
            QApplication::sendEvent(Objet, &virgule);
            return true;
        }
    }
    if (Event->type() == QEvent::Wheel) {
        // The wheel moves the focused data grid's record, as the arrow keys do.
        TQELDbGrid *grille = GrilleDe(Objet);
        // A grid without the focus keeps its normal scrolling. With it, each wheel event moves one
        // record, and returning true stops the grid from scrolling as well.
        if (grille && grille->hasFocus()) {
            const auto *roue = static_cast<QWheelEvent *>(Event);
            QKeyEvent fleche(QEvent::KeyPress, roue->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down,
                             Qt::NoModifier);
            QApplication::sendEvent(grille, &fleche);
            return true;
        }
    }
    if (Event->type() == QEvent::FocusIn) {
        // Entering a detail grid posts its master's pending edit.
        if (auto *grille = qobject_cast<TQELDbGrid *>(Objet); grille && grille->DataSource()) {
            // The master is null for a dataset that is not a TQELTable or has no MasterSource;
            // both tests below then fail and nothing is posted.
            auto *table = dynamic_cast<TQELTable *>(grille->DataSource()->DataSet());
            TDataSet *maitre = table && table->MasterSource() ? table->MasterSource()->DataSet() : nullptr;
            try {
                if (auto *maitreTable = dynamic_cast<TQELTable *>(maitre))
                    Valider(maitreTable);
                else if (maitre && EstEnEdition(maitre))
                    maitre->Post();
            } catch (const Exception &e) {
                // Shown here because an exception must not pass through Qt's event delivery. The
                // focus event still goes on, so the grid is entered even when the post was
                // refused.
                Hooks::MessageOK(e.Message(), mtError);
            }
        }
    }
    return TFicheMacro::eventFilter(Objet, Event);
}
