/*
 * Builds a small modal-style window of labels closed by one button, and keeps a single instance of
 * it for the program. The product label starts empty, so a caller gets the window from Instance
 * and gives it the product name before showing it; the other texts are fixed when it is built.
 */
#include "ui/richtext/FormRTFAProposEditeur.h"

#include "base/Hooks.h"
#include "ui/windows/QELCreerFiches.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormRTFAProposEditeur::TFormRTFAProposEditeur()
    : TQELForm(nullptr, Qt::Dialog)
{
    setObjectName(u"FormRTFAProposEditeur"_s);
    setWindowTitle(u"A propos"_s);
    auto *principal = new QVBoxLayout(this);
    FProduit = new QLabel(this);
    FProduit->setObjectName(u"LabelProduit"_s);
    QFont grand = FProduit->font();
    // Relative to the label's own font, so the title follows the default size: 10 points become
    // 15.
    grand.setPointSizeF(grand.pointSizeF() * 1.5);
    grand.setBold(true);
    FProduit->setFont(grand);
    principal->addWidget(FProduit);
    principal->addWidget(new QLabel(u"Version "_s + QStringLiteral(QEL_VERSION_TEXT), this));
    principal->addWidget(new QLabel(u"VIMEL-TURSK"_s, this));
    principal->addWidget(new QLabel(u"Téléassistance Web"_s, this));
    auto *mention =
        new QLabel(u"Ce logiciel est protégé par les lois relatives au droit d'auteur. Toute reproduction "
                   u"ou diffusion, même partielle, sans autorisation est interdite."_s,
                   this);
    mention->setWordWrap(true);
    principal->addWidget(mention);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto *ok = new QPushButton(u"&Ok"_s, this);
    boutons->addWidget(ok);
    principal->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    resize(360, 200);
}

TFormRTFAProposEditeur *TFormRTFAProposEditeur::Instance()
{
    static TFormRTFAProposEditeur *fiche = nullptr;
    // The pointer is static and starts null, so the window put in it serves later calls too, still
    // with the last product name set.
    ObtenirCreerFiches().CreerFiche(fiche);
    return fiche;
}

void TFormRTFAProposEditeur::SetProduit(const QString &Valeur)
{
    FProduit->setText(Valeur);
}

QString TFormRTFAProposEditeur::Produit() const
{
    return FProduit->text();
}
