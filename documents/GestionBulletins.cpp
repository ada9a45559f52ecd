#include "documents/GestionBulletins.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "core/ControlesDSD.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/EditionBulletins.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Payslip states and contract states the validation moves between.
constexpr int EtatBulletinValide = 5;
constexpr int EtatCalculeCourant = 40;
constexpr int EtatCalculeSuivant = 140;
constexpr int PasValidation = 60;

QString Aujourdhui()
{
    return QDate::currentDate().toString(u"yyyyMMdd"_s);
}

// The filter appended to the date-setting statements: rows not validated, or validated.
QString FiltreValidation(bool Valide)
{
    return Valide ? u" and ((DSB_DATE_BUL_VALIDATION <> '') )"_s
                  : u" and ((DSB_DATE_BUL_VALIDATION = '') or isnull(DSB_DATE_BUL_VALIDATION))"_s;
}

TQELPaieDatabase &Dossier(const QString &CodeDossier)
{
    return *GetServeurQELPaie()->GetDossier(CodeDossier);
}

QString Texte(TQELPaieDatabase &Base, const QString &Sql, const TValeursSQL &Valeurs)
{
    auto q = Base.CreerQuery(Sql, Valeurs);
    return q->IsEmpty() || q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString();
}

// The contract leaves in the period: its exit date falls in the period's month.
bool SortDansPeriode(const QString &DateSortie, const QString &Periode)
{
    return !DateSortie.isEmpty() && DateSortie.left(4) == Periode.left(4) &&
           DateSortie.mid(4, 2) == Periode.mid(4, 2);
}

qint64 Noeud(const TContexteEditionBulletin &C, const QString &Message)
{
    const qint64 noeud = TGestionEditionBulletin::RecupArbogedIdDocuments(
        C.Modeles.BaseSuperviseur, TEditionBulletin::GetPlanClassCode());
    if (noeud == -1)
        throw Exception(Message);
    return noeud;
}

} // namespace

QString TGestionBulletin::ListeChaine(const QString &CodeDossier, const QString &IdContrat)
{
    QStringList ids;
    for (const QString &id : TGestionDSD::RecupererChaineContrats(CodeDossier, IdContrat)) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(u"Identifiant de contrat invalide : \"%1\""_s.arg(id));
        ids << QString::number(n);
    }
    // A contract without chain still names itself; the list is never empty, so "in ()" never runs.
    if (ids.isEmpty())
        for (const QString &id : IdContrat.split(u','))
            ids << QString::number(id.trimmed().toLongLong());
    return ids.join(u',');
}

void TGestionBulletin::ValiderContrat(const TContexteEditionBulletin &C, int IdAdresse, int IdEtablissement,
                                      int IdContrat, const QString &Periode, bool DsdBloquer)
{
    const QString &code = C.Modeles.CodeDossier;
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    Noeud(C, u"Validation du bulletin impossible: Veuillez paramétrer un plan de classement GED."_s);
    const QString chaine = ListeChaine(code, QString::number(IdContrat));
    auto reference =
        dossier.CreerQuery(u"select CTT_I_ETAT, CTT_MODALITE_FIN, CTT_NATURE_CONTRAT, CTT_MOTIF_FIN, "
                           "CTT_MOTIF_EXCLUSION_DSN from CONTRAT where CTT_ID in (%1) ;"_s.arg(chaine));
    const int etat = reference->IsEmpty() ? -1 : reference->FieldByName(u"CTT_I_ETAT"_s)->AsInteger();
    const auto champ = [&](const QString &Nom) {
        return reference->IsEmpty() ? QString() : reference->FieldByName(Nom)->AsString();
    };
    const QString courante = TGestionAD::PeriodeEnCoursDossier(qint64(IdAdresse));
    const bool permise =
        !courante.isEmpty() &&
        ((Periode == courante && etat == EtatCalculeCourant) ||
         (Periode == TGestionPeriode::PeriodeSuivante(courante) && etat == EtatCalculeSuivant));
    if (permise) {
        auto edition = TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode,
                                                                 IdContrat, 0, true);
        if (!edition)
            return;
        // A payslip that could not be produced is not filed: validating it would leave it without its
        // stored document.
        if (!edition->BulletinsNonProduits().isEmpty()) {
            QStringList lignes;
            for (const TBulletinNonProduit &n : edition->BulletinsNonProduits())
                lignes << u"%1 : %2"_s.arg(n.Salarie, n.Raison);
            throw Exception(u"Validation du bulletin impossible :\r\n"_s + lignes.join(u"\r\n"_s));
        }
        const QString jour = Aujourdhui();
        bool etablissementValide = false;
        QString sortie;
        // The statements of a transaction reach the server together at its end: what the establishment
        // check reads is the state the validation date leaves, every row of the chain then validated.
        etablissementValide = EstEtabValide(dossier, Periode, IdEtablissement, chaine);
        sortie = Texte(dossier, u"select CTT_DATE_SORTIE from CONTRAT where CTT_ID = :CTT;"_s,
                       {{u"CTT"_s, IdContrat}});
        dossier.EnTransaction([&] {
            dossier.ExecuterSQL(
                u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_VALIDATION = :JOUR where "
                "((CTT_ID in (%1)) AND (DSB_PERIODE = :PERIODE))%2;"_s.arg(chaine, FiltreValidation(false)),
                {{u"JOUR"_s, jour}, {u"PERIODE"_s, Periode.left(6)}});
            dossier.ExecuterSQL(
                u"update CONTRAT set CTT_I_ETAT = CTT_I_ETAT + %1 where CTT_ID in ( %2);"_s.arg(PasValidation)
                    .arg(chaine));
            dossier.ExecuterSQL(
                u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = :ETAT WHERE CTT_ID in (%1) "
                "AND DSB_PERIODE = :PERIODE"_s.arg(chaine),
                {{u"ETAT"_s, EtatBulletinValide}, {u"PERIODE"_s, Periode}});
        });
        if (etablissementValide)
            TGestionDSD::CreerDSNMensuelle(code, IdEtablissement, Periode, IdAdresse, DsdBloquer, false);
        edition.reset();
        if (SortDansPeriode(sortie, Periode) &&
            TGestionDSD::VerifierFCTUEnAuto(champ(u"CTT_MODALITE_FIN"_s), champ(u"CTT_NATURE_CONTRAT"_s),
                                            champ(u"CTT_MOTIF_FIN"_s), champ(u"CTT_MOTIF_EXCLUSION_DSN"_s)))
            TGestionDSD::CreerDSNFinContrat(code, IdEtablissement, IdContrat, Periode, IdAdresse,
                                            dsdtNormale);
    }
    ClasserBulletinsEtab(C, Periode, IdEtablissement, nullptr, IdAdresse);
}

void TGestionBulletin::ClasserBulletinsEtab(const TContexteEditionBulletin &C, const QString &Periode,
                                            int IdEtablissement, TGestionEditionBulletin *Edition,
                                            int IdAdresse)
{
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    // Nothing to sum up while a payslip is left to validate, nor when no payslip was validated at all.
    if (!EstEtabValide(dossier, Periode, IdEtablissement) ||
        !PossedeEnregValider(dossier, Periode, IdEtablissement))
        return;
    const QString affichage = Periode.mid(4, 2) + u'/' + Periode.left(4);
    const QString matricule =
        Texte(dossier, u"select ETAB_MATRICULE from etablissement where (ETAB_ID = :ETAB);"_s,
              {{u"ETAB"_s, IdEtablissement}});
    std::unique_ptr<TGestionEditionBulletin> propre;
    if (!Edition) {
        propre =
            TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode, 0, 0, false);
        Edition = propre.get();
    }
    const qint64 noeud =
        Noeud(C, u"Diffusion des bulletins impossible: Veuillez paramétrer un plan de classement GED."_s);
    if (!C.Modeles.Ged)
        throw Exception(u"Diffusion des bulletins impossible: la GED n'est pas disponible."_s);
    const QString fichier =
        QDir(PrivateTemp::Folder())
            .filePath(u"etab-%1.pdf"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    Edition->ImprimerUnPDF(fichier);
    try {
        C.Modeles.Ged->FichierDansGED(
            C.Modeles.CodeDossier, fichier, QString::number(noeud),
            u"%1 (%2) - Bulletins établissement.pdf"_s.arg(matricule, affichage), u"PAIE"_s, Periode.left(6),
            u"ETAB=%1;TYPEDOC=BULLETINS ETAB;PERIODE=%2;"_s.arg(IdEtablissement).arg(affichage));
    } catch (...) {
        QFile::remove(fichier);
        throw;
    }
    QFile::remove(fichier);
}

void TGestionBulletin::ValiderEtab(const TContexteEditionBulletin &C, const QString &Periode,
                                   int IdEtablissement, int IdAdresse, bool DsdBloquer)
{
    const QString &code = C.Modeles.CodeDossier;
    TQELPaieDatabase &dossier = *C.Modeles.BaseDossier;
    Noeud(C, u"Validation des bulletins impossible: Veuillez paramétrer un plan de classement GED."_s);
    struct TSortant
    {
        qint64 Ctt;
        QString Modalite, Nature, Motif, Exclusion;
    };
    QList<TSortant> sortants;
    const TValeursSQL valeurs{{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}};
    dossier.EnTransaction([&] {
        // The payslip rows first: the contracts are chosen by their state, which the next statement raises.
        dossier.ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_I_BUL_ETAT = %1, DSB_DATE_BUL_VALIDATION = :JOUR "
            u"where "
            "(DSB_PERIODE = :PERIODE) and (BUL_ID <> 0) and (CTT_ID in (select CTT_ID from CONTRAT where "
            "ETAB_ID "
            "= :ETAB and (CTT_I_ETAT = %2 or CTT_I_ETAT = %3)))%4;"_s.arg(EtatBulletinValide)
                .arg(EtatCalculeCourant)
                .arg(EtatCalculeSuivant)
                .arg(FiltreValidation(false)),
            {{u"JOUR"_s, Aujourdhui()}, {u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
        dossier.ExecuterSQL(
            u"update CONTRAT set CTT_I_ETAT = CTT_I_ETAT + %1 where ETAB_ID = :ETAB and (CTT_I_ETAT "
            "= %2 or CTT_I_ETAT = %3);"_s.arg(PasValidation)
                .arg(EtatCalculeCourant)
                .arg(EtatCalculeSuivant),
            {{u"ETAB"_s, IdEtablissement}});
        auto q = dossier.CreerQuery(
            u"select CTT_ID, CTT_DATE_SORTIE, CTT_MODALITE_FIN, CTT_NATURE_CONTRAT, CTT_MOTIF_FIN, "
            "CTT_MOTIF_EXCLUSION_DSN from DONNEES_SUPERVISEUR_BULLETIN natural join CONTRAT where "
            "DSB_PERIODE = "
            ":PERIODE and ETAB_ID = :ETAB;"_s,
            valeurs);
        for (; !q->Eof(); q->Next())
            if (SortDansPeriode(q->FieldByName(u"CTT_DATE_SORTIE"_s)->AsString(), Periode))
                sortants << TSortant{q->FieldByName(u"CTT_ID"_s)->AsLargeInt(),
                                     q->FieldByName(u"CTT_MODALITE_FIN"_s)->AsString(),
                                     q->FieldByName(u"CTT_NATURE_CONTRAT"_s)->AsString(),
                                     q->FieldByName(u"CTT_MOTIF_FIN"_s)->AsString(),
                                     q->FieldByName(u"CTT_MOTIF_EXCLUSION_DSN"_s)->AsString()};
    });
    for (const TSortant &s : sortants)
        if (!TGestionDSD::GetEntDerniereDSN(code, IdEtablissement, s.Ctt, 0, Periode, 7, dsdcTotale) &&
            TGestionDSD::VerifierFCTUEnAuto(s.Modalite, s.Nature, s.Motif, s.Exclusion))
            TGestionDSD::CreerDSNFinContrat(code, IdEtablissement, s.Ctt, Periode, IdAdresse, dsdtNormale);
    if (!TGestionDSD::CreerDSNMensuelle(code, IdEtablissement, Periode, IdAdresse, DsdBloquer, false))
        return;
    const int dejaValides =
        Texte(
            *C.Modeles.BaseSuperviseur,
            u"SELECT AD_NB_BUL_VALIDER FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR) AND (AD_PERIODE = :PERIODE)"_s,
            {{u"ADR"_s, IdAdresse}, {u"PERIODE"_s, Periode}})
            .toInt();
    auto edition =
        TGestionEditionBulletin::GenererBulletins(C, IdAdresse, IdEtablissement, Periode, 0, 0, true);
    ClasserBulletinsEtab(C, Periode, IdEtablissement, dejaValides == 0 ? edition.get() : nullptr, IdAdresse);
}

void TGestionBulletin::BulletinVu(const QString &CodeDossier, const QString &Periode, int IdContrat)
{
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_B_BUL_VU = 1 where DSB_PERIODE = :PERIODE and CTT_ID in ( %1);"_s
                .arg(ListeChaine(CodeDossier, QString::number(IdContrat))),
            {{u"PERIODE"_s, Periode}});
}

void TGestionBulletin::BulletinNonVu(const QString &CodeDossier, const QString &Periode,
                                     const QString &IdContrat)
{
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 0 WHERE DSB_PERIODE = :PERIODE and CTT_ID IN (%1)"_s
                .arg(ListeChaine(CodeDossier, IdContrat)),
            {{u"PERIODE"_s, Periode}});
}

void TGestionBulletin::BulletinEtabVu(const QString &CodeDossier, const QString &Periode, int IdEtablissement)
{
    Dossier(CodeDossier)
        .ExecuterSQL(u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_B_BUL_VU = 1 where DSB_PERIODE = :PERIODE "
                     u"and CTT_ID IN "
                     "(select CTT_ID from CONTRAT where ETAB_ID = :ETAB) and BUL_ID > 0;"_s,
                     {{u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
}

void TGestionBulletin::BulletinEtabNonVu(const QString &CodeDossier, const QString &Periode,
                                         int IdEtablissement)
{
    Dossier(CodeDossier)
        .ExecuterSQL(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 0 WHERE DSB_PERIODE = :PERIODE "
                     u"AND CTT_ID IN "
                     "(SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB)"_s,
                     {{u"PERIODE"_s, Periode}, {u"ETAB"_s, IdEtablissement}});
}

void TGestionBulletin::Diffuser(const TContexteModeles &C, int IdBulletin, bool VerifValidation,
                                bool bulDetaille)
{
    Diffuser(C, IdBulletin, VerifValidation, bulDetaille, nullptr);
}

void TGestionBulletin::Diffuser(const TContexteModeles &C, int IdBulletin, bool VerifValidation,
                                bool bulDetaille, const QString *DaaId)
{
    TQELPaieDatabase &dossier = *C.BaseDossier;
    dossier.ExecuterSQL(
        u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_DIFFUSION = :JOUR where (BUL_ID = "
        ":BUL)%1;"_s.arg(FiltreValidation(VerifValidation)),
        {{u"JOUR"_s, Aujourdhui()}, {u"BUL"_s, IdBulletin}});
    // The simplified payslip's stored document is in DAA_ID, the detailed one's in BUL_DAA_ID_BUL_CLARIFIE.
    const QString colonne = bulDetaille ? u"DAA_ID"_s : u"BUL_DAA_ID_BUL_CLARIFIE"_s;
    const QString id = DaaId
                           ? *DaaId
                           : Texte(dossier, u"select %1 from BULLETIN where (BUL_ID = :BUL);"_s.arg(colonne),
                                   {{u"BUL"_s, IdBulletin}});
    // A payslip without stored document has nothing to make distributable.
    if (id.isEmpty() || id == u"0"_s)
        return;
    if (!C.Ged)
        throw Exception(u"Diffusion du bulletin impossible: la GED n'est pas disponible."_s);
    C.Ged->ModifierDiffusibiliteDocument(C.CodeDossier, id, true);
}

void TGestionBulletin::VirerListe(const QString &CodeDossier, const QList<int> &ListeSal)
{
    // The 0 closes the list: an empty list selects no row.
    QString liste;
    for (int id : ListeSal)
        liste += QString::number(id) + u',';
    Dossier(CodeDossier)
        .ExecuterSQL(
            u"update DONNEES_SUPERVISEUR_BULLETIN set DSB_DATE_BUL_VIREMENT = :JOUR where DSB_ID in ("_s +
                liste + u"0);"_s,
            {{u"JOUR"_s, Aujourdhui()}});
}

bool TGestionBulletin::EstContratValide(const QString &CodeDossier, int IdContrat)
{
    const QString etat = Texte(Dossier(CodeDossier), u"select CTT_I_ETAT from contrat where CTT_ID = :CTT"_s,
                               {{u"CTT"_s, IdContrat}});
    return !etat.isEmpty() && etat.toInt() != 0;
}

bool TGestionBulletin::EstEtabValide(const QString &CodeDossier, const QString &Periode, int IdEtablissement)
{
    return EstEtabValide(Dossier(CodeDossier), Periode, IdEtablissement);
}

bool TGestionBulletin::EstEtabValide(TQELPaieDatabase &Base, const QString &Periode, int IdEtablissement,
                                     const QString &SaufContrats)
{
    const QString sauf = SaufContrats.isEmpty() ? QString() : u" and CTT_ID not in (%1)"_s.arg(SaufContrats);
    return Base.NbEnreg(
               u"select DSB_ID from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID in (select CTT_ID from "
               "CONTRAT where ETAB_ID = :ETAB) and DSB_PERIODE = :PERIODE and (DSB_DATE_BUL_VALIDATION = '' "
               "or (DSB_DATE_BUL_VALIDATION is null))%1;"_s.arg(sauf),
               {{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}}) == 0;
}

bool TGestionBulletin::PossedeEnregValider(const QString &CodeDossier, const QString &Periode,
                                           int IdEtablissement)
{
    return PossedeEnregValider(Dossier(CodeDossier), Periode, IdEtablissement);
}

bool TGestionBulletin::PossedeEnregValider(TQELPaieDatabase &Base, const QString &Periode,
                                           int IdEtablissement)
{
    return Base.NbEnreg(
               u"select DSB_ID from DONNEES_SUPERVISEUR_BULLETIN where CTT_ID in(select CTT_ID from "
               "CONTRAT where ETAB_ID = :ETAB) and DSB_PERIODE = :PERIODE and DSB_DATE_BUL_VALIDATION <> '';"_s,
               {{u"ETAB"_s, IdEtablissement}, {u"PERIODE"_s, Periode}}) > 0;
}

int TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString &PeriodeSuivante)
{
    return Texte(*GetServeurQELPaie()->BaseCSuperviseur(),
                 u"SELECT COUNT(*) as NB_LIGNE FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR) AND "
                 "(AD_NB_BUL_CALCULER > 0) AND (AD_PERIODE = :PERIODE)"_s,
                 {{u"ADR"_s, IdAdresse}, {u"PERIODE"_s, PeriodeSuivante}})
        .toInt();
}
