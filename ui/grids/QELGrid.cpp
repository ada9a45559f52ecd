/*
 * Draws the sort arrow in a column title and copies a DB grid's records to the clipboard as
 * tab-separated text. For the arrow, AfficherIconeColonneTrie finds the title and direction for
 * either kind of grid, then AjouterImageTitre works out the cell, checks the room and paints. The
 * copy first collects the fields, titles and selected record numbers, and only then moves the
 * dataset's own cursor from record to record. With CurseurStatic, a scope guard switches the
 * display back on and returns to the starting record, however the copy ends.
 */
#include "ui/grids/QELGrid.h"

#include "base/QELFormater.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsTheme.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/grids/QELCustomStringGrid.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/grids/QELDessiner.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace QELGrid {

namespace {

bool FinitParMarqueur(const QString &Titre)
{
    // Only the very last character counts: a title with a blank after its marker is unmarked, and
    // so is an empty one.
    return Titre.endsWith(u'>') || Titre.endsWith(u'<');
}

// One value of the copy, on one line and without double quotes.
QString ValeurCopiee(TField *F)
{
    QString v;
    switch (F->DataType()) {
    case ftBoolean:
        v = F->AsBoolean() ? u"O"_s : u"N"_s;
        break;
    case ftDate:
    case ftDateTime:
        // The zero date means "no date"; a time of day has no date to lose.
        v = (F->IsNull() || F->AsDateTime() == 0) ? QString() : F->Text();
        break;
    case ftCurrency:
        v = QELFormater::Nombre(F->AsFloat(), atcMonnetaire);
        break;
    default:
        v = F->Text();
        break;
    }
    // Every line break, whatever its form, would split the record's line.
    v.replace(u"\r\n"_s, u" "_s);
    // Comes after the CR LF replacement, so a CR LF pair yields one blank and not two.
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    v.replace(u'\t', u' ');
    v.remove(u'"');
    return v;
}

} // namespace

void AfficherIconeColonneTrie(QAbstractItemView *Grid, QPainter &Canvas, int ACol, bool ColonneTitreEnCours,
                              const QString &SensTri)
{
    QString titre;
    int image = -1;
    if (auto *db = qobject_cast<TQELDbGrid *>(Grid)) {
        titre = db->Modele().TitreColonne(ACol);
        if (!FinitParMarqueur(titre))
            return;
        image = titre.endsWith(u'>') ? 0 : 1;
        // Without its marker ("Nom >" becomes "Nom"), the title makes AjouterImageTitre add the
        // icon alone, without writing the text again, and the marker takes no part in the width.
        titre = titre.chopped(1).trimmed();
    } else if (auto *sg = qobject_cast<TQELCustomStringGrid *>(Grid)) {
        titre = sg->Cells(ACol, 0);
        // Any SensTri other than ">" counts as descending, an empty one included.
        image = SensTri == u">"_s ? 0 : 1;
    } else {
        return;
    }
    AjouterImageTitre(Grid, Canvas, ACol, image, titre, false, ColonneTitreEnCours);
}

void AjouterImageTitre(QAbstractItemView *Grid, QPainter &Canvas, int ACol, int NumImage,
                       const QString &Titre, bool ContourOmbre, bool ColTitreEnCours)
{
    QRect rect;
    TAlignment alignement = taLeftJustify;
    TColor couleurFixe = clBtnFace;
    // A null Grid gets this far without harm: both casts below then fail and the routine returns.
    const QFont police = Grid ? Grid->font() : QFont();
    const QFontMetrics mesures(police);
    if (auto *db = qobject_cast<TQELDbGrid *>(Grid)) {
        if (ACol < 0 || ACol >= db->Colonnes().size())
            return;
        const QHeaderView *entete = db->horizontalHeader();
        // The section's viewport position follows horizontal scrolling, and y starts at 0 because
        // the header is its own drawing surface.
        rect = QRect(entete->sectionViewportPosition(ACol), 0, entete->sectionSize(ACol), entete->height());
        alignement = db->Colonnes().at(ACol).AlignementTitre;
        couleurFixe = db->FixedColor();
    } else if (auto *sg = qobject_cast<TQELCustomStringGrid *>(Grid)) {
        rect = sg->CellRect(ACol, 0);
        if (rect.isEmpty())
            return;
        couleurFixe = sg->FixedColor();
        // Brings the cell to the font height plus 4, about its middle. With a font 14 high in a
        // row of 24, dy is -3, so 3 pixels go at top and bottom and 18 remain; Texte's offset of 2
        // then centres the line.
        const int dy = (mesures.height() - rect.height()) / 2 + 2;
        rect.adjust(4, -dy, -4, dy);
    } else {
        return;
    }

    // A title still carrying its marker shows without it.
    const bool marque = FinitParMarqueur(Titre);
    const QString affiche = marque ? Titre.chopped(1).trimmed() : Titre;
    const int largeurTexte = mesures.horizontalAdvance(affiche);
    // A title 40 pixels wide needs a cell of 62 pixels, or 58 when ColTitreEnCours is set. A blank
    // title skips the test, so its icon is drawn in a cell of any width.
    if (!Titre.trimmed().isEmpty() && rect.width() < largeurTexte + 18 + (ColTitreEnCours ? 0 : 4))
        return;

    Canvas.save();
    // Texte fills the cell with the brush before writing, which wipes the old title and its
    // marker; the brush must therefore be the fixed-cell background.
    if (marque) {
        const TColor fond = QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcFixe, couleurFixe);
        Canvas.setBrush(Couleurs::VersQColor(Couleurs::ColorToRGB(fond)));
        Canvas.setFont(police);
        QELDessiner::Texte(Canvas, rect, affiche, police.bold(), alignement, clDefault, false, false);
    }

    const std::vector<QImage> &images = ImagesTri();
    // An index outside the loaded images, not just a negative one, draws no icon, but the title
    // and frame are still handled.
    if (NumImage >= 0 && NumImage < int(images.size())) {
        const QImage &img = images.at(size_t(NumImage));
        // The icon follows the text by 4 pixels, except on right-aligned titles, where it sits
        // against the cell's right edge. In a cell 100 wide from 0 with a 40 pixel title, x is 44
        // on the left and 74 when centred.
        int x = rect.left() + largeurTexte + 4;
        if (alignement == taRightJustify)
            x = rect.left() + rect.width() - img.width();
        else if (alignement == taCenter)
            x = rect.left() + rect.width() / 2 + largeurTexte / 2 + 4;
        Canvas.drawImage(QPoint(x, rect.top()), img);
    }

    if (ContourOmbre) {
        const QPoint hg = rect.topLeft(), hd = rect.topRight(), bg = rect.bottomLeft(),
                     bd = rect.bottomRight();
        // White on the left and top and a darker tone on the right and bottom give the raised
        // look.
        Canvas.setPen(Qt::white);
        Canvas.drawLine(bg, hg);
        Canvas.drawLine(hg, hd);
        Canvas.setPen(QColor(172, 168, 153));
        Canvas.drawLine(hd, bd);
        Canvas.drawLine(bd, bg);
    }
    Canvas.restore();
}

void CopierDBGridDansClipBoard(TQELDbGrid *DBGrid, bool CurseurStatic)
{
    if (!DBGrid)
        return;
    TDataSet *ds = DBGrid->DataSet();
    if (!ds)
        return;
    const TQELDataSetModel &modele = DBGrid->Modele();

    // The fields of the columns, each kept when the first column showing it is visible.
    QList<TField *> champs;
    // Filled in step with champs, so each title stands above the values of its own field; columns
    // without a field are left out of both.
    QStringList titres;
    for (int c = 0; c < modele.columnCount(); ++c) {
        TField *f = modele.Champ(c);
        if (!f)
            continue;
        const int premiere = modele.ColonneDuChamp(f->FieldName());
        if (premiere < 0 || !modele.Colonnes().at(premiere).Visible)
            continue;
        champs << f;
        titres << modele.TitreColonne(premiere);
    }

    // The selected records, taken before anything moves.
    QList<int> enregistrements;
    if (DBGrid->Options().Contains(dgMultiSelect) && DBGrid->selectionModel()) {
        // The selection lists cells, so a row selected across several columns comes up several
        // times and is kept once.
        QList<int> lignes;
        for (const QModelIndex &i : DBGrid->selectionModel()->selectedIndexes())
            if (!lignes.contains(i.row()))
                lignes << i.row();
        // The selection follows the order of the user's clicks; sorting restores the order shown
        // in the grid.
        std::sort(lignes.begin(), lignes.end());
        if (lignes.size() > 1)
            for (int l : std::as_const(lignes))
                if (const int n = modele.NumeroEnregistrement(l); n > 0)
                    enregistrements << n;
    }

    TBookmark marque = 0;
    if (CurseurStatic) {
        // The bookmark must be taken before the loops below move the cursor.
        marque = ds->GetBookmark();
        ds->DisableControls();
        DBGrid->setUpdatesEnabled(false);
    }
    const auto remise = qScopeGuard([&] {
        if (!CurseurStatic)
            return;
        DBGrid->setUpdatesEnabled(true);
        ds->EnableControls();
        // An exception leaving the guard's destructor would end the program, so a failed return to
        // the record is swallowed here.
        try {
            if (marque != 0 && ds->BookmarkValid(marque))
                ds->GotoBookmark(marque);
        } catch (const Exception &) {
            // The record moved out of reach: the cursor stays where the copy left it.
        }
    });

    QString texte;
    const auto ajouterLigne = [&](const QStringList &valeurs) {
        texte += valeurs.join(u'\t');
        texte += u"\r\n"_s;
    };
    const auto ajouterEnregistrement = [&] {
        QStringList valeurs;
        for (TField *f : std::as_const(champs))
            valeurs << ValeurCopiee(f);
        ajouterLigne(valeurs);
    };
    if (DBGrid->Options().Contains(dgTitles))
        ajouterLigne(titres);
    // Tests the numbers actually found, not the rows selected: if fewer than two rows gave a
    // record number, every record is copied.
    if (enregistrements.size() > 1) {
        for (int n : std::as_const(enregistrements)) {
            ds->SetRecNo(n);
            // A record that could not be reached is left out, rather than copying whichever one
            // the cursor stopped on.
            if (ds->RecNo() == n)
                ajouterEnregistrement();
        }
    } else {
        for (ds->First(); !ds->Eof(); ds->Next())
            ajouterEnregistrement();
    }
    texte.remove(QChar(u'\0'));
    QGuiApplication::clipboard()->setText(texte);
}

} // namespace QELGrid
