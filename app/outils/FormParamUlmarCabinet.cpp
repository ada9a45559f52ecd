#include "app/outils/FormParamUlmarCabinet.h"

#include "app/outils/JetonPartenaire.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormParamUlmarCabinet::TFormParamUlmarCabinet(TQELPaieDatabase &Superviseur,
                                               std::function<bool(const QString &Token)> Validation,
                                               QWidget *Parent)
    : QDialog(Parent)
    , FSuperviseur(Superviseur)
    , FValider(std::move(Validation))
{
    setWindowTitle(u"Paramétrage Ulmar cabinet"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *groupe = new QGroupBox(u"Jeton d'accès"_s, this);
    edtTokenUlmar = new QLineEdit(groupe);
    edtTokenUlmar->setEchoMode(QLineEdit::Password);
    (new QVBoxLayout(groupe))->addWidget(edtTokenUlmar);
    disposition->addWidget(groupe);
    auto *bas = new QHBoxLayout;
    auto *lien = new QLabel(u"<a href=\"%1\">%1</a>"_s.arg(AdressePartenaire()), this);
    lien->setToolTip(AdressePartenaire());
    connect(lien, &QLabel::linkActivated, this,
            [](const QString &Adresse) { TVeyClientSuperviseur::OuvrirAdresse(Adresse); });
    BoutonFermer = new QPushButton(u"&Fermer"_s, this);
    BoutonValider = new QPushButton(u"Valider"_s, this);
    BoutonValider->setDefault(true);
    bas->addWidget(lien);
    bas->addStretch();
    bas->addWidget(BoutonFermer);
    bas->addWidget(BoutonValider);
    disposition->addLayout(bas);
    connect(BoutonFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(BoutonValider, &QPushButton::clicked, this, [this] { Valider(); });
}

void TFormParamUlmarCabinet::ChargerToken()
{
    const auto query = FSuperviseur.CreerQuery(u"SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = :CLE"_s,
                                               {{u"CLE"_s, JetonPartenaire::Cle}});
    if (query->RecordCount() != 1)
        return;
    // Once the client component accepted a token the row holds its fingerprint, which is no token: the
    // edit then keeps what it holds.
    const QString valeur = query->FieldByName(u"PC_VALEUR"_s)->AsString();
    if (!JetonPartenaire::EstEmpreinte(valeur))
        edtTokenUlmar->setText(valeur);
}

int TFormParamUlmarCabinet::AfficherFeuille()
{
    ChargerToken();
    return exec();
}

void TFormParamUlmarCabinet::Valider()
{
    if (FValider && FValider(edtTokenUlmar->text())) {
        accept();
        return;
    }
    QelMessageDlg::Afficher(u"Erreur lors de la validation du token."_s, mtWarning, TMsgDlgButtons{mbOK}, 0,
                            mrOk, this);
}
