#include "ui/grids/FormAjoutEnreg.h"

#include "base/QELChaine.h"
#include "ui/buttons/XPBitBtn.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormAjoutEnreg::TFormAjoutEnreg(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(u"Ajouter"_s);
    auto *disposition = new QVBoxLayout(this);
    LabelClePrimaire = new QLabel(this);
    LabelClePrimaire->setObjectName(u"LabelClePrimaire"_s);
    disposition->addWidget(LabelClePrimaire);
    MaskEditClePrimaire = new QLineEdit(this);
    MaskEditClePrimaire->setObjectName(u"MaskEditClePrimaire"_s);
    QPalette palette = MaskEditClePrimaire->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 128));
    MaskEditClePrimaire->setPalette(palette);
    MaskEditClePrimaire->installEventFilter(this);
    LabelClePrimaire->setBuddy(MaskEditClePrimaire);
    disposition->addWidget(MaskEditClePrimaire);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    BoutonOK = new TXPBitBtn(u"&OK"_s, this);
    BoutonOK->setDefault(true);
    BoutonOK->setEnabled(false);
    BoutonAnnuler = new TXPBitBtn(u"A&nnuler"_s, this);
    bas->addWidget(BoutonOK);
    bas->addWidget(BoutonAnnuler);
    disposition->addLayout(bas);
    connect(BoutonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(MaskEditClePrimaire, &QLineEdit::textChanged, this,
            [this](const QString &Texte) { BoutonOK->setEnabled(!Texte.trimmed().isEmpty()); });
}

void TFormAjoutEnreg::DoShow()
{
    TQELForm::DoShow();
    MaskEditClePrimaire->setText(FCode);
    BoutonOK->setEnabled(!FCode.trimmed().isEmpty());
    MaskEditClePrimaire->setFocus();
    MaskEditClePrimaire->selectAll();
}

bool TFormAjoutEnreg::eventFilter(QObject *Objet, QEvent *Evenement)
{
    if (Objet != MaskEditClePrimaire || Evenement->type() != QEvent::KeyPress)
        return TQELForm::eventFilter(Objet, Evenement);
    auto *touche = static_cast<QKeyEvent *>(Evenement);
    const QString texte = touche->text();
    // Keys without a printable character (moves, deletion, shortcuts) keep their ordinary work.
    if (texte.size() != 1 || (texte.at(0).unicode() < 0x20 && texte.at(0).unicode() != 0x08) ||
        (touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TQELForm::eventFilter(Objet, Evenement);
    QChar cle = texte.at(0);
    if (OnKeyPress) {
        OnKeyPress(cle);
    } else if (cle == u' ') {
        cle = u'_';
    } else {
        QELChaine::CaracteresCodeAutorise(cle, FCarDiese, false);
    }
    if (cle.isNull())
        return true;
    if (cle == texte.at(0))
        return false;
    MaskEditClePrimaire->insert(QString(cle));
    return true;
}
