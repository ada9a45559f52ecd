#pragma once

// The peer of the firm-sized benchmarks: the reads a window sends to the server, captured once from the
// server's own general log while the window loads, then sent again alone, every row read into plain
// containers. Both sides thus run the very same statements on the same server and bases; the peer leaves
// out only what the program does with the rows.
#include "dal/engines/MariaDBConnexion.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace RequetesCapturees {

struct TRequete
{
    QString Base; // the base the session had chosen, empty for none
    QString Sql;
};

// Runs Action with the server's general log on and returns the reads (SELECT, SHOW, WITH) sent meanwhile
// on the bases whose name starts with Prefixe, in order, with the base each ran on: the log sees every
// client of the server, and a test run beside the capture must not slip its statements in. Administration
// holds the right to set the log (the private server's test account has it); its own statements are
// left out.
std::vector<TRequete> Capturer(TMariaDBConnexion &Administration, const QString &Prefixe,
                               const std::function<void()> &Action);

// Sessions to every base the reads use, opened once outside the timings.
class TRejeu
{
public:
    TRejeu(const TMariaDBParametres &Serveur, std::vector<TRequete> Requetes);
    // Sends every read again and reads its rows into vectors of texts; the number of rows read.
    qint64 Executer();
    size_t NbRequetes() const { return FRequetes.size(); }

private:
    std::vector<TRequete> FRequetes;
    std::map<QString, std::unique_ptr<TMariaDBConnexion>> FSessions;
};

} // namespace RequetesCapturees
