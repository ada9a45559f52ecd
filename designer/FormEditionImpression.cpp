// The designer's printing and preview of the sheet, and its text and field exports.
#include "designer/FormEdition.h"

#include "base/Hooks.h"
#include "designer/Classes.h"
#include "designer/LienDLL.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/OrdreEcriture.h"

#include <QApplication>
#include <QSaveFile>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

// --- printing and exports

void TFormEdition::TransfererFeuille(TDestinationImpression DestImp)
{
    if (DestImp != TDestinationImpression::diImprimante && DestImp != TDestinationImpression::diPrevu)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                                u"Erreur: impossible de transférer sur \"%1\" !"_s.arg(int(DestImp)));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restaurer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (DestImp == TDestinationImpression::diImprimante && Peripheriques::ImpressionEnCours(DestImp)) {
        Hooks::MessageOK(u"Imprimante occupée, réessayez ultérieurement !"_s, mtWarning);
        return;
    }
    ScrollingXY(0, 0);
    Peripheriques::DebuterImpression(
        DestImp, Orientation() == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait, NomFichier());
    try {
        for (TCComposant *element : OrdreEcriture(FondDePage(), true)) {
            const TCClass classe = ClasseDe(*element);
            if (!classe)
                continue;
            std::unique_ptr<TCComposant> copie(classe());
            const QByteArray enreg = element->Copier();
            copie->Coller(TBlocLecture(enreg.constData(), int(enreg.size())));
            copie->SetBoundsRect(RetirerDecalageFeuille(copie->BoundsRect()));
            copie->SetModeConception(true);
            copie->DossierModele = element->DossierModele;
            if (auto *champ = dynamic_cast<TCChampDynamique *>(copie.get());
                champ && LienDLL::DLLPresente()) {
                QString code = champ->Code.left(128);
                LienDLL::AvantImprimerChampDyn(NomFichier(), Informations().Commentaires, code);
                champ->SetCode(code);
            }
            copie->Imprime(DestImp);
        }
    } catch (...) {
        Peripheriques::TerminerImpression(DestImp);
        throw;
    }
    Peripheriques::TerminerImpression(DestImp);
}

namespace {

void EcrireLignes(const QString &Fichier, const QStringList &Lignes)
{
    QSaveFile sortie(Fichier);
    // UTF-8, as every text file written for users.
    QByteArray texte;
    for (const QString &ligne : Lignes)
        texte += ligne.toUtf8() + "\r\n";
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(texte) != texte.size() || !sortie.commit())
        throw EInOutError(u"Écriture impossible : %1 (%2)"_s.arg(Fichier, sortie.errorString()));
}

} // namespace

void TFormEdition::ExporterTextes(const QString &Fichier)
{
    QStringList lignes = {u"Editeur: fonction d'exportation de textes."_s,
                          u"Fichier : \""_s + NomFichier() + u'"', QString()};
    for (TCComposant *c : ComposantsDansOrdre())
        if (typeid(*c) == typeid(TCLabel) || typeid(*c) == typeid(TCXLabel) ||
            typeid(*c) == typeid(TCLabelCourt))
            lignes << c->Caption;
    EcrireLignes(Fichier, lignes);
}

bool TFormEdition::ExporterRubriques(const QString &Fichier)
{
    const QList<TCComposant *> selection = FSelecteurs.Composants();
    if (selection.isEmpty()) {
        Hooks::MessageOK(u"Aucun élément sélectionné !"_s, mtWarning);
        return false;
    }
    QStringList lignes;
    for (TCComposant *c : selection)
        if (dynamic_cast<TCRubrique *>(c) || dynamic_cast<TCCalculDyna *>(c))
            lignes << c->Caption;
    EcrireLignes(Fichier, lignes);
    return true;
}
