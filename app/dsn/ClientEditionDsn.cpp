/*
 * Connects the report preview to the electronic filing of payroll documents. The base class
 * receives three callbacks: one says which filing modes are offered, one finds the node to file
 * under, and one hands the document over. Automatic filing reads the node from PLAN_CLASSEMENT,
 * while manual filing asks the user through a function shared by the whole program.
 */
#include "app/dsn/ClientEditionDsn.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"

using namespace Qt::StringLiterals;

namespace {

// A static local is built on first use, so the function can be set or read at any point of
// start-up. One choice serves every instance.
TClientEditionDsn::TDemanderPlanDeClassement &DemandePlan()
{
    static TClientEditionDsn::TDemanderPlanDeClassement demande;
    return demande;
}

} // namespace

void TClientEditionDsn::DefinirDemanderPlanDeClassement(TDemanderPlanDeClassement Demande)
{
    DemandePlan() = std::move(Demande);
}

// The base is built before the fields, so the lambdas only capture this at that point. They read
// the fields when called, which must come after construction.
TClientEditionDsn::TClientEditionDsn(const QString &CodeDossier, const QString &Periode,
                                     TQELDataBase *BaseSuperviseur, TVeyClientSuperviseur *Frontal)
    : TClientPrevisualisation([this](const QString &A, const QString &F, const QString &N, bool C,
                                     const QString &Cr) { return StockerDansGed(A, F, N, C, Cr); },
                              [this](int T, bool A) { return RecupererArboGedId(T, A); },
                              [this](bool &A, bool &M) { AutoriserGed(A, M); })
    , FCodeDossier(CodeDossier)
    , FPeriode(Periode)
    , FBaseSuperviseur(BaseSuperviseur)
    , FFrontal(Frontal)
{}

void TClientEditionDsn::AutoriserGed(bool &Automatique, bool &Manuel)
{
    Manuel = true;
    Automatique = false;
    if (!FBaseSuperviseur)
        return;
    TQELQuery q;
    q.SetDataBase(FBaseSuperviseur);
    q.SetSQL(u"SELECT COUNT(PLANC_CODE) AS NB_RESULT FROM PLAN_CLASSEMENT WHERE PLANC_CODE = 'PDAD' OR "
             u"PLANC_CODE = 'PRAP'"_s);
    q.Open();
    Automatique = !q.Eof() && q.FieldByName(u"NB_RESULT"_s)->AsInteger() > 0;
}

QString TClientEditionDsn::CodeClassement(int TypeEdition)
{
    return TypeEdition == 1 ? u"PRAP"_s : u"PDSN"_s;
}

QString TClientEditionDsn::RecupererArboGedId(int TypeEdition, bool Automatique)
{
    if (Automatique) {
        if (!FBaseSuperviseur)
            return {};
        TQELQuery q;
        q.SetDataBase(FBaseSuperviseur);
        q.SetSQL(u"SELECT ARBOGED_ID FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s);
        q.ParamByName(u"CODE"_s).SetAsString(CodeClassement(TypeEdition));
        q.Open();
        return q.Eof() ? QString() : q.FieldByName(u"ARBOGED_ID"_s)->AsString();
    }
    QString cle, valeur;
    // An unset function is tested first, since calling an empty std::function throws. An unset
    // function and a cancelled choice both give an empty id.
    if (!DemandePlan() || !DemandePlan()(cle, valeur))
        return {};
    return cle;
}

QString TClientEditionDsn::StockerDansGed(const QString &ArboGedId, const QString &Fichier,
                                          const QString &NomDocument, bool, const QString &Criteres)
{
    if (!FFrontal)
        throw Exception(u"La GED n'est pas disponible : le document n'est pas classé."_s);
    QString fichier = Fichier;
    fichier.replace(u"\\\\"_s, u"\\"_s);
    // Only the year and month of the period are passed on: "20240301" would give "202403".
    return FFrontal->FichierDansGED(FCodeDossier, fichier, ArboGedId, NomDocument, u"PAIE"_s,
                                    FPeriode.left(6), Criteres);
}
