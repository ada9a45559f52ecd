#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A value of another process's /proc/<pid>/status ("Threads", "VmRSS", "VmHWM" in kB); -1 when the
// kernel does not tell.
inline qint64 StatutProcessus(qint64 Pid, const QByteArray &Cle)
{
    QFile statut(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!statut.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : statut.readAll().split('\n'))
        if (ligne.startsWith(Cle + ':'))
            return ligne.mid(Cle.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
