/*
 * Builds the in-memory dossier the frame tests run on. The constructor seeds the norm lists into
 * the service, stores one declaration and then one employee attached to it, and releases the
 * service to the cache, from which the employee handed to the tests is read. AutreSalarie adds a
 * second declaration later through the same service, which is why a plain pointer to it is kept
 * after the release.
 */
#include "DossierEssai.h"

#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dsn/cache/CacheQelPaie.h"

using namespace Qt::StringLiterals;

void SemerNormeEssai(TServiceQelPaieMemoire &Service)
{
    const std::pair<QString, QStringList> rubriques[] = {
        {u"S21.G00.30.005"_s, {u"01"_s, u"02"_s}}, {u"S21.G00.30.011"_s, {u"FR"_s, u"DE"_s, u"GP"_s}},
        {u"S21.G00.30.013"_s, {u"01"_s, u"02"_s}}, {u"S21.G00.30.015"_s, {u"FR"_s, u"DE"_s}},
        {u"S21.G00.30.022"_s, {u"01"_s, u"02"_s}}, {u"S21.G00.30.023"_s, {u"01"_s, u"02"_s}},
        {u"S21.G00.30.024"_s, {u"01"_s, u"02"_s}}, {u"S21.G00.30.025"_s, {u"01"_s, u"02"_s}},
        {u"S89.G00.87.001"_s, {u"01"_s, u"02"_s}}, {u"S89.G00.88.001"_s, {u"01"_s, u"02"_s}},
    };
    // One control is stored per rubric, with the rubric as both segment and datatype, then one
    // list value per code under that datatype. S21.G00.30.005 thus gives one control and two
    // values, labelled "Valeur 01" and "Valeur 02".
    for (const auto &[rubrique, codes] : rubriques) {
        TDsnControle c;
        c.SetSegment(rubrique);
        c.SetDatatype(rubrique);
        c.SetPhase(3);
        Service.Stocker(c);
        for (const QString &code : codes) {
            TListeDsn v;
            v.SetDatatype(rubrique);
            v.SetValeur(code);
            v.SetLib(u"Valeur "_s + code);
            v.SetPhase(3);
            Service.Stocker(v);
        }
    }
}

namespace {

void StockerSalarie(TServiceQelPaieMemoire &Service, qint64 DsnId, qint64 SalarieId, const QString &Nom)
{
    TDeclarationSalarie sal;
    sal.SetDsnId(DsnId);
    sal.SetSalarieId(SalarieId);
    sal.SetCode(u"S%1"_s.arg(SalarieId));
    sal.SetNomFam(Nom);
    sal.SetPrenom(u"Jeanne"_s);
    sal.SetCivilite(u"02"_s);
    sal.SetNir(u"2850575123456"_s);
    sal.SetNaissanceDate(DateSerial::EncodeDate(1985, 5, 12));
    sal.SetNaissanceDep(u"75"_s);
    sal.SetNaissancePays(u"FR"_s);
    sal.SetLibVoie(u"3 rue des Lilas"_s);
    sal.SetCodePostal(u"75011"_s);
    sal.SetLocalite(u"Paris"_s);
    sal.SetPays(u"FR"_s);
    sal.SetStatutEtr(u"01"_s);
    Service.Stocker(sal);
}

} // namespace

TDossierEssai::TDossierEssai(const QString &Nature, int Etat,
                             std::unique_ptr<TServiceQelPaieMemoire> AutreService)
{
    auto service = AutreService ? std::move(AutreService) : std::make_unique<TServiceQelPaieMemoire>();
    // Taken before the unique_ptr gives the service up to the cache below.
    Service = service.get();
    SemerNormeEssai(*Service);
    FDsn = std::make_unique<TDsnDossier>();
    FDsn->SetNature(Nature);
    FDsn->SetTypeDsn(u"01"_s);
    FDsn->SetEtat(Etat);
    FDsn->SetPhase(3);
    FDsn->SetDateMois(DateSerial::EncodeDate(2026, 11, 1));
    Service->Stocker(*FDsn);
    FDsn->SetEstModifie(false);
    Dsn = FDsn.get();
    // The declaration is stored first because the employee refers to it through its Id.
    StockerSalarie(*Service, Dsn->Id(), 501, u"Martin"_s);
    Cache = std::make_unique<TCacheQelPaie>(service.release(), true);
    // Read back through the cache, so that tests and frame share the object the cache holds.
    Salarie = Cache->GetDeclarationsSalaries(Dsn->Id())->Items(0);
}

TDossierEssai::~TDossierEssai() = default;

// The second declaration is in state 10 and of nature 01 whatever the constructor was given. A
// caller finds it through the DsnId of the returned employee, number 502.
TDeclarationSalarie *TDossierEssai::AutreSalarie()
{
    FAutreDsn = std::make_unique<TDsnDossier>();
    FAutreDsn->SetNature(u"01"_s);
    FAutreDsn->SetEtat(10);
    FAutreDsn->SetPhase(3);
    Service->Stocker(*FAutreDsn);
    StockerSalarie(*Service, FAutreDsn->Id(), 502, u"Durand"_s);
    return Cache->GetDeclarationsSalaries(FAutreDsn->Id())->Items(0);
}
