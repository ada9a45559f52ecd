#include "dsn/cache/FonctionsDsn.h"

#include "base/AideEnLigne.h"
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELChaine.h"
#include "base/UtilsGeneraux.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString TypeCodeCotis = u"DSN_CodeCotis"_s;
const QString ValeurIncorrecte = u"Valeur DSN incorrecte"_s;
constexpr int TypeCaisseComplementaire = 9;

bool PasseCondition(const QString &Valeur, const QString &Cdt)
{
    return Cdt.isEmpty() || Cdt.contains(u'"' + Valeur + u'"');
}

TDsnControle *Controle(TCacheQelPaie &Cache, const QString &Segment, int Phase)
{
    return Cache.DsnControles()->Trouver(
        [&](TDsnControle *c) { return c->Segment() == Segment && c->Phase() == Phase; });
}

QString AvecCode(const QString &Code, const QString &Libelle, bool Avec)
{
    return Avec ? Code + u" - "_s + Libelle : Libelle;
}

// The fund declarations of complementary organisms of the declaration.
QSet<qint64> CaissesComplementaires(TCacheQelPaie &Cache, qint64 DsnId)
{
    QSet<qint64> ids;
    for (TDeclarationCaisse *c : *Cache.GetDeclarationsCaisses(DsnId))
        if (int(c->TypeCaisse()) == TypeCaisseComplementaire)
            ids.insert(c->Id());
    return ids;
}

// n + 1, n + 2... until a number no item uses.
QString PremierLibre(qsizetype N, const QSet<QString> &Pris)
{
    for (qsizetype i = 1;; ++i) {
        const QString resultat = QString::number(N + i);
        if (!Pris.contains(resultat))
            return resultat;
    }
}

} // namespace

TRubriqueDsn::TRubriqueDsn(const QString &Rub)
{
    // "\z", not "$": "$" would also take a code followed by a line break.
    static const QRegularExpression masque(u"^S[0-9]{2}(\\.G[0-9]{2}(\\.[0-9]{2}(\\.[0-9]{3})?)?)?\\z"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    if (Rub.size() > 14 || !masque.match(Rub).hasMatch())
        throw EArgumentException(u"\"%1\" n'est pas une rubrique DSN correcte."_s.arg(Rub));
    FRubrique = Rub;
}

namespace FonctionsDsn {

QString NatureDsnToString(TNatureDsn Nature)
{
    return u"%1"_s.arg(int(Nature), 2, 10, QChar(u'0'));
}

TNatureDsn StringToNatureDsn(const QString &Texte)
{
    for (TNatureDsn n : {nd01, nd02, nd04, nd05, nd06, nd07, nd08})
        if (NatureDsnToString(n) == Texte)
            return n;
    throw Exception(u"%1 n'est pas une nature de DSN correcte."_s.arg(Texte));
}

TTypeDsn StringToTypeDsn(const QString &Texte)
{
    for (int t = td01; t <= td05; ++t)
        if (u"%1"_s.arg(t + 1, 2, 10, QChar(u'0')) == Texte)
            return TTypeDsn(t);
    throw Exception(u"%1 n'est pas un type de DSN correct."_s.arg(Texte));
}

std::unique_ptr<TQelListe<TListeDsn>> ListeValeurDSN(TCacheQelPaie &Cache, const QString &Segment, int Phase,
                                                     const QString &Cdt)
{
    const TDsnControle *controle = Controle(Cache, Segment, Phase);
    if (!controle)
        return nullptr;
    const QString datatype = controle->Datatype();
    return Cache.ListeDsns()->SousEnsemble([&](TListeDsn *v) {
        return v->Datatype() == datatype && v->Phase() == Phase && PasseCondition(v->Valeur(), Cdt);
    });
}

std::unique_ptr<TQelListe<TCodeTypePers>> ListeCodeTypePers(TCacheQelPaie &Cache, const QString &Cdt)
{
    return Cache.CodesTypePers()->SousEnsemble(
        [&](TCodeTypePers *c) { return PasseCondition(c->Code(), Cdt); });
}

QStringList StringListeValeurDSN(TCacheQelPaie &Cache, const QString &RubriqueDsn, int Phase,
                                 const QString &Cdt)
{
    const TDsnControle *controle =
        Cache.DsnControles()->Trouver([&](TDsnControle *c) { return c->Segment() == RubriqueDsn; });
    if (!controle)
        throw Exception(u"\"%1\" n'est pas une rubrique DSN valide."_s.arg(RubriqueDsn));
    QStringList lignes;
    if (controle->Datatype() == TypeCodeCotis) {
        for (TCodeTypePers *c : *ListeCodeTypePers(Cache, Cdt))
            lignes << c->Code() + u'=' + c->Libelle();
    } else if (const auto valeurs = ListeValeurDSN(Cache, RubriqueDsn, Phase, Cdt)) {
        for (TListeDsn *v : *valeurs)
            lignes << v->Valeur() + u'=' + v->Lib();
    }
    // A sorted list without regard to case, where an identical line is held once.
    std::sort(lignes.begin(), lignes.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    lignes.erase(std::unique(lignes.begin(), lignes.end(),
                             [](const QString &a, const QString &b) {
                                 return a.compare(b, Qt::CaseInsensitive) == 0;
                             }),
                 lignes.end());
    return lignes;
}

QString LibelleDsnSegment(TCacheQelPaie &Cache, const QString &Segment, const QString &Valeur, int Phase,
                          bool AvecCode, int TailleMax)
{
    QString resultat;
    const TDsnControle *controle = Controle(Cache, Segment, Phase);
    if (!controle) {
        resultat = u"%1%2%3 (%4)"_s.arg(Valeur, u" - "_s, u"Segment non trouvé"_s, Segment);
    } else if (Valeur.isEmpty()) {
        resultat.clear();
    } else if (controle->Datatype() == TypeCodeCotis) {
        const TCodeTypePers *code =
            Cache.CodesTypePers()->Trouver([&](TCodeTypePers *c) { return c->Code() == Valeur; });
        resultat = code ? ::AvecCode(code->Code(), code->Libelle(), AvecCode)
                        : ::AvecCode(Valeur, ValeurIncorrecte, AvecCode);
    } else {
        const QString datatype = controle->Datatype();
        const TListeDsn *valeur = Cache.ListeDsns()->Trouver([&](TListeDsn *v) {
            return v->Datatype() == datatype && v->Valeur() == Valeur && v->Phase() == Phase;
        });
        resultat = valeur ? ::AvecCode(valeur->Valeur(), valeur->Lib(), AvecCode)
                          : ::AvecCode(Valeur, ValeurIncorrecte, AvecCode);
    }
    if (TailleMax > 0 && resultat.size() > TailleMax)
        resultat = QELChaine::Tronquer(resultat, TailleMax, true);
    return resultat;
}

QString LibelleDsn(TCacheQelPaie &Cache, const TDsnDossier &Dsn)
{
    const int phase = Dsn.Phase();
    const auto libelle = [&](const QString &Segment, const QString &Valeur, int TailleMax = 0) {
        return LibelleDsnSegment(Cache, Segment, Valeur, phase, true, TailleMax);
    };
    QString resultat;
    switch (StringToNatureDsn(Dsn.Nature())) {
    case nd01:
    case nd06:
        resultat = libelle(u"S20.G00.05.002"_s, Dsn.TypeDsn()) +
                   (Dsn.Anticipee() ? u" anticipée - "_s : u" - "_s) +
                   libelle(u"S20.G00.05.008"_s, Dsn.Champ()) +
                   u" [%1/%2]"_s.arg(Dsn.Fraction() / 10).arg(Dsn.Fraction() % 10);
        break;
    case nd08:
        resultat = libelle(u"S20.G00.05.002"_s, Dsn.TypeDsn()) + u" - "_s +
                   libelle(u"S20.G00.05.001"_s, Dsn.Nature()) + u" - "_s +
                   libelle(u"S20.G00.05.011"_s, Dsn.EvtDeclencheur(), 75);
        break;
    default: {
        const TPeriodeDates periode = PeriodeDsn(Cache, Dsn);
        resultat = libelle(u"S20.G00.05.002"_s, Dsn.TypeDsn()) + u" - "_s +
                   libelle(u"S20.G00.05.001"_s, Dsn.Nature()) +
                   (periode.Fin == 0 ? u" - 00/00/0000"_s
                                     : u" - "_s + Conversions::FormatDateTime(u"dd/mm/yyyy"_s, periode.Fin));
    }
    }
    if (phase != 3)
        resultat += u" (Phase %1)"_s.arg(phase);
    return resultat;
}

TPeriodeDates PeriodeDsn(TCacheQelPaie &Cache, const TDsnDossier &Dsn)
{
    const TNatureDsn nature = StringToNatureDsn(Dsn.Nature());
    switch (nature) {
    case nd04:
    case nd05: {
        const auto *arrets = Cache.GetDeclarationsArrets(Dsn.Id());
        if (arrets->Count() == 0)
            throw Exception(
                u"La déclaration d'arrêt de travail %1 n'a aucun arrêt déclaré : sa période est inconnue."_s
                    .arg(Dsn.Id()));
        const TDeclarationArretTravail *arret = arrets->Items(0);
        return nature == nd04 ? TPeriodeDates(arret->DateDjtp(), arret->DateDjtp())
                              : TPeriodeDates(arret->DateDjtp(), arret->DateFin());
    }
    case nd06:
        throw Exception(u"Nature de déclaration inconnue."_s);
    default: {
        int annee = 0, mois = 0, jour = 0;
        DateSerial::DecodeDate(Dsn.DateMois(), annee, mois, jour);
        return PeriodeDuMois(annee, mois);
    }
    }
}

QString IdentifiantTechniqueAdhesion(TCacheQelPaie &Cache, qint64 DsnId)
{
    const QSet<qint64> caisses = CaissesComplementaires(Cache, DsnId);
    qsizetype n = 0;
    QSet<QString> pris;
    for (TDeclarationContratCaisse *dcc : *Cache.GetDeclarationsContratsCaisses(DsnId))
        if (caisses.contains(dcc->DeclarationCaisseId())) {
            ++n;
            pris.insert(dcc->IdTech());
        }
    return PremierLibre(n, pris);
}

QString IdentifiantTechniqueAffiliation(TCacheQelPaie &Cache, qint64 DsnId, qint64 SalId)
{
    const QSet<qint64> caisses = CaissesComplementaires(Cache, DsnId);
    QSet<qint64> adhesions, contrats;
    for (TDeclarationContratCaisse *dcc : *Cache.GetDeclarationsContratsCaisses(DsnId))
        if (caisses.contains(dcc->DeclarationCaisseId()))
            adhesions.insert(dcc->Id());
    for (TDeclarationContrat *ct : *Cache.GetDeclarationsContrats(DsnId))
        if (ct->SalarieId() == SalId)
            contrats.insert(ct->Id());
    qsizetype n = 0;
    QSet<QString> pris;
    for (TAffiliationPrev *a : *Cache.GetAffiliationsPrevs(DsnId))
        if (adhesions.contains(a->DeclarationContratCaisseId()) &&
            contrats.contains(a->DeclarationContratId())) {
            ++n;
            pris.insert(a->IdTech());
        }
    return PremierLibre(n, pris);
}

TDsnDossier *TrouverDerniereDeclLiee(TDsnDossier *D, const TQelListeAbstraite<TDsnDossier> &Liste)
{
    if (!D)
        return nullptr;
    QSet<const TDsnDossier *> vus{D};
    for (;;) {
        const qint64 id = D->Id();
        TDsnDossier *suivant = Liste.Trouver([id](TDsnDossier *d) { return d->DsnLieeId() == id; });
        if (!suivant || vus.contains(suivant))
            return D;
        vus.insert(suivant);
        D = suivant;
    }
}

QString DocumentCdcDsn(int Page, int Phase, QString &Options)
{
    const QString nom = Phase > 2 ? u"cdcDsnP%1.pdf"_s.arg(Phase) : u"cdcDsn.pdf"_s;
    Options = Page > 0 ? u"Page=%1&zoom=72=OpenActions"_s.arg(Page) : QString();
    return QDir(TAideEnLigne::GetRepertoireAide()).filePath(nom);
}

void AfficherCdcDsn(int Page, int Phase)
{
    QString options;
    const QString document = DocumentCdcDsn(Page, Phase, options);
    OuvrirDocumentPdf(document, options);
}

void AfficherCdcDsn(TCacheQelPaie &Cache, const QString &Rubrique, int Phase)
{
    if (const TDsnControle *controle = Controle(Cache, Rubrique, Phase))
        AfficherCdcDsn(controle->PageCdc(), controle->Phase());
    else
        AfficherCdcDsn(0, 0);
}

bool EstCodePaysFrance(const QString &Code)
{
    static const QStringList codes = {u"FR"_s, u"GP"_s, u"BL"_s, u"MF"_s, u"MQ"_s, u"GF"_s, u"RE"_s,
                                      u"PM"_s, u"YT"_s, u"WF"_s, u"PF"_s, u"NC"_s, u"MC"_s};
    return Code.isEmpty() || codes.contains(Code.toUpper());
}

bool ResultatEmetteur(const QString &Segment)
{
    return Segment.contains(u"S10"_s);
}

} // namespace FonctionsDsn
