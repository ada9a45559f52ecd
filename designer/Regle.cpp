/*
 * Draws a centimetre ruler and provides the portrait or landscape dialog. The ruler keeps a
 * position in centimetres, an orientation and a background colour; its setters store a value and
 * request a repaint, and paintEvent derives tick and marker pixels from the screen resolution each
 * time. The same drawing code serves both orientations by swapping the axes.
 */
#include "designer/Regle.h"

#include "templates/UtilsEditeur.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

TRegle::TRegle(QWidget *Parent)
    : QWidget(Parent)
{
    resize(250, 20);
}

// An unchanged value returns early, which spares a repaint. The value is stored unclamped;
// PositionMarque limits it for display.
void TRegle::SetPosition(float Valeur)
{
    if (Valeur == FCentimetres)
        return;
    FCentimetres = Valeur;
    update();
}

void TRegle::SetDirection(TRegleOrientation Valeur)
{
    FOrientation = Valeur;
    update();
}

void TRegle::SetCouleurDeFond(const QColor &Valeur)
{
    FFond = Valeur;
    update();
}

// The extent along the graduated axis; the other dimension sets the length of the ticks.
int TRegle::Longueur() const
{
    return FOrientation == TRegleOrientation::roHorizontale ? width() : height();
}

// Index counts half-centimetres, and 5.08 is the number of them in an inch. At 96 pixels per inch,
// index 2 (1 cm) gives 96 * 2 / 5.08 = 37.8 before rounding.
int TRegle::PositionGraduation(int Index)
{
    return UtilsEditeur::Arrondi(UtilsEditeur::ResolutionEcran() * Index / 5.08);
}

// Rounds the length to whole centimetres, then doubles it, so the count is even and the last tick
// is a numbered one. At 96 pixels per inch, 250 pixels are 6.6 cm before rounding.
int TRegle::NombreGraduations() const
{
    return 2 * UtilsEditeur::Arrondi(double(Longueur()) / UtilsEditeur::ResolutionEcran() * 2.54);
}

// Halving before the rounding and doubling after it puts the marker on an even pixel. Results
// below 1 become 2, and those at or past the end become the length minus 2, so the marker stays
// visible at either end.
int TRegle::PositionMarque() const
{
    int c = 2 * UtilsEditeur::Arrondi(UtilsEditeur::ResolutionEcran() * FCentimetres / 5.08);
    if (c < 1)
        c = 2;
    else if (c >= Longueur())
        c = Longueur() - 2;
    return c;
}

void TRegle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(FFond);
    p.drawRect(0, 0, width() - 1, height() - 1);
    QFont police(u"Liberation Sans"_s);
    police.setPixelSize(8);
    p.setFont(police);
    const bool horizontale = FOrientation == TRegleOrientation::roHorizontale;
    const int largeur = horizontale ? height() : width();
    p.drawText(QRect(2, 2, 20, 10), Qt::AlignLeft | Qt::AlignTop, u"0"_s);
    for (int i = 1; i <= NombreGraduations(); ++i) {
        const int pos = PositionGraduation(i);
        int trait = largeur / 2;
        // Even ticks are whole centimetres: they cross the full ruler and carry a number, so tick
        // 6 is labelled 3. Odd ticks stop halfway.
        if (i % 2 == 0) {
            trait = largeur;
            const QString nombre = QString::number(i / 2);
            if (horizontale)
                p.drawText(QRect(pos + 2, 2, 20, 10), Qt::AlignLeft | Qt::AlignTop, nombre);
            else
                p.drawText(QRect(2, pos + 2, 20, 10), Qt::AlignLeft | Qt::AlignTop, nombre);
        }
        if (horizontale)
            p.drawLine(pos, 0, pos, trait);
        else
            p.drawLine(0, pos, trait, pos);
    }
    // Drawn last so that the marker lies over the ticks and numbers.
    p.setPen(QPen(Qt::red, 2));
    const int c = PositionMarque();
    if (horizontale)
        p.drawLine(c, 2, c, height() - 2);
    else
        p.drawLine(2, c, width() - 2, c);
}

TFormOrientation::TFormOrientation(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormOrientation"_s);
    setWindowTitle(u"Orientation"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *groupe = new QGroupBox(this);
    groupe->setObjectName(u"RadioGroupOrientation"_s);
    auto *lignes = new QHBoxLayout(groupe);
    FPortrait = new QRadioButton(u"Portrait"_s, groupe);
    FPaysage = new QRadioButton(u"Paysage"_s, groupe);
    lignes->addWidget(FPortrait);
    lignes->addWidget(FPaysage);
    // A choice exists from the start, so GetOrientation has a defined answer even if the user
    // touches nothing.
    FPortrait->setChecked(true);
    disposition->addWidget(groupe);
    auto *boutons = new QDialogButtonBox(this);
    QPushButton *ok = boutons->addButton(u"&Ok"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"BitBtnOk"_s);
    ok->setDefault(true);
    boutons->addButton(u"&Annuler"_s, QDialogButtonBox::RejectRole)->setObjectName(u"BitBtnAnnuler"_s);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    disposition->addWidget(boutons);
}

int TFormOrientation::GetOrientation() const
{
    return FPaysage->isChecked() ? 1 : 0;
}

// Any value other than 1 selects portrait. Checking one radio button unchecks its sibling in the
// same group box.
void TFormOrientation::SetOrientation(int Valeur)
{
    (Valeur == 1 ? FPaysage : FPortrait)->setChecked(true);
}
