/*
 * Keeps one language module for the whole process, created on demand.
 */
#include "ui/messages/DataModuleRTF.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TDataModuleRTF> &Instance()
{
    static std::unique_ptr<TDataModuleRTF> instance;
    return instance;
}

} // namespace

TDataModuleRTF *TDataModuleRTF::ObtenirInstance()
{
    if (!Instance())
        Instance().reset(new TDataModuleRTF);
    return Instance().get();
}

void TDataModuleRTF::LibererInstance()
{
    // Pointers handed out earlier dangle after this; the next ObtenirInstance builds a new module
    // with an empty language and a count of zero.
    Instance().reset();
}

void TDataModuleRTF::Initialiser()
{
    FLangue = u"FR"_s;
    FLocalisationActive = true;
    ++FRechargements;
}

TDataModuleRTF *DataModuleRTF()
{
    return TDataModuleRTF::ObtenirInstance();
}
