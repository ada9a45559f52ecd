/*
 * Lets the collaborator choose a cabinet, and shows the dialog only when there is a real choice.
 * ChoisirCabinet fills the combo box, settles on an entry with or without the dialog, and records
 * its code in the client component. The buttons just close the dialog with a result that
 * ChoisirCabinet interprets.
 */
#include "app/FormChoixCabinet.h"

#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "ui/buttons/XPBitBtn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormChoixCabinet::TFormChoixCabinet(QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
{
    setObjectName(u"FormChoixCabinet"_s);
    setWindowTitle(u"Choix cabinet"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *pnlHaut = new QWidget(this);
    pnlHaut->setObjectName(u"pnlHaut"_s);
    auto *haut = new QHBoxLayout(pnlHaut);
    lblCabinet = new QLabel(u"Cabinet"_s, pnlHaut);
    lblCabinet->setObjectName(u"lblCabinet"_s);
    cbbCabinet = new QComboBox(pnlHaut);
    cbbCabinet->setObjectName(u"cbbCabinet"_s);
    cbbCabinet->setMinimumWidth(300);
    haut->addWidget(lblCabinet);
    haut->addWidget(cbbCabinet, 1);
    disposition->addWidget(pnlHaut);
    auto *pnlBas = new QWidget(this);
    pnlBas->setObjectName(u"pnlBas"_s);
    auto *bas = new QHBoxLayout(pnlBas);
    bas->addStretch();
    btnFermerBitBtnOk = new TXPBitBtn(u"&OK"_s, pnlBas);
    btnFermerBitBtnOk->setObjectName(u"btnFermerBitBtnOk"_s);
    btnFermerBitBtnOk->setDefault(true);
    btnFermerBitBtnAnnuler = new TXPBitBtn(u"A&nnuler"_s, pnlBas);
    btnFermerBitBtnAnnuler->setObjectName(u"btnFermerBitBtnAnnuler"_s);
    bas->addWidget(btnFermerBitBtnOk);
    bas->addWidget(btnFermerBitBtnAnnuler);
    disposition->addWidget(pnlBas);
    // QDialog::Accepted is 1 and Rejected is 0, the values ChoisirCabinet compares and returns.
    connect(btnFermerBitBtnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnFermerBitBtnAnnuler, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

int TFormChoixCabinet::ChoisirCabinet()
{
    TVeyClientSuperviseur *vey = GetServeurQELPaie()->DllVey();
    QStringList listeCodeEtNomCabinet;
    QStringList listeCodeCabinet;
    const QString collaborateur = vey->Collab() ? vey->Collab()->Code() : QString();
    // The two lists are parallel: the label at a position describes the code at the same position,
    // so neither may be sorted or filtered alone.
    vey->RecupererListeSocieteAutorisesCollab(collaborateur, listeCodeEtNomCabinet, listeCodeCabinet);
    cbbCabinet->clear();
    cbbCabinet->addItems(listeCodeEtNomCabinet);
    // Preselecting the first entry is what selects the cabinet when there is just one and the
    // dialog is skipped.
    cbbCabinet->setCurrentIndex(listeCodeEtNomCabinet.isEmpty() ? -1 : 0);
    int resultat = 1;
    if (listeCodeCabinet.isEmpty())
        resultat = 0;
    else if (listeCodeCabinet.size() > 1)
        resultat = exec();
    if (resultat == 1) {
        const int index = cbbCabinet->currentIndex();
        // Guards the lookup when nothing is selected or there are more labels than codes; no
        // cabinet is then set.
        if (index < 0 || index >= listeCodeCabinet.size())
            return 0;
        vey->SetCodeCabinetEnCours(listeCodeCabinet.at(index));
    }
    return resultat;
}
