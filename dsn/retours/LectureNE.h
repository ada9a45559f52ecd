#pragma once

#include "base/theme/Couleurs.h"
#include "dsn/retours/ModeleXml.h"

#include <QString>

#include <memory>

// The return reports (business reports) the declaration portal and the social organisms send back
// after a DSN: their kinds, natures and send states, and the abstract reader of one report.

enum TTypeCR : quint8 { tcrDSN, tcrOC, tcrAA, tcrPDF, tcrAucun };

struct TNatureDeclaration
{
    QString Cle;
    QString LibOPS;
    QString Libelle;
    TTypeCR TypeCR;
};

enum TEnumEtatEnvoiDeclaration : quint8 { Ok, Ko, Ano, Inconnu };

struct TEtatEnvoiDeclaration
{
    QString Cle;
    QString Libelle;
    TColor Couleur = clBtnFace;
    TEnumEtatEnvoiDeclaration Etat = Inconnu;
};

class TLectureNE
{
public:
    virtual ~TLectureNE();
    TLectureNE(const TLectureNE &) = delete;
    TLectureNE &operator=(const TLectureNE &) = delete;

    // The report as display text, lines separated by CR LF.
    virtual QString Serialize() const = 0;

    // The nature table (kept in its order) and the send-state table.
    static const QList<TNatureDeclaration> &Natures();
    static const QList<TEtatEnvoiDeclaration> &EtatsEnvoi();

    static QString RecupererLibelleNature(const QString &Nature);
    static QString RecupererLibOPSSelonNature(const QString &Nature);
    static TTypeCR RecupererTypeCRNature(const QString &Nature);
    // The row whose key is the upper-cased key; otherwise empty texts, the button-face colour and
    // the state Inconnu.
    static TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString &Cle);
    // "yyyyMMddhhnnss" as the program's date-time text; any other text gives an empty text.
    static QString FormatterDateDSN(const QString &DateStr);

    // Return reports come from outside: a file past this size is refused before it is read.
    static constexpr qint64 TailleMaxFichier = 32 * 1024 * 1024;
    // Raises EQELException (under Fonction) for a file past TailleMaxFichier; its contents otherwise
    // (the file as read, never more than the bound).
    static QByteArray LireFichierBorne(const QString &Chemin, const QString &Fonction);
    // The message of a file past the bound.
    static QString MessageTropGrand(const QString &Chemin);

    static QString LireAttribut(const TNoeudXml &Element, const QString &Nom);
    // The direct child of that name; its absence is a reading error.
    static const TNoeudXml &Requis(const TNoeudXml &Parent, const QString &Nom);
    // The text of the direct child of that name; its absence is a reading error.
    static QString TexteRequis(const TNoeudXml &Parent, const QString &Nom);

protected:
    explicit TLectureNE(QString NomClasse);
    // Loads and interprets the file `Chemin` (the constructor's steps; derived constructors call it
    // once their own lists exist).
    void ChargerFichier(const QString &Chemin);
    // Loads and interprets XML text (no file check).
    void ChargerTexte(const QString &Contenu);
    // Walks the loaded document; failures are turned into the reading error by the caller.
    virtual void InterpreterXML() = 0;

    const TNoeudXml &Racine() const { return *FModeleXML; }

    QString FNomClasse;

private:
    void Interpreter();

    std::unique_ptr<TNoeudXml> FModeleXML;
};
