#pragma once

#include "base/Exception.h"
#include "platform/dataset/Component.h"

#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <thread>

class TQELDataBase;

// The second session could not be opened (its message is the opening's).
QEL_DECLARE_EXCEPTION(ESessionParallele, Exception);

// A maker of databases on the same server base as Base, each opened on a session of its own, for reads
// run on another thread while Base's session is busy (a database is used on the thread that made it:
// call the maker on that thread; it raises as opening Base would). The settings are taken now, on
// Base's thread. Empty when no second session would read what Base's reads: Base not open, an engine
// other than MariaDB/MySQL, or a transaction or synchronisation block open (its writes are seen by
// Base's session alone).
std::function<std::unique_ptr<TQELDataBase>()> FabriqueSessionParallele(TQELDataBase &Base);

// A second session on Base's server base, on a thread of its own, kept while Base lives: reads given to
// it run in turn on that thread while Base's session does other work. It is kept because a fresh
// session runs its first large statement markedly slower than a session that ran it before (the
// server's memory for it is new), which would cost a report more than the overlap saves.
class TSessionParallele : public TComponent
{
public:
    // Base's session, made at the first call (on Base's thread; its database is opened on its own
    // thread when the first read comes) and made again when Base's settings changed. Null when
    // FabriqueSessionParallele gives no maker.
    static TSessionParallele *De(TQELDataBase &Base);
    ~TSessionParallele() override;
    QString ClassName() const override { return QStringLiteral("TSessionParallele"); }

    // Runs Lecture with the session's database on its thread, after the reads given before. The
    // future raises what Lecture raised, or ESessionParallele when the session could not be opened
    // (the next read tries again), or std::future_error when the session ended first.
    std::future<void> Executer(std::function<void(TQELDataBase &)> Lecture);

protected:
    // Base is freed: the session ends with it.
    void Notification(TComponent *Composant, TOperation Operation) override;

private:
    TSessionParallele(TQELDataBase &Base, const QString &Reglages,
                      std::function<std::unique_ptr<TQELDataBase>()> Fabrique);
    void Servir();

    TQELDataBase *FBase;
    QString FReglages;
    std::function<std::unique_ptr<TQELDataBase>()> FFabrique;
    // Made, used and closed on the session's thread only.
    std::unique_ptr<TQELDataBase> FBaseFil;
    QMutex FVerrou;
    QWaitCondition FReveil;
    std::deque<std::packaged_task<void()>> FLectures;
    bool FArret = false;
    std::thread FFil;
};
