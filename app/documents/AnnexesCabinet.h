#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QMenu;
class QObject;
class QWidget;
class TQELDataBase;
class TVeyClientSuperviseur;

// A document of the store as the annexes read it: its name and its criteria, in order.
struct TDocumentAnnexe
{
    QString DocNom;
    QList<std::pair<QString, QString>> Criteres;
};

// What the annexes need of the document store.
class IStockAnnexes
{
public:
    virtual ~IStockAnnexes() = default;
    // The code of the dossier that stands for the current cabinet; empty when there is none.
    virtual QString CodeDossierCabinet() = 0;
    // The ids of the cabinet's personalised templates, kept in that dossier.
    virtual QStringList ListePatronsPersonnalises(const QString &CodeDossierCabinet) = 0;
    virtual std::optional<TDocumentAnnexe> Document(const QString &CodeDossier, const QString &Id) = 0;
    // The path of the document's file taken out of the store; empty when there is none.
    virtual QString FichierDocument(qint64 DaaId, const QString &CodeDossier) = 0;
};

// The store through the front end: the cabinet's templates are the documents of the dossier that
// stands for the cabinet filed below the node of "PEDA" (the supervisor base's filing plan) as
// personalised templates.
class TStockAnnexesVey : public IStockAnnexes
{
public:
    TStockAnnexesVey(TVeyClientSuperviseur &Vey, TQELDataBase *BaseSuperviseur)
        : FVey(Vey)
        , FBaseSuperviseur(BaseSuperviseur)
    {}
    QString CodeDossierCabinet() override;
    QStringList ListePatronsPersonnalises(const QString &CodeDossierCabinet) override;
    std::optional<TDocumentAnnexe> Document(const QString &CodeDossier, const QString &Id) override;
    QString FichierDocument(qint64 DaaId, const QString &CodeDossier) override;

private:
    TVeyClientSuperviseur &FVey;
    TQELDataBase *FBaseSuperviseur = nullptr;
};

// One template of the "Annexes" menu: the document and its annex code (the value of its second
// criterion as a number, 0 otherwise).
struct TPatronCache
{
    qint64 DaaId = 0;
    QString DocNom;
    int Tag = 0;
};

// The cabinet's annex templates, read each time the "Éditions" menu opens, and their printing.
class TAnnexesCabinet
{
public:
    static QString MessageSansDossierCabinet();

    // Reads the templates; false, the previous list kept, when the cabinet has no dossier of its own.
    // Of two templates with the same annex code the first is kept and the others are logged.
    bool Charger(IStockAnnexes &Stock);
    const QList<TPatronCache> &Patrons() const { return FPatronsCache; }

    // Loads and rebuilds the sub-menu "&Annexes" of Editions (taken without regard to case, else
    // appended), one entry per template, whose click calls SurClic with the annex code. Without a
    // cabinet dossier the warning is shown and the menu is left as it was.
    void ChargerMenuAnnexes(IStockAnnexes &Stock, QMenu &Editions,
                            const std::function<void(int Tag)> &SurClic, QWidget *Parent = nullptr);

    // The files of the annex code's template, taken out of the store; empty when it has none.
    // Raises Exception when the cabinet has no dossier of its own.
    QStringList FichiersAnnexe(IStockAnnexes &Stock, int Tag) const;

    // Prints the annex's files through Imprimer; warns when the template has no file. The file taken
    // out of the store is a copy of a document that may hold personal data: it is removed once printed,
    // that is when the window Imprimer returns (the preview, which reads it again to print) is freed,
    // at once when it returns none, and at the latest when the program ends.
    void MenuAnnexeClick(IStockAnnexes &Stock, int Tag,
                         const std::function<QObject *(const QStringList &)> &Imprimer,
                         QWidget *Parent = nullptr) const;

private:
    QList<TPatronCache> FPatronsCache;
    QHash<int, TPatronCache> FPatronsDict;
};
