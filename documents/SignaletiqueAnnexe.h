#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TQELDataBase;
class IClientAnnexes;

// One merge field of the personalised annexes: the label the user picks, the code the field names, its
// data type ("double" gives an amount, anything else a text) and its size (0: none).
struct TSignaletiqueItem
{
    QString LibelleComplet;
    QString CodeTableDonnee;
    QString TypeDonnee;
    int Taille = 0;
};

namespace SignaletiqueAnnexe {

// The 68 merge fields of the annexes, in their order.
const QList<TSignaletiqueItem> &Vocabulaire();
// "[MONTANT;CODE#RM]" for the type "double" (in any case), "[TEXTE;CODE#RA]" otherwise.
QString ChampFusion(const QString &Code, const QString &Type);

// The annex templates' criteria in the document store.
inline const QString CriterePatron = QStringLiteral("ANX_PATRON");
inline const QString ValeurPatron = QStringLiteral("PATRON_PERSONNALISE");
inline const QString CritereCode = QStringLiteral("ANX_CODE");
// "ANX_PATRON=PATRON_PERSONNALISE;ANX_CODE=<code>;"
QString CriteresPatron(int CodeAnnexe);
// The annex number among a template's criteria: the value of "ANX_CODE", wherever the store lists it
// (it returns them in the order of their codes); empty without one.
QString CodeAnnexe(const QList<std::pair<QString, QString>> &Criteres);
// The next annex number: 1 without template, else the highest number (a value that is no number
// counts 0) plus 1.
int ProchainCodeAnnexe(const QStringList &CodesStockes);

} // namespace SignaletiqueAnnexe

// What the annex store asks of the client component's document store.
class IClientAnnexes
{
public:
    virtual ~IClientAnnexes() = default;
    // The ids of the dossier's documents below the node whose criteria hold every pair.
    virtual QStringList DocumentsAvecCriteres(const QString &CodeDossier, qint64 ArbogedId,
                                              const QList<std::pair<QString, QString>> &Criteres) = 0;
};

// The annex templates of a dossier's store: the node of the plan "PEDA" in the cabinet's filing plan,
// the templates below it ("ANX_PATRON" = "PATRON_PERSONNALISE"), one annex number among them.
namespace InfosParamDoc {

// The node of "PEDA" in the supervisor base's filing plan; -1 when it has none.
qint64 RecupererArbogedIdDocAnnexe(TQELDataBase *Base);
QStringList RecupererListePatronsPersonnalises(IClientAnnexes &Ged, qint64 ArbogedId,
                                               const QString &CodeDossier);
QStringList RecupererListePatronsViaCodeAnnexe(IClientAnnexes &Ged, qint64 ArbogedId,
                                               const QString &CodeDossier, const QString &CodeAnnexe);

} // namespace InfosParamDoc
