#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What every fuzz harness shares: the process set-up the tests make too (C locale, private folders
// for the temporary files, the settings and the log, a QCoreApplication, or for the harnesses built
// with QEL_FUZZ_GUI a QGuiApplication on the offscreen platform), and the input as bytes, as text, as
// lines or as a file. A harness catches the exceptions its parser raises on bad input; only
// crashes, sanitizer reports, hangs and stack overflows are findings.
namespace FuzzSupport {

QByteArray Octets(const uint8_t *data, size_t size);
// The bytes as UTF-8 text (invalid sequences become U+FFFD).
QString Texte(const uint8_t *data, size_t size);
// The bytes as text split into lines at CR LF, LF or CR.
QStringList Lignes(const uint8_t *data, size_t size);
// Writes the bytes to `nom` in the process's private folder (the same file every run) and returns
// its path.
QString Fichier(const uint8_t *data, size_t size, const QString &nom);
// The process's private working folder.
QString Dossier();

// An invariant that does not hold: the message on the error output, then an abort, which libFuzzer
// reports as a finding with its input.
[[noreturn]] void Echec(const QString &Quoi);

// Splits the input into a small selector taken from its first byte (0 when empty) and the rest.
int Selecteur(const uint8_t *&data, size_t &size, int choix);

// Runs f; the program's exceptions, its refusals of bad input, are expected and dropped.
template<typename F>
void Essayer(F &&f)
{
    try {
        f();
    } catch (const Exception &) {
    }
}

// Runs a rewriting in place (f takes a QString &) on a copy of the text, as Essayer does.
template<typename F>
void Reecrire(const QString &texte, F &&f)
{
    Essayer([&] {
        QString copie = texte;
        f(copie);
    });
}

} // namespace FuzzSupport
