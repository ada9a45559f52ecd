#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// An Access database file (Jet 3 or Jet 4, .mdb) read through mdbtools' libmdb. The file is only ever
// opened for reading: nothing on this platform writes Access files. Every refusal raises
// TQELDALException with a message naming the file.
class TJetFichier
{
public:
    // The column kinds of the file format (libmdb's codes).
    enum TTypeJet {
        jtBooleen = 0x01,
        jtOctet = 0x02,
        jtEntier = 0x03,
        jtEntierLong = 0x04,
        jtMonetaire = 0x05,
        jtReelSimple = 0x06,
        jtReelDouble = 0x07,
        jtDateHeure = 0x08,
        jtBinaire = 0x09,
        jtTexte = 0x0A,
        jtObjetOLE = 0x0B,
        jtMemo = 0x0C,
        jtIdentifiantReplication = 0x0F,
        jtDecimal = 0x10,
        jtComplexe = 0x12,
    };

    struct TColonne
    {
        QString Nom;
        int Type = 0;
        // The size the file records: bytes for Jet 4 texts, characters for Jet 3 ones.
        int TailleStockee = 0;
        // The size a field of that column announces: characters for texts, bytes for the others,
        // 0 for memos and long binaries.
        int Taille = 0;
        bool AutoIncrement = false;
    };

    // Opens the file; an empty path, a folder, a missing file, a file that is not an Access database
    // and one whose pages cannot be read (a database encrypted by a newer Access, or damaged) are
    // refused with a message saying which.
    explicit TJetFichier(const QString &Chemin);
    ~TJetFichier();
    TJetFichier(const TJetFichier &) = delete;
    TJetFichier &operator=(const TJetFichier &) = delete;

    const QString &Chemin() const { return FChemin; }
    // The user tables, in the catalogue's order (system tables are left out).
    const QStringList &Tables() const { return FTables; }
    // The columns of a table (found without regard to case); an unknown table raises.
    QList<TColonne> Colonnes(const QString &Table) const;
    // Calls Ligne once per row of the table with its values in column order: a null QVariant for
    // NULL, booleans as bool, whole numbers as qint64, reals and currencies as double, dates as
    // their day serial (double, from 30/12/1899), texts as QString, binaries as QByteArray.
    void LireLignes(const QString &Table,
                    const std::function<void(const QVariantList &Valeurs)> &Ligne) const;

    // Whether the base opens with this password: a base protected by a database password only with
    // that password (case counts), any other base with any.
    bool MotDePasseAccepte(const QString &MotDePasse) const
    {
        return FMotDePasse.isEmpty() || FMotDePasse == MotDePasse;
    }

    // True when the file begins as an Access database does.
    static bool EnTeteAccess(const QByteArray &Debut);

private:
    struct TPoignee;
    TPoignee *FPoignee = nullptr;
    QString FChemin;
    QString FMotDePasse;
    QStringList FTables;
};
