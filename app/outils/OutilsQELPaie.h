#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QGroupBox;
class QPushButton;
class TContexte;
class TQELPaieDatabase;
class TVeyClientSuperviseur;

// A document's criteria (code and value, in order) and their changes, as the technician tool needs
// them of the document store.
class IGedCriteres
{
public:
    virtual ~IGedCriteres() = default;
    // None when the store has no such document (or is not connected).
    virtual std::optional<QList<std::pair<QString, QString>>> Criteres(const QString &CodeDossier,
                                                                       const QString &DaaId) = 0;
    virtual bool AffecterCritere(const QString &DaaId, const QString &Code, const QString &Valeur) = 0;
    virtual bool SupprimerCritere(const QString &DaaId, const QString &Code) = 0;
};

class TGedCriteresVey : public IGedCriteres
{
public:
    explicit TGedCriteresVey(TVeyClientSuperviseur &Vey)
        : FVey(Vey)
    {}
    std::optional<QList<std::pair<QString, QString>>> Criteres(const QString &CodeDossier,
                                                               const QString &DaaId) override;
    bool AffecterCritere(const QString &DaaId, const QString &Code, const QString &Valeur) override;
    bool SupprimerCritere(const QString &DaaId, const QString &Code) override;

private:
    TVeyClientSuperviseur &FVey;
};

// The outcome of one document's rewrite; Erreur is empty when it succeeded.
struct TResultatCritere
{
    QString DaaId;
    QString Erreur;
};

// The rewrite of the payslip documents' criterion "ACTPAIE" into "CTTQELPAIE".
namespace CritereBulletin {

inline const QString AncienCritere = QStringLiteral("ACTPAIE");
inline const QString NouveauCritere = QStringLiteral("CTTQELPAIE");

// The payslip documents (DAA_ID, then BUL_DAA_ID_BUL_CLARIFIE of table bulletin) carrying the old
// criterion, with its value, in reading order. A document reached twice raises Exception before
// anything is changed.
QList<std::pair<QString, QString>> DocumentsAMettreAJour(TQELPaieDatabase &Dossier, IGedCriteres &Ged,
                                                         const QString &CodeDossier);

// Rewrites each document: the new criterion is set first and the old one removed only once it is,
// so that a failure never leaves a document without criterion. One result per document; a failure
// does not stop the others.
QList<TResultatCritere> Remplacer(IGedCriteres &Ged, const QList<std::pair<QString, QString>> &Documents);

} // namespace CritereBulletin

// "Outils": the technician's one command on a dossier.
class TFormOutilsQELPaie : public QDialog
{
    Q_OBJECT

public:
    TFormOutilsQELPaie(QWidget *AOwner, const QString &CodeDossier, TQELPaieDatabase &Dossier,
                       IGedCriteres &Ged);

    // "Mettre à jour critère bulletin en GED".
    void MettreAJourCritereBulletin();

    QGroupBox *grpOutils = nullptr;
    TContexte *ContexteCritereBulletin = nullptr;
    QPushButton *btnCritereBulletin = nullptr;

private:
    QString FCodeDossier;
    TQELPaieDatabase &FDossier;
    IGedCriteres &FGed;
};
