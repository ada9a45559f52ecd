/*
 * Keeps the stamps of the TAMPON table, lays them on the pages of a report and offers the windows
 * to choose and edit them. The Tampons functions read and write rows through a database found by
 * name, so that name must be set and its base connected before any of them runs a query. The
 * monitor reads a stamp by its code, computes the box of its turned text for each ticked place and
 * hands one element per place to the report. Both windows work on a list read from the table, and
 * the grid or list position is the index into it; the editing window saves pending changes before
 * it leaves a stamp.
 */
#include "templates/apercu/Tampons.h"

#include "base/Exception.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"
#include "templates/Elements.h"
#include "templates/ImpressionMQT.h"
#include "templates/UtilsEditeur.h"
#include "templates/apercu/FormPrev.h"
#include "templates/apercu/Preview.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The name sits in a local static, built at the first call, so reader and writer share one value
// for the whole program.
QString &NomBaseTampons()
{
    static QString nom;
    return nom;
}

// The query comes back bound but not run: the caller opens it or calls ExecSQL. Base() is
// evaluated here, so an unconnected base throws before any query exists.
std::unique_ptr<TQELQuery> Requete(const QString &Sql, const QList<std::pair<QString, QVariant>> &Valeurs)
{
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(&Tampons::Base(), Sql, false));
    for (const auto &[nom, valeur] : Valeurs)
        q->ParamByName(nom).SetValue(valeur);
    return q;
}

// Reads the row the query stands on and does not move it, so the caller must have made sure there
// is one, as Lire does with IsEmpty and Lister with Eof.
Tampons::TTampon LireLigne(TQELQuery &Q)
{
    Tampons::TTampon t;
    t.Code = Q.FieldByName(u"TAM_CODE"_s)->AsString();
    t.Libelle = Q.FieldByName(u"TAM_LIB"_s)->AsString();
    t.Angle = Q.FieldByName(u"TAM_ANGLE"_s)->AsInteger();
    t.Fonte = Q.FieldByName(u"TAM_FONTE"_s)->AsString();
    t.Couleur = Q.FieldByName(u"TAM_COULEUR"_s)->AsInteger();
    t.Style = Q.FieldByName(u"TAM_STYLE"_s)->AsString();
    t.Taille = Q.FieldByName(u"TAM_TAILLE"_s)->AsInteger();
    t.HG = Q.FieldByName(u"TAM_HG"_s)->AsBoolean();
    t.HD = Q.FieldByName(u"TAM_HD"_s)->AsBoolean();
    t.BG = Q.FieldByName(u"TAM_BG"_s)->AsBoolean();
    t.BD = Q.FieldByName(u"TAM_BD"_s)->AsBoolean();
    t.Milieu = Q.FieldByName(u"TAM_MILIEU"_s)->AsBoolean();
    t.Relief = Q.FieldByName(u"TAM_RELIEF"_s)->AsBoolean();
    t.ArrierePlan = Q.FieldByName(u"TAM_ARR_PLAN"_s)->AsBoolean();
    return t;
}

// The size is an argument of its own because the chooser draws the stamps at half size, while the
// page and the preview pass T.Taille. The style is stored as letters and converted here.
TFont FonteTampon(const Tampons::TTampon &T, int Taille)
{
    TFont fonte;
    fonte.Name = T.Fonte;
    fonte.Size = Taille;
    fonte.Style = UtilsEditeur::LettresEnStyle(T.Style);
    fonte.Color = T.Couleur;
    return fonte;
}

void Avertir(const QString &Texte, QWidget *Parent)
{
    QelMessageDlg::Afficher(Texte, mtWarning, {mbOK}, 0, mrOk, Parent);
}

} // namespace

namespace Tampons {

QString NomBase()
{
    return NomBaseTampons();
}

void DefinirNomBase(const QString &Nom)
{
    NomBaseTampons() = Nom;
}

// The base is looked up again at each call and never cached, so a change of name or connection
// counts from the next query on.
TQELDataBase &Base()
{
    TQELDataBase *base = TQELDataBase::ObtenirDataBaseParNom(NomBaseTampons());
    if (!base)
        throw EDatabaseError(u"La base des filigranes \"%1\" n'est pas connectée"_s.arg(NomBaseTampons()));
    return *base;
}

// Tampon is written only when a row is found; on false it keeps what the caller had in it.
bool Lire(const QString &Code, TTampon &Tampon)
{
    auto q = Requete(u"SELECT * FROM TAMPON WHERE (TAM_CODE = :CODE)"_s, {{u"CODE"_s, Code}});
    q->Open();
    if (q->IsEmpty())
        return false;
    q->First();
    Tampon = LireLigne(*q);
    return true;
}

// The order by code is what the windows show, and they use a position in this list as the stamp's
// index.
QList<TTampon> Lister()
{
    auto q = Requete(u"SELECT * FROM TAMPON ORDER BY TAM_CODE"_s, {});
    q->Open();
    QList<TTampon> liste;
    for (q->First(); !q->Eof(); q->Next())
        liste.append(LireLigne(*q));
    return liste;
}

// Inserts or updates according to whether the code is already in the table. Both required texts
// are checked first, and blanks alone count as empty, so a refused stamp costs no query.
void Ecrire(const TTampon &T)
{
    if (T.Fonte.trimmed().isEmpty())
        throw Exception(u"La fonte est obligatoire !"_s);
    if (T.Libelle.trimmed().isEmpty())
        throw Exception(u"Le libellé est obligatoire !"_s);
    TTampon existant;
    const bool nouveau = !Lire(T.Code, existant);
    const QString sql =
        nouveau ? u"INSERT INTO TAMPON (TAM_CODE, TAM_LIB, TAM_ANGLE, TAM_FONTE, TAM_COULEUR, TAM_STYLE, "
                  u"TAM_TAILLE, TAM_HG, TAM_HD, TAM_BG, TAM_BD, TAM_MILIEU, TAM_RELIEF, TAM_ARR_PLAN) VALUES "
                  u"(:CODE, :LIB, :ANGLE, :FONTE, :COULEUR, :STYLE, :TAILLE, :HG, :HD, :BG, :BD, :MILIEU, "
                  u":RELIEF, :ARR)"_s
                : u"UPDATE TAMPON SET TAM_LIB = :LIB, TAM_ANGLE = :ANGLE, TAM_FONTE = :FONTE, TAM_COULEUR = "
                  u":COULEUR, TAM_STYLE = :STYLE, TAM_TAILLE = :TAILLE, TAM_HG = :HG, TAM_HD = :HD, TAM_BG = "
                  u":BG, TAM_BD = :BD, TAM_MILIEU = :MILIEU, TAM_RELIEF = :RELIEF, TAM_ARR_PLAN = :ARR WHERE "
                  u"TAM_CODE = :CODE"_s;
    // The two statements use the same fourteen parameter names, which lets one list of values
    // serve both. A column added to one must be added to the other and here. The flags are stored
    // as 1 or 0.
    auto q = Requete(sql, {{u"CODE"_s, T.Code.toUpper()},
                           {u"LIB"_s, T.Libelle},
                           {u"ANGLE"_s, T.Angle},
                           {u"FONTE"_s, T.Fonte},
                           {u"COULEUR"_s, static_cast<int>(T.Couleur)},
                           {u"STYLE"_s, T.Style},
                           {u"TAILLE"_s, T.Taille},
                           {u"HG"_s, T.HG ? 1 : 0},
                           {u"HD"_s, T.HD ? 1 : 0},
                           {u"BG"_s, T.BG ? 1 : 0},
                           {u"BD"_s, T.BD ? 1 : 0},
                           {u"MILIEU"_s, T.Milieu ? 1 : 0},
                           {u"RELIEF"_s, T.Relief ? 1 : 0},
                           {u"ARR"_s, T.ArrierePlan ? 1 : 0}});
    q->ExecSQL();
}

// A code starting with # marks a predefined stamp and is refused by an exception. A code that is
// not in the table deletes no row and raises nothing.
void Supprimer(const QString &Code)
{
    if (Code.startsWith(u'#'))
        throw Exception(u"Tampon prédéfini, impossible de le supprimer !"_s);
    Requete(u"DELETE FROM TAMPON WHERE TAM_CODE = :CODE"_s, {{u"CODE"_s, Code}})->ExecSQL();
}

// The box is the upright rectangle around the turned text. A text of 200 by 40 at 90 degrees gives
// 40 by 200; on a page of 800 by 1100 it stands at (760, 900) at the bottom right and at (380,
// 450) in the middle. Relief adds 1 each way for the shifted copy, here 41 by 201. A box larger
// than the page gets a negative left or top at the right, bottom and middle places.
TRect PlacementTampon(int Angle, int LargeurTexte, int HauteurTexte, bool Relief, int LargeurPage,
                      int HauteurPage, TPositionTampon Position)
{
    const double a = Angle * M_PI / 180.0;
    const int r = Relief ? 1 : 0;
    // The absolute values keep both sides positive for a negative or obtuse angle: 100 by 20 at 45
    // or -45 degrees gives 0.7071 * 120 = 84.85, rounded to 85, for width and height alike.
    const int w = static_cast<int>(std::lround(std::abs(std::sin(a)) * HauteurTexte +
                                               std::abs(std::cos(a)) * LargeurTexte)) +
                  r;
    const int h = static_cast<int>(std::lround(std::abs(std::sin(a)) * LargeurTexte +
                                               std::abs(std::cos(a)) * HauteurTexte)) +
                  r;
    int gauche = 0;
    int haut = 0;
    switch (Position) {
    case ptHautGauche:
        break;
    case ptHautDroite:
        gauche = LargeurPage - w;
        break;
    case ptBasGauche:
        haut = HauteurPage - h;
        break;
    case ptBasDroite:
        gauche = LargeurPage - w;
        haut = HauteurPage - h;
        break;
    case ptMilieu:
        gauche = LargeurPage / 2 - w / 2;
        haut = HauteurPage / 2 - h / 2;
        break;
    }
    return TRect::DeTaille(gauche, haut, w, h);
}

} // namespace Tampons

// --- the monitor's stamps

void TFormPrev::DeposerTampon(int Index, const QString &TamCode, bool TamponTemp)
{
    // An unknown code leaves the report as it is, without a message.
    Tampons::TTampon tampon;
    if (!Tampons::Lire(TamCode, tampon))
        return;
    TImpressionMQT &imqt = *FListeImpressionMQT.LElements(Index).IMQT;
    // The places are independent flags, so a stamp with HG and Milieu ticked yields two elements,
    // and one with no flag yields none.
    const std::pair<bool, Tampons::TPositionTampon> positions[] = {{tampon.HG, Tampons::ptHautGauche},
                                                                   {tampon.HD, Tampons::ptHautDroite},
                                                                   {tampon.BG, Tampons::ptBasGauche},
                                                                   {tampon.BD, Tampons::ptBasDroite},
                                                                   {tampon.Milieu, Tampons::ptMilieu}};
    for (const auto &[present, position] : positions)
        if (present)
            PlacerTampon(imqt, tampon, position, TamponTemp);
}

// Builds one element from the stamp and gives it the box that PlacementTampon computes. The angle
// is set first and read back for the box, so that the box follows the angle the element really
// holds.
void TFormPrev::PlacerTampon(TImpressionMQT &IMQT, const Tampons::TTampon &Tampon, int Position,
                             bool Temporaire)
{
    auto element = std::make_unique<TCTampon>();
    element->Temporaire = Temporaire;
    element->SetAngle(Tampon.Angle);
    element->Font = FonteTampon(Tampon, Tampon.Taille);
    element->Relief = Tampon.Relief;
    element->Caption = Tampon.Libelle;
    element->Transparent = true;
    // The text is measured with the element's own font, at the same 96 that the chooser and the
    // preview pass to PoliceQt.
    const QFontMetrics mesure(TCanvas::PoliceQt(element->Font, 96));
    const TRect boite = Tampons::PlacementTampon(
        element->Angle(), mesure.horizontalAdvance(Tampon.Libelle), mesure.height(), Tampon.Relief,
        IMQT.LargeurPageOrg(), IMQT.HauteurPageOrg(), static_cast<Tampons::TPositionTampon>(Position));
    element->SetBoundsRect(boite);
    // Ownership goes over only when the report accepts the stamp; otherwise the unique_ptr deletes
    // the element on return.
    if (IMQT.AffilierTampon(element.get(), Tampon.ArrierePlan))
        element.release();
}

// Removes one kind of stamp and leaves the other: with Temporaires true the temporary ones go,
// with false the lasting ones. The result tells whether there was one to remove.
bool TFormPrev::RetirerTampons(int Idx, bool Temporaires)
{
    TImpressionMQT &imqt = *FListeImpressionMQT.LElements(Idx).IMQT;
    // The stamps are gathered first, so that the loop over the report's elements has ended before
    // the first one is taken out.
    QList<TCTampon *> aRetirer;
    for (TCComposant *composant : imqt.Composants().Elements())
        if (auto *tampon = dynamic_cast<TCTampon *>(composant); tampon && tampon->Temporaire == Temporaires)
            aRetirer.append(tampon);
    for (TCTampon *tampon : std::as_const(aRetirer))
        imqt.RetirerComposant(tampon);
    return !aRetirer.isEmpty();
}

// Lays a lasting stamp on the current document. Cancelling the choice returns before the handler
// is called, so neither the selection nor the page changes.
void TFormPrev::PoserFiligrane()
{
    if (!FToolButtonTampon->isEnabled() || !EtatCourant())
        return;
    QString code;
    if (!ChoisirTampon(code, this))
        return;
    // The handler gets the state of the check box, and the variable is then written back to both
    // the box and the document list, which keeps the two in step.
    if (SurSelectionTampon) {
        bool selection = FCheckBoxConserver->isChecked();
        SurSelectionTampon(code, selection);
        FCheckBoxConserver->setChecked(selection);
        FListeImpressionMQT.EImprimerEtat(FNumeroEtat, selection);
    }
    DeposerTampon(FNumeroEtat, code, false);
    RafraichirApercu();
}

// Takes the lasting stamps off the current document; temporary ones stay. The handler receives an
// empty code, which is how it can tell a removal from a choice.
void TFormPrev::RetirerFiligranes()
{
    if (!EtatCourant())
        return;
    if (SurSelectionTampon) {
        bool selection = FCheckBoxConserver->isChecked();
        SurSelectionTampon(QString(), selection);
        FCheckBoxConserver->setChecked(selection);
        FListeImpressionMQT.EImprimerEtat(FNumeroEtat, selection);
    }
    RetirerTampons(FNumeroEtat, false);
    RafraichirApercu();
}

// --- windows

bool ChoisirTampon(QString &Code, QWidget *Parent)
{
    // Code is overwritten in any case and is empty after a cancel, so a caller that needs its
    // former value must keep a copy.
    TFormChoixTampon fenetre(Parent);
    Code = fenetre.Executer();
    return !Code.isEmpty();
}

void ParametrerTampons(QWidget *Parent)
{
    TFormParamTampon fenetre(Parent);
    fenetre.exec();
}

TXLabel::TXLabel(QWidget *Parent)
    : QLabel(Parent)
{
    QFont police(u"Arial"_s);
    setFont(police);
    // Without a fill of its own the label lets the white panel of the editing window show through.
    setAutoFillBackground(false);
}

void TXLabel::SetAngle(int Valeur)
{
    FAngle = TCXLabel::NormaliserAngle(Valeur);
    update();
}

void TXLabel::SetRelief(bool Valeur)
{
    FRelief = Valeur;
    update();
}

// Draws the whole label itself, without the QLabel painting, which has no rotation.
void TXLabel::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.setFont(font());
    const QFontMetrics mesure(font());
    const int w = mesure.horizontalAdvance(text());
    const int h = mesure.height();
    // The text turns about the centre of the label.
    peintre.translate(width() / 2.0, height() / 2.0);
    // A positive angle in QPainter turns clockwise; the minus sign makes a positive stamp angle
    // turn the text the other way, so that 45 rises to the right.
    peintre.rotate(-FAngle);
    const QRectF texte(-w / 2.0, -h / 2.0, w, h);
    // The label stands on white paper in every theme: its colour is the stamp's own.
    const QColor couleur = palette().color(QPalette::WindowText);
    // The grey copy is drawn first, so the coloured text covers it except for a pixel's edge. The
    // shift is made in turned coordinates and therefore follows the text's angle.
    if (FRelief) {
        peintre.setPen(QColor(128, 128, 128));
        peintre.drawText(texte.translated(1, 1), Qt::AlignCenter, text());
    }
    peintre.setPen(couleur);
    peintre.drawText(texte, Qt::AlignCenter, text());
}

// The form is both the parent, which deletes this object, and the watched object. Keys typed in a
// child widget arrive here when that widget ignores them and Qt passes them up to the form.
TGestionClavier::TGestionClavier(QWidget *Form)
    : QObject(Form)
    , FForm(Form)
{
    Form->installEventFilter(this);
}

// F7 and F8 move to the previous and next record, with Shift to the first and last; the handlers
// run before and after the move. A handled key returns true and goes no further. Without a
// Deplacer function the two keys pass through as usual.
bool TGestionClavier::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        const bool shift = touche->modifiers() & Qt::ShiftModifier;
        std::optional<TTypeDeplacement> deplacement;
        if (touche->key() == Qt::Key_F7)
            deplacement = shift ? tdFirst : tdPrior;
        else if (touche->key() == Qt::Key_F8)
            deplacement = shift ? tdLast : tdNext;
        // ShortcutOverride precedes the KeyPress of the same key. Acting on KeyPress alone keeps
        // one stroke from moving twice.
        if (deplacement && Event->type() == QEvent::KeyPress && Deplacer) {
            if (SurAvantDeplacementEnreg)
                SurAvantDeplacementEnreg(*deplacement);
            Deplacer(*deplacement);
            if (SurApresDeplacementEnreg)
                SurApresDeplacementEnreg(*deplacement);
            return true;
        }
        // With Entree set, Return acts as Tab. Buttons and multi-line editors keep it, since it
        // presses the former and breaks a line in the latter. Once consumed here, the key no
        // longer reaches the dialog's default button.
        if (Entree && Event->type() == QEvent::KeyPress &&
            (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter)) {
            QWidget *actif = FForm->focusWidget();
            if (actif && !qobject_cast<QPushButton *>(actif) && !actif->inherits("QTextEdit") &&
                !actif->inherits("QPlainTextEdit")) {
                actif->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(Objet, Event);
}

namespace {

// A stamp in its cell: its text at half its size in its font, style and colour, centred.
class TDelegueTampon : public QStyledItemDelegate
{
public:
    TDelegueTampon(const QList<Tampons::TTampon> &Tampons, int Colonnes, QObject *Parent)
        : QStyledItemDelegate(Parent)
        , FTampons(Tampons)
        , FColonnes(Colonnes)
    {}
    // The cell's row and column give the index in the list: with 3 columns, row 1 and column 2
    // show stamp 5. Cells past the last stamp get only their background and border. The painter is
    // shared with the other cells, hence the save and restore.
    void paint(QPainter *Peintre, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const int i = Index.row() * FColonnes + Index.column();
        Peintre->save();
        Peintre->fillRect(Option.rect, (Option.state & QStyle::State_Selected) ? QColor(0xCC, 0xE0, 0xFF)
                                                                               : QColor(Qt::white));
        Peintre->setPen(QColor(192, 192, 192));
        // The outline drawn by drawRect reaches one pixel beyond its rectangle; taking one off
        // keeps the right and bottom lines inside the cell.
        Peintre->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        if (i < FTampons.size()) {
            const Tampons::TTampon &t = FTampons.at(i);
            // Halves round to the even number: size 25 gives 12 and size 27 gives 14. Size 1 gives
            // 0, which the next line raises to 1 so that the font stays valid.
            const int taille = static_cast<int>(std::nearbyint(t.Taille / 2.0));
            Peintre->setFont(TCanvas::PoliceQt(FonteTampon(t, std::max(1, taille)), 96));
            const QString texte = t.Libelle.isEmpty() ? u"(Vide)"_s : t.Libelle;
            if (t.Relief) {
                Peintre->setPen(QColor(128, 128, 128));
                Peintre->drawText(Option.rect.translated(1, 1), Qt::AlignCenter, texte);
            }
            Peintre->setPen(Couleurs::VersQColor(t.Couleur));
            Peintre->drawText(Option.rect, Qt::AlignCenter, texte);
        }
        Peintre->restore();
    }

private:
    // A reference to the window's own list: a reload shows at the next painting without a new
    // delegate, but the list must live as long as the cells are painted.
    const QList<Tampons::TTampon> &FTampons;
    int FColonnes;
};

// A portrait page with the five places a stamp can take, each marked where the page puts it.
QPixmap ImagePositions()
{
    QPixmap image(124, 168);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setPen(QColor(128, 128, 128));
    peintre.setBrush(Qt::white);
    peintre.drawRect(0, 0, 123, 167);
    // The zones keep a margin of 4 from the edges, as 90 + 30 = 120 on a width of 124, and the
    // middle one leaves 40 on both sides. Their order must match the names below, as one index
    // reads both.
    const QRect places[] = {
        {4, 4, 30, 14}, {90, 4, 30, 14}, {4, 150, 30, 14}, {90, 150, 30, 14}, {40, 77, 44, 14}};
    QFont police = peintre.font();
    police.setPixelSize(9);
    peintre.setFont(police);
    const char16_t *noms[] = {u"HG", u"HD", u"BG", u"BD", u"CENTRE"};
    for (int i = 0; i < 5; ++i) {
        const QRect &zone = places[i];
        peintre.fillRect(zone, QColor(0x33, 0x66, 0xCC));
        peintre.setPen(Qt::white);
        peintre.drawText(zone, Qt::AlignCenter, QString::fromUtf16(noms[i]));
    }
    return image;
}

} // namespace

TFormChoixTampon::TFormChoixTampon(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormChoixTampon"_s);
    setWindowTitle(u"Choix d'un filigrane"_s);
    auto *principal = new QVBoxLayout(this);
    FGrille = new QTableWidget(this);
    FGrille->setObjectName(u"GrilleTampons"_s);
    FGrille->horizontalHeader()->hide();
    FGrille->verticalHeader()->hide();
    FGrille->horizontalHeader()->setDefaultSectionSize(129);
    FGrille->verticalHeader()->setDefaultSectionSize(119);
    FGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrille->setColumnCount(3);
    // The 3 given to the delegate must equal the column count, and Charger and Executer use the
    // same 3 for their sums; they change together. The grid is made the delegate's parent because
    // setItemDelegate does not take ownership.
    FGrille->setItemDelegate(new TDelegueTampon(FTampons, 3, FGrille));
    FGrille->setMinimumSize(3 * 129 + 24, 2 * 119 + 8);
    principal->addWidget(FGrille, 1);
    auto *boutons = new QDialogButtonBox(this);
    boutons->addButton(u"&OK"_s, QDialogButtonBox::AcceptRole)->setDefault(true);
    boutons->addButton(u"&Annuler"_s, QDialogButtonBox::RejectRole);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FGrille, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    principal->addWidget(boutons);
}

void TFormChoixTampon::Charger()
{
    FTampons = Tampons::Lister();
    // Adding 2 before the division rounds up: 7 stamps take 3 rows, 6 take 2 and none takes 0.
    FGrille->setRowCount(static_cast<int>((FTampons.size() + 2) / 3));
    FGrille->setCurrentCell(0, 0);
}

// Gives the code of the chosen stamp, or an empty string after a cancel or when the current cell
// holds no stamp.
QString TFormChoixTampon::Executer()
{
    Charger();
    if (exec() != QDialog::Accepted)
        return {};
    // With 7 stamps the last cell of row 2 gives 8, past the end. In an empty grid the current row
    // and column are both -1, which gives -4. The range test turns both into an empty code.
    const int i = FGrille->currentRow() * 3 + FGrille->currentColumn();
    return i >= 0 && i < FTampons.size() ? FTampons.at(i).Code : QString();
}

// Builds the editing window and connects it, but reads no stamp: the list is filled when the
// window is shown.
TFormParamTampon::TFormParamTampon(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormParamTampon"_s);
    setWindowTitle(u"Paramétrage des filigranes"_s);
    auto *principal = new QHBoxLayout(this);
    FListe = new QListWidget(this);
    FListe->setObjectName(u"ListeTampons"_s);
    FListe->setFixedWidth(140);
    principal->addWidget(FListe);
    auto *grille = new QGridLayout;
    FCode = new QLineEdit(this);
    FCode->setObjectName(u"EditCode"_s);
    // The code is the key that Ecrire looks for, so it cannot be edited here; a new one comes in
    // through Ajouter.
    FCode->setReadOnly(true);
    FLibelle = new QLineEdit(this);
    FLibelle->setObjectName(u"EditLibelle"_s);
    FLibelle->setMaxLength(32);
    FAngle = new QSpinBox(this);
    FAngle->setObjectName(u"EditAngle"_s);
    FAngle->setRange(-360, 360);
    auto *boutonFonte = new QPushButton(u"Fonte et couleur..."_s, this);
    FFonte = new QLabel(this);
    grille->addWidget(new QLabel(u"Code"_s, this), 0, 0);
    grille->addWidget(FCode, 0, 1);
    grille->addWidget(new QLabel(u"Libellé"_s, this), 1, 0);
    grille->addWidget(FLibelle, 1, 1);
    grille->addWidget(new QLabel(u"Angle"_s, this), 2, 0);
    grille->addWidget(FAngle, 2, 1);
    grille->addWidget(boutonFonte, 3, 0);
    grille->addWidget(FFonte, 3, 1);
    auto *positions = new QHBoxLayout;
    positions->addWidget(new QLabel(u"Position sur la page"_s, this));
    FHG = new QCheckBox(u"HG"_s, this);
    FBG = new QCheckBox(u"BG"_s, this);
    FBD = new QCheckBox(u"BD"_s, this);
    FHD = new QCheckBox(u"HD"_s, this);
    FMilieu = new QCheckBox(u"CENTRE"_s, this);
    for (QCheckBox *c : {FHG, FBG, FBD, FHD, FMilieu})
        positions->addWidget(c);
    // The page with its five places, as the boxes name them.
    auto *image = new QLabel(this);
    image->setObjectName(u"ImagePosition"_s);
    image->setPixmap(ImagePositions());
    // The picture is drawn at 124 by 168 and shown at half that size.
    image->setScaledContents(true);
    image->setFixedSize(62, 84);
    positions->addWidget(image);
    grille->addLayout(positions, 4, 0, 1, 2);
    FRelief = new QCheckBox(u"Relief"_s, this);
    FArrierePlan = new QCheckBox(u"Arrière plan"_s, this);
    FArrierePlan->setToolTip(u"Cette fonctionnalité n'est pas disponible pour les états de détail"_s);
    grille->addWidget(FRelief, 5, 0);
    grille->addWidget(FArrierePlan, 5, 1);
    grille->addWidget(new QLabel(u"Aperçu"_s, this), 6, 0);
    auto *fondApercu = new QWidget(this);
    fondApercu->setAutoFillBackground(true);
    QPalette blanc = fondApercu->palette();
    blanc.setColor(QPalette::Window, Qt::white);
    fondApercu->setPalette(blanc);
    fondApercu->setMinimumSize(260, 160);
    auto *dispositionApercu = new QVBoxLayout(fondApercu);
    FApercu = new TXLabel(fondApercu);
    FApercu->setObjectName(u"LabelApercu"_s);
    dispositionApercu->addWidget(FApercu);
    grille->addWidget(fondApercu, 7, 0, 1, 2);
    auto *boutons = new QHBoxLayout;
    auto *chercher = new QPushButton(u"&Chercher..."_s, this);
    auto *ajouter = new QPushButton(u"&Ajouter..."_s, this);
    auto *supprimer = new QPushButton(u"&Supprimer..."_s, this);
    auto *annuler = new QPushButton(u"A&nnuler"_s, this);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    // The navigator: first, previous, next and last stamp.
    auto *navigateur = new QWidget(this);
    navigateur->setObjectName(u"Navigateur"_s);
    auto *fleches = new QHBoxLayout(navigateur);
    fleches->setContentsMargins(0, 0, 0, 0);
    fleches->setSpacing(0);
    const struct
    {
        const char16_t *Nom;
        const char16_t *Texte;
        const char16_t *Bulle;
        TGestionClavier::TTypeDeplacement Deplacement;
    } fleche[] = {{u"BoutonPremier", u"|<", u"Premier (Shift + F7)", TGestionClavier::tdFirst},
                  {u"BoutonPrecedent", u"<", u"Précédent (F7)", TGestionClavier::tdPrior},
                  {u"BoutonSuivant", u">", u"Suivant (F8)", TGestionClavier::tdNext},
                  {u"BoutonDernier", u">|", u"Dernier (Shift + F8)", TGestionClavier::tdLast}};
    for (const auto &f : fleche) {
        auto *bouton = new QToolButton(navigateur);
        bouton->setObjectName(QString::fromUtf16(f.Nom));
        bouton->setText(QString::fromUtf16(f.Texte));
        bouton->setToolTip(QString::fromUtf16(f.Bulle));
        // The move is copied so that the lambda holds a value: the array it comes from is gone
        // once the constructor returns.
        const TGestionClavier::TTypeDeplacement deplacement = f.Deplacement;
        connect(bouton, &QToolButton::clicked, this, [this, deplacement] { Deplacer(deplacement); });
        fleches->addWidget(bouton);
    }
    boutons->addWidget(navigateur);
    for (QPushButton *b : {chercher, ajouter, supprimer, annuler, fermer})
        boutons->addWidget(b);
    grille->addLayout(boutons, 8, 0, 1, 2);
    principal->addLayout(grille, 1);

    auto *clavier = new TGestionClavier(this);
    clavier->Deplacer = [this](TGestionClavier::TTypeDeplacement D) { Deplacer(D); };
    // The flag shuts out the row changes that the window makes itself while it fills the list or
    // selects a row; what remains comes from the user and goes through Aller, which saves first.
    connect(FListe, &QListWidget::currentRowChanged, this, [this](int Ligne) {
        if (!FChargement && Ligne != FIndex)
            Aller(Ligne);
    });
    // The spin box and the check boxes also signal when the code sets them. Without the test on
    // FChargement, merely showing a stamp would mark it as changed.
    auto modifie = [this] {
        if (!FChargement) {
            FModifie = true;
            Apercu();
        }
    };
    connect(FLibelle, &QLineEdit::textEdited, this, modifie);
    connect(FAngle, &QSpinBox::valueChanged, this, modifie);
    for (QCheckBox *c : {FHG, FBG, FBD, FHD, FMilieu, FRelief, FArrierePlan})
        connect(c, &QCheckBox::toggled, this, modifie);
    connect(boutonFonte, &QPushButton::clicked, this, [this] { ChoisirFonte(); });
    connect(chercher, &QPushButton::clicked, this, [this] { Chercher(); });
    connect(ajouter, &QPushButton::clicked, this, [this] { Ajouter(); });
    connect(supprimer, &QPushButton::clicked, this, [this] { SupprimerCourant(); });
    // The flag is cleared and Afficher copies the stamp from the list again, which also undoes a
    // font chosen since the last save.
    connect(annuler, &QPushButton::clicked, this, [this] {
        FModifie = false;
        Afficher();
    });
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
}

// The target is kept within the list: at the first stamp a step back aims at 0 again, and Aller
// then still saves pending changes and shows the stamp afresh.
void TFormParamTampon::Deplacer(TGestionClavier::TTypeDeplacement D)
{
    const int n = static_cast<int>(FTampons.size());
    if (n == 0)
        return;
    const int cible = D == TGestionClavier::tdFirst  ? 0
                      : D == TGestionClavier::tdLast ? n - 1
                      : D == TGestionClavier::tdNext ? std::min(n - 1, FIndex + 1)
                                                     : std::max(0, FIndex - 1);
    Aller(cible);
}

void TFormParamTampon::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    Charger();
}

// Reads the table again and starts over at the first stamp, dropping unsaved input; callers that
// want to keep it call Valider beforehand. An empty table leads straight to the prompt for a new
// code, and Ajouter calls back here once the stamp is written.
void TFormParamTampon::Charger()
{
    FChargement = true;
    FTampons = Tampons::Lister();
    FListe->clear();
    for (const Tampons::TTampon &t : std::as_const(FTampons))
        FListe->addItem(t.Code);
    FChargement = false;
    // The old index means nothing in the new list. With -1 and no pending change, Valider lets
    // Aller pass without writing the former stamp into a row of the new list.
    FIndex = -1;
    FModifie = false;
    if (FTampons.isEmpty())
        Ajouter();
    else
        Aller(0);
}

// Copies only what the input fields hold. Code, font, size, colour and style are left alone, so T
// must already carry them.
void TFormParamTampon::Lire(Tampons::TTampon &T) const
{
    T.Libelle = FLibelle->text();
    T.Angle = FAngle->value();
    T.HG = FHG->isChecked();
    T.HD = FHD->isChecked();
    T.BG = FBG->isChecked();
    T.BD = FBD->isChecked();
    T.Milieu = FMilieu->isChecked();
    T.Relief = FRelief->isChecked();
    T.ArrierePlan = FArrierePlan->isChecked();
}

// Saves the current stamp if it was changed. True also means there was nothing to save; false
// means a required text is blank, the user has been warned and the caller must stay on this stamp.
bool TFormParamTampon::Valider()
{
    if (!FModifie || FIndex < 0)
        return true;
    Lire(FCourant);
    if (FCourant.Fonte.trimmed().isEmpty()) {
        Avertir(u"La fonte est obligatoire !"_s, this);
        return false;
    }
    if (FCourant.Libelle.trimmed().isEmpty()) {
        Avertir(u"Le libellé est obligatoire !"_s, this);
        return false;
    }
    // The table is written before the list and the flag. If the write throws, the stamp stays
    // marked as changed and the list keeps its former state.
    Tampons::Ecrire(FCourant);
    FTampons[FIndex] = FCourant;
    FModifie = false;
    return true;
}

// The way to another stamp: an index out of range or a refused save leaves the window where it is.
// Valider must run while FIndex still points to the stamp being left, since it writes to that
// place.
void TFormParamTampon::Aller(int Index)
{
    if (Index < 0 || Index >= FTampons.size() || !Valider())
        return;
    FIndex = Index;
    FCourant = FTampons.at(Index);
    {
        // Selecting the row would otherwise signal a user's move and come back into Aller.
        FChargement = true;
        FListe->setCurrentRow(Index);
        FChargement = false;
    }
    Afficher();
}

void TFormParamTampon::Afficher()
{
    // The copy from the list discards what was changed in FCourant. With no stamp selected
    // FCourant is shown as it is.
    if (FIndex >= 0)
        FCourant = FTampons.at(FIndex);
    FChargement = true;
    FCode->setText(FCourant.Code);
    FLibelle->setText(FCourant.Libelle);
    FAngle->setValue(FCourant.Angle);
    FFonte->setText(u"%1 (%2)"_s.arg(FCourant.Fonte).arg(FCourant.Taille));
    FHG->setChecked(FCourant.HG);
    FHD->setChecked(FCourant.HD);
    FBG->setChecked(FCourant.BG);
    FBD->setChecked(FCourant.BD);
    FMilieu->setChecked(FCourant.Milieu);
    FRelief->setChecked(FCourant.Relief);
    FArrierePlan->setChecked(FCourant.ArrierePlan);
    FChargement = false;
    Apercu();
}

// Works on a copy that takes in the current input, so FCourant and the list stay untouched until
// Valider. The text "(Vide)" stands in for a blank label on screen and is not stored.
void TFormParamTampon::Apercu()
{
    Tampons::TTampon t = FCourant;
    Lire(t);
    FApercu->setFont(TCanvas::PoliceQt(FonteTampon(t, t.Taille), 96));
    QPalette palette = FApercu->palette();
    // TXLabel takes its text colour from this palette entry.
    palette.setColor(QPalette::WindowText, Couleurs::VersQColor(t.Couleur));
    FApercu->setPalette(palette);
    FApercu->setText(t.Libelle.isEmpty() ? u"(Vide)"_s : t.Libelle);
    FApercu->SetRelief(t.Relief);
    FApercu->SetAngle(t.Angle);
}

// Puts the chosen font straight into FCourant; the list and the table follow when Valider runs,
// and the cancel button can still undo it.
void TFormParamTampon::ChoisirFonte()
{
    bool ok = false;
    const QFont police =
        QFontDialog::getFont(&ok, TCanvas::PoliceQt(FonteTampon(FCourant, FCourant.Taille), 96), this);
    if (!ok)
        return;
    FCourant.Fonte = police.family();
    // QFont gives -1 as its point size when the font is set in pixels; the stamp then keeps the
    // size it had.
    FCourant.Taille = police.pointSize() > 0 ? police.pointSize() : FCourant.Taille;
    // One bit per style: bold and underline together make 1 + 4 = 5, which StyleEnLettres turns
    // into the stored letters.
    std::uint8_t style = 0;
    style |= police.bold() ? 1 : 0;
    style |= police.italic() ? 2 : 0;
    style |= police.underline() ? 4 : 0;
    style |= police.strikeOut() ? 8 : 0;
    FCourant.Style.clear();
    UtilsEditeur::StyleEnLettres(style, FCourant.Style);
    // The font has no input field whose signal would set the flag, so it is set here.
    FModifie = true;
    FFonte->setText(u"%1 (%2)"_s.arg(FCourant.Fonte).arg(FCourant.Taille));
    Apercu();
}

void TFormParamTampon::Ajouter()
{
    // Pending changes are saved first because Charger, further down, drops them.
    if (!Valider())
        return;
    bool ok = false;
    // The input " urgent " becomes "URGENT". The same form is looked up and then stored, so a
    // difference in case alone does not pass for a new code.
    const QString code =
        QInputDialog::getText(this, u"Ajouter"_s, u"Code"_s, QLineEdit::Normal, QString(), &ok)
            .trimmed()
            .toUpper()
            .left(16);
    if (!ok || code.isEmpty())
        return;
    Tampons::TTampon existant;
    if (Tampons::Lire(code, existant)) {
        Avertir(u"Ce code existe déjà !"_s, this);
        return;
    }
    Tampons::TTampon t;
    t.Code = code;
    // The code serves as the first label, since Ecrire refuses a blank one, and the middle is
    // ticked so that the new stamp has a place on the page.
    t.Libelle = code;
    t.Milieu = true;
    Tampons::Ecrire(t);
    Charger();
    // Charger has gone to the first stamp; the new one is somewhere in code order and has to be
    // found.
    for (qsizetype i = 0; i < FTampons.size(); ++i)
        if (FTampons.at(i).Code == code)
            Aller(static_cast<int>(i));
}

void TFormParamTampon::SupprimerCourant()
{
    if (FIndex < 0)
        return;
    const QString code = FTampons.at(FIndex).Code;
    // Tested before the question, so that the user gets a warning and not the exception that
    // Tampons::Supprimer would raise.
    if (code.startsWith(u'#')) {
        Avertir(u"Tampon prédéfini, impossible de le supprimer !"_s, this);
        return;
    }
    if (QelMessageDlg::Afficher(u"Voulez-vous supprimer le filigrane \"%1\" ?"_s.arg(code), mtConfirmation,
                                {mbYes, mbNo}, 0, mrNo, this) != mrYes)
        return;
    // Unsaved input for a stamp about to go is dropped, not written. After the deletion Charger
    // shows the first remaining stamp, or asks for a new code when none is left.
    FModifie = false;
    Tampons::Supprimer(code);
    Charger();
}

void TFormParamTampon::Chercher()
{
    // The chooser reads the table itself, so saving first lets it show the stamp as just edited.
    if (!Valider())
        return;
    QString code;
    if (!ChoisirTampon(code, this))
        return;
    for (qsizetype i = 0; i < FTampons.size(); ++i)
        if (FTampons.at(i).Code == code) {
            Aller(static_cast<int>(i));
            return;
        }
    // Reached when the chooser, which has just read the table, offers a code that was not there at
    // this window's last Charger.
    throw Exception(u"Filigrane non trouvé"_s);
}

// Closing, Escape and the window's close button all come through here in QDialog, so a refused
// save keeps the window open whichever is used.
void TFormParamTampon::done(int Resultat)
{
    if (!Valider())
        return;
    QDialog::done(Resultat);
}
