#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// What the client component's accounting link answers, copied out of its records: per establishment,
// the entries computed or created and the messages of those that could not be.
struct TLigneEcritureCompta
{
    int Jour = 0;
    QString CompteCode;
    QString CompteLibelle;
    QString Libelle;
    double Debit = 0;
    double Credit = 0;
};

struct TEcritureCompta
{
    int EtablissementId = 0;
    QString EtablissementMatricule;
    QString Journal;
    QString Libelle;
    int Annee = 0;
    int Mois = 0;
    QList<TLigneEcritureCompta> Lignes;
};

struct TRetourEcrituresCompta
{
    int EtablissementId = 0;
    QList<TEcritureCompta> Ecritures;
    // Lines separated by line breaks.
    QString MessagesErreurs;
};

using TListeRetoursCompta = QList<TRetourEcrituresCompta>;

// Shows a list of results for a dossier and a period under a title.
using TAfficheurResultatsCompta =
    std::function<void(const QString &CodeDossier, const QDate &DateD, const QDate &DateF,
                       const TListeRetoursCompta &Liste, const QString &Titre)>;

namespace ResultatsCompta {

// The lines a plain list shows of the results: per result, its entries with their lines, then its
// messages; empty for no result.
QStringList Lignes(const TListeRetoursCompta &Liste);

// The display until the entries report exists: the lines above in a read-only list dialog, or the
// message "Aucune information à imprimer" when the list holds no result. Message replaces the message
// box (for tests).
void AfficherListe(const QString &CodeDossier, const QDate &DateD, const QDate &DateF,
                   const TListeRetoursCompta &Liste, const QString &Titre, QWidget *Parent = nullptr,
                   const std::function<void(const QString &)> &Message = {});

} // namespace ResultatsCompta
