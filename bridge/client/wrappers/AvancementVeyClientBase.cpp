/*
 * Sends production progress to the component through one QELAvancement object held for the
 * wrapper's whole life. An operation that needs a record creates it, fills it, passes its raw
 * pointer to the service and lets it go when the lambda ends. Registrations, deletions and state
 * changes run inside Essayer, which turns an exception into the failure value. Connecter,
 * DefinirCodeDossier and Applique call the service directly, so their exceptions reach the caller.
 */
#include "bridge/client/wrappers/AvancementVeyClientBase.h"

#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

// A call that fails by an exception answers Defaut; the reason goes to the log, and to ListErreur when
// a line is given.
template<typename T>
T Essayer(const std::function<T()> &Appel, T Defaut, QStringList *ListErreur, const QString &Ligne)
{
    // Only exceptions derived from std::exception are turned into Defaut; others pass through. The
    // call runs before Essayer returns, which is why the callers' lambdas can capture their
    // arguments by reference.
    try {
        return Appel();
    } catch (const std::exception &e) {
        // The log line carries the exception's text, while ListErreur receives Ligne alone, so the
        // cause has to be looked up in the log.
        QELLog::Signaler(Ligne + u" : "_s + QString::fromUtf8(e.what()));
        if (ListErreur)
            *ListErreur << Ligne;
        return Defaut;
    }
}

} // namespace

// Initialiser is not called here, unlike in TIConnexionBase: this class answers true to
// AffecterFichierTraces without acting, so there is no trace file to set.
TAvancementVeyClientBase::TAvancementVeyClientBase()
    : FAvancement(QELAvancement::Create())
{}

TAvancementVeyClientBase::~TAvancementVeyClientBase()
{
    // An exception that left a destructor would end the program, so it stops here and is logged.
    // If Deconnect throws, the pending connections are not removed by this call.
    try {
        FAvancement->Deconnect();
        FAvancement->SupprimerConnexionsEnAttente();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TAvancementVeyClientBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TAvancementVeyClientBase::GetMessageErreur() const
{
    return FAvancement ? FAvancement->errmsg() : QString();
}

QString TAvancementVeyClientBase::GetMessageErreurComplet() const
{
    return FAvancement ? FAvancement->errmsgcomplet() : QString();
}

bool TAvancementVeyClientBase::Connecter(const QString &Utilisateur, const QString &MotDePasse,
                                         const QString &Adresse, const QString &NomBase)
{
    return FAvancement->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TAvancementVeyClientBase::DefinirCodeDossier(const QString &CodeDossier)
{
    return FAvancement->SetCodeDossier(CodeDossier);
}

bool TAvancementVeyClientBase::AjouterFamille(const QString &Code, const QString &Libelle, int Type_,
                                              int SousType)
{
    // A line joins FListErreur only when an exception is caught. A plain false from
    // AjouteCodeFamille is returned as it is and adds nothing, so a caller has to look at both the
    // result and the list.
    return Essayer<bool>(
        [&] {
            const auto famille = AvancementCodeFamille::Create();
            famille->SetCode(Code);
            famille->SetLibelle(Libelle);
            famille->SetTypeNET(Type_);
            famille->SetSousType(SousType);
            return FAvancement->AjouteCodeFamille(famille.get());
        },
        false, &FListErreur, u"AjouterFamille: "_s + Code + u" | "_s + Libelle);
}

bool TAvancementVeyClientBase::AjouterCode(const QString &CodeFamille, const QString &CodeProd,
                                           const QString &Libelle, const QString &Description,
                                           bool NicObligatoire, bool JournalObligatoire)
{
    return Essayer<bool>(
        [&] {
            const auto code = AvancementCode::Create();
            code->SetCodeFamille(CodeFamille);
            code->SetCodeProd(CodeProd);
            code->SetLibelle(Libelle);
            code->SetDescription(Description);
            code->SetNicObligatoire(NicObligatoire);
            code->SetJournalObligatoire(JournalObligatoire);
            // get() lends the record for the duration of the call; the local pointer still owns it
            // and drops it when the lambda returns.
            return FAvancement->AjouteCode(code.get());
        },
        false, &FListErreur, u"AjouterCode: "_s + CodeFamille + u" | "_s + CodeProd + u" | "_s + Libelle);
}

int TAvancementVeyClientBase::AjouterValeur(const QString &CodeProd, const QString &AAAAMM,
                                            const QString &Nic, const QString &Journal, int NbRealise,
                                            const QString &DatePrevue, const QString &DateRealisation,
                                            const QString &InfentEnvoi, int EtatEnvoiACS, int EtatEnvoiARS,
                                            const QString &DestinataireEnvoi, Currency Montant)
{
    // Success answers whatever number AjouteValeur gives; an exception answers Echec and notes the
    // product code and the period.
    return Essayer<int>(
        [&] {
            const auto valeur = AvancementValeur::Create();
            valeur->SetCodeProd(CodeProd);
            valeur->SetAAAAMM(AAAAMM);
            valeur->SetNic(Nic);
            valeur->SetJournal(Journal);
            valeur->SetDatePrevue(DatePrevue);
            valeur->SetDateRealisation(DateRealisation);
            // Only one of the two quantities is set. With NbRealise 5 and Montant 0 the record
            // gets the count 5; with NbRealise 5 and Montant 12.50 it gets the amount 12.5 and the
            // count is dropped.
            if (Montant == Currency())
                valeur->SetNbRealise(NbRealise);
            else
                valeur->SetMontant(static_cast<long double>(Montant.ToDouble()));
            // The value is sent before its tracking records, which refer to it through the same
            // pointer. Its result is kept aside because it is the method's answer, whatever the
            // tracking calls do. If one of those throws, the method answers Echec although the
            // value has already been handed over.
            const int resultat = FAvancement->AjouteValeur(valeur.get());
            // An empty InfentEnvoi means no tracking at all. Otherwise the states 4 for ACS and 7
            // for ARS, for example, give the records (1, 4) and (2, 7), both with the same
            // identifier and recipient. They are sent without looking at resultat.
            if (!InfentEnvoi.isEmpty())
                for (const auto &[type, etat] : {std::pair{1, EtatEnvoiACS}, {2, EtatEnvoiARS}}) {
                    const auto suivi = QELAvancementSuivi::Create();
                    suivi->SetidInfent(InfentEnvoi);
                    suivi->SetDestinataire(DestinataireEnvoi);
                    suivi->SetTypeSuivi(type);
                    suivi->SetEtatSuivi(etat);
                    FAvancement->AjouteDestinataire(valeur.get(), suivi.get());
                }
            return resultat;
        },
        Echec, &FListErreur, u"AjouterValeur: "_s + CodeProd + u" | "_s + AAAAMM);
}

bool TAvancementVeyClientBase::SupprimerValeur(const QString &CodeProd)
{
    // The null list keeps this failure out of ListErreur: an exception shows only in the log and
    // in the answer false. Only the product code is set on the record.
    return Essayer<bool>(
        [&] {
            const auto valeur = AvancementValeur::Create();
            valeur->SetCodeProd(CodeProd);
            return FAvancement->SupprimerValeur(valeur.get());
        },
        false, nullptr, u"SupprimerValeur: "_s + CodeProd);
}

int TAvancementVeyClientBase::SupprimerCode(const QString &CodeFamille, const QString &CodeProd)
{
    return Essayer<int>(
        [&] {
            const auto code = AvancementCode::Create();
            code->SetCodeFamille(CodeFamille);
            code->SetCodeProd(CodeProd);
            return FAvancement->SupprimerCode(code.get());
        },
        Echec, nullptr, u"SupprimerCode: "_s + CodeFamille + u" | "_s + CodeProd);
}

int TAvancementVeyClientBase::SupprimerCodeFamille(const QString &CodeFamille)
{
    return Essayer<int>(
        [&] {
            const auto famille = AvancementCodeFamille::Create();
            famille->SetCode(CodeFamille);
            return FAvancement->SupprimerCodeFamille(famille.get());
        },
        Echec, nullptr, u"SupprimerCodeFamille: "_s + CodeFamille);
}

int TAvancementVeyClientBase::SupprimerValeurs(const QString &CodeFamille, const QString &CodeProd,
                                               const QString &Debut, const QString &Fin)
{
    // Unlike the other deletions, this one passes FListErreur, so an exception also leaves a line
    // there. That line names the family and the code but not the period from Debut to Fin.
    return Essayer<int>(
        [&] {
            const auto filtre = QELAvancementFiltre::Create();
            filtre->SetCodeFamille(CodeFamille);
            filtre->SetCodeProd(CodeProd);
            filtre->SetDebut(Debut);
            filtre->SetFin(Fin);
            return FAvancement->SupprimerValeurs(filtre.get());
        },
        Echec, &FListErreur, u"SupprimerValeurs: "_s + CodeFamille + u" | "_s + CodeProd);
}

int TAvancementVeyClientBase::ModifierACS(const QString &NumInfent, const QString &Destinataire, int EtatACS,
                                          const QString &Information)
{
    // The arguments go straight to the service without a record. An exception gives Echec and a
    // log line, and ListErreur stays unchanged.
    return Essayer<int>([&] { return FAvancement->setAcs(NumInfent, Destinataire, EtatACS, Information); },
                        Echec, nullptr, u"ModifierACS: "_s + NumInfent);
}

int TAvancementVeyClientBase::ModifierARS(const QString &NumInfent, const QString &Destinataire, int EtatARS,
                                          const QString &Information)
{
    return Essayer<int>([&] { return FAvancement->setArs(NumInfent, Destinataire, EtatARS, Information); },
                        Echec, nullptr, u"ModifierARS: "_s + NumInfent);
}

bool TAvancementVeyClientBase::Applique()
{
    // Not wrapped in Essayer: an exception here reaches the caller, and neither the log nor
    // ListErreur is written.
    return FAvancement->Applique();
}

} // namespace NET::QELVeyClientCOM
