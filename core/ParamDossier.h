#pragma once

#include <QString>

class TQELPaieDatabase;

// Settings kept as key/value rows (a text key, a text value) of one table. Nothing is stored by
// default: a missing key reads as an empty text, or 0 for an integer.
class TParamCleValeur
{
public:
    virtual ~TParamCleValeur() = default;

    // Reads the stored value as it is now, also when another program or object wrote it.
    QString LireValeur(const QString &Cle) const;
    // The value as an integer: 0 when empty; a text that is no integer raises the conversion error.
    int LireEntier(const QString &Cle) const;
    // Replaces the key's value or adds the key: one row per key.
    void EcrireValeur(const QString &Cle, const QString &Valeur);
    void EcrireEntier(const QString &Cle, int Valeur) { EcrireValeur(Cle, QString::number(Valeur)); }

#define QEL_PARAM_TEXTE(Nom, Cle)                                                                            \
    QString Nom() const                                                                                      \
    {                                                                                                        \
        return LireValeur(QStringLiteral(Cle));                                                              \
    }                                                                                                        \
    void Set##Nom(const QString &V)                                                                          \
    {                                                                                                        \
        EcrireValeur(QStringLiteral(Cle), V);                                                                \
    }
#define QEL_PARAM_ENTIER(Nom, Cle)                                                                           \
    int Nom() const                                                                                          \
    {                                                                                                        \
        return LireEntier(QStringLiteral(Cle));                                                              \
    }                                                                                                        \
    void Set##Nom(int V)                                                                                     \
    {                                                                                                        \
        EcrireEntier(QStringLiteral(Cle), V);                                                                \
    }

    QEL_PARAM_TEXTE(ModeleBulletin, "MODELE_BULLETIN")
    QEL_PARAM_TEXTE(TypeEditionBulletin, "TYPE_EDITION_BULLETIN")
    QEL_PARAM_ENTIER(TypeSoldeToutCompte, "TYPE_DOCUMENT_SOLDE")
    QEL_PARAM_ENTIER(TypeCertificatSansPorta, "TYPE_DOCUMENT_CERTIFICAT_TVL_SANS_PORTA")
    QEL_PARAM_ENTIER(TypeCertificatMutuPrevo, "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO")
    QEL_PARAM_ENTIER(TypeCertificatPrevo, "TYPE_DOCUMENT_CERTIFICAT_TVL_PREVO")
    QEL_PARAM_ENTIER(TypeCertificatMutu, "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU")
    QEL_PARAM_ENTIER(TypeContratCdiTempsPlein, "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN")
    QEL_PARAM_ENTIER(TypeContratCdiTempsPartiel, "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PARTIEL")
    QEL_PARAM_ENTIER(TypeContratCddTempsPartiel, "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL")
    QEL_PARAM_ENTIER(TypeContratCddTempsPlein, "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PLEIN")
    QEL_PARAM_ENTIER(TypeCourrierReprise, "TYPE_DE_DOCUMENT_COURRIER_REPRISE")

protected:
    TParamCleValeur(TQELPaieDatabase *Base, const QString &Table, const QString &ColonneCle,
                    const QString &ColonneValeur);

private:
    TQELPaieDatabase *FBase;
    QString FTable;
    QString FColonneCle;
    QString FColonneValeur;
};

// The settings of one dossier: PARAM_DOSSIER (PD_CLE, PD_VALEUR) of its payroll base.
class TParamDossier : public TParamCleValeur
{
public:
    explicit TParamDossier(TQELPaieDatabase *BaseDossier);

    QEL_PARAM_TEXTE(ComptaJnlOD, "OD_JOURNAL")
    QEL_PARAM_TEXTE(ComptaJnlVirement, "VIR_JOURNAL")
    QEL_PARAM_TEXTE(ComptaVentilationODSalarie, "OD_VENTILATION_SALARIE")
    QEL_PARAM_ENTIER(ComptaLongueurCompte, "COMPTA_LONGUEUR_COMPTE")
};

// The cabinet's settings, the dossiers' defaults: PARAM_CABINET (PC_CLE, PC_VALEUR) of the
// supervisor base.
class TParamCabinet : public TParamCleValeur
{
public:
    explicit TParamCabinet(TQELPaieDatabase *BaseCSuperviseur);
};

#undef QEL_PARAM_TEXTE
#undef QEL_PARAM_ENTIER
