/*
 * Runs database maintenance through one component object: sign-in, backup, restore, deletion and
 * the dossier's restore lock. Backups and restores describe their work in a filter object, hand it
 * to the component and turn both a refusal and a std::exception into false, with the reason
 * logged. The lock calls return the component's answer directly, except that DetenteurRestauration
 * raises when the answer can't be trusted to mean nobody. The display for refused sign-ins is
 * shared by all instances.
 */
#include "bridge/client/wrappers/QELOutilsBase.h"

#include "base/Exception.h"
#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

std::function<void(const QString &)> &Affichage()
{
    // A local static is built on first use, so the display can be set or read whatever the order
    // in which other static objects are initialised.
    static std::function<void(const QString &)> afficher;
    return afficher;
}

} // namespace

TQELOutilsBase::TQELOutilsBase()
    : FOutilsSql(QELOutilsSql::Create())
{}

TQELOutilsBase::~TQELOutilsBase() = default;

void TQELOutilsBase::DefinirAffichage(std::function<void(const QString &)> Afficher)
{
    Affichage() = std::move(Afficher);
}

QString TQELOutilsBase::GetMessageErreur() const
{
    return FOutilsSql ? FOutilsSql->errmsg() : QString();
}

QString TQELOutilsBase::GetMessageErreurComplet() const
{
    return FOutilsSql ? FOutilsSql->errmsgcomplet() : QString();
}

bool TQELOutilsBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FOutilsSql->setLog(aFile, aReinitLog);
}

bool TQELOutilsBase::ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse,
                                        const QString &Adresse)
{
    if (FOutilsSql->ConnectMaintenance(Utilisateur, MotDePasse, Adresse))
        return true;
    // Read once, so that the log and the display give the same text.
    const QString texte = FOutilsSql->errmsgcomplet();
    QELLog::Signaler(u"ConnectMaintenance:"_s + texte);
    // An empty std::function throws when called, hence the test; without a display the refusal is
    // only logged.
    if (Affichage())
        Affichage()(texte);
    return false;
}

bool TQELOutilsBase::BaseExiste(const QString &NomBase)
{
    return FOutilsSql->isBaseExiste(NomBase);
}

bool TQELOutilsBase::SauvegarderBase(const QString &NomBase, const QString &Repertoire,
                                     const QString &NomFichier)
{
    // The component may throw as well as refuse; both end in the final false, so callers have a
    // single failure to handle.
    try {
        const auto filtre = QELFiltreSauvegarde::Create();
        filtre->SetnomBase(NomBase);
        filtre->Setrepertoire(Repertoire);
        // The component compresses what it writes under a ".gz" name.
        filtre->Setfichier(NomFichier + u".gz"_s);
        // The component gets a bare pointer; filtre keeps the filter alive until the call returns.
        if (FOutilsSql->Sauvegarde(filtre.get()))
            return true;
        QELLog::Ecrire(u"TQELOutilsBase.SauvegarderBase"_s,
                       u"SauvegarderBase:"_s + FOutilsSql->errmsgcomplet());
    } catch (const std::exception &e) {
        QELLog::Signaler(u"SauvegarderBase:"_s + QString::fromUtf8(e.what()));
    }
    return false;
}

bool TQELOutilsBase::RestaurerBase(const QString &Nomfichier, const QString &NomBase)
{
    try {
        const auto filtre = QELFiltreRestauration::Create();
        filtre->SetnomBase(NomBase);
        // The name is used as given, with no suffix added. A backup made by SauvegarderBase with
        // NomFichier "base.sql" was written as "base.sql.gz", and that full name must be passed
        // here.
        filtre->Setfichier(Nomfichier);
        if (FOutilsSql->Restaure(filtre.get()))
            return true;
        QELLog::Ecrire(u"TQELOutilsBase.RestaurerBase"_s, u"RestaurerBase:"_s + FOutilsSql->errmsgcomplet());
    } catch (const std::exception &e) {
        QELLog::Signaler(u"RestaurerBase:"_s + QString::fromUtf8(e.what()));
    }
    return false;
}

bool TQELOutilsBase::RestaurerBases(const QString &FichierPremiere, const QString &Premiere,
                                    const QString &FichierSeconde, const QString &Seconde,
                                    const QString &Adresse, const QString &CodeArchive,
                                    const QString &Avancement, const QString &SessionVerrou)
{
    try {
        const auto premiere = QELFiltreRestauration::Create();
        premiere->SetnomBase(Premiere);
        premiere->Setfichier(FichierPremiere);
        // Adresse switches the whole group on: when it is empty, CodeArchive and Avancement are
        // ignored even if given. SessionVerrou is tested separately and works with or without an
        // address. All of these go on the first filter; the second carries only a base name and a
        // file.
        if (!Adresse.isEmpty()) {
            premiere->Setadresse(Adresse);
            premiere->SetcodeArchive(CodeArchive);
            premiere->Setavancement(Avancement);
        }
        if (!SessionVerrou.isEmpty())
            premiere->Setconnexion(SessionVerrou);
        const auto seconde = QELFiltreRestauration::Create();
        seconde->SetnomBase(Seconde);
        seconde->Setfichier(FichierSeconde);
        // Both filters go in a single call, because two separate restores could replace one base
        // and then fail on the other.
        if (FOutilsSql->RestaureEnsemble(premiere.get(), seconde.get()))
            return true;
        // The reason goes to the error log: the window only says the restore failed.
        QELLog::Signaler(u"RestaurerBase:"_s + FOutilsSql->errmsgcomplet());
    } catch (const std::exception &e) {
        QELLog::Signaler(u"RestaurerBase:"_s + QString::fromUtf8(e.what()));
    }
    return false;
}

bool TQELOutilsBase::SupprimerBase(const QString &NomBase)
{
    // No try here, unlike the backup and restore methods: an exception from the component reaches
    // the caller, and only a refusal gives false.
    if (FOutilsSql->supprime(NomBase))
        return true;
    QELLog::Ecrire(u"TQELOutilsBase.SupprimerBase"_s, u"SupprimerBase:"_s + FOutilsSql->errmsgcomplet());
    return false;
}

QString TQELOutilsBase::PrendreVerrouRestauration(const QString &CodeDossier, int Attente)
{
    return FOutilsSql->VerrouRestauration(CodeDossier, Attente);
}

bool TQELOutilsBase::RendreVerrouRestauration(const QString &CodeDossier)
{
    return FOutilsSql->RendVerrouRestauration(CodeDossier);
}

QString TQELOutilsBase::DetenteurRestauration(const QString &CodeDossier)
{
    const QString detenteur = FOutilsSql->DetenteurRestauration(CodeDossier);
    // An empty holder has two meanings, nobody or a failed call, and only the error text tells
    // them apart. Returning the empty text after a failure would let a caller take the dossier as
    // free.
    if (detenteur.isEmpty() && !FOutilsSql->errmsg().isEmpty())
        throw Exception(FOutilsSql->errmsgcomplet());
    return detenteur;
}

} // namespace NET::QELVeyClientCOM
