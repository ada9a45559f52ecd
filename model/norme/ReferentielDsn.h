#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The DSN norm as the control and the generation use it: each rubric's nature, lengths and list of
// allowed values, and, per declaration nature, which block sits under which parent with how many
// occurrences, in the norm's order. Loaded from the norm's files (the build carries one version), and
// the rubric controls and value lists can be replaced by those a base holds.
class TReferentielDsn
{
public:
    struct TRubriqueNorme
    {
        QString Code;
        QString Libelle;
        QChar Nature = u'X'; // X text, N number, D date DDMMYYYY
        int LgMin = 1;
        int LgMax = 0;
        QString Datatype; // the value list's key; empty when the rubric takes any value
    };
    struct TPlaceBloc
    {
        QString Parent; // the envelope's top blocks sit under S10.G00.00, a nature's under S20.G00.05
        QString Bloc;
        int Min = 0;
        int Max = -1; // -1: unbounded
        bool Obligatoire = false;
    };

    // The version carried by the build ("P26V01") and its files.
    static const TReferentielDsn &Embarque();
    // From a folder holding rubriques.csv, valeurs.csv and structure.csv; raises on a missing file or
    // a malformed line.
    static TReferentielDsn DepuisDossier(const QString &Dossier, const QString &Version);

    QString Version() const { return FVersion; }
    // The number of the version, as a controller version: P26V01 gives 2601.
    int NumeroVersion() const;

    const TRubriqueNorme *Rubrique(const QString &Code) const;
    bool ValeurPermise(const QString &Datatype, const QString &Valeur) const;
    // Replaces the rubric controls and value lists (a base's DSN_CONTROLE and LISTE_DSN rows).
    void RemplacerControles(const QList<TRubriqueNorme> &Rubriques,
                            const QList<std::pair<QString, QString>> &Valeurs);

    // The places of a nature's blocks (envelope included), in the norm's order; empty for a nature
    // the norm does not describe.
    const QList<TPlaceBloc> &Structure(const QString &Nature) const;
    bool NatureConnue(const QString &Nature) const { return FStructures.contains(Nature); }
    // The allowed parent of Bloc in Nature (null when the block has no place there).
    const TPlaceBloc *Place(const QString &Nature, const QString &Bloc) const;
    // The rubric codes of a block, in order.
    QStringList RubriquesDuBloc(const QString &Bloc) const { return FRubriquesParBloc.value(Bloc); }

private:
    void Charger(const QByteArray &Rubriques, const QByteArray &Valeurs, const QByteArray &Structure);
    void CalculerObligatoires();

    QString FVersion;
    QHash<QString, TRubriqueNorme> FRubriques;
    QHash<QString, QStringList> FRubriquesParBloc;
    QHash<QString, QSet<QString>> FValeurs; // by Datatype
    QHash<QString, QList<TPlaceBloc>> FStructures;
    QHash<QString, QHash<QString, int>> FIndexPlaces; // nature -> block -> index in its structure
};
