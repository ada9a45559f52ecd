#include "base/Demarrage.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "base/QELSysteme.h"

#include <malloc.h>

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

} // namespace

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
