/*
 * Lists the reports in a grid, one row each, and shows the current row's report in the panel
 * below. Afficher fills the grid through Lier, then runs the modal loop; from then on clicks, keys
 * and the wheel all change the current cell, whose signal leads to ChangerCourant. Grid rows and
 * FListe keep the same order, so a row number is also an index in the list. The reports are not
 * owned and must outlive the window, because its destructor still calls the current one.
 */
#include "dsn/ihm/FormLectureCRMs.h"

#include "base/Conversions.h"
#include "dsn/ihm/CRM.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

struct TLien
{
    QString Lib;
    int Larg;
};

// Titles and widths in the order of the texts built in Lier; moving a column means changing both,
// as well as the centred columns 4 and 5.
const TLien Colonnes[] = {{u"Nature"_s, 200},      {u"OPS"_s, 150},         {u"Code OPS"_s, 150},
                          {u"Délégataire"_s, 150}, {u"Publication"_s, 130}, {u"Production"_s, 130}};

QString TexteDate(TDateTime Date)
{
    // A zero date stands for no date and leaves the cell empty.
    return Date == 0 ? QString() : Conversions::DateTimeToStr(Date);
}

} // namespace

TFormLectureCRMs::TFormLectureCRMs(QWidget *Owner)
    : TFicheBDD(Owner)
{
    setObjectName(u"FormLectureCRMs"_s);
    setWindowTitle(u"Lecture des CRMs"_s);
    setMinimumWidth(1000);
    auto *disposition = new QVBoxLayout(this);
    FSplitter = new QSplitter(Qt::Vertical, this);
    disposition->addWidget(FSplitter);

    FPanelTop = new QWidget(FSplitter);
    FPanelTop->setObjectName(u"AdvPanelTop"_s);
    auto *haut = new QVBoxLayout(FPanelTop);
    FGroupe = new QGroupBox(u"CRMs"_s, FPanelTop);
    haut->addWidget(FGroupe);
    auto *dansGroupe = new QVBoxLayout(FGroupe);
    FGrille = new QTableWidget(0, int(std::size(Colonnes)), FGroupe);
    FGrille->setObjectName(u"AdvStringGridCRMs"_s);
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrille->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrille->setContextMenuPolicy(Qt::PreventContextMenu);
    FGrille->verticalHeader()->hide();
    for (int c = 0; c < int(std::size(Colonnes)); ++c) {
        FGrille->setHorizontalHeaderItem(c, new QTableWidgetItem(Colonnes[c].Lib));
        FGrille->setColumnWidth(c, Colonnes[c].Larg);
    }
    // Wheel events are delivered to the viewport of a scroll area, so a filter on the grid itself
    // would not see them.
    FGrille->viewport()->installEventFilter(this);
    dansGroupe->addWidget(FGrille);

    FPanelCRM = new QWidget(FSplitter);
    FPanelCRM->setObjectName(u"AdvPanelCRM"_s);
    FPanelCRM->setMinimumHeight(250);

    connect(FGrille, &QTableWidget::currentCellChanged, this,
            [this](int Ligne, int, int LignePrecedente, int) {
                // The signal also fires when only the column changes; without this test the report
                // would be rebuilt for a move within its row.
                if (Ligne != LignePrecedente)
                    ChangerCourant(Ligne);
            });
}

TFormLectureCRMs::~TFormLectureCRMs()
{
    // Deletes the frame while the panel holding it still exists.
    if (FCRMCourant)
        FCRMCourant->Masquer();
}

void TFormLectureCRMs::Lier(const QList<TCRMBase *> &ListeCRMs)
{
    FListe = ListeCRMs;
    // Filling must not trigger ChangerCourant, so the first report is shown by the explicit call
    // below. That call also covers a second list, for which row 0 may already be current and no
    // change would be signalled.
    const QSignalBlocker bloque(FGrille);
    FGrille->setRowCount(int(FListe.size()));
    for (int l = 0; l < FListe.size(); ++l) {
        const TCRMBase &crm = *FListe.at(l);
        const QStringList textes = {crm.LibNature(),
                                    crm.LibOPS(),
                                    crm.CodeOPS(),
                                    crm.Delegataire(),
                                    TexteDate(crm.DateHeurePublication()),
                                    TexteDate(crm.DateHeureProduction())};
        for (int c = 0; c < textes.size(); ++c) {
            auto *item = new QTableWidgetItem(textes.at(c));
            if (c == 4 || c == 5)
                item->setTextAlignment(Qt::AlignCenter);
            FGrille->setItem(l, c, item);
        }
    }
    if (!FListe.isEmpty()) {
        FGrille->setCurrentCell(0, 0);
        ChangerCourant(0);
    }
}

int TFormLectureCRMs::Afficher(const QList<TCRMBase *> &ListeCRMs, const QString &Titre)
{
    if (ListeCRMs.isEmpty())
        return 3;
    // The first report is loaded before the window opens, so an error in it is announced first.
    Lier(ListeCRMs);
    setWindowTitle(Titre);
    return exec();
}

void TFormLectureCRMs::ChangerCourant(int Ligne)
{
    // Hiding deletes the old frame, so the panel never stacks two reports.
    if (FCRMCourant)
        FCRMCourant->Masquer();
    // Row -1, when the grid has no current cell, gives nullptr and leaves the panel empty.
    FCRMCourant = (Ligne >= 0 && Ligne < FListe.size()) ? FListe.at(Ligne) : nullptr;
    if (!FCRMCourant)
        return;
    try {
        FCRMCourant->Afficher(FPanelCRM);
    } catch (const Exception &e) {
        // The report stays marked as read and shows no text; the user is told why.
        QelMessageDlg::Afficher(e.Message(), mtError, {mbOK}, 0, mrOk, this);
    }
}

bool TFormLectureCRMs::eventFilter(QObject *Objet, QEvent *Evenement)
{
    if (Objet == FGrille->viewport() && Evenement->type() == QEvent::Wheel) {
        const int pas = static_cast<QWheelEvent *>(Evenement)->angleDelta().y();
        // The wheel moves the current row instead of scrolling: a delta of -120 on row 2 goes to
        // row 3, +120 to row 1, and a purely horizontal move stays on row 2. The size of the delta
        // does not count.
        const int ligne = FGrille->currentRow() + (pas < 0 ? 1 : pas > 0 ? -1 : 0);
        if (ligne >= 0 && ligne < FGrille->rowCount())
            FGrille->setCurrentCell(ligne, qMax(0, FGrille->currentColumn()));
        // The event is consumed even at either end of the list, so the grid does not scroll as
        // well.
        return true;
    }
    return TFicheBDD::eventFilter(Objet, Evenement);
}

void TFormLectureCRMs::showEvent(QShowEvent *Evenement)
{
    TFicheBDD::showEvent(Evenement);
    // The arrow keys can then browse the reports at once.
    FGrille->setFocus();
}
