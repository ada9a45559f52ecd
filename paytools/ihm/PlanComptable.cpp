/*
 * Reads and writes accounts of PLAN_COMPTABLE in the payroll base it is given, and sets up the
 * memory table and the grid where they are edited. Lire gathers a chart into a hash by account
 * code; Ecrire and Supprimer send single rows back by that same code. CreerTable and
 * BrancherReprise meet on the integer field named by Reprise: the table holds it, and the grid
 * paints an image and opens a menu where it is above 0. Charger runs a loading in a wait window,
 * which Etape sets up again for a new step.
 */
#include "paytools/ihm/PlanComptable.h"

#include "base/Exception.h"
#include "core/QELPaieDatabase.h"
#include "dal/Attente.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"
#include "ui/grids/QELDbGrid.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace PlanComptable {

TPlan Lire(TQELPaieDatabase &Base, const QString &ColonneVentilation)
{
    TPlan plan;
    // A column name cannot be a bound parameter, so it is put into the text: with
    // "PLC_I_VENTILATION" the query reads PLC_CODE, PLC_LIBELLE, PLC_I_VENTILATION.
    const auto q =
        Base.CreerQuery(u"SELECT PLC_CODE, PLC_LIBELLE%1 FROM PLAN_COMPTABLE ORDER BY PLC_CODE"_s.arg(
            ColonneVentilation.isEmpty() ? QString() : u", "_s + ColonneVentilation));
    // A code met twice keeps its last row, since inserting into the hash replaces the value.
    for (; !q->Eof(); q->Next())
        plan.insert(q->FieldByName(u"PLC_CODE"_s)->AsString(),
                    {q->FieldByName(u"PLC_LIBELLE"_s)->AsString(),
                     ColonneVentilation.isEmpty() ? 0 : q->FieldByName(ColonneVentilation)->AsInteger()});
    return plan;
}

void Ecrire(TQELPaieDatabase &Base, const QString &Code, const QString &Libelle,
            const QString &ColonneVentilation, int Ventilation)
{
    const bool existe =
        Base.NbEnreg(u"SELECT PLC_CODE FROM PLAN_COMPTABLE WHERE PLC_CODE = :C"_s, {{u"C"_s, Code}}) > 0;
    const bool avecVentilation = !ColonneVentilation.isEmpty();
    // The values are bound by name, so this one list serves both statements below; V joins it
    // under the same condition that puts :V in their text.
    TValeursSQL valeurs{{u"L"_s, Libelle}, {u"C"_s, Code}};
    if (avecVentilation)
        valeurs.append({u"V"_s, Ventilation});
    if (existe)
        Base.ExecuterSQL(u"UPDATE PLAN_COMPTABLE SET PLC_LIBELLE = :L%1 WHERE PLC_CODE = :C"_s.arg(
                             avecVentilation ? u", "_s + ColonneVentilation + u" = :V"_s : QString()),
                         valeurs);
    else
        Base.ExecuterSQL(u"INSERT INTO PLAN_COMPTABLE (PLC_CODE, PLC_LIBELLE%1) VALUES (:C, :L%2)"_s.arg(
                             avecVentilation ? u", "_s + ColonneVentilation : QString(),
                             avecVentilation ? u", :V"_s : QString()),
                         valeurs);
}

void Supprimer(TQELPaieDatabase &Base, const QString &Code)
{
    Base.ExecuterSQL(u"DELETE FROM PLAN_COMPTABLE WHERE PLC_CODE = :C"_s, {{u"C"_s, Code}});
}

void CreerTable(TDataSet &Table, const QString &Reprise, const bool &Chargement)
{
    const QString code = u"PLC_CODE"_s;
    Table.CreateField<TStringField>(code, 12)->SetDisplayLabel(u"Numéro de compte"_s);
    Table.CreateField<TStringField>(u"PLC_LIBELLE"_s, 100)->SetDisplayLabel(u"Libellé du compte"_s);
    Table.CreateField<TIntegerField>(Reprise)->SetDisplayLabel(u" "_s);
    Table.AddIndex(code, code, {ixCaseInsensitive}, {}, code);
    // The flag is held by reference and read at the time of the insertion or deletion. The
    // caller's variable must therefore live as long as the table, and be true while rows are
    // loaded.
    const auto refuser = [&Chargement](TDataSet *) {
        if (!Chargement)
            throw EAbort(QString());
    };
    Table.BeforeInsert = refuser;
    Table.BeforeDelete = refuser;
}

QMenu *BrancherReprise(TQELDbGrid *Grille, TDataSet &Table, const QString &Reprise, int Colonne,
                       const std::function<void()> &Reprendre, int ColonneCompte,
                       const std::function<int()> &LongueurCompte)
{
    // The grid writes each row's stored value; the cell is painted again with what it must show.
    Grille->OnDrawColumnCell = [Grille, Colonne, ColonneCompte,
                                LongueurCompte](TQELDbGrid *, QPainter &Canvas, const QRect &Rect, int C,
                                                TField *, bool Selectionnee) {
        if (C != Colonne && (C != ColonneCompte || !LongueurCompte))
            return;
        // The handler gets no row, so the row is found from the centre of the cell being drawn.
        const QModelIndex index = Grille->indexAt(Rect.center());
        const QString texte = Grille->model()->data(index, Qt::EditRole).toString();
        Canvas.save();
        Canvas.fillRect(Rect.adjusted(1, 1, -1, -1),
                        Selectionnee ? Grille->palette().highlight() : Grille->palette().base());
        if (C == ColonneCompte) {
            Canvas.setPen(Grille->palette().color(Selectionnee ? QPalette::HighlightedText : QPalette::Text));
            const int longueur = LongueurCompte();
            // With a length of 8, "6411" is shown as "64110000"; a code already that long is shown
            // whole. The stored code keeps its own length.
            Canvas.drawText(Rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                            longueur > texte.size() ? texte.leftJustified(longueur, u'0') : texte);
        } else if (texte.toInt() > 0) {
            const int cote = std::min({16, Rect.width(), Rect.height()});
            const QPixmap image = Grille->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(cote, cote);
            Canvas.drawPixmap(Rect.center().x() - cote / 2, Rect.center().y() - cote / 2, image);
        }
        Canvas.restore();
    };
    auto *menu = new QMenu(Grille);
    menu->setObjectName(u"PopupMenuReprendre"_s);
    QObject::connect(menu->addAction(u"Reprendre le libellé d'origine"_s), &QAction::triggered, Grille,
                     Reprendre);
    // The value tested is that of the table's current record, not of the clicked index: the grid
    // must have moved the table to the clicked row by then.
    QObject::connect(Grille, &QAbstractItemView::clicked, menu,
                     [&Table, Reprise, Colonne, menu](const QModelIndex &I) {
                         if (I.column() == Colonne && Table.FieldByName(Reprise)->AsInteger() > 0)
                             menu->popup(QCursor::pos());
                     });
    return menu;
}

void Charger(const QString &Texte, const std::function<void(TAttente *Sender)> &Traitement)
{
    TAttente attente(Texte);
    attente.SetTitre(u"Patientez"_s);
    attente.SurTraitement = Traitement;
    attente.Executer();
}

void Etape(TAttente *Sender, const QString &Texte, qsizetype Maximum)
{
    if (!Sender)
        return;
    Sender->SetTexte(Texte);
    Sender->SetValeurMax(int(Maximum));
    Sender->SetPosition(0);
}

} // namespace PlanComptable
