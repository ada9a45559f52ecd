#include "dsn/declaration/FormDetailDsn.h"

#include "base/Exception.h"
#include "model/base/QelListe.h"
#include "model/entities/DsnControle.h"

using namespace Qt::StringLiterals;

TFormDetailDsn::TFormDetailDsn(QWidget *Parent)
    : TFicheQel(Parent)
{
    setObjectName(u"FormDetailDsn"_s);
    setWindowTitle(u"Déclaration"_s);
}

TFormDetailDsn::~TFormDetailDsn() = default;

int TFormDetailDsn::AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool Modale)
{
    if (!Dsn)
        throw Exception(u"La déclaration à afficher n'est pas renseignée !"_s);
    FCache = Cache;
    FDsn = Dsn;
    FEstModale = Modale;
    if (Modale)
        return exec();
    show();
    return 0;
}

void TFormDetailDsn::showEvent(QShowEvent *Event)
{
    TFicheQel::showEvent(Event);
}

void TFormDetailDsn::closeEvent(QCloseEvent *Event)
{
    TFicheQel::closeEvent(Event);
}

void TFormDetailDsn::reject()
{
    TFicheQel::reject();
}

bool TFormDetailDsn::eventFilter(QObject *Objet, QEvent *Event)
{
    return TFicheQel::eventFilter(Objet, Event);
}
