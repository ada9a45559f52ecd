/*
 * Runs a long treatment, inside a wait window when the user interface has installed a display, and
 * gives threads an event they can wait on. Executer chooses the route: a worker thread calls the
 * treatment directly, while the main thread hands the component to the display, which is expected
 * to call Traiter. The setters store a value first and then refresh the open window, so a running
 * treatment can report its progress. The display is one static function shared by all components.
 */
#include "dal/Attente.h"

#include "base/Exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

TAttente::TAfficheur &Afficheur()
{
    static TAttente::TAfficheur afficheur;
    return afficheur;
}

bool SurThreadPrincipal()
{
    // With no application object the caller counts as the main thread, so Executer keeps its
    // re-entry check.
    const auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void TEvenementManuel::Signaler()
{
    QMutexLocker verrou(&FVerrou);
    FSignale = true;
    FCondition.wakeAll();
}

void TEvenementManuel::Reinitialiser()
{
    QMutexLocker verrou(&FVerrou);
    FSignale = false;
}

bool TEvenementManuel::Signale() const
{
    QMutexLocker verrou(&FVerrou);
    return FSignale;
}

bool TEvenementManuel::Attendre(int Millisecondes)
{
    QMutexLocker verrou(&FVerrou);
    // The deadline is fixed before the loop, so a spurious wake-up waits only for the time left:
    // woken after 30 ms of 100, it waits 70 more.
    const QDeadlineTimer limite =
        Millisecondes < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(Millisecondes);
    while (!FSignale)
        if (!FCondition.wait(&FVerrou, limite))
            return FSignale;
    return true;
}

TAttente::TAttente(const QString &Texte, std::function<void()> Traitement, TComponent *Owner)
    : TComponent(Owner)
    , FTexte(Texte)
{
    SetTraitement(std::move(Traitement));
}

TAttente::~TAttente() = default;

void TAttente::SetTraitement(std::function<void()> Traitement)
{
    // An empty function must not be wrapped: the lambda would make SurTraitement non-empty and
    // Executer would call into nothing.
    if (Traitement)
        SurTraitement = [traitement = std::move(Traitement)](TAttente *) { traitement(); };
    else
        SurTraitement = nullptr;
}

void TAttente::SetTitre(const QString &Valeur)
{
    FTitre = Valeur;
    MettreAJourFenetre();
}

void TAttente::SetTexte(const QString &Valeur)
{
    FTexte = Valeur;
    MettreAJourFenetre();
}

void TAttente::SetPosition(int Valeur)
{
    FPosition = Valeur;
    if (SurProgression)
        SurProgression(FPosition, FValeurMax);
    MettreAJourFenetre();
}

void TAttente::SetValeurMax(int Valeur)
{
    FValeurMax = Valeur;
    MettreAJourFenetre();
}

void TAttente::SetAfficherBoutonAnnuler(bool Valeur)
{
    FAfficherBoutonAnnuler = Valeur;
    MettreAJourFenetre();
}

bool TAttente::ValeurBoutonAnnuler() const
{
    return FFenetre && FFenetre->TraitementAnnule();
}

void TAttente::MettreAJourFenetre()
{
    if (!FFenetre)
        return;
    FFenetre->Actualiser(*this);
    Rafraichir();
}

void TAttente::Rafraichir()
{
    if (FFenetre)
        FFenetre->Rafraichir();
}

void TAttente::Executer()
{
    if (!SurTraitement)
        return;
    if (!SurThreadPrincipal()) {
        SurTraitement(nullptr);
        return;
    }
    // A second run inside the first would open a window over the one still running its treatment.
    if (FEnCours || FFenetre)
        throw Exception(ClassName() + u".Executer() : "_s + Name() + u" s'appelle lui-même"_s);
    FEnCours = true;
    // Clears the flag on an exception too, or one failed treatment would block later runs.
    struct TFin
    {
        bool &EnCours;
        ~TFin() { EnCours = false; }
    } fin{FEnCours};
    if (Afficheur())
        Afficheur()(*this);
    else
        Traiter();
}

void TAttente::Traiter()
{
    if (SurTraitement)
        SurTraitement(this);
}

void TAttente::DefinirAfficheur(TAfficheur afficheur)
{
    Afficheur() = std::move(afficheur);
}
