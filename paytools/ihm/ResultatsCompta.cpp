/*
 * Turns the accounting link's answers into lines of text and shows them in a modal window.
 * AfficherListe first deals with an empty list by a notice, then fills its list box with what
 * Lignes returns: for an answer, its entries with their detail lines, then its error messages.
 */
#include "paytools/ihm/ResultatsCompta.h"

#include "ui/messages/QelMessageDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ResultatsCompta {

QStringList Lignes(const TListeRetoursCompta &Liste)
{
    const QLocale fr(QLocale::French, QLocale::France);
    // French format with two decimals: 0.5 gives "0,50".
    const auto montant = [&fr](double V) { return fr.toString(V, 'f', 2); };
    QStringList lignes;
    for (const TRetourEcrituresCompta &r : Liste) {
        for (const TEcritureCompta &e : r.Ecritures) {
            // All the texts go in through one arg call, so a "%2" inside a label is left as it is.
            // March 2024 ends the line as "03/2024".
            lignes << u"Établissement %1 - %2 du journal %3 - %4/%5"_s.arg(
                e.EtablissementMatricule.isEmpty() ? QString::number(e.EtablissementId)
                                                   : e.EtablissementMatricule,
                e.Libelle, e.Journal, u"%1"_s.arg(e.Mois, 2, 10, QChar(u'0')), QString::number(e.Annee));
            for (const TLigneEcritureCompta &l : e.Lignes)
                lignes << u"    %1  %2  %3  %4  D %5  C %6"_s.arg(QString::number(l.Jour), l.CompteCode,
                                                                  l.CompteLibelle, l.Libelle,
                                                                  montant(l.Debit), montant(l.Credit));
        }
        // Blank ends are cut and empty lines skipped; trimming the line as well removes a carriage
        // return left by the split.
        for (const QString &m : r.MessagesErreurs.trimmed().split(u'\n', Qt::SkipEmptyParts))
            lignes << u"Établissement %1 - Erreur : %2"_s.arg(r.EtablissementId).arg(m.trimmed());
    }
    return lignes;
}

void AfficherListe(const QString &CodeDossier, const QDate &DateD, const QDate &DateF,
                   const TListeRetoursCompta &Liste, const QString &Titre, QWidget *Parent,
                   const std::function<void(const QString &)> &Message)
{
    // The test is on the answers, not on the lines: answers with neither entries nor messages
    // still open the window, with an empty list.
    if (Liste.isEmpty()) {
        if (Message)
            Message(u"Aucune information à imprimer"_s);
        else
            QelMessageDlg::Afficher(u"Aucune information à imprimer"_s, mtInformation, {mbOK}, 0, mrOk);
        return;
    }
    // The dialog lives on the stack, and its child widgets are destroyed with it once exec
    // returns.
    QDialog d(Parent);
    d.setObjectName(u"FormResultatsCompta"_s);
    d.setWindowTitle(Titre);
    d.resize(760, 480);
    auto *disposition = new QVBoxLayout(&d);
    disposition->addWidget(
        new QLabel(u"Dossier %1 - Période du %2 au %3"_s.arg(CodeDossier, DateD.toString(u"dd/MM/yyyy"_s),
                                                             DateF.toString(u"dd/MM/yyyy"_s)),
                   &d));
    auto *liste = new QListWidget(&d);
    liste->setObjectName(u"ListeResultats"_s);
    liste->addItems(Lignes(Liste));
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    disposition->addWidget(liste, 1);
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(boutons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    disposition->addWidget(boutons);
    d.exec();
}

} // namespace ResultatsCompta
