/*
 * Fills a list window with messages and reports whether the user chose to continue.
 * AfficherListeErreurs sets the caption, buttons and frame texts, adds the lines, then hands over
 * to AfficherFeuille, which runs the dialog or, under a macro, copies the lines to the report. A
 * double click passes the row to OuvrirLien, which looks it up in the window's own link table and
 * calls the process-wide opener or, if none is set, the default one. Printing reads the lines back
 * from the list widget.
 */
#include "ui/messages/FormErreurs.h"

#include "base/QELExecuter.h"
#include "base/QELLog.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/macro/EtatMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A link the program may open: an http(s) address or an existing document; a program is never run
// from a message list.
void OuvrirLienParDefaut(const QString &Lien)
{
    // A path such as C:/notes.txt parses with the scheme "c", so it is not taken for a web address
    // and the file test below decides.
    const QUrl adresse(Lien);
    const QString schema = adresse.scheme().toLower();
    const bool web = (schema == u"http"_s || schema == u"https"_s) && adresse.isValid();
    const QFileInfo fichier(Lien);
    if (web || (fichier.isFile() && !fichier.isExecutable())) {
        QELExecuter::LancePrg(Lien, QString(), false);
        return;
    }
    QELLog::Signaler(u"TFormErreurs : le lien \"%1\" ne peut être ouvert"_s.arg(Lien));
}

// The local static is created empty at first use, and an empty function stands for
// OuvrirLienParDefaut. DefinirOuvrirLien assigns through the returned reference.
TFormErreurs::TOuvrirLien &OuvrirLienCourant()
{
    static TFormErreurs::TOuvrirLien ouvrir;
    return ouvrir;
}

} // namespace

TFormErreurs::TFormErreurs(QWidget *Parent)
    : TQELForm(Parent, Qt::Dialog)
{
    setObjectName(u"FormErreurs"_s);
    setWindowTitle(u"Contrôles"_s);
    resize(560, 360);
    auto *disposition = new QVBoxLayout(this);
    ListBoxErreurs = new QListWidget(this);
    ListBoxErreurs->setObjectName(u"ListBoxErreurs"_s);
    ListBoxErreurs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    disposition->addWidget(ListBoxErreurs);

    auto *boutons = new QHBoxLayout;
    BitBtnImprimer = new TXPBitBtn(u"&Imprimer..."_s, this);
    BitBtnImprimer->setObjectName(u"BitBtnImprimer"_s);
    BitBtnContinuer = new TXPBitBtn(u"&Continuer"_s, this);
    BitBtnContinuer->setObjectName(u"BitBtnContinuer"_s);
    BitBtnContinuer->setDefault(true);
    BitBtnFermer = new TXPBitBtn(u"&Fermer"_s, this);
    BitBtnFermer->setObjectName(u"BitBtnFermer"_s);
    boutons->addWidget(BitBtnImprimer);
    boutons->addStretch();
    boutons->addWidget(BitBtnContinuer);
    boutons->addWidget(BitBtnFermer);
    disposition->addLayout(boutons);

    QRTexte.SetTitre(u"Edition"_s);
    // Uses BitBtnContinuer and BitBtnFermer, so it must come after their creation.
    SetBoutonContinuer(false);

    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormErreurs::Imprimer);
    connect(BitBtnContinuer, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBoxErreurs, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *Item) { OuvrirLien(ListBoxErreurs->row(Item)); });
}

void TFormErreurs::SetBoutonContinuer(bool Valeur)
{
    FBoutonContinuer = Valeur;
    BitBtnContinuer->setVisible(Valeur);
    BitBtnFermer->setText(Valeur ? u"A&nnuler"_s : u"&Fermer"_s);
}

// A null pointer keeps the links already held, while an empty map clears them. The keys are list
// rows, counted from 0.
void TFormErreurs::AlimenterDictionnaireLienErreur(const QMap<int, QString> *Liens)
{
    if (Liens)
        FDictionnaireLienErreur = *Liens;
}

void TFormErreurs::OuvrirLien(int Ligne)
{
    const auto lien = FDictionnaireLienErreur.constFind(Ligne);
    if (lien == FDictionnaireLienErreur.constEnd())
        return;
    if (OuvrirLienCourant())
        OuvrirLienCourant()(*lien);
    else
        OuvrirLienParDefaut(*lien);
}

void TFormErreurs::DefinirOuvrirLien(TOuvrirLien Ouvrir)
{
    OuvrirLienCourant() = std::move(Ouvrir);
}

void TFormErreurs::Imprimer()
{
    if (ListBoxErreurs->count() == 0) {
        QelMessageDlg::Afficher(u"Aucune information à imprimer !"_s, mtWarning, {mbOK}, 0, mrOk, this);
        return;
    }
    QStringList lignes;
    for (int i = 0; i < ListBoxErreurs->count(); ++i)
        lignes << ListBoxErreurs->item(i)->text();
    // Replaces the title given in the constructor, so the printout carries the caption as it is at
    // the time of printing.
    QRTexte.SetTitre(windowTitle());
    QRTexte.SetDonnees(lignes);
    QRTexte.Imprimer();
}

bool TFormErreurs::AfficherFeuille()
{
    if (!EtatMacro::MacroEnCours())
        return exec() == QDialog::Accepted;

    // A macro does not wait for the user: the list shows for a moment and goes to the report.
    show();
    // The sleep below blocks this thread and no event loop runs meanwhile, so the list has to be
    // painted at once.
    repaint();
    for (int i = 0; i < ListBoxErreurs->count(); ++i)
        EtatMacro::AjouterCompteRendu(ListBoxErreurs->item(i)->text());
    QThread::msleep(1000);
    hide();
    // Three lines give three report entries and false, whichever buttons are shown.
    return ListBoxErreurs->count() == 0;
}

bool AfficherListeErreurs(const QStringList &Lignes, bool BoutonContinuer, const QString &Encadre1,
                          const QString &Encadre2, const QString &Titre)
{
    // This window receives no link table, so a double click on its lines opens nothing.
    TFormErreurs fenetre;
    fenetre.setWindowTitle(Titre);
    fenetre.SetBoutonContinuer(BoutonContinuer);
    fenetre.QRTexte.SetEncadre1(Encadre1);
    fenetre.QRTexte.SetEncadre2(Encadre2);
    fenetre.ListBoxErreurs->addItems(Lignes);
    return fenetre.AfficherFeuille();
}
