#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ActivitePartielle {

// One employee's line of a partial-activity statement, every value a text as the grid edits it.
class TLigneSalarie
{
public:
    TLigneSalarie() = default;
    // The numbers are kept with two decimals; a negative one (-1: not known) as an empty text.
    TLigneSalarie(const QString &Nir, const QString &Nom, const QString &Prenom, const QString &Csp,
                  double TxHoraire, double NbHeure, double Duree, double Quot, const QString &Amenagement);

    QString SalCodeNir, SalNom, SalPrenom, SalCsp, DisTxHoraire, DisNbheuresAvantMes, DisDureeContract,
        Quotite, DisFormeAmenagement;

    // The line's errors, one a line of text; empty when none.
    QString Erreurs() const;
    // The errors of its numbers alone (a text that is no number, or a negative one): a statement never
    // carries them, whereas a missing name is the user's to confirm.
    QStringList ErreursNombres() const;

    // Whether the text reads as an amount at or above zero ("." or "," for decimals, blanks ignored).
    static bool NombreValide(const QString &Texte);
    // A number as the line keeps it: two decimals with the settings' decimal separator.
    static QString FormaterNombre(double Valeur);
};

// The arrangement forms and the socio-professional categories as "code=label" lines.
const QStringList &FormesAmenagement();
const QStringList &CategoriesSocioPro();

// The statement's XML text: FICHIER / LISTESALARIE / one SALARIE per line, QUOTITE only when known.
QByteArray Xml(const QList<TLigneSalarie> &Lignes);
// Writes the statement to the file through a temporary file renamed at the end, so that a failure
// never leaves a half-written statement in its place; raises with the reason.
void EcrireFichier(const QString &Fichier, const QList<TLigneSalarie> &Lignes);

} // namespace ActivitePartielle
