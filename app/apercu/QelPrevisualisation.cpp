/*
 * Previews a list of documents and files them in the GED when that output is chosen. AjouterEtat
 * records each document with its criteria and edition type, and Executer installs the filing
 * callbacks for one run. During that run OptionsClassement sets the dialog's filing choices and
 * Classer files either one PDF per document or a single one for all. Filing needs all three
 * callbacks; if one is missing, the choices are disabled and Classer does nothing.
 */
#include "app/apercu/QelPrevisualisation.h"

#include "ui/messages/FormErreurs.h"

#include <QCheckBox>
#include <QHash>
#include <QRadioButton>

using namespace Qt::StringLiterals;

TQelPrevisualisation::TQelPrevisualisation(TComponent *AOwner)
    : TPrevisualisationGenerique(AOwner)
{
    // The mail output goes through the desktop's mail program when no handler is set: nothing to add.
    SetSurAppelGED([this](const QString &Fichier, TChoixUtilImpression Choix, bool Certifie, bool) {
        Classer(Fichier, Choix, Certifie);
    });
    // Runs whenever the dialog shows, so the choices follow the callbacks of the current run and
    // not those present at construction.
    Moniteur()->FormChoixEtats()->SurAfficher = [this](TFormChoixEtats *Dialogue) {
        OptionsClassement(Dialogue);
    };
    AfficherErreurs = [](const QStringList &Lignes) {
        AfficherListeErreurs(Lignes, false, QString(), QString(), QString());
    };
}

TQelPrevisualisation::~TQelPrevisualisation() = default;

// The base class's list and these two grow together: index i must mean the same document in all of
// them, which is why ViderListeEtats empties them together.
void TQelPrevisualisation::AjouterEtat(const QString &Libelle, const QString &Etat, const QString &Criteres,
                                       int TypeEdition)
{
    TPrevisualisationGenerique::AjouterEtat(Libelle, Etat);
    FListeCriteres.append(Criteres);
    FListeTypeEdition.append(TypeEdition);
}

void TQelPrevisualisation::ViderListeEtats()
{
    TPrevisualisationGenerique::ViderListeEtats();
    FListeCriteres.clear();
    FListeTypeEdition.clear();
}

bool TQelPrevisualisation::Executer(bool Afficher)
{
    // The callbacks are passed by value, so the other overload works on copies and puts the same
    // ones back afterwards.
    return Executer(Afficher, Moniteur()->DissocierLesDocumentsPDF, FSurArchivageGED, FSurRecupArboGedId,
                    FSurAutoriserGed);
}

bool TQelPrevisualisation::Executer(bool Afficher, bool EclaterDansGed,
                                    TClientPrevisualisation::TStocker SurArchivageGED,
                                    TClientPrevisualisation::TArboGedId SurRecupArboGedId,
                                    TClientPrevisualisation::TAutoriser SurAutoriserGed)
{
    // Puts the caller's callbacks back on leaving, even when the preview raises. The copies must
    // be taken before the fields are overwritten below. DissocierLesDocumentsPDF is not covered
    // and keeps this run's value.
    struct TRetour
    {
        TQelPrevisualisation &P;
        TClientPrevisualisation::TStocker A;
        TClientPrevisualisation::TArboGedId R;
        TClientPrevisualisation::TAutoriser G;
        ~TRetour()
        {
            P.FSurArchivageGED = std::move(A);
            P.FSurRecupArboGedId = std::move(R);
            P.FSurAutoriserGed = std::move(G);
        }
    } retour{*this, FSurArchivageGED, FSurRecupArboGedId, FSurAutoriserGed};
    FSurArchivageGED = std::move(SurArchivageGED);
    FSurRecupArboGedId = std::move(SurRecupArboGedId);
    FSurAutoriserGed = std::move(SurAutoriserGed);
    Moniteur()->DissocierLesDocumentsPDF = EclaterDansGed;
    SetTitreEtat(NomEtats().value(0));
    Moniteur()->FormChoixEtats()->SetCheminEtats(CleRegistre);
    SetAutoriserFiligrane(false);
    return TPrevisualisationGenerique::Executer(Afficher);
}

void TQelPrevisualisation::OptionsClassement(TFormChoixEtats *Dialogue)
{
    bool automatique = false;
    bool manuel = false;
    const bool rappels = FSurArchivageGED && FSurRecupArboGedId && FSurAutoriserGed;
    // Both flags stay false unless the callback sets them. With automatic filing allowed and
    // manual refused, the box and the automatic button are enabled while the manual one is
    // disabled and unchecked.
    if (rappels)
        FSurAutoriserGed(automatique, manuel);
    Dialogue->CaseGed()->setEnabled(rappels && (automatique || manuel));
    Dialogue->RadioGedAuto()->setEnabled(rappels && automatique);
    Dialogue->RadioGedManuel()->setEnabled(rappels && manuel);
    if (!Dialogue->CaseGed()->isEnabled())
        Dialogue->CaseGed()->setChecked(false);
    for (QRadioButton *radio : {Dialogue->RadioGedAuto(), Dialogue->RadioGedManuel()})
        if (!radio->isEnabled()) {
            // Qt does not let the checked button of an exclusive group be unchecked directly, so
            // exclusivity is lifted for the time of the change.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
}

void TQelPrevisualisation::Classer(const QString &Fichier, TChoixUtilImpression Choix, bool Certifie)
{
    if (!FSurArchivageGED || !FSurRecupArboGedId || !FSurAutoriserGed)
        return;
    const bool automatique = Choix.Contains(cuiGEDAuto);
    QStringList lignes;
    auto noeudValide = [](const QString &Noeud, qint64 &Id) {
        bool ok = false;
        Id = Noeud.trimmed().toLongLong(&ok);
        return ok;
    };
    TFormPrev &moniteur = *Moniteur();
    if (moniteur.DissocierLesDocumentsPDF) {
        // The print marks are noted before the second print, so filing follows the choice made for
        // the first.
        QList<bool> imprimes;
        for (int i = 0; i < moniteur.ListeImpressionMQT().Count(); ++i)
            imprimes << moniteur.ListeImpressionMQT().LImprimerEtat(i);
        // Every document printed again as a PDF file of its own.
        if (!ProduirePDF(true, [&] { return moniteur.Imprimer() == riDocImprimes; })) {
            lignes << u"Erreur lors de l'impression pdf"_s;
        } else {
            // The GED node is asked for once per edition type: printed documents of types 3, 3 and
            // 5 make two calls.
            QHash<int, QString> noeuds;
            const QStringList noms = NomEtats();
            const QStringList entrees = ListeEtats();
            for (qsizetype i = 0; i < noms.size(); ++i) {
                if (!imprimes.value(i))
                    continue;
                const int type = FListeTypeEdition.value(i);
                if (!noeuds.contains(type))
                    noeuds.insert(type, FSurRecupArboGedId(type, automatique));
                qint64 id = 0;
                // A node that is not a number is reported, whereas zero or a negative number skips
                // the document without a message. Errors here go in threes: name, reason, blank
                // line.
                if (!noeudValide(noeuds.value(type), id)) {
                    lignes << noms.at(i) << u"Arborescence GED invalide"_s << QString();
                    continue;
                }
                if (id <= 0)
                    continue;
                // The PDF file the split print produced for that document.
                const QString fichier =
                    moniteur.FichiersPDFDissocies().value(static_cast<int>(i), entrees.value(i));
                const QString erreur = FSurArchivageGED(QString::number(id), fichier, noms.at(i), Certifie,
                                                        FListeCriteres.value(i));
                if (!erreur.isEmpty())
                    lignes << noms.at(i) << erreur << QString();
            }
        }
    } else {
        // A single file has a single node, taken from the first document's edition type.
        qint64 id = 0;
        if (!noeudValide(FSurRecupArboGedId(FListeTypeEdition.value(0), automatique), id)) {
            lignes << u"Arborescence GED invalide"_s;
        } else if (id > 0) {
            QString nom = moniteur.FormChoixEtats()->NomDocument();
            if (nom.isEmpty())
                nom = NomEtats().value(0);
            // Criteria are kept only if all documents share them: "A", "A" files with "A", while
            // "A", "B" files with none.
            QString criteres = FListeCriteres.value(0);
            for (const QString &c : std::as_const(FListeCriteres))
                if (c != criteres) {
                    criteres.clear();
                    break;
                }
            const QString erreur = FSurArchivageGED(QString::number(id), Fichier, nom, Certifie, criteres);
            if (!erreur.isEmpty())
                lignes << erreur;
        }
    }
    if (!lignes.isEmpty() && AfficherErreurs)
        AfficherErreurs(lignes);
    // Brings the preview back to the front once filing and any error list are done.
    moniteur.raise();
    moniteur.activateWindow();
}
