#include "bridge/service/ServiceQelPaieMemoire.h"

using namespace Qt::StringLiterals;

namespace {

// DSN natures of the declarations that the presence and selection operations look for.
const QString NatureMensuelle = u"01"_s;
const QString NatureArretTravail = u"04"_s;
const QString NatureFinContrat = u"07"_s;
// A declaration's state once its file is generated (20), refused (30) or accepted (40).
constexpr int EtatDsnGeneree = 20;

// The class a link property leads to: its name without "Id", with the one link whose name is
// shorter than its class's.
QString ClasseDuLien(const QString &Propriete)
{
    QString classe = u"T"_s + Propriete.chopped(2);
    if (classe == u"TDeclarationArret"_s)
        classe = u"TDeclarationArretTravail"_s;
    return classe;
}

bool MemeMois(TDateTime A, TDateTime B)
{
    int ya, ma, da, yb, mb, db;
    DateSerial::DecodeDate(A, ya, ma, da);
    DateSerial::DecodeDate(B, yb, mb, db);
    return ya == yb && ma == mb;
}

} // namespace

TServiceQelPaieMemoire::TServiceQelPaieMemoire(TClientPrevisualisation *ClientPrevisualisation)
    : TServiceQelPaieAbstrait(ClientPrevisualisation)
{}

TServiceQelPaieMemoire::~TServiceQelPaieMemoire() = default;

void TServiceQelPaieMemoire::NonDisponible(const QString &Operation)
{
    throw Exception(u"Opération non disponible dans le service en mémoire : "_s + Operation);
}

TServiceQelPaieMemoire::TTable &TServiceQelPaieMemoire::Table(const TClasseEntite &Classe)
{
    return FTables[Classe.Nom()];
}

const TEntiteQelPaie *TServiceQelPaieMemoire::Ligne(const QString &Classe, qint64 Id) const
{
    const auto table = FTables.find(Classe);
    if (table == FTables.end())
        return nullptr;
    const auto ligne = table->second.Lignes.find(Id);
    return ligne == table->second.Lignes.end() ? nullptr : ligne->second.get();
}

std::unique_ptr<TEntiteQelPaie> TServiceQelPaieMemoire::Copie(const TEntiteQelPaie &Entite)
{
    std::unique_ptr<TEntiteBase> copie = Entite.ClasseEntite().Creer();
    copie->Assigner(&Entite);
    // A stored record, as read back, carries no pending change.
    copie->SetEstModifie(false);
    return std::unique_ptr<TEntiteQelPaie>(static_cast<TEntiteQelPaie *>(copie.release()));
}

qint64 TServiceQelPaieMemoire::DsnIdDe(const TEntiteBase &Entite, int Profondeur) const
{
    const TClasseEntite &classe = Entite.ClasseEntite();
    if (const TProprieteEntite *dsn = classe.TrouverPropriete(u"DsnId"))
        return dsn->Lire(Entite).toLongLong();
    // The links between records form a tree of a few levels; the bound only guards against a cycle
    // in data set up by hand.
    if (Profondeur > 8)
        return 0;
    for (const TProprieteEntite &p : classe.Proprietes()) {
        if (p.Type() != tpeId || !p.Nom().endsWith(u"Id"_s) || p.Nom() == u"Id"_s)
            continue;
        const qint64 lien = p.Lire(Entite).toLongLong();
        if (lien == 0)
            continue;
        if (const TEntiteQelPaie *parent = Ligne(ClasseDuLien(p.Nom()), lien)) {
            const qint64 dsnId = DsnIdDe(*parent, Profondeur + 1);
            if (dsnId != 0)
                return dsnId;
        }
    }
    return 0;
}

template<class T>
std::unique_ptr<T> TServiceQelPaieMemoire::Lire(qint64 Id) const
{
    const TEntiteQelPaie *ligne = Ligne(T::ClasseStatique().Nom(), Id);
    if (!ligne)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(Copie(*ligne).release()));
}

template<class T>
TServiceQelPaieAbstrait::PListe<T>
TServiceQelPaieMemoire::Lister(const std::function<bool(const T &)> &Filtre) const
{
    auto liste = std::make_unique<TListeEntiteQelPaie<T>>(true);
    const auto table = FTables.find(T::ClasseStatique().Nom());
    if (table != FTables.end())
        for (const auto &[id, ligne] : table->second.Lignes) {
            const T &entite = static_cast<const T &>(*ligne);
            if (!Filtre || Filtre(entite))
                liste->Add(static_cast<T *>(Copie(entite).release()));
        }
    return liste;
}

template<class T>
std::unique_ptr<T> TServiceQelPaieMemoire::Premier(const std::function<bool(const T &)> &Filtre) const
{
    PListe<T> liste = Lister<T>(Filtre);
    return std::unique_ptr<T>(liste->IsEmpty() ? nullptr : liste->Extract(liste->Items(0)));
}

template<class T>
TServiceQelPaieAbstrait::PListe<T> TServiceQelPaieMemoire::ListerParDsn(qint64 DsnId) const
{
    return Lister<T>([this, DsnId](const T &e) { return DsnIdDe(e) == DsnId; });
}

void TServiceQelPaieMemoire::Ecrire(const TEntiteQelPaie &Entite)
{
    TTable &table = Table(Entite.ClasseEntite());
    const auto ligne = table.Lignes.find(Entite.Id());
    if (ligne == table.Lignes.end())
        // Saving a record that was never stored would lose the caller's edit without a word.
        throw Exception(
            u"Aucun enregistrement %1 existant avec l'id %2"_s.arg(Entite.ClassName()).arg(Entite.Id()));
    ligne->second = Copie(Entite);
}

void TServiceQelPaieMemoire::Ajouter(TEntiteQelPaie &Entite)
{
    TTable &table = Table(Entite.ClasseEntite());
    std::unique_ptr<TEntiteQelPaie> ligne = Copie(Entite);
    ligne->SetId(++table.DernierId);
    Entite.Assigner(ligne.get());
    table.Lignes[ligne->Id()] = std::move(ligne);
}

void TServiceQelPaieMemoire::Stocker(TEntiteQelPaie &Entite)
{
    if (Entite.Id() == 0) {
        Ajouter(Entite);
        return;
    }
    TTable &table = Table(Entite.ClasseEntite());
    table.DernierId = std::max(table.DernierId, Entite.Id());
    table.Lignes[Entite.Id()] = Copie(Entite);
}

// A delete that finds nothing is an error: the caller believes the record gone.
void TServiceQelPaieMemoire::Effacer(const TClasseEntite &Classe, qint64 Id)
{
    if (Table(Classe).Lignes.erase(Id) == 0)
        throw Exception(
            u"Aucun enregistrement %1 existant avec l'id %2 à supprimer"_s.arg(Classe.Nom()).arg(Id));
}

// The regular family members, each on its generic routine.
#define QEL_SERVICE_MEM_R(Op, T, Message)                                                                    \
    std::unique_ptr<T> TServiceQelPaieMemoire::Op(qint64 Id)                                                 \
    {                                                                                                        \
        if (auto e = Lire<T>(Id))                                                                            \
            return e;                                                                                        \
        throw NonTrouve(u"" Message, Id);                                                                    \
    }
#define QEL_SERVICE_MEM_L(Op, T)                                                                             \
    TServiceQelPaieAbstrait::PListe<T> TServiceQelPaieMemoire::Op()                                          \
    {                                                                                                        \
        return Lister<T>();                                                                                  \
    }
#define QEL_SERVICE_MEM_LD(Op, T)                                                                            \
    TServiceQelPaieAbstrait::PListe<T> TServiceQelPaieMemoire::Op(qint64 DsnId)                              \
    {                                                                                                        \
        return ListerParDsn<T>(DsnId);                                                                       \
    }
#define QEL_SERVICE_MEM_S(Op, T, Param)                                                                      \
    void TServiceQelPaieMemoire::Op(const T &Param)                                                          \
    {                                                                                                        \
        Ecrire(Param);                                                                                       \
    }
#define QEL_SERVICE_MEM_A(Op, T, Param)                                                                      \
    void TServiceQelPaieMemoire::Op(T &Param)                                                                \
    {                                                                                                        \
        Ajouter(Param);                                                                                      \
    }
#define QEL_SERVICE_MEM_D(Op, T, Param)                                                                      \
    void TServiceQelPaieMemoire::Op(const T &Param)                                                          \
    {                                                                                                        \
        Effacer(T::ClasseStatique(), Param.Id());                                                            \
    }
#define QEL_SERVICE_MEM_DI(Op, T)                                                                            \
    void TServiceQelPaieMemoire::Op(qint64 Id)                                                               \
    {                                                                                                        \
        Effacer(T::ClasseStatique(), Id);                                                                    \
    }
#define QEL_SERVICE_MEM_N(Op, T)                                                                             \
    std::unique_ptr<T> TServiceQelPaieMemoire::Op(qint64 Id)                                                 \
    {                                                                                                        \
        return Lire<T>(Id);                                                                                  \
    }
QEL_SERVICE_FAMILLES(QEL_SERVICE_MEM_R, QEL_SERVICE_MEM_L, QEL_SERVICE_MEM_LD, QEL_SERVICE_MEM_S,
                     QEL_SERVICE_MEM_A, QEL_SERVICE_MEM_D, QEL_SERVICE_MEM_DI, QEL_SERVICE_MEM_N)

// Reference data of the norm: saving a list writes each item as it stands, new or stored.
void TServiceQelPaieMemoire::ViderListeDsns()
{
    Table(TListeDsn::ClasseStatique()).Lignes.clear();
}

void TServiceQelPaieMemoire::SauverListeDsns(const TQelListe<TListeDsn> &Liste)
{
    for (TListeDsn *item : Liste)
        Stocker(*item);
}

void TServiceQelPaieMemoire::ViderDsnControles()
{
    Table(TDsnControle::ClasseStatique()).Lignes.clear();
}

void TServiceQelPaieMemoire::SauverDsnControles(const TQelListe<TDsnControle> &Liste)
{
    for (TDsnControle *item : Liste)
        Stocker(*item);
}

// Declarations.
TServiceQelPaieAbstrait::PListe<TDsnDossier> TServiceQelPaieMemoire::RecupDsnDossiersAnnee(int Annee)
{
    return Lister<TDsnDossier>([Annee](const TDsnDossier &d) {
        int a, m, j;
        DateSerial::DecodeDate(d.DateMois(), a, m, j);
        return !DateSerial::IsZeroDate(d.DateMois()) && a == Annee;
    });
}

TServiceQelPaieAbstrait::PListe<TDsnDossier> TServiceQelPaieMemoire::RecupDsnDossierAGenerer()
{
    NonDisponible(u"RecupDsnDossierAGenerer"_s);
}

TServiceQelPaieAbstrait::PListe<TDsnDossier>
TServiceQelPaieMemoire::RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId, TDateTime DateMois)
{
    return Lister<TDsnDossier>([&](const TDsnDossier &d) {
        return d.Nature() == NatureMensuelle && d.EtablissementId() == EtablissementId &&
               MemeMois(d.DateMois(), DateMois);
    });
}

TServiceQelPaieAbstrait::PListe<TDsnDossier>
TServiceQelPaieMemoire::RecupDsnDossierFinContrat(qint64 ContratId)
{
    return Lister<TDsnDossier>([&](const TDsnDossier &d) {
        return d.Nature() == NatureFinContrat &&
               RecupDeclarationContratParIndex(ContratId, d.Id()) != nullptr;
    });
}

bool TServiceQelPaieMemoire::PresenceDsn(qint64 DsnId)
{
    return Ligne(TDsnDossier::ClasseStatique().Nom(), DsnId) != nullptr;
}

// A declaration goes with every record that belongs to it.
void TServiceQelPaieMemoire::SupprimerDsn(const TDsnDossier &Dsn)
{
    const qint64 dsnId = Dsn.Id();
    std::erase_if(FModifsContrats, [&](const auto &m) { return DsnIdDe(*m) == dsnId; });
    // Find every dependent first: the links of a record are followed through the records that
    // are still there.
    std::vector<std::pair<QString, qint64>> aEffacer;
    for (auto &[classe, table] : FTables)
        if (classe != TDsnDossier::ClasseStatique().Nom())
            for (auto &[id, ligne] : table.Lignes)
                if (DsnIdDe(*ligne) == dsnId)
                    aEffacer.emplace_back(classe, id);
    for (const auto &[classe, id] : aEffacer)
        FTables[classe].Lignes.erase(id);
    Effacer(TDsnDossier::ClasseStatique(), dsnId);
}

void TServiceQelPaieMemoire::ControlerFichiersDsn(const QStringList &ListeFichiers)
{
    if (ListeFichiers.isEmpty())
        throw Exception(QString::fromUtf16(MessagesServiceQelPaie::AucunFichierAControler));
    for (const QString &fichier : ListeFichiers)
        ControlerFichierDsn(fichier);
}

QString TServiceQelPaieMemoire::GenererDsns(const TQelListe<TDsnDossier> &Dsns, bool EnvoiReel,
                                            const QString &Repertoire)
{
    QString resultat;
    for (TDsnDossier *dsn : Dsns)
        resultat += u';' + GenererDsn(*dsn, EnvoiReel, Repertoire);
    return resultat;
}

QString TServiceQelPaieMemoire::GenererDsn(const TDsnDossier &, bool, const QString &)
{
    NonDisponible(u"GenererDsns"_s);
}

bool TServiceQelPaieMemoire::PresenceDsnFinContrat(qint64 ContratId)
{
    return !RecupDsnDossierFinContrat(ContratId)->IsEmpty();
}

bool TServiceQelPaieMemoire::PresenceDsnArretTravail(qint64 ContratId, int Annee, int Mois)
{
    const TDateTime mois = DateSerial::EncodeDate(Annee, Mois, 1);
    return !Lister<TDsnDossier>([&](const TDsnDossier &d) {
                return d.Nature() == NatureArretTravail && MemeMois(d.DateMois(), mois) &&
                       RecupDeclarationContratParIndex(ContratId, d.Id()) != nullptr;
            })->IsEmpty();
}

// What only the DSN business components can do.
int TServiceQelPaieMemoire::VersionControleurDsn(int)
{
    NonDisponible(u"VersionControleurDsn"_s);
}
void TServiceQelPaieMemoire::ControlerFichierDsn(const QString &)
{
    NonDisponible(u"ControlerFichierDsn"_s);
}
void TServiceQelPaieMemoire::ControlerDsn(const TDsnDossier &)
{
    NonDisponible(u"ControlerDsn"_s);
}
QString TServiceQelPaieMemoire::CreerNumeroOrdreDsn()
{
    NonDisponible(u"CreerNumeroOrdreDsn"_s);
}
bool TServiceQelPaieMemoire::PresenceDsnFinContratGeneree(qint64 ContratId)
{
    // Generated, then refused or accepted: each went through a generation.
    const auto dsns = RecupDsnDossierFinContrat(ContratId);
    for (const TDsnDossier *d : *dsns)
        if (d->Etat() >= EtatDsnGeneree)
            return true;
    return false;
}
QString TServiceQelPaieMemoire::PointDepotParDefaut(qint64, TDateTime)
{
    NonDisponible(u"PointDepotParDefaut"_s);
}
QString TServiceQelPaieMemoire::CreerEditionErreursDsn(qint64, const QString &)
{
    NonDisponible(u"CreerEditionErreursDsn"_s);
}
QString TServiceQelPaieMemoire::CreerEditionFichierDsn(const QString &, qint64)
{
    NonDisponible(u"CreerEditionFichierDsn"_s);
}
QString TServiceQelPaieMemoire::CreerEditionSyntheseDsn(qint64, bool, bool, bool, bool, bool, bool, bool,
                                                        bool, bool, bool, bool, bool, bool, bool, bool)
{
    NonDisponible(u"CreerEditionSyntheseDsn"_s);
}
QString TServiceQelPaieMemoire::CreerEditionTotalCotisations(const TEtablissement &, TDateTime, TDateTime,
                                                             const QString &, TCaisse::TTypeCaisse)
{
    NonDisponible(u"CreerEditionTotalCotisations"_s);
}
QString TServiceQelPaieMemoire::CreerEditionDetailCotisations(const TEtablissement &, TDateTime, TDateTime,
                                                              const QString &, TCaisse::TTypeCaisse)
{
    NonDisponible(u"CreerEditionDetailCotisations"_s);
}
QString TServiceQelPaieMemoire::CreerEditionCotisationsParSalarie(const TEtablissement &, TDateTime,
                                                                  TDateTime, const QString &,
                                                                  TCaisse::TTypeCaisse, bool)
{
    NonDisponible(u"CreerEditionCotisationsParSalarie"_s);
}
QString TServiceQelPaieMemoire::CreerEditionRemunerationAnnuelle(const TEtablissement &, qint64, int)
{
    NonDisponible(u"CreerEditionRemunerationAnnuelle"_s);
}
QString TServiceQelPaieMemoire::CreerEditionVersementsOPS(int)
{
    NonDisponible(u"CreerEditionVersementsOPS"_s);
}
QString TServiceQelPaieMemoire::CreerEditionPrelevementALaSource(const TEtablissement &, TDateTime, TDateTime,
                                                                 const QString &, bool)
{
    NonDisponible(u"CreerEditionPrelevementALaSource"_s);
}
QString TServiceQelPaieMemoire::CreerEditionHonoraires(int)
{
    NonDisponible(u"CreerEditionHonoraires"_s);
}
QString TServiceQelPaieMemoire::CreerEditionXmlActivitePartielle(const QString &)
{
    NonDisponible(u"CreerEditionXmlActivitePartielle"_s);
}
void TServiceQelPaieMemoire::CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse &)
{
    NonDisponible(u"CalculerVersementsOpsDeclarationCaisse"_s);
}
std::unique_ptr<TQelListe<TValidationVersementOps>> TServiceQelPaieMemoire::ValiderFichierDsn(const QString &,
                                                                                              bool)
{
    NonDisponible(u"ValiderFichierDsn"_s);
}

// Company, establishments and employees.
std::unique_ptr<TEntreprise> TServiceQelPaieMemoire::RecupEntreprise()
{
    if (auto e = Premier<TEntreprise>())
        return e;
    throw Exception(QString::fromUtf16(MessagesServiceQelPaie::EntrepriseIntrouvable));
}

std::unique_ptr<TEtablissement> TServiceQelPaieMemoire::RecupEtablissement(const QString &Code)
{
    if (auto e = Premier<TEtablissement>([&](const TEtablissement &e) { return e.Code() == Code; }))
        return e;
    throw NonTrouve(MessagesServiceQelPaie::EtablissementCodeIntrouvable, Code);
}

TServiceQelPaieAbstrait::PListe<TEtablissementMillesime>
TServiceQelPaieMemoire::RecupEtablissementMillesimes(qint64 EtabId)
{
    return Lister<TEtablissementMillesime>(
        [EtabId](const TEtablissementMillesime &e) { return e.EtablissementId() == EtabId; });
}

std::unique_ptr<TSalarie> TServiceQelPaieMemoire::RecupSalarie(const QString &Code)
{
    if (auto s = Premier<TSalarie>([&](const TSalarie &s) { return s.Code() == Code; }))
        return s;
    throw NonTrouve(MessagesServiceQelPaie::SalarieCodeIntrouvable, Code);
}

std::unique_ptr<TDeclarationContrat> TServiceQelPaieMemoire::RecupDeclarationContratParIndex(qint64 ContratId,
                                                                                             qint64 DsnId)
{
    return Premier<TDeclarationContrat>(
        [&](const TDeclarationContrat &d) { return d.ContratId() == ContratId && d.DsnId() == DsnId; });
}

// Contract change lists: one per declared contract and rubric.
std::unique_ptr<TQelListe<TListeDeclarationModifContrat>>
TServiceQelPaieMemoire::RecupListeDeclarationModifContratsParDsnId(qint64 DsnId)
{
    auto liste = std::make_unique<TQelListe<TListeDeclarationModifContrat>>(true);
    for (const auto &m : FModifsContrats)
        if (DsnIdDe(*m) == DsnId) {
            auto copie = std::make_unique<TListeDeclarationModifContrat>();
            copie->Assigner(m.get());
            copie->SetEstModifie(false);
            liste->Add(std::move(copie));
        }
    return liste;
}

void TServiceQelPaieMemoire::SauverListeDeclarationModifContrats(
    const TQelListe<TListeDeclarationModifContrat> &L)
{
    // All or nothing: every item is checked before anything is stored.
    for (const TListeDeclarationModifContrat *m : L)
        if (!Ligne(TDeclarationContrat::ClasseStatique().Nom(), m->DeclarationContratId()))
            throw Exception(u"Aucun contrat déclaré existant avec l'id %1"_s.arg(m->DeclarationContratId()));
    for (const TListeDeclarationModifContrat *item : L) {
        const TListeDeclarationModifContrat &m = *item;
        auto copie = std::make_unique<TListeDeclarationModifContrat>();
        copie->Assigner(&m);
        copie->SetEstModifie(false);
        const auto existante =
            std::find_if(FModifsContrats.begin(), FModifsContrats.end(), [&](const auto &x) {
                return x->DeclarationContratId() == m.DeclarationContratId() && x->Rubrique() == m.Rubrique();
            });
        if (existante != FModifsContrats.end())
            *existante = std::move(copie);
        else
            FModifsContrats.push_back(std::move(copie));
    }
}

void TServiceQelPaieMemoire::SupprimerListeDeclarationModifContrat(const TDeclarationContrat &Dc)
{
    std::erase_if(FModifsContrats, [&](const auto &m) { return m->DeclarationContratId() == Dc.Id(); });
}

void TServiceQelPaieMemoire::AjouterValidationVersementOps(
    const TListeEntiteQelPaie<TValidationVersementOps> &ValidationVersementOps)
{
    // The caller's items are not updated: a copy is what receives the new Id.
    for (const TValidationVersementOps *v : ValidationVersementOps) {
        std::unique_ptr<TEntiteQelPaie> copie = Copie(*v);
        copie->SetId(0);
        Ajouter(*copie);
    }
}
