#include "dsn/cadres/FrameDsn.h"

#include "dsn/cadres/AdapterListeEntites.h"
#include "model/entities/Declaration.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormChoixListe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>

using namespace Qt::StringLiterals;

TFrameDsn::TFrameDsn(QWidget *Parent)
    : QFrame(Parent)
{}

TFrameDsn::~TFrameDsn() = default;

bool TFrameDsn::EstLectureSeule(const TDsnDossier *Dsn)
{
    return !Dsn || Dsn->Etat() != EtatModifiable;
}

void TFrameDsn::ChargerDeclaration(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    FCache = Cache;
    FDsn = Dsn;
    FLectureSeule = EstLectureSeule(Dsn);
    if (FBoutonAnnuler)
        FBoutonAnnuler->setVisible(!FLectureSeule);
}

void TFrameDsn::ReinitialiserCouleurs()
{
    const QColor couleur = QApplication::palette().color(QPalette::WindowText);
    auto remettre = [&couleur](QWidget *w) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, couleur);
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
        w->setPalette(p);
    };
    for (QLabel *l : findChildren<QLabel *>())
        remettre(l);
    for (QCheckBox *c : findChildren<QCheckBox *>())
        remettre(c);
}

QWidget *TFrameDsn::TrouverControle(const QString &Nom) const
{
    if (Nom.isEmpty())
        return nullptr;
    for (QWidget *w : findChildren<QWidget *>())
        if (w->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

TAdapterListeEntites *TFrameDsn::TrouverListe(const QString &Nom) const
{
    if (Nom.isEmpty())
        return nullptr;
    for (TAdapterListeEntites *a : findChildren<TAdapterListeEntites *>())
        if (a->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

bool TFrameDsn::PositionnerListe(const QString &NomListe, qint64 Id)
{
    TAdapterListeEntites *adapter = TrouverListe(NomListe);
    if (!adapter)
        return false;
    adapter->Locate(Id);
    return true;
}

bool TFrameDsn::ChoisirDansListe(const QStringList &Lignes, QString &Code, bool MasquerValeur)
{
    TFormChoixListe fenetre(QApplication::activeWindow());
    fenetre.setWindowTitle(u"Sélectionner"_s);
    if (fenetre.AfficherFeuille(Lignes, MasquerValeur) != 1 || fenetre.Valeur().isEmpty())
        return false;
    Code = fenetre.Valeur();
    return true;
}

void TFrameDsn::AnnulerSaisie()
{
    if (FDsn)
        Recharger();
}

TXPBitBtn *TFrameDsn::CreerBoutonAnnuler(QWidget *Parent, const QString &Hint)
{
    FBoutonAnnuler = new TXPBitBtn(u"Annuler"_s, Parent);
    FBoutonAnnuler->setObjectName(u"XPBitBtnAnnulerSaisie"_s);
    FBoutonAnnuler->setToolTip(Hint);
    connect(FBoutonAnnuler, &QAbstractButton::clicked, this, &TFrameDsn::AnnulerSaisie);
    return FBoutonAnnuler;
}

void TFrameDsn::MettreAJourBoutons(TAdapterListeEntites *Adapter, bool LectureSeule, QAbstractButton *Ajouter,
                                   QAbstractButton *Supprimer, QAction *ActionAjouter,
                                   QAction *ActionSupprimer)
{
    const bool supprimer = !LectureSeule && Adapter && Adapter->Current();
    const QString hint = Adapter ? Adapter->HintSuppression() : u"Supprimer"_s;
    if (Ajouter)
        Ajouter->setEnabled(!LectureSeule);
    if (ActionAjouter)
        ActionAjouter->setEnabled(!LectureSeule);
    if (Supprimer) {
        Supprimer->setEnabled(supprimer);
        Supprimer->setToolTip(hint);
        Supprimer->setText(hint);
    }
    if (ActionSupprimer) {
        ActionSupprimer->setEnabled(supprimer);
        ActionSupprimer->setText(hint);
    }
}
