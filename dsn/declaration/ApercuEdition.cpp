/*
 * Loads a PDF, shows it in a modal dialog fitted to the width, and ties the file's deletion to the
 * end of the call.
 */
#include "dsn/declaration/ApercuEdition.h"

#include "base/Exception.h"

#include <QDialog>
#include <QFile>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ApercuEdition {

void Afficher(const QString &Titre, const QString &Fichier, QWidget *Parent)
{
    // Declared before the dialog and the document so that it is destroyed after them, when the
    // document no longer holds the file; a throw below goes through it too.
    struct TSuppression
    {
        QString Fichier;
        ~TSuppression() { QFile::remove(Fichier); }
    } suppression{Fichier};
    QDialog fenetre(Parent);
    fenetre.setWindowTitle(Titre);
    QPdfDocument document(&fenetre);
    if (document.load(Fichier) != QPdfDocument::Error::None)
        throw Exception(u"L'édition \"%1\" ne peut pas être lue."_s.arg(Fichier));
    auto *vue = new QPdfView(&fenetre);
    vue->setDocument(&document);
    vue->setPageMode(QPdfView::PageMode::MultiPage);
    vue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto *disposition = new QVBoxLayout(&fenetre);
    disposition->addWidget(vue);
    fenetre.resize(900, 700);
    fenetre.exec();
}

} // namespace ApercuEdition
