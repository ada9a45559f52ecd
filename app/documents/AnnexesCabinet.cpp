/*
 * Reads the cabinet's annex templates from the document store, offers them in a sub-menu and takes
 * the chosen one's file out for printing. Charger fills a list, which gives the menu its order,
 * and a hash by annex code, which serves the click. A click carries just that code, so
 * FichiersAnnexe and MenuAnnexeClick depend on an earlier Charger. Files handed to printing are
 * also recorded in a list shared by the whole program until they are removed.
 */
#include "app/documents/AnnexesCabinet.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "documents/ClientGed.h"
#include "documents/SignaletiqueAnnexe.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

QString TStockAnnexesVey::CodeDossierCabinet()
{
    const auto dossier = FVey.RecupererDossierCabinet(FVey.CodeCabinetEnCours());
    return dossier ? dossier->code() : QString();
}

QStringList TStockAnnexesVey::ListePatronsPersonnalises(const QString &CodeDossierCabinet)
{
    // -1 means that the filing plan has no node for the annexes; the cabinet then simply has no
    // templates, which is not an error.
    const qint64 noeud = InfosParamDoc::RecupererArbogedIdDocAnnexe(FBaseSuperviseur);
    if (noeud == -1)
        return {};
    TClientAnnexesVey ged(FVey);
    return InfosParamDoc::RecupererListePatronsPersonnalises(ged, noeud, CodeDossierCabinet);
}

std::optional<TDocumentAnnexe> TStockAnnexesVey::Document(const QString &CodeDossier, const QString &Id)
{
    const std::optional<TPatronStocke> patron = TStockPatronsVey(FVey).Patron(CodeDossier, Id);
    if (!patron)
        return std::nullopt;
    return TDocumentAnnexe{patron->DocNom, patron->Criteres};
}

QString TStockAnnexesVey::FichierDocument(qint64 DaaId, const QString &CodeDossier)
{
    return FVey.RecupererFichierGED(FVey.RecupererQELDocument(DaaId, CodeDossier), CodeDossier);
}

QString TAnnexesCabinet::MessageSansDossierCabinet()
{
    return u"Récupération des annexes impossibles : Veuillez paramétrer un dossier dans l'onglet Paie de la "
           "fiche cabinet de la Gestion."_s;
}

bool TAnnexesCabinet::Charger(IStockAnnexes &Stock)
{
    const QString cabinet = Stock.CodeDossierCabinet();
    if (cabinet.isEmpty())
        return false;
    const QStringList ids = Stock.ListePatronsPersonnalises(cabinet);
    // Emptied after both store calls above: without a cabinet dossier, or if reading the ids
    // throws, the previous templates stay usable.
    FPatronsCache.clear();
    FPatronsDict.clear();
    for (const QString &id : ids) {
        // The templates are kept in the cabinet's own dossier.
        const std::optional<TDocumentAnnexe> document = Stock.Document(cabinet, id);
        if (!document)
            continue;
        TPatronCache patron;
        patron.DaaId = id.toLongLong();
        patron.DocNom = document->DocNom;
        // A code text of " 12 " gives Tag 12, while "A3" or an empty text gives 0. Templates
        // without a numeric code therefore share Tag 0, and the duplicate test below keeps the
        // first of them.
        bool ok = false;
        const int tag = SignaletiqueAnnexe::CodeAnnexe(document->Criteres).trimmed().toInt(&ok);
        patron.Tag = ok ? tag : 0;
        if (FPatronsDict.contains(patron.Tag)) {
            QELLog::Signaler(
                u"Modèle d'annexe %1 (%2) ignoré : le code annexe %3 est déjà celui du modèle %4."_s.arg(
                    id, patron.DocNom, QString::number(patron.Tag),
                    QString::number(FPatronsDict[patron.Tag].DaaId)));
            // Skipping both insertions keeps the list and the hash in step, with one menu entry
            // for each code.
            continue;
        }
        FPatronsDict.insert(patron.Tag, patron);
        FPatronsCache << patron;
    }
    return true;
}

void TAnnexesCabinet::ChargerMenuAnnexes(IStockAnnexes &Stock, QMenu &Editions,
                                         const std::function<void(int Tag)> &SurClic, QWidget *Parent)
{
    if (!Charger(Stock)) {
        QelMessageDlg::Afficher(MessageSansDossierCabinet(), mtWarning, TMsgDlgButtons{mbOK}, 0, mrOk,
                                Parent);
        return;
    }
    if (FPatronsCache.isEmpty())
        return;
    QMenu *annexes = nullptr;
    // The search does not stop at the first match: if several sub-menus bear this title, the last
    // one is used.
    for (QAction *action : Editions.actions())
        if (action->menu() && action->text().compare(u"&Annexes"_s, Qt::CaseInsensitive) == 0)
            annexes = action->menu();
    if (!annexes)
        annexes = Editions.addMenu(u"&Annexes"_s);
    // Clearing deletes the entries the menu owns, and their connections with them, so reopening
    // "Éditions" does not pile up entries.
    annexes->clear();
    for (const TPatronCache &patron : std::as_const(FPatronsCache)) {
        QAction *entree = annexes->addAction(patron.DocNom);
        entree->setData(patron.Tag);
        // Captured by value: the reference to the cached template would not survive the next
        // Charger, which empties the list.
        const int tag = patron.Tag;
        QObject::connect(entree, &QAction::triggered, annexes, [SurClic, tag] {
            if (SurClic)
                SurClic(tag);
        });
    }
}

QStringList TAnnexesCabinet::FichiersAnnexe(IStockAnnexes &Stock, int Tag) const
{
    const QString cabinet = Stock.CodeDossierCabinet();
    if (cabinet.isEmpty())
        throw Exception(MessageSansDossierCabinet());
    QStringList fichiers;
    // An unknown code yields an empty list, which MenuAnnexeClick reports as a missing file; the
    // exception is kept for a missing dossier.
    const auto it = FPatronsDict.constFind(Tag);
    if (it != FPatronsDict.cend()) {
        const QString fichier = Stock.FichierDocument(it->DaaId, cabinet);
        if (!fichier.isEmpty())
            fichiers << fichier;
    }
    return fichiers;
}

namespace {

// The copies not yet removed, removed when the program ends whatever window still holds them.
QStringList &CopiesEnCours()
{
    static QStringList copies;
    return copies;
}

void SupprimerCopie(const QString &Copie)
{
    QFile::remove(Copie);
    CopiesEnCours().removeAll(Copie);
}

void RetenirCopie(const QString &Copie)
{
    // One clean-up per application, through a guard object of its own: Qt cannot tell two lambdas
    // apart and refuses a unique connection of one, which would leave the copies behind.
    static QPointer<QObject> gardien;
    // The guard is a child of the application object and dies with it; the QPointer then becomes
    // null, so a later application object gets a guard of its own.
    if (!gardien && QCoreApplication::instance()) {
        gardien = new QObject(QCoreApplication::instance());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, gardien, [] {
            // Removes the files directly, since SupprimerCopie would alter the list while this
            // loop walks it.
            for (const QString &copie : std::as_const(CopiesEnCours()))
                QFile::remove(copie);
            CopiesEnCours().clear();
        });
    }
    CopiesEnCours() << Copie;
}

} // namespace

void TAnnexesCabinet::MenuAnnexeClick(IStockAnnexes &Stock, int Tag,
                                      const std::function<QObject *(const QStringList &)> &Imprimer,
                                      QWidget *Parent) const
{
    QStringList fichiers;
    try {
        fichiers = FichiersAnnexe(Stock, Tag);
    } catch (const Exception &e) {
        QelMessageDlg::Afficher(e.Message(), mtWarning, TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
        return;
    }
    if (fichiers.isEmpty()) {
        QelMessageDlg::Afficher(u"Aucun fichier trouvé pour le code annexe \"%1\""_s.arg(Tag), mtWarning,
                                TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
        return;
    }
    // The store names its files after their ids: the documents print under the template's name. The
    // file is moved, not copied, so that one file alone holds the document.
    const QString dossier = QDir(PrivateTemp::Folder()).filePath(u"Annexes"_s);
    QDir().mkpath(dossier);
    // Path separators are dropped so that the name stays a single file name in the folder:
    // "Avenant 2/3" becomes "Avenant 23".
    QString nom = FPatronsDict.value(Tag).DocNom;
    nom.remove(u'/');
    nom.remove(u'\\');
    // Several files would all receive the same name and replace one another, so renaming is
    // limited to a single file. A blank name also keeps the store's own file name.
    if (!nom.trimmed().isEmpty() && fichiers.size() == 1) {
        const QString suffixe = QFileInfo(fichiers.first()).suffix();
        // With the template name "Contrat", "812.pdf" becomes "Contrat.pdf", and "812" without a
        // suffix becomes "Contrat.cmt".
        const QString copie = QDir(dossier).filePath(nom + u'.' + (suffixe.isEmpty() ? u"cmt"_s : suffixe));
        // Neither QFile::rename nor QFile::copy overwrites an existing file, so the copy left by
        // an earlier print has to go first.
        QFile::remove(copie);
        // The copy is the fallback when the move fails, and the removal below then deletes the
        // source. If both fail, fichiers still holds the store's path and the annex prints under
        // that name.
        if (QFile::rename(fichiers.first(), copie) || QFile::copy(fichiers.first(), copie)) {
            QFile::remove(fichiers.first());
            fichiers = {copie};
        }
    }
    // Recorded before printing starts, so that the clean-up at program end also covers a file
    // whose preview is still open or being built.
    for (const QString &fichier : std::as_const(fichiers))
        RetenirCopie(fichier);
    QObject *apercu = nullptr;
    try {
        if (Imprimer)
            apercu = Imprimer(fichiers);
    } catch (...) {
        // No window will take charge of the files after a failure, so they are removed here before
        // the exception goes on to the caller.
        for (const QString &fichier : std::as_const(fichiers))
            SupprimerCopie(fichier);
        throw;
    }
    if (!apercu) {
        for (const QString &fichier : std::as_const(fichiers))
            SupprimerCopie(fichier);
        return;
    }
    // The list is captured by value because the window outlives this call. If the clean-up at
    // program end has already run, removing the files again has no effect.
    QObject::connect(apercu, &QObject::destroyed, [fichiers] {
        for (const QString &fichier : fichiers)
            SupprimerCopie(fichier);
    });
}
