/*
 * Builds the frames that display a report: a row of read-only state edits on top, then a text memo
 * or a PDF viewer in the same vertical layout. A frame is created under a temporary owner, filled
 * through AfficherEtat and AfficherTexte or Charger, and finally moved into its container by
 * Attacher. Derived constructors add to the layout made by the base one, so construction order is
 * also screen order.
 */
#include "dsn/ihm/FrameCRM.h"

#include "base/QELException.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *EditionNiveau(QWidget *Parent, QHBoxLayout *Disposition, const QString &Libelle)
{
    auto *label = new QLabel(Libelle, Parent);
    auto *edit = new QLineEdit(Parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setVisible(false);
    label->setBuddy(edit);
    Disposition->addWidget(label);
    Disposition->addWidget(edit);
    // The label shows and hides with its edit.
    edit->setProperty("libelle", QVariant::fromValue<QObject *>(label));
    return edit;
}

} // namespace

TFrameCRM::TFrameCRM(QWidget *Owner)
    : QFrame(Owner)
{
    resize(750, 250);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    FPanelTop = new QWidget(this);
    FPanelTop->setObjectName(u"PanelTop"_s);
    auto *haut = new QHBoxLayout(FPanelTop);
    FNivAcceptEnvoi = EditionNiveau(FPanelTop, haut, u"Niveau d'acceptation de l'envoi : "_s);
    FNivAcceptEnvoi->setObjectName(u"AdvEditNivAcceptEnvoi"_s);
    haut->addStretch();
    disposition->addWidget(FPanelTop);
}

double TFrameCRM::CalculerLuminance(TColor Couleur)
{
    // Bytes are taken from the low end as red, green, blue, and the top byte is ignored. Pure red,
    // 0x0000FF, gives 0.299 and so white text; pure green, 0x00FF00, gives 0.587 and so black
    // text.
    const quint32 c = quint32(Couleur);
    return (0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF)) / 255.0;
}

TColor TFrameCRM::ContrasterCouleur(TColor Couleur)
{
    return CalculerLuminance(Couleur) > 0.5 ? clBlack : clWhite;
}

void TFrameCRM::Attacher(QWidget *AComponent)
{
    if (!AComponent)
        throw EQELException(u"TFrameCRM.Attacher()"_s, u"Le composant sur lequel s'attacher est indéfini"_s);
    // Changing the parent hides a widget, hence the show() at the end. The container owns the
    // frame from here on.
    setParent(AComponent);
    // The layout is made for the first frame only; later frames in the same container reuse it.
    if (!AComponent->layout()) {
        auto *disposition = new QVBoxLayout(AComponent);
        disposition->setContentsMargins(0, 0, 0, 0);
    }
    AComponent->layout()->addWidget(this);
    show();
}

void TFrameCRM::AfficherEtat(QLineEdit *Edit, const TEtatEnvoiDeclaration &Etat)
{
    const bool visible = !Etat.Libelle.isEmpty();
    Edit->setVisible(visible);
    // The value must be read as the QObject pointer that EditionNiveau stored; an edit without the
    // property simply has no label to switch.
    if (auto *label = qobject_cast<QWidget *>(Edit->property("libelle").value<QObject *>()))
        label->setVisible(visible);
    if (!visible)
        return;
    Edit->setText(Etat.Libelle);
    // Works on a copy of the edit's palette, so the roles other than background and text keep
    // their colours.
    QPalette p = Edit->palette();
    p.setColor(QPalette::Base, Couleurs::VersQColor(Etat.Couleur));
    p.setColor(QPalette::Text, Couleurs::VersQColor(ContrasterCouleur(Etat.Couleur)));
    Edit->setPalette(p);
}

TFrameCRM_XML::TFrameCRM_XML(QWidget *Owner)
    : TFrameCRM(Owner)
{
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(u"MemoCR"_s);
    FMemo->setReadOnly(true);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout()->addWidget(FMemo);
}

void TFrameCRM_XML::AfficherTexte(const QString &Texte)
{
    if (!Texte.isEmpty())
        FMemo->setPlainText(Texte);
}

TFrameCRM_XML_Dsn::TFrameCRM_XML_Dsn(QWidget *Owner)
    : TFrameCRM_XML(Owner)
{
    // The cast holds because the base constructor gives this panel a QHBoxLayout. It has already
    // added its stretch, so this second pair lands at the right edge.
    auto *haut = static_cast<QHBoxLayout *>(FPanelTop->layout());
    FNivAcceptDecl = EditionNiveau(FPanelTop, haut, u"Niveau d'acceptation de la déclaration : "_s);
    FNivAcceptDecl->setObjectName(u"AdvEditNivAcceptDecl"_s);
}

TFrameCRM_PDF::TFrameCRM_PDF(QWidget *Owner)
    : TFrameCRM(Owner)
{
    FDocument = new QPdfDocument(this);
    FVue = new QPdfView(this);
    FVue->setObjectName(u"WPViewPDF"_s);
    FVue->setPageMode(QPdfView::PageMode::MultiPage);
    FVue->setDocument(FDocument);
    layout()->addWidget(FVue);
}

bool TFrameCRM_PDF::Charger(const QString &Fichier)
{
    // Any status other than None counts as a failure, a password-protected file included.
    return FDocument->load(Fichier) == QPdfDocument::Error::None;
}
