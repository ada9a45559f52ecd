#include "base/Demarrage.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "base/QELSysteme.h"

#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int gCouleurForcee = 0;

bool DoitAvertirModeTrace()
{
    if (QELParametre::Existe(u"/ONESHOT"_s) || QELParametre::Existe(u"/BQE_AFFECT_AUTO"_s))
        return false;
    // Batch programs of the suite run unattended: no box may stop them.
    const QString executable = QELSysteme::ObtenirCheminExecutable().toLower();
    return !executable.contains(u"qelimportmultidossier"_s) && !executable.contains(u"pymin"_s);
}

// Below every threshold from which the allocator maps a block apart: taken from the heap itself.
constexpr size_t BlocTas = size_t(64) << 10;
constexpr size_t BlocsParTick = (size_t(1) << 20) / BlocTas;

struct TPrechauffageTas
{
    QTimer *Minuteur = nullptr;
    std::vector<void *> Blocs;
    size_t Voulus = 0;
};

std::unique_ptr<TPrechauffageTas> gPrechauffage;
bool gTasPrechauffe = false;

void TerminerPrechauffage()
{
    for (void *bloc : gPrechauffage->Blocs)
        std::free(bloc);
    gPrechauffage->Minuteur->stop();
    gPrechauffage->Minuteur->deleteLater();
    gPrechauffage.reset();
}

void TickPrechauffage()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (!gPrechauffage)
        return; // a tick already on its way when the last one ended
    TPrechauffageTas &p = *gPrechauffage;
    for (size_t i = 0; i < BlocsParTick && p.Blocs.size() < p.Voulus; ++i) {
        auto *bloc = static_cast<volatile char *>(std::malloc(BlocTas));
        // Short of memory: what was taken is given back, the session goes on as it would have.
        if (!bloc) {
            TerminerPrechauffage();
            return;
        }
        for (size_t o = 0; o < BlocTas; o += page)
            bloc[o] = 0;
        p.Blocs.push_back(const_cast<char *>(bloc));
    }
    if (p.Blocs.size() >= p.Voulus)
        TerminerPrechauffage();
}

} // namespace

void PrechaufferTas(size_t Octets, std::chrono::milliseconds Intervalle)
{
    if (gTasPrechauffe)
        return;
    gTasPrechauffe = true;
    gPrechauffage = std::make_unique<TPrechauffageTas>();
    gPrechauffage->Voulus = (Octets + BlocTas - 1) / BlocTas;
    gPrechauffage->Blocs.reserve(gPrechauffage->Voulus);
    gPrechauffage->Minuteur = new QTimer;
    gPrechauffage->Minuteur->setInterval(Intervalle);
    QObject::connect(gPrechauffage->Minuteur, &QTimer::timeout, &TickPrechauffage);
    gPrechauffage->Minuteur->start();
}

bool PrechauffageTasEnCours()
{
    return gPrechauffage != nullptr;
}

void ReglerAllocateur()
{
    // Blocks up to 32 MB (the allocator's largest) come from the heap, not from a mapping of their own;
    // up to 256 MB freed at the heap's top stay with the program.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void SignalerDirectivesCompilation()
{
    QELLog::Signaler(u"Compilé avec les directives suivantes : DAL"_s);
}

void InitialiserDemarrage()
{
    QELLog::CreerFichierLog(QELChemin::GetCheminTemp(), QString(), false);
    QELLog::EcrireInfoAppli();
    SignalerDirectivesCompilation();

    const bool trace =
        QELParametre::Existe(u"/TRACER"_s) ||
        QELRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"Tracer"_s) == u"1"_s;
    QELLog::DefinirSiActive(trace);
    if (trace && DoitAvertirModeTrace())
        Hooks::MessageOK(u"Mode trace : l'application peut subir quelques ralentissements !"_s, mtWarning);

    Hooks::InitialiserLecteurMacro(QString());

    gCouleurForcee = 0;
    if (QELParametre::Existe(u"/COULEUR"_s)) {
        gCouleurForcee = Conversions::StrToInt(QELParametre::Lire(u"/COULEUR"_s, u'=', u' '));
    }
}

int CouleurForcee()
{
    return gCouleurForcee;
}
