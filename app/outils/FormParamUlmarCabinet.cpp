/*
 * Lets the user enter the cabinet's partner token and hands it to a validation function given by
 * the caller. AfficherFeuille first loads the stored value, then runs the dialog, and Valider
 * decides whether it closes. The database is only read here; what happens to an accepted token is
 * up to the validation function.
 */
#include "app/outils/FormParamUlmarCabinet.h"

#include "app/outils/JetonPartenaire.h"
#include "base/theme/DataModuleTheme.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Superviseur is kept as a reference and must outlive the dialog. Validation may be empty, in
// which case Valider treats every token as refused.
TFormParamUlmarCabinet::TFormParamUlmarCabinet(TQELPaieDatabase &Superviseur,
                                               std::function<bool(const QString &Token)> Validation,
                                               QWidget *Parent)
    : QDialog(Parent)
    , FSuperviseur(Superviseur)
    , FValider(std::move(Validation))
{
    setObjectName(u"FormParamUlmarCabinet"_s);
    setWindowTitle(u"Paramétrage Ulmar cabinet"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *groupe = new QGroupBox(u"Token"_s, this);
    groupe->setObjectName(u"GroupBoxToken"_s);
    edtTokenUlmar = new QLineEdit(groupe);
    edtTokenUlmar->setObjectName(u"edtTokenUlmar"_s);
    edtTokenUlmar->setEchoMode(QLineEdit::Password);
    (new QVBoxLayout(groupe))->addWidget(edtTokenUlmar);
    disposition->addWidget(groupe);
    auto *bas = new QHBoxLayout;
    // The partner's logo is drawn by the theme: its ink follows the light or dark theme.
    VirtualImageUlmar = new TVirtualImage(this);
    VirtualImageUlmar->setObjectName(u"VirtualImageUlmar"_s);
    VirtualImageUlmar->setFixedSize(32, 32);
    VirtualImageUlmar->setToolTip(AdressePartenaire());
    VirtualImageUlmar->SetImageIndex(DataModuleTheme()->SVGIconImageCollection().IndexOf(u"Logo\\Ulmar"_s));
    VirtualImageUlmar->OnClick = [] { TVeyClientSuperviseur::OuvrirAdresse(AdressePartenaire()); };
    // The single argument replaces both occurrences of %1, the link target and the visible text.
    LabelUlmar = new QLabel(u"<a href=\"%1\">%1</a>"_s.arg(AdressePartenaire()), this);
    LabelUlmar->setObjectName(u"LabelUlmar"_s);
    LabelUlmar->setToolTip(AdressePartenaire());
    connect(LabelUlmar, &QLabel::linkActivated, this,
            [](const QString &Adresse) { TVeyClientSuperviseur::OuvrirAdresse(Adresse); });
    BoutonFermer = new QPushButton(u"&Fermer"_s, this);
    BoutonFermer->setObjectName(u"BoutonFermer"_s);
    BoutonValider = new QPushButton(u"Valider"_s, this);
    BoutonValider->setObjectName(u"BoutonValider"_s);
    // Enter in the token edit triggers validation.
    BoutonValider->setDefault(true);
    bas->addWidget(VirtualImageUlmar);
    bas->addWidget(LabelUlmar);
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
    // The edit is filled only when exactly one row matches the key; with no row it is left
    // untouched.
    if (query->RecordCount() != 1)
        return;
    // Once the client component accepted a token the row holds its fingerprint, which is no token: the
    // edit then keeps what it holds.
    const QString valeur = query->FieldByName(u"PC_VALEUR"_s)->AsString();
    // A fingerprint is recognised by its form alone. Shown in the masked edit, it would pass for a
    // token and be submitted as one.
    if (!JetonPartenaire::EstEmpreinte(valeur))
        edtTokenUlmar->setText(valeur);
}

// The result is that of exec: Accepted after a successful validation, Rejected after "Fermer" or
// Escape. Loading comes first because exec blocks until the dialog closes.
int TFormParamUlmarCabinet::AfficherFeuille()
{
    ChargerToken();
    return exec();
}

void TFormParamUlmarCabinet::Valider()
{
    // Calling an empty std::function would throw, hence the first test. The text is passed exactly
    // as typed, neither trimmed nor checked for being empty.
    if (FValider && FValider(edtTokenUlmar->text())) {
        accept();
        return;
    }
    QelMessageDlg::Afficher(u"Erreur lors de la validation du token."_s, mtWarning, TMsgDlgButtons{mbOK}, 0,
                            mrOk, this);
}
