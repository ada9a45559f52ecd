#pragma once

#include "ui/forms/FicheQel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class TCacheQelPaie;
class TDsnDossier;
class TEtablissement;
class TXPBitBtn;

// "Editions DSN": the reports of a monthly declaration, ticked in four groups (contribution totals and
// per-employee details over a month range, sections of the declaration's synthesis, payment notices
// and fees), produced by the payroll service, then previewed or sent by mail with a covering text.
class TFormEditionSyntheseDsn : public TFicheQel
{
    Q_OBJECT

public:
    // A report produced: its name and its file.
    struct TEdition
    {
        QString Nom;
        QString Fichier;
    };

    explicit TFormEditionSyntheseDsn(QWidget *Parent = nullptr);
    ~TFormEditionSyntheseDsn() override;

    // Reinitialises the window for the declaration (raises "Impossible d'éditer la DSN" without one);
    // AfficherFeuille then shows it modal.
    void Ouvrir(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QString &DestinataireMail, bool TriParNom);
    int AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, const QString &DestinataireMail,
                        bool TriParNom);

    // The first days of the start and end months.
    double DateDebut() const;
    double DateFin() const;
    // Raises when nothing is ticked or the month range is reversed for the range reports.
    void VerifierSelection() const;
    // Has the service produce the ticked reports (month-range ones, then the declaration's); raises
    // "Aucune information à imprimer." when none came out.
    void CreerLesEditions();
    const QList<TEdition> &EditionsPeriode() const { return FEditionsPeriode; }
    const QList<TEdition> &EditionsMensuelles() const { return FEditionsMensuelles; }
    // The covering text of the mail for the reports produced.
    QString CorpsMail() const;

    void XpBitBtnImprimerClick();
    void XpBitBtnEnvoiMailClick();

    // Shows the reports (the declaration window's preview unless replaced).
    std::function<void(const QList<TEdition> &Editions)> AfficherEditions;
    // Sends the mail (the desktop's mail program unless replaced).
    std::function<bool(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                       const QStringList &Fichiers)>
        EnvoyerMail;

    QGroupBox *GroupBoxPeriode = nullptr;
    QComboBox *ComboBoxDebut = nullptr;
    QComboBox *ComboBoxFin = nullptr;
    QGroupBox *GroupBoxTotalisation = nullptr;
    QGroupBox *GroupBoxDetail = nullptr;
    QGroupBox *GroupBoxSynthese = nullptr;
    QGroupBox *GroupBoxVersementOPS = nullptr;
    QCheckBox *CheckBoxTotalisation = nullptr;
    QCheckBox *CheckBoxTotalisationURSSAFCumul = nullptr;
    QCheckBox *CheckBoxTotalisationURSSAFDetail = nullptr;
    QCheckBox *CheckBoxTotalisationMsa = nullptr;
    QCheckBox *CheckBoxTotalisationOC = nullptr;
    QCheckBox *CheckBoxTotalisationAA = nullptr;
    QCheckBox *CheckBoxTotalisationDGFiP = nullptr;
    QCheckBox *CheckBoxTotalisationAutre = nullptr;
    QCheckBox *CheckBoxDetail = nullptr;
    QCheckBox *CheckBoxDetailAutres = nullptr;
    QCheckBox *CheckBoxEditionPas = nullptr;
    QCheckBox *CheckBoxDetailRetraite = nullptr;
    QCheckBox *CheckBoxDetailMSA = nullptr;
    QCheckBox *CheckBoxSynthese = nullptr;
    QCheckBox *CheckBoxVersement = nullptr;
    QCheckBox *CheckBoxRemuneration = nullptr;
    QCheckBox *CheckBoxPrime = nullptr;
    QCheckBox *CheckBoxChangContrat = nullptr;
    QCheckBox *CheckBoxChangIndiv = nullptr;
    QCheckBox *CheckBoxSortie = nullptr;
    QCheckBox *CheckBoxEntree = nullptr;
    QCheckBox *CheckBoxAutreSuspContrat = nullptr;
    QCheckBox *CheckBoxDeclarationAT = nullptr;
    QCheckBox *CheckBoxCotisationIndiv = nullptr;
    QCheckBox *CheckBoxCompltBaseAssujettie = nullptr;
    QCheckBox *CheckBoxBaseAssujettie = nullptr;
    QCheckBox *CheckBoxAutreRevenu = nullptr;
    QCheckBox *CheckBoxActivite = nullptr;
    QCheckBox *CheckBoxRevenuNet = nullptr;
    QCheckBox *CheckBoxVersementsOPS = nullptr;
    QCheckBox *CheckBoxHonoraires = nullptr;
    TXPBitBtn *XpBitBtnAnnuler = nullptr;
    TXPBitBtn *XpBitBtnImprimer = nullptr;
    TXPBitBtn *XpBitBtnEnvoiMail = nullptr;

private:
    QCheckBox *Case(QGroupBox *Groupe, const QString &Nom, const QString &Texte);
    QList<QCheckBox *> Cases(QGroupBox *Groupe) const;
    void CaseMaitreClic(QCheckBox *Maitre, QGroupBox *Groupe);
    void CheckBoxClick();

    TCacheQelPaie *FCache = nullptr;
    TDsnDossier *FDsn = nullptr;
    TEtablissement *FEtablissement = nullptr;
    QString FDestinataireMail;
    bool FTriParNom = false;
    QList<TEdition> FEditionsPeriode;
    QList<TEdition> FEditionsMensuelles;
};
