#include "dsn/declaration/ImagesDsn.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace ImagesDsn {

namespace {

QHash<int, QIcon> &Icones()
{
    static QHash<int, QIcon> icones;
    return icones;
}

// A standard picture of the style, or a coloured disc with a letter when the style has none fit.
QIcon Pastille(const QColor &Couleur, QChar Lettre)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setBrush(Couleur);
    peintre.setPen(Qt::NoPen);
    peintre.drawEllipse(1, 1, 14, 14);
    peintre.setPen(Qt::white);
    QFont f = peintre.font();
    f.setPixelSize(10);
    f.setBold(true);
    peintre.setFont(f);
    peintre.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(Lettre));
    return QIcon(p);
}

} // namespace

void Initialiser()
{
    QHash<int, QIcon> &icones = Icones();
    if (!icones.isEmpty() || !qApp)
        return;
    QStyle *style = QApplication::style();
    icones.insert(0, style->standardIcon(QStyle::SP_DirHomeIcon));         // company
    icones.insert(1, style->standardIcon(QStyle::SP_DirIcon));             // establishment
    icones.insert(2, Pastille(QColor(0, 120, 215), u'S'));                 // employee
    icones.insert(3, Pastille(QColor(128, 128, 128), u'C'));               // ended contract
    icones.insert(4, Pastille(QColor(0, 150, 80), u'C'));                  // contract
    icones.insert(5, Pastille(QColor(200, 120, 0), u'A'));                 // work stoppage
    icones.insert(6, Pastille(QColor(200, 0, 0), u'C'));                   // excluded contract
    icones.insert(7, Pastille(QColor(90, 60, 160), u'R'));                 // complementary retirement
    icones.insert(8, Pastille(QColor(30, 90, 170), u'U'));                 // contribution slip
    icones.insert(9, Pastille(QColor(0, 140, 140), u'V'));                 // payment
    icones.insert(10, style->standardIcon(QStyle::SP_FileDialogInfoView)); // the norm's document
    icones.insert(11, Pastille(QColor(110, 110, 110), u'D'));              // recipients
    icones.insert(12, Pastille(QColor(60, 130, 60), u'M'));                // farm fund
    icones.insert(13, Pastille(QColor(170, 110, 40), u'P'));               // paid leave fund
    icones.insert(14, Pastille(QColor(40, 100, 150), u'E'));               // employment
    icones.insert(15, Pastille(QColor(120, 90, 30), u'O'));                // payments to organisms
    icones.insert(16, Pastille(QColor(150, 60, 110), u'P'));               // provident organism
    icones.insert(17, Pastille(QColor(150, 60, 110), u'O'));               // protection organisms
    icones.insert(18, Pastille(QColor(80, 80, 160), u'@'));                // contacts
    icones.insert(19, Pastille(QColor(160, 40, 40), u'F'));                // fiscal data
    icones.insert(20, Pastille(QColor(80, 120, 160), u'T'));               // employee's other blocks
    icones.insert(21, Pastille(QColor(120, 120, 40), u'H'));               // fees
    icones.insert(38, style->standardIcon(QStyle::SP_MessageBoxWarning));  // a line in error
    icones.insert(51, Pastille(QColor(200, 120, 0), u'L'));                // stoppage list
}

QIcon Icone(int Index)
{
    Initialiser();
    return Icones().value(Index);
}

} // namespace ImagesDsn
