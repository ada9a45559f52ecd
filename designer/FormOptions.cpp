/*
 * Copies a set of user options between the settings store and the controls of one dialog. The
 * getters read the controls, not the store, so they also see edits not yet confirmed.
 * Construction, each show and each cancel reload from the store; OK writes the controls out and
 * runs SurEnregistrement before the dialog closes. The delay is kept as a line number of the
 * Minutes list, not as a duration.
 */
#include "designer/FormOptions.h"

#include "base/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These are the value names in the store, shared by reading and writing: changing one, even an
// accent, leaves the saved value unread and the default gets written under the new name.
const QString kGrilleCm = u"Grille centimétrique"_s;
const QString kGrilleMag = u"Grille magnétique"_s;
const QString kEnregAuto = u"Enregistrement automatique"_s;
const QString kAncrage = u"Ancrage composant style"_s;
const QString kDelai = u"Délai d'enregistrement"_s;
const QString kCompression = u"Compression"_s;
const QString kIndex = u"Index"_s;

} // namespace

const QList<int> &TFormOptions::Minutes()
{
    // The order is part of the stored format: the store holds a line number, so inserting or
    // removing an entry shifts what saved settings mean.
    static const QList<int> minutes = {1, 2, 3, 4, 5, 10, 15, 30, 60};
    return minutes;
}

TFormOptions::TFormOptions(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormOptions"_s);
    setWindowTitle(u"Options d'environnement"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *feuille = new QGroupBox(u"Feuille"_s, this);
    auto *f = new QVBoxLayout(feuille);
    FGrilleCentimetrique = new QCheckBox(u"Afficher grille centimétrique (états FDP seulement) "_s, feuille);
    FGrilleMagnetique = new QCheckBox(u"Activer grille magnétique pour les nouveaux documents"_s, feuille);
    FAncrage = new QCheckBox(u"Ancrage des composants de style"_s, feuille);
    f->addWidget(FGrilleCentimetrique);
    f->addWidget(FGrilleMagnetique);
    f->addWidget(FAncrage);
    disposition->addWidget(feuille);
    auto *fichiers = new QGroupBox(u"Fichiers"_s, this);
    auto *g = new QVBoxLayout(fichiers);
    // Created without a parent; addLayout below gives it one.
    auto *ligne = new QHBoxLayout;
    FEnregistrementAuto = new QCheckBox(u"Enregistrement automatique toutes les"_s, fichiers);
    FMinutes = new QComboBox(fichiers);
    for (int m : Minutes())
        FMinutes->addItem(QString::number(m));
    ligne->addWidget(FEnregistrementAuto);
    ligne->addWidget(FMinutes);
    ligne->addWidget(new QLabel(u"minutes"_s, fichiers));
    ligne->addStretch();
    g->addLayout(ligne);
    FCompression = new QCheckBox(u"Compresser les *.mqt"_s, fichiers);
    FIndex = new QCheckBox(u"Créer les index pour les fonds de page"_s, fichiers);
    g->addWidget(FCompression);
    g->addWidget(FIndex);
    disposition->addWidget(fichiers);
    auto *boutons = new QDialogButtonBox(this);
    boutons->addButton(u"&OK"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"BitBtnOK"_s);
    boutons->addButton(u"&Annuler"_s, QDialogButtonBox::RejectRole)->setObjectName(u"BitBtnAnnuler"_s);
    connect(boutons, &QDialogButtonBox::accepted, this, [this] {
        EnregistrerOptions();
        accept();
    });
    connect(boutons, &QDialogButtonBox::rejected, this, &TFormOptions::reject);
    disposition->addWidget(boutons);
    // Comes last because it dereferences the controls; after it the getters answer with stored
    // values even if the dialog is never shown.
    InitialiserOptions();
}

void TFormOptions::showEvent(QShowEvent *Event)
{
    InitialiserOptions();
    QDialog::showEvent(Event);
}

void TFormOptions::reject()
{
    // A cancelled change must not stay in force: the controls go back to what is stored.
    InitialiserOptions();
    QDialog::reject();
}

void TFormOptions::InitialiserOptions()
{
    TRegistryKey cle;
    const bool ouverte = cle.Ouvrir(HKEY_CURRENT_USER, Cle(), true);
    const auto lire = [&](const QString &Nom, int Defaut) -> int {
        if (!ouverte)
            return Defaut;
        // A missing value is written, then looked up again, so the store ends up holding the
        // default; if the write did not take, the default is still returned.
        if (!cle.Valeur(Nom))
            cle.EcrireEntier(Nom, static_cast<quint32>(Defaut));
        const TRegValue *v = cle.Valeur(Nom);
        if (!v)
            return Defaut;
        // A value stored as text is parsed: "1" gives 1, and text that is no number gives 0, not
        // Defaut.
        return v->Type == rdInteger ? static_cast<int>(v->Entier) : v->Texte.toInt();
    };
    FGrilleCentimetrique->setChecked(lire(kGrilleCm, 0) != 0);
    FGrilleMagnetique->setChecked(lire(kGrilleMag, 0) != 0);
    FEnregistrementAuto->setChecked(lire(kEnregAuto, 0) != 0);
    FAncrage->setChecked(lire(kAncrage, 1) != 0);
    const int ligne = lire(kDelai, 7);
    FMinutes->setCurrentIndex(ligne >= 0 && ligne < FMinutes->count() ? ligne : -1);
    FCompression->setChecked(lire(kCompression, 0) != 0);
    FIndex->setChecked(lire(kIndex, 0) != 0);
}

void TFormOptions::EnregistrerOptions()
{
    TRegistryKey cle;
    if (cle.Ouvrir(HKEY_CURRENT_USER, Cle(), true)) {
        cle.EcrireEntier(kGrilleCm, FGrilleCentimetrique->isChecked() ? 1 : 0);
        cle.EcrireEntier(kGrilleMag, FGrilleMagnetique->isChecked() ? 1 : 0);
        cle.EcrireEntier(kEnregAuto, FEnregistrementAuto->isChecked() ? 1 : 0);
        cle.EcrireEntier(kAncrage, FAncrage->isChecked() ? 1 : 0);
        // With no line chosen, -1 is written as 4294967295, which InitialiserOptions casts back to
        // -1, so the absence of a choice survives a reload.
        cle.EcrireEntier(kDelai, static_cast<quint32>(FMinutes->currentIndex()));
        cle.EcrireEntier(kCompression, FCompression->isChecked() ? 1 : 0);
        cle.EcrireEntier(kIndex, FIndex->isChecked() ? 1 : 0);
    }
    // Runs even when the key could not be opened, since the controls hold the new values anyway.
    // The test is needed because calling an empty std::function throws.
    if (SurEnregistrement)
        SurEnregistrement();
}

bool TFormOptions::GrilleCentimetrique() const
{
    return FGrilleCentimetrique->isChecked();
}
bool TFormOptions::GrilleMagnetique() const
{
    return FGrilleMagnetique->isChecked();
}
bool TFormOptions::EnregistrementAutomatique() const
{
    return FEnregistrementAuto->isChecked();
}
bool TFormOptions::AncrageComposantStyle() const
{
    return FAncrage->isChecked();
}
int TFormOptions::LigneDelai() const
{
    return FMinutes->currentIndex();
}
int TFormOptions::IntervalleEnregistrement() const
{
    const int ligne = FMinutes->currentIndex();
    // No line chosen (a stored line out of the list): the shortest delay.
    return Minutes().value(ligne < 0 ? 0 : ligne) * 60000;
}
bool TFormOptions::Compression() const
{
    return FCompression->isChecked();
}
bool TFormOptions::Index() const
{
    return FIndex->isChecked();
}
