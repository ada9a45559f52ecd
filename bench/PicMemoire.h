#pragma once

// The resident memory a benchmark's timed stage takes, from the kernel's own counters (Linux).
#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <malloc.h>

namespace PicMemoire {

using namespace Qt::StringLiterals;

// The memory a stage takes above what the process already holds: the kernel's peak resident set is
// reset before the timed loop (Linux's clear_refs), read after it, less the resident set at the start
// (glibc's malloc_trim first).
class TPicMemoire
{
public:
    TPicMemoire()
    {
        // The heap freed by the dossiers' creation goes back to the system first, so that the stage's
        // own allocations show in the resident set.
        malloc_trim(0);
        QFile f(u"/proc/self/clear_refs"_s);
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
        FDebut = Lire("VmRSS:");
    }
    // In MB; 0 when the kernel does not tell.
    double Mo() const { return qMax(0.0, Lire("VmHWM:") - FDebut); }
    // The process's whole peak since, what it held at the start included.
    static double Pic() { return Lire("VmHWM:"); }

private:
    static double Lire(const char *Cle)
    {
        QFile f(u"/proc/self/status"_s);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith(Cle))
                return l.mid(qstrlen(Cle)).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return 0;
    }
    double FDebut = 0;
};

} // namespace PicMemoire
