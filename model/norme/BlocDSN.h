#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// One occurrence of a block of a DSN file, with its rubrics and the blocks nested under it. A DSN file
// is one rubric a line, "code,'value'"; the block code of a line is its first 10 characters. The tree
// is built by a nesting rule: the fixed table below for the importers, or the norm's structure of a
// declaration's nature for the control.
class TBlocDSN
{
public:
    struct TRubrique
    {
        QString Code;
        // The raw value less its first apostrophe: 'ABC' is kept as ABC' (see ValeurRubrique).
        QString Valeur;
        int Ligne = 0;
    };

    // Whether a block of code Parent may hold a block of code Enfant.
    using TNidification = std::function<bool(const QString &Parent, const QString &Enfant)>;

    // What happens to a line that no open block accepts: the reading ends there (the importers), or,
    // when the line is a block line, it becomes a child of the innermost open block and is marked
    // HorsStructure, so that a control can name the block found under the wrong parent.
    enum TModeLecture { mlArret, mlRattacher };

    // Loads the file (a byte-order mark gives its encoding, else Windows-1252) and builds the tree
    // from its first line with the fixed nesting table. A file that cannot be read raises
    // EFOpenError, an empty one EListError, one holding NUL bytes without a byte-order mark
    // EConvertError; no tree is built.
    explicit TBlocDSN(const QString &NomFichier);
    // The tree of lines already loaded, from line 0.
    static std::unique_ptr<TBlocDSN> DepuisLignes(const QStringList &Lignes,
                                                  const TNidification &Nidification = {},
                                                  TModeLecture Mode = mlArret);
    // A block from Lignes starting at Index, which is handed back advanced to the block's LnFin.
    TBlocDSN(const QStringList &Lignes, int &Index, TBlocDSN *Parent, const TNidification &Nidification,
             TModeLecture Mode);

    // A block built in memory, to be written: a root, and children appended in order.
    static std::unique_ptr<TBlocDSN> Nouveau(const QString &Bloc, qint64 CibleId = 0);
    TBlocDSN *AjouterEnfant(const QString &Code, qint64 CibleId = 0);
    // Stores a rubric as read from a file ("value'"); empty values are not written.
    void AjouterRubrique(const QString &Code, const QString &Valeur);
    // Orders the children of every block by Rang (stable): the norm's order.
    void Ordonner(const std::function<int(const QString &Bloc)> &Rang);
    // The block and its children as lines "code,'value'", each ended by FinLigne (line breaks in a
    // value became blanks when it was stored).
    void Ecrire(QString &Texte, QStringView FinLigne) const;
    // The number of lines Ecrire writes.
    qsizetype NbLignesEcrites() const;
    // Same codes, rubrics and children, in the same order.
    bool MemeArbre(const TBlocDSN &Autre) const;

    TBlocDSN(const TBlocDSN &) = delete;
    TBlocDSN &operator=(const TBlocDSN &) = delete;

    int FLnDeb = 0;
    int LnFin = 0;
    QString Bloc;
    QList<TRubrique> Rubriques;
    std::vector<std::unique_ptr<TBlocDSN>> BlocEnfants;
    TBlocDSN *BlocParent = nullptr;
    bool HorsStructure = false;
    // The record the block was written from (0 when read from a file).
    qint64 CibleId = 0;
    // The number of lines loaded (root only): a root whose LnFin is below it stopped on a line.
    int NbLignes = 0;

    bool AccepteBlocEnfant(const QString &Code) const;
    // The stored value of a rubric (null when the block has none).
    QString Valeur(const QString &Code) const;

    // The fixed nesting table of DSN files.
    static bool NidificationFixe(const QString &Parent, const QString &Enfant);
    // A rubric's value as written, its closing apostrophe dropped.
    static QString ValeurRubrique(const QString &Stockee);
    // The lines of a DSN file (line ends CR LF or LF). Bytes that are no text of one byte a
    // character and carry no byte-order mark (NUL bytes: UTF-16 or UTF-32 without their mark)
    // raise EConvertError rather than give lines of garbage.
    static QStringList ChargerLignes(const QString &NomFichier);
    // The file's bytes; EFOpenError when it cannot be read.
    static QByteArray ChargerOctets(const QString &NomFichier);
    static QStringList LignesDepuisOctets(const QByteArray &Octets);
    // The wide encoding the bytes are in ("UTF-16", "UTF-32"), from their byte-order mark or the
    // share of their NUL bytes ("octets nuls" when too few for either); empty for text of one byte
    // a character (Windows-1252, UTF-8).
    static QString EncodageLarge(const QByteArray &Octets);
    // A block code's form: "S21.G00.30".
    static bool EstCodeBloc(const QString &Code);

private:
    TBlocDSN() = default;
    void LireBloc(const QStringList &Lignes);
    bool AccepteParUnAncetre(const QString &Code) const;
    int Profondeur() const;

    TNidification FNidification;
    TModeLecture FMode = mlArret;
};
