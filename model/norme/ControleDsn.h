#pragma once

#include "model/norme/BlocDSN.h"
#include "model/norme/ReferentielDsn.h"

#include <QList>
#include <QString>
#include <memory>

// The control of a DSN against the norm's data: every rubric's value (delimited, its length, a number,
// a real date DDMMYYYY, a value of its list) and the structure of the declaration's nature (blocks
// under their allowed parent, mandatory blocks present, occurrences within their bounds). Nothing is
// written by hand per rubric: the rules come from the referential.
namespace ControleDsn {

// The kinds of message, as control results number them.
enum TTypeMessage { tmErreur = 0, tmAvertissement = 1, tmInformation = 2 };

struct TResultat
{
    QString Segment;    // the rubric or the block concerned
    QString SegmentCdc; // the norm's rubric or block code the message is about
    QString Msg;
    int TypeMsg = tmErreur;
    qint64 CibleId = 0; // the record the block was written from, 0 when read from a file
    int Ligne = 0;      // the line of the file (from 1), 0 when none
};

// The lines of a DSN file to control. A file in a wide encoding (UTF-16 or UTF-32, with or without
// a byte-order mark, or NUL bytes) is refused with EConvertError naming it: a DSN file is text of
// one byte a character. A file that cannot be opened raises EFOpenError.
QStringList LignesDuFichier(const QByteArray &Octets, const QString &NomFichier);
QStringList LireFichier(const QString &NomFichier);

// A value quoted in a message, cut to a readable length with an ellipsis.
QString Abreger(const QString &Valeur);

// The value of the first line of a rubric, empty when none; the nature is S20.G00.05.001.
QString ValeurDesLignes(const QStringList &Lignes, const QString &Rubrique);
// The nesting of a nature's blocks according to the norm (the fixed table for an unknown nature).
TBlocDSN::TNidification Nidification(const TReferentielDsn &Referentiel, const QString &Nature);
// Reads lines for the control: blocks nested by the norm, a misplaced block kept where it stands.
std::unique_ptr<TBlocDSN> Lire(const QStringList &Lignes, const TReferentielDsn &Referentiel);

// Controls a tree whose root is the sending block S10.G00.00: its blocks and rubrics, and the
// totals block S90.G00.90 (present, which a file cut short is not; its rubric count and its
// number of declarations those of the tree).
QList<TResultat> ControlerArbre(const TBlocDSN &Racine, const TReferentielDsn &Referentiel);
// Reads and controls the lines of a DSN file; lines left unread are errors too.
QList<TResultat> ControlerLignes(const QStringList &Lignes, const TReferentielDsn &Referentiel);

// The number of errors among Resultats.
qsizetype NbErreurs(const QList<TResultat> &Resultats);

} // namespace ControleDsn
