#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// What the client component's accounting link answers, copied out of its records: per establishment,
// the entries computed or created and the messages of those that could not be.
struct TLigneEcritureCompta
{
    int Jour = 0;
    QString CompteCode;
    QString CompteLibelle;
    QString Libelle;
    // The component's amounts rounded to the currency's four decimals.
    Currency Debit;
    Currency Credit;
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
