#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Reads an SQL dump before it is run by the mariadb client, and refuses what a dump of one base has
// no reason to hold: a dump comes from a backup file, which may have been crafted. The client would
// run its own commands (a backslash outside strings, or a command word such as "system" or "source"
// at a statement's start), so none is accepted; statements other than those a dump writes (SET,
// table creation and change, inserts, locks) are refused, with them USE, GRANT, CREATE USER and the
// like; a name qualified by a base of the server (BasesInterdites, compared without case) is refused;
// table options that name a file, a folder or another server (DATA or INDEX DIRECTORY, a tablespace,
// an engine other than InnoDB, Aria, MyISAM and MEMORY) are refused; the session settings that change how the
// client and the server split strings (sql_mode with NO_BACKSLASH_ESCAPES or ANSI_QUOTES, a multi-byte
// character set) are refused, so that both read the statements this check read. The server-side confinement
// (an account that reaches only the base being loaded) holds whatever passes here.
//
// The dump is fed in pieces of any size, as it is read; the first refusal is kept.
class TControleDump
{
public:
    explicit TControleDump(QStringList BasesInterdites);
    ~TControleDump();
    TControleDump(const TControleDump &) = delete;
    TControleDump &operator=(const TControleDump &) = delete;

    void Ajouter(const char *Donnees, qsizetype Taille);
    void Ajouter(const QByteArray &Donnees) { Ajouter(Donnees.constData(), Donnees.size()); }
    // Ends the dump; the reason of the first refusal, empty when the dump passes.
    QString Terminer();

    // A whole file, read through gzip when its name ends with ".gz"; the reason of the refusal,
    // empty when it passes.
    static QString ControlerFichier(const QString &Fichier, const QStringList &BasesInterdites);

private:
    struct TEtat;
    std::unique_ptr<TEtat> F;
};
