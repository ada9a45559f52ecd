/*
 * Loads the lists of one declaration from the service when they are first read and keeps them
 * until they are invalidated. Each getter hands out a plain pointer to a list that this object
 * owns. An invalidation frees the list, so pointers obtained earlier must be dropped and the
 * getter called again.
 */
#include "dsn/cache/CacheDsnDossier.h"

using namespace Qt::StringLiterals;

const TClasseEntite &TCacheDsnDossier::ClasseStatique()
{
    static const TClasseEntite classe(u"TCacheDsnDossier"_s, &TEntiteQelPaie::ClasseStatique(),
                                      []() -> TEntiteBase * { return new TCacheDsnDossier; }, {});
    return classe;
}

TCacheDsnDossier::TCacheDsnDossier(TServiceQelPaieAbstrait *Service)
    : FService(Service)
{}

TCacheDsnDossier::~TCacheDsnDossier() = default;

// The class descriptor is of the entity kind, so a generic copy could reach this object; it is
// refused by an exception.
void TCacheDsnDossier::CopierDe(const TEntiteBase &)
{
    throw EInvalidOperation(u"Un cache de déclaration ne se copie pas"_s);
}

// A list that the service failed to give (an error, or none) stays empty, so the next read asks again.
#define QEL_CACHE_DSN_LIRE(Propriete, Liste, Operation)                                                      \
    Liste *TCacheDsnDossier::Propriete()                                                                     \
    {                                                                                                        \
        if (!F##Propriete)                                                                                   \
            F##Propriete = FService->Operation(Id());                                                        \
        return F##Propriete.get();                                                                           \
    }
// One macro call for each list writes its getter, so a list added to QEL_CACHE_DSN_LISTES gets its
// loading here.
QEL_CACHE_DSN_LISTES(QEL_CACHE_DSN_LIRE)
#undef QEL_CACHE_DSN_LIRE

// reset() empties the reference before it frees the list.
void TCacheDsnDossier::InvaliderResultatsCtrl()
{
    FResultatsCtrl.reset();
}

void TCacheDsnDossier::InvaliderVersementsOps()
{
    // The payments and their components are dropped together, so the next reads do not pair a
    // fresh list with an old one.
    FVersementsOps.reset();
    FComposantsVersements.reset();
}

void TCacheDsnDossier::InvaliderListeDeclarationModifContrats()
{
    FListeDeclarationModifContrats.reset();
}
