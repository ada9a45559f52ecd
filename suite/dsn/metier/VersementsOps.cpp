/*
 * Computes the payments of a fund declaration and chooses the default filing point of an
 * establishment. DeclarerVersementsOps registers both as methods of the component type; each call
 * obtains the data-access object and reaches its members by name through Appeler and Liste. The
 * payment calculation first gathers all amounts by entity and period, and only then opens a
 * transaction in which existing payments are updated and missing ones created. The filing point is
 * only read from the contracts and writes nothing. Failures are raised as std::runtime_error.
 */
#include "suite/dsn/metier/VersementsOps.h"

#include <QHash>
#include <QList>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TArguments = std::span<TValeurNet>;

[[noreturn]] void Erreur(const QString &Message)
{
    throw std::runtime_error(Message.toStdString());
}

// Fund types with their own rule.
constexpr int TypeCaisseDGFiP = 10;
const QString RegimeAgricole = u"300"_s;

// Members of the data-access component, called by name as the bridge would.
TValeurNet Appeler(TObjetNet &Objet, const QString &Membre, std::vector<TValeurNet> Arguments = {})
{
    // The overload is chosen by the number of arguments alone, not by their types. Arguments is a
    // local copy, so the span given to the method stays valid for the whole call.
    const auto methodes = Objet.Type().Methodes.constFind(Membre);
    if (methodes != Objet.Type().Methodes.constEnd())
        for (const TMethodeNet &m : *methodes)
            if (m.Parametres.size() == qsizetype(Arguments.size()))
                return m.Appel(Objet, std::span<TValeurNet>(Arguments));
    Erreur(u"Membre %1 absent du composant d'accès aux données"_s.arg(Membre));
}

// A list of the data-access component: its loader, then count and reads by position.
QList<TRefNet> Liste(TObjetNet &Acces, const QString &Nom, std::vector<TValeurNet> Arguments = {})
{
    // The three member names come from one: "Contrats" gives RecupContrats, CompterContrats and
    // RecupContratsParIndex. The loader must run first, as the count and the reads rely on it. All
    // items are collected before returning, so a caller can save objects while going through the
    // result without depending on positions in the component.
    Appeler(Acces, u"Recup"_s + Nom, std::move(Arguments));
    const qint32 n = AttendreNet<gnInt32>(Appeler(Acces, u"Compter"_s + Nom), u"Compter"_s + Nom);
    QList<TRefNet> items;
    for (qint32 i = 0; i < n; ++i)
        items << AttendreNet<gnObject>(Appeler(Acces, u"Recup"_s + Nom + u"ParIndex"_s, {i}), Nom);
    return items;
}

TValeurNet Lire(const TRefNet &Objet, const QString &Propriete)
{
    // The object must not be null; only a missing property is reported.
    const auto p = Objet->Type().Proprietes.constFind(Propriete);
    if (p == Objet->Type().Proprietes.constEnd())
        Erreur(u"Propriété %1 absente de %2"_s.arg(Propriete, Objet->Type().Nom));
    return p->Lire(*Objet);
}

QString Texte(const TRefNet &Objet, const QString &Propriete)
{
    // Trimming matters beyond display: these texts form the payment keys, where a trailing space
    // would make two different payments.
    return AttendreNet<gnString>(Lire(Objet, Propriete), Propriete).trimmed();
}

qint64 Id(const TRefNet &Objet, const QString &Propriete = u"Id"_s)
{
    return AttendreNet<gnInt64>(Lire(Objet, Propriete), Propriete);
}

double Nombre(const TRefNet &Objet, const QString &Propriete)
{
    return AttendreNet<gnDouble>(Lire(Objet, Propriete), Propriete);
}

void Ecrire(const TRefNet &Objet, const QString &Propriete, TValeurNet Valeur)
{
    // The property must exist in the object's type: unlike Lire, nothing here reports a wrong
    // name.
    Objet->Type().Proprietes.value(Propriete).Ecrire(*Objet, std::move(Valeur));
}

double Arrondi(double Valeur)
{
    // Rounds to the cent, halves going away from zero on both sides: 0.125 gives 0.13 and -0.125
    // gives -0.13.
    return std::round(Valeur * 100.0) / 100.0;
}

// A payment's identity: the organism's entity and the period of attachment.
using TCle = std::tuple<QString, QString, QString>;

// Brings the stored payments of one fund declaration in line with its declared amounts. Running it
// again on unchanged data saves nothing for payments whose amount already matches.
void CalculerVersementsOps(TObjetNet &Acces, const TTypeNet &TypeVersementOps, const TRefNet &DeclCaisse)
{
    if (!DeclCaisse)
        Erreur(u"Aucune déclaration de caisse à calculer"_s);
    // Both ids are needed: dsnId selects the lists to read, and declId filters them and links the
    // new payments.
    const qint64 declId = Id(DeclCaisse);
    const qint64 dsnId = Id(DeclCaisse, u"DsnId"_s);
    if (declId == 0 || dsnId == 0)
        Erreur(
            u"La déclaration de caisse doit être enregistrée dans une DSN avant le calcul de ses versements"_s);
    const TRefNet dsn = AttendreNet<gnObject>(Appeler(Acces, u"RecupDsn"_s, {dsnId}), u"RecupDsn"_s);
    if (!dsn)
        Erreur(u"Aucune dsn existant avec l'id %1"_s.arg(dsnId));

    // The computed amount of each payment.
    std::map<TCle, double> montants;
    // A TypeCaisse that is not a number converts to 0 and so takes the general branch.
    if (Texte(DeclCaisse, u"TypeCaisse"_s).toInt() == TypeCaisseDGFiP) {
        // What the payments withheld, corrected by the regularisations of past months declared with
        // them (their amount is signed): the regularisations are paid or refunded with the month.
        double pas = 0;
        for (const TRefNet &v : Liste(Acces, u"VersementsParDsnId"_s, {dsnId}))
            pas += Nombre(v, u"MttPas"_s);
        for (const TRefNet &r : Liste(Acces, u"RegularisationPassParDsnId"_s, {dsnId}))
            pas += Nombre(r, u"Mtt"_s);
        // One payment for the whole declaration, with no period. Withholdings of 1000 and 250 with
        // a regularisation of -50 give 1200. The entry exists even when the sum is zero.
        montants[{u"DGFIP_PAS"_s, QString(), QString()}] = pas;
    } else {
        // The amounts are reached by a chain of lookups: contribution to slip, slip to contract
        // declaration, contract declaration to entity. The lists cover the whole DSN, so rows of
        // other funds drop out where a lookup finds nothing.
        QHash<qint64, QString> entites; // fund contract -> entity
        for (const TRefNet &cc : Liste(Acces, u"ContratCaisses"_s))
            entites.insert(Id(cc), Texte(cc, u"Entite"_s));
        QHash<qint64, QString> entiteDcc; // contract-fund declaration of this fund -> entity
        for (const TRefNet &dcc : Liste(Acces, u"DeclarationContratCaissesParDsnId"_s, {dsnId}))
            if (Id(dcc, u"DeclarationCaisseId"_s) == declId) {
                // The entity declared with the fund contract, else the contract's own.
                const QString entite = Texte(dcc, u"Entite"_s);
                entiteDcc.insert(Id(dcc),
                                 entite.isEmpty() ? entites.value(Id(dcc, u"ContratCaisseId"_s)) : entite);
            }
        // Slips with the same entity and the same dates share one key, so their contributions add
        // up into a single payment: 100 on one and 50 on the other give 150.
        QHash<qint64, TCle> bordereaux;
        for (const TRefNet &b : Liste(Acces, u"BordereauCotisationsParDsnId"_s, {dsnId})) {
            const auto dcc = entiteDcc.constFind(Id(b, u"DeclarationContratCaisseId"_s));
            if (dcc != entiteDcc.constEnd())
                bordereaux.insert(Id(b), {*dcc, Texte(b, u"DateDebRatt"_s), Texte(b, u"DateFinRatt"_s)});
        }
        for (const TRefNet &ca : Liste(Acces, u"CotisationAgregeesParDsnId"_s, {dsnId})) {
            const auto b = bordereaux.constFind(Id(ca, u"BordereauCotisationId"_s));
            if (b != bordereaux.constEnd())
                montants[*b] += Nombre(ca, u"CotMontant"_s);
        }
    }

    // The bank and mode of payment set up for this fund at the establishment, for new payments.
    qint64 banqueId = 0;
    QString mode;
    const qint64 etabId = Id(dsn, u"EtablissementId"_s);
    const qint64 caisseId = Id(DeclCaisse, u"CaisseId"_s);
    // The first matching setup wins. Without one, new payments get bank 0 and an empty mode;
    // existing payments keep their own values in any case.
    for (const TRefNet &p : Liste(Acces, u"ParametrageOpss"_s))
        if (Id(p, u"EtablissementId"_s) == etabId && Id(p, u"CaisseId"_s) == caisseId) {
            banqueId = Id(p, u"BanqueId"_s);
            mode = Texte(p, u"ModePaiment"_s);
            break;
        }

    const auto sauver = [&Acces](const TRefNet &Versement) {
        Appeler(Acces, u"SauverVersementOps"_s, {Versement, true});
    };
    // Opened outside the try block: if it fails there is no transaction to cancel.
    Appeler(Acces, u"DebuterTransaction"_s);
    try {
        for (const TRefNet &vo : Liste(Acces, u"VersementOpssParDsnId"_s, {dsnId})) {
            if (Id(vo, u"DeclarationCaisseId"_s) != declId)
                continue;
            const TCle cle{Texte(vo, u"Entite"_s), Texte(vo, u"DateDeb"_s), Texte(vo, u"DateFin"_s)};
            const auto calcule = montants.find(cle);
            // A stored payment with no computed amount any more is set to zero, not deleted.
            const double montant = calcule == montants.end() ? 0.0 : Arrondi(calcule->second);
            // Removing the key leaves in montants only the payments still to create. It also means
            // a second stored payment with the same key gets zero, so the amount is not counted
            // twice.
            if (calcule != montants.end())
                montants.erase(calcule);
            // The comparison is exact, which is why the sum is rounded first: 0.1 + 0.2 becomes
            // equal to 0.3.
            if (Nombre(vo, u"MontantCalc"_s) == montant)
                continue;
            Ecrire(vo, u"MontantCalc"_s, montant);
            sauver(vo);
        }
        for (const auto &[cle, montant] : montants) {
            // Uses the first constructor declared for the type, which must accept an empty
            // argument list.
            const TRefNet vo = TypeVersementOps.Constructeurs.value(0).Creer({});
            Ecrire(vo, u"DeclarationCaisseId"_s, declId);
            Ecrire(vo, u"Entite"_s, std::get<0>(cle));
            Ecrire(vo, u"DateDeb"_s, std::get<1>(cle));
            Ecrire(vo, u"DateFin"_s, std::get<2>(cle));
            Ecrire(vo, u"MontantCalc"_s, Arrondi(montant));
            Ecrire(vo, u"BanqueId"_s, banqueId);
            Ecrire(vo, u"ModePaiment"_s, mode);
            sauver(vo);
        }
        Appeler(Acces, u"ValiderTransaction"_s);
    } catch (...) {
        try {
            Appeler(Acces, u"AnnulerTransaction"_s);
        } catch (const std::exception &) {
            // The first error is the one to report; a lost session has undone the block.
        }
        // The inner handler has ended by now, so this raises the original error again, not one
        // from the cancellation.
        throw;
    }
}

// Returns "02" only if at least one contract counts for the month and all of those are under the
// agricultural scheme; a mix, or no contract at all, gives "01".
QString PointDepot(TObjetNet &Acces, qint64 EtablissementId, const QString &DateMois)
{
    const QString mois = DateMois.trimmed();
    // An empty month is accepted and turns the date filter off. Otherwise eight characters forming
    // a number are required; whether they make a real date is not checked.
    bool ok = mois.isEmpty();
    if (!ok && mois.size() == 8)
        mois.toLongLong(&ok);
    if (!ok)
        Erreur(u"Mois \"%1\" invalide, AAAAMMJJ attendu"_s.arg(DateMois));
    if (!AttendreNet<gnObject>(Appeler(Acces, u"RecupEtablissement"_s, {EtablissementId}),
                               u"RecupEtablissement"_s))
        Erreur(u"Aucun établissement existant avec l'id %1"_s.arg(EtablissementId));
    bool agricole = false;
    bool autre = false;
    for (const TRefNet &c : Liste(Acces, u"Contrats"_s)) {
        if (Id(c, u"EtablissementId"_s) != EtablissementId)
            continue;
        if (!mois.isEmpty()) {
            // Year and month compare correctly as text. For 20240315, a contract ended on 20240310
            // still counts since both give "202403", while one starting on 20240401 is left out.
            // An empty date leaves that side open.
            const QString debut = Texte(c, u"DateDeb"_s).left(6);
            const QString fin = Texte(c, u"DateFin"_s).left(6);
            if ((!debut.isEmpty() && debut > mois.left(6)) || (!fin.isEmpty() && fin < mois.left(6)))
                continue;
        }
        const QString maladie = Texte(c, u"RegMaladie"_s);
        const QString vieillesse = Texte(c, u"RegVieillesse"_s);
        // One of the two schemes is enough to make the contract agricultural.
        if (maladie == RegimeAgricole || vieillesse == RegimeAgricole)
            agricole = true;
        else
            autre = true;
    }
    return agricole && !autre ? u"02"_s : u"01"_s;
}

} // namespace

namespace QelDsnMetier {

void DeclarerVersementsOps(IRegistreNet &Registre, TTypeNet &Type, TAccesDonneesDsn AccesDonnees)
{
    // The lambda below keeps this pointer, so the registered type must stay at the same address
    // for as long as the method can be called. declCaisse only supplies its name to the signature.
    const TTypeNet *versementOps = Registre.Type(u"QelDsn.Entites.Dossier.VersementOps"_s);
    const TTypeNet *declCaisse = Registre.Type(u"QelDsn.Entites.Dossier.DeclarationCaisse"_s);
    if (!versementOps || !declCaisse)
        throw std::runtime_error("Les types de l'assemblage QelDsn.Entites doivent être déclarés d'abord");
    Type.Methode(u"CalculerVersementsOpsDeclarationCaisse"_s, {declCaisse->Nom},
                 [AccesDonnees, versementOps](TObjetNet &O, TArguments A) {
                     // Held in a local variable so that the data-access object lives until the
                     // calculation ends.
                     const TRefNet acces = AccesDonnees(O);
                     CalculerVersementsOps(*acces, *versementOps,
                                           AttendreNet<gnObject>(A[0], u"aDeclCaisse"_s));
                     return TValeurNet();
                 });
    Type.Methode(u"PointDepotParDefaut"_s, {u"System.Int64"_s, u"System.String"_s},
                 [AccesDonnees](TObjetNet &O, TArguments A) {
                     const TRefNet acces = AccesDonnees(O);
                     return TValeurNet(PointDepot(*acces, AttendreNet<gnInt64>(A[0], u"aEtablissementId"_s),
                                                  AttendreNet<gnString>(A[1], u"aDateMois"_s)));
                 });
}

} // namespace QelDsnMetier
