#include "dal/SessionParallele.h"

#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/engines/QELMoteurMySQL.h"

#include <QMutexLocker>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What a second session of Base is made from, and a text of it that tells when Base's changed.
struct TReglagesSession
{
    TMariaDBParametres Session;
    TTimeOut Delai = tmCourt;
    QString Repertoire, Structure;

    QString Texte() const
    {
        return QStringList{
            Session.Hote, QString::number(Session.Port), Session.Utilisateur, Session.MotDePasse,
            Session.Base, QString::number(int(Delai)),   Repertoire,          Structure}
            .join(QChar(0));
    }
};

std::optional<TReglagesSession> ReglagesSession(TQELDataBase &Base)
{
    auto *moteur = dynamic_cast<TQELMoteurMySQL *>(Base.Moteur());
    if (!moteur || !Base.Connected() || moteur->BlocTransactionnelActif() ||
        moteur->BlocSynchronisationActif())
        return std::nullopt;
    // The session's own settings: those of a session shared with another engine too.
    return TReglagesSession{moteur->MySQLDataBase()->Parametres(), moteur->TimeOut(),
                            Base.RepertoireStructure(), Base.NomFichierStruct()};
}

std::function<std::unique_ptr<TQELDataBase>()> Fabrique(const TReglagesSession &R)
{
    return [R] {
        // The engine's class is registered already (Base has one): nothing process-wide is written.
        // The database has no name: a name finds a database of the calling thread first, then any,
        // and none should find this one.
        std::unique_ptr<TQELDataBase> base(QELBdd::NouvelleConnexionMariaDB(
            R.Session.Base, R.Session.Hote, QString::number(R.Session.Port), R.Session.Utilisateur,
            R.Session.MotDePasse, R.Repertoire, R.Structure, false));
        static_cast<TQELMoteurMySQL *>(base->Moteur())->SetTimeOut(R.Delai);
        base->Open();
        return base;
    };
}

// The sessions kept, by the database they stand beside. Never freed: a session ends with its
// database, and the process's end stops the threads of those still open.
struct TSessions
{
    QMutex Verrou;
    std::map<TQELDataBase *, std::unique_ptr<TSessionParallele>> ParBase;
};
TSessions &Sessions()
{
    static auto *sessions = new TSessions;
    return *sessions;
}

} // namespace

std::function<std::unique_ptr<TQELDataBase>()> FabriqueSessionParallele(TQELDataBase &Base)
{
    const std::optional<TReglagesSession> r = ReglagesSession(Base);
    return r ? Fabrique(*r) : std::function<std::unique_ptr<TQELDataBase>()>();
}

TSessionParallele *TSessionParallele::De(TQELDataBase &Base)
{
    const std::optional<TReglagesSession> r = ReglagesSession(Base);
    if (!r)
        return nullptr;
    const QString reglages = r->Texte();
    std::unique_ptr<TSessionParallele> ancienne;
    TSessions &s = Sessions();
    QMutexLocker verrou(&s.Verrou);
    std::unique_ptr<TSessionParallele> &session = s.ParBase[&Base];
    if (session && session->FReglages == reglages)
        return session.get();
    ancienne = std::move(session);
    session.reset(new TSessionParallele(Base, reglages, Fabrique(*r)));
    return session.get();
}

TSessionParallele::TSessionParallele(TQELDataBase &Base, const QString &Reglages,
                                     std::function<std::unique_ptr<TQELDataBase>()> Fabrique)
    : FBase(&Base)
    , FReglages(Reglages)
    , FFabrique(std::move(Fabrique))
{
    FreeNotification(&Base);
    FFil = std::thread([this] { Servir(); });
}

TSessionParallele::~TSessionParallele()
{
    {
        QMutexLocker verrou(&FVerrou);
        FArret = true;
    }
    FReveil.wakeAll();
    FFil.join();
}

std::future<void> TSessionParallele::Executer(std::function<void(TQELDataBase &)> Lecture)
{
    std::packaged_task<void()> tache([this, Lecture = std::move(Lecture)] {
        if (!FBaseFil) {
            try {
                FBaseFil = FFabrique();
            } catch (const std::exception &e) {
                throw ESessionParallele(QString::fromUtf8(e.what()));
            }
        }
        Lecture(*FBaseFil);
    });
    std::future<void> fin = tache.get_future();
    {
        QMutexLocker verrou(&FVerrou);
        FLectures.push_back(std::move(tache));
    }
    FReveil.wakeOne();
    return fin;
}

void TSessionParallele::Servir()
{
    for (;;) {
        std::packaged_task<void()> tache;
        {
            QMutexLocker verrou(&FVerrou);
            while (FLectures.empty() && !FArret)
                FReveil.wait(&FVerrou);
            // Reads left when the session ends are dropped: their futures say so.
            if (FArret)
                break;
            tache = std::move(FLectures.front());
            FLectures.pop_front();
        }
        tache();
    }
    FBaseFil.reset();
}

void TSessionParallele::Notification(TComponent *Composant, TOperation Operation)
{
    if (Operation == opRemove && Composant == FBase) {
        std::unique_ptr<TSessionParallele> moi;
        {
            TSessions &s = Sessions();
            QMutexLocker verrou(&s.Verrou);
            auto it = s.ParBase.find(FBase);
            if (it != s.ParBase.end() && it->second.get() == this) {
                moi = std::move(it->second);
                s.ParBase.erase(it);
            }
        }
        FBase = nullptr;
        TComponent::Notification(Composant, Operation);
        // Ends the session: nothing of this object is used after.
        moi.reset();
        return;
    }
    TComponent::Notification(Composant, Operation);
}
