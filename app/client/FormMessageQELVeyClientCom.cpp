/*
 * Builds a modal error dialog in code and registers it, with a plain message box for the database
 * tools, as the display callbacks of the client wrappers. A wrapper's error reaches
 * AfficherFeuille, which lets Preparer set the texts and then runs the dialog. The Detail button
 * reads FMsgErreur when clicked, so one dialog object can serve successive errors.
 */
#include "app/client/FormMessageQELVeyClientCom.h"

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"
#include "bridge/client/wrappers/QELOutilsBase.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/macro/EtatMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The service's texts often end with a control character of its own (a bell, an escape, a NUL): blanks
// and control characters are trimmed at both ends, never inside.
QString Nettoyer(const QString &Texte)
{
    // Codes up to 0x20 cover NUL, bell, escape, CR, LF and the plain space; isSpace adds blanks
    // such as the no-break space, and Other_Control adds 0x7F to 0x9F.
    const auto aOter = [](QChar c) {
        return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
    };
    // For CR, LF, "Echec 12", bell (11 characters), debut stops at 2 and fin at 10, so mid(2, 8)
    // gives "Echec 12". In a text made of blanks alone, debut reaches fin and the result is empty.
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    while (debut < fin && aOter(Texte.at(debut)))
        ++debut;
    while (fin > debut && aOter(Texte.at(fin - 1)))
        --fin;
    return Texte.mid(debut, fin - debut);
}

} // namespace

TFormMessageQELVeyClientCom::TFormMessageQELVeyClientCom(QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
{
    setObjectName(u"FormMessageQELVeyClientCom"_s);
    setWindowTitle(u"Erreur"_s);
    auto *disposition = new QVBoxLayout(this);
    PanelCentral = new QWidget(this);
    PanelCentral->setObjectName(u"PanelCentral"_s);
    auto *centre = new QHBoxLayout(PanelCentral);
    VirtualImage = new QLabel(PanelCentral);
    VirtualImage->setObjectName(u"VirtualImage"_s);
    VirtualImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    StaticTextMessage = new QLabel(PanelCentral);
    StaticTextMessage->setObjectName(u"StaticTextMessage"_s);
    StaticTextMessage->setWordWrap(true);
    centre->addWidget(VirtualImage, 0, Qt::AlignTop);
    centre->addWidget(StaticTextMessage, 1);
    PanelBas = new QWidget(this);
    PanelBas->setObjectName(u"PanelBas"_s);
    auto *bas = new QHBoxLayout(PanelBas);
    XPBitBtnOK = new TXPBitBtn(u"&OK"_s, PanelBas);
    XPBitBtnOK->setObjectName(u"XPBitBtnOK"_s);
    XPBitBtnDetail = new TXPBitBtn(u"&Détail"_s, PanelBas);
    XPBitBtnDetail->setObjectName(u"XPBitBtnDetail"_s);
    bas->addStretch();
    bas->addWidget(XPBitBtnOK);
    bas->addWidget(XPBitBtnDetail);
    disposition->addWidget(PanelCentral, 1);
    disposition->addWidget(PanelBas);
    connect(XPBitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(XPBitBtnDetail, &QPushButton::clicked, this,
            [this] { QelMessageDlg::Afficher(FMsgErreur, mtError, {mbOK}, 0, 0); });
}

void TFormMessageQELVeyClientCom::Preparer(const QString &MessageBase, const QString &MessageErreur,
                                           const QString &MessageErreurComplet)
{
    // Cleaned before the emptiness test: a full text holding just a NUL or a line break counts as
    // blank and gives way to the short one.
    const QString complet = Nettoyer(MessageErreurComplet);
    FMsgErreur = complet.isEmpty() ? Nettoyer(MessageErreur) : complet;
    XPBitBtnDetail->setEnabled(!FMsgErreur.isEmpty());
    StaticTextMessage->setText(MessageBase);
}

void TFormMessageQELVeyClientCom::AfficherFeuille(const QString &MessageBase, const QString &MessageErreur,
                                                  const QString &MessageErreurComplet)
{
    Preparer(MessageBase, MessageErreur, MessageErreurComplet);
    exec();
}

void TFormMessageQELVeyClientCom::showEvent(QShowEvent *Event)
{
    TFicheBDD::showEvent(Event);
    // Set at each showing, after the base class has done its own work: the dialog is reused, and
    // the focus could otherwise still be on Detail from the previous error.
    XPBitBtnOK->setFocus();
}

void InstallerAffichageErreursVeyClient()
{
    NET::QELVeyClientCOM::TDialogueVeyClient::DefinirAfficheurErreur(
        [](const QString &Base, const QString &Erreur, const QString &Complet) {
            // Tested before the dialog is created or filled, so a modal window cannot stop a
            // running macro to wait for a click.
            if (EtatMacro::MacroEnCours())
                return;
            static std::unique_ptr<TFormMessageQELVeyClientCom> dialogue;
            if (!dialogue)
                dialogue = std::make_unique<TFormMessageQELVeyClientCom>();
            dialogue->AfficherFeuille(Base, Erreur, Complet);
        });
    // The database tools' refused maintenance sign-in: its full text in the program's message box.
    NET::QELVeyClientCOM::TQELOutilsBase::DefinirAffichage(
        [](const QString &Texte) { QelMessageDlg::Afficher(Texte, mtError, {mbOK}, 0, 0); });
}
