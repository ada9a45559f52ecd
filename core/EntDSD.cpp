/*
 * Moves a DSN tracking record between a dataset row and typed fields, and converts its coded
 * values to ordinals, back to codes and to French wording. Each code table is indexed by the
 * ordinal of its type, so loading a row searches the table for the stored text and saving one
 * indexes it. Short names come from tables held here, while the norm's labels are queried in the
 * common payroll base and raise when missing. An unknown code read from a row raises nothing: it
 * becomes ordinal 0.
 */
#include "core/EntDSD.h"

#include "base/QELException.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// An entry's position is the ordinal of the matching type in the header: dsdcPartielleAgri is 2,
// so it is stored as "02". Moving an entry without its enumerator would change what stored rows
// mean.
const std::array<QString, 4> CodesChamp{QString(), u"01"_s, u"02"_s, u"03"_s};
const std::array<QString, 6> CodesType{QString(), u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s};
const std::array<QString, 3> CodesPointDepot{QString(), u"01"_s, u"02"_s};
// Ordinal 0 has a code of its own here, so an undefined event is written as "00".
const std::array<QString, 8> CodesEvtDecl{u"00"_s, u"01"_s, u"02"_s, u"03"_s,
                                          u"04"_s, u"05"_s, u"06"_s, u"07"_s};
const std::array<QString, 9> CodesNature{QString(), u"01"_s, u"02"_s, u"03"_s, u"04"_s,
                                         u"05"_s,   u"06"_s, u"07"_s, u"08"_s};

// No match gives 0, as does a match on the first entry, so a caller cannot tell an unknown code
// from the undefined one. In CodesType, "04" gives 4 and "09" gives 0.
template<std::size_t N>
int Chercher(const std::array<QString, N> &Codes, const QString &Code)
{
    for (int i = int(N) - 1; i >= 0; --i)
        if (Codes[std::size_t(i)] == Code)
            return i;
    return 0;
}

template<std::size_t N>
QString Code(const std::array<QString, N> &Codes, int Ordinal)
{
    // An ordinal outside the table, such as 9 among the nine natures, gives an empty text instead
    // of a read past the end.
    return Ordinal >= 0 && std::size_t(Ordinal) < N ? Codes[std::size_t(Ordinal)] : QString();
}

// Methode is only the name shown in the exception's source, so that the message tells which loader
// received the null.
void ExigerEnreg(const TDataSet *Enreg, const char *Methode)
{
    if (!Enreg)
        throw EQELException(u"TEntDSD.%1()"_s.arg(QLatin1StringView(Methode)),
                            u"L'enregistrement donné doit être assigné."_s, 0);
}

// Erreur holds a %1 that receives the code. An unavailable common base and a code without a label
// raise the same message.
QString LibelleNorme(const QString &Rubrique, const QString &Code, int Phase, const QString &Erreur)
{
    TQELPaieDatabase *commun = GetServeurQELPaie()->BaseCPaieQEL();
    if (!commun)
        throw Exception(Erreur.arg(Code));
    // The join ties the label list to the rubric's control row by data type and by phase, since
    // the same code can exist in lists of other rubrics. The first row found is the one used.
    const auto query = commun->CreerQuery(
        u"select ld.* from liste_dsn as ld join dsn_controle on DC_DATATYPE = LD_DATATYPE and DC_I_PHASE = "
        "LD_I_PHASE where DC_SEGMENT = :SEG and DC_I_PHASE = :PHASE and LD_VALEUR = :CODE"_s,
        {{u"SEG"_s, Rubrique}, {u"PHASE"_s, Phase}, {u"CODE"_s, Code}});
    if (query->IsEmpty())
        throw Exception(Erreur.arg(Code));
    return Code + u" - "_s + query->FieldByName(u"LD_LIB"_s)->AsString();
}

} // namespace

// The record's own id, its declaration id, state, comment and viewed flag are not parameters: they
// keep the header's defaults, so the new object counts as not yet stored.
TEntDSD::TEntDSD(qint64 AIdEtab, qint64 AIdCtt, qint64 AIdEvt, const QString &APeriodeDsn,
                 TDsdNature ANatureDsn, TDsdChamp AChampDsn, TDsdType ATypeDsn, TDsdPointDepot APointDepot,
                 TDsdEvtDecl AEvtDecl, const QString &ADernierSiretConnu, qint64 AIdDsnLiee)
    : FIdEtab(AIdEtab)
    , FIdCtt(AIdCtt)
    , FIdEvt(AIdEvt)
    , FPeriodeDsn(APeriodeDsn)
    , FNatureDsn(ANatureDsn)
    , FChampDsn(AChampDsn)
    , FTypeDsn(ATypeDsn)
    , FPointDepot(APointDepot)
    , FIdDsnLiee(AIdDsnLiee)
    , FEvtDecl(AEvtDecl)
    , FDernierSiretConnu(ADernierSiretConnu)
{}

TEntDSD::TEntDSD(TDataSet *Enreg)
{
    ChargerPropsDepuisEnreg(Enreg);
}

void TEntDSD::ChargerPropsDepuisEnreg(TDataSet *Enreg)
{
    // Checked before the first field is read, so a null dataset leaves the object unchanged.
    ExigerEnreg(Enreg, "ChargerPropsDepuisEnreg");
    const auto champ = [Enreg](const char16_t *Nom) { return Enreg->FieldByName(QString::fromUtf16(Nom)); };
    FId = champ(u"DSD_ID")->AsLargeInt();
    FIdEtab = champ(u"ETAB_ID")->AsLargeInt();
    FIdCtt = champ(u"CTT_ID")->AsLargeInt();
    FIdEvt = champ(u"EVTS_ID")->AsLargeInt();
    FIdDsn = champ(u"DSN_ID")->AsLargeInt();
    FEtat = GetEtatDepuisValeur(champ(u"DSD_I_ETAT")->AsInteger());
    FPeriodeDsn = champ(u"DSD_PERIODE")->AsString();
    FNatureDsn = GetNatureDepuisCode(champ(u"DSD_NATURE")->AsString());
    FChampDsn = GetChampDepuisCode(champ(u"DSD_CHAMP")->AsString());
    FTypeDsn = GetTypeDepuisCode(champ(u"DSD_TYPE")->AsString());
    FPointDepot = GetPointDepotDepuisCode(champ(u"DSD_DEPOT")->AsString());
    FIdDsnLiee = champ(u"DSN_LIEE_ID")->AsLargeInt();
    FCommentaire = champ(u"DSD_MEMO_COMMENTAIRE")->AsString();
    // Any non-zero value counts as viewed; the writing side uses -1 for true.
    FVisualisee = champ(u"DSD_B_VISUALISEE")->AsInteger() != 0;
    FEvtDecl = GetEvtDeclDepuisCode(champ(u"DSD_EVT_DECLENCHEUR")->AsString());
    FDernierSiretConnu = champ(u"DSD_DERNIER_SIRET_CONNU")->AsString();
}

// Fills the fields only: putting the dataset in edit mode beforehand and posting it afterwards
// belong to the caller.
void TEntDSD::ChargerEnregDepuisProps(TDataSet *Enreg) const
{
    ExigerEnreg(Enreg, "ChargerEnregDepuisProps");
    const auto champ = [Enreg](const char16_t *Nom) { return Enreg->FieldByName(QString::fromUtf16(Nom)); };
    champ(u"DSD_ID")->SetAsLargeInt(FId);
    champ(u"ETAB_ID")->SetAsLargeInt(FIdEtab);
    champ(u"CTT_ID")->SetAsLargeInt(FIdCtt);
    champ(u"EVTS_ID")->SetAsLargeInt(FIdEvt);
    champ(u"DSN_ID")->SetAsLargeInt(FIdDsn);
    champ(u"DSD_I_ETAT")->SetAsInteger(FEtat);
    champ(u"DSD_PERIODE")->SetAsString(FPeriodeDsn);
    champ(u"DSD_NATURE")->SetAsString(CodeNatureDsn());
    champ(u"DSD_CHAMP")->SetAsString(CodeChampDsn());
    champ(u"DSD_TYPE")->SetAsString(CodeTypeDsn());
    champ(u"DSD_DEPOT")->SetAsString(CodePointDepot());
    champ(u"DSN_LIEE_ID")->SetAsLargeInt(FIdDsnLiee);
    champ(u"DSD_MEMO_COMMENTAIRE")->SetAsString(FCommentaire);
    champ(u"DSD_B_VISUALISEE")->SetAsInteger(FVisualisee ? -1 : 0);
}

TDsdNature TEntDSD::GetNatureDepuisCode(const QString &C)
{
    return TDsdNature(Chercher(CodesNature, C));
}

TDsdType TEntDSD::GetTypeDepuisCode(const QString &C)
{
    return TDsdType(Chercher(CodesType, C));
}

TDsdChamp TEntDSD::GetChampDepuisCode(const QString &C)
{
    return TDsdChamp(Chercher(CodesChamp, C));
}

TDsdPointDepot TEntDSD::GetPointDepotDepuisCode(const QString &C)
{
    return TDsdPointDepot(Chercher(CodesPointDepot, C));
}

TDsdEvtDecl TEntDSD::GetEvtDeclDepuisCode(const QString &C)
{
    return TDsdEvtDecl(Chercher(CodesEvtDecl, C));
}

TDsdEtat TEntDSD::GetEtatDepuisValeur(int Valeur)
{
    // Only the bounds are tested: -1 and 130 become 0, but 35 is kept although no constant has
    // that value.
    return Valeur >= 0 && Valeur <= dsdeAcceptee ? Valeur : dsdeNonDefini;
}

QString TEntDSD::GetCodeDepuisNature(TDsdNature N)
{
    return Code(CodesNature, N);
}

QString TEntDSD::GetCodeDepuisType(TDsdType T)
{
    return Code(CodesType, T);
}

QString TEntDSD::GetCodeDepuisChamp(TDsdChamp C)
{
    return Code(CodesChamp, C);
}

QString TEntDSD::GetCodeDepuisPointDepot(TDsdPointDepot P)
{
    return Code(CodesPointDepot, P);
}

QString TEntDSD::GetCodeDepuisEvtDecl(TDsdEvtDecl E)
{
    return Code(CodesEvtDecl, E);
}

QString TEntDSD::GetNomNature(TDsdNature N)
{
    // Natures 3 and 6 have no wording here and give an empty name. Their places must stay filled,
    // or nature 7 would take the wrong text.
    static const std::array<QString, 9> noms{QString(),
                                             u"mensuelle"_s,
                                             u"fin de contrat"_s,
                                             QString(),
                                             u"arrêt de travail"_s,
                                             u"reprise de travail"_s,
                                             QString(),
                                             u"fin de contrat unique"_s,
                                             u"amorçage"_s};
    return Code(noms, N);
}

QString TEntDSD::GetNomType(TDsdType T)
{
    static const std::array<QString, 6> noms{
        u"non défini"_s,         u"normale"_s, u"normale sans individu"_s,
        u"annule et remplace"_s, u"annule"_s,  u"annule et remplace sans individu"_s};
    return Code(noms, T);
}

QString TEntDSD::ObtenirLibelleNatureDepuisCode(const QString &C, int Phase)
{
    return LibelleNorme(u"S20.G00.05.001"_s, C, Phase,
                        u"La valeur %1 pour la nature de la déclaration DSN est introuvable."_s);
}

QString TEntDSD::ObtenirLibelleTypeDepuisCode(const QString &C, int Phase)
{
    return LibelleNorme(u"S20.G00.05.002"_s, C, Phase,
                        u"La valeur %1 pour le type de la déclaration DSN est introuvable."_s);
}

QString TEntDSD::ObtenirLibelleChampDepuisCode(const QString &C, int Phase)
{
    return LibelleNorme(u"S20.G00.05.008"_s, C, Phase,
                        u"La valeur %1 pour le champ de la déclaration DSN est introuvable."_s);
}
