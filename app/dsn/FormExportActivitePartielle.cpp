#include "app/dsn/FormExportActivitePartielle.h"

#include "app/dsn/GestionDsnCom.h"
#include "base/QELChemin.h"
#include "base/QELException.h"
#include "core/ServeurQELPaie.h"
#include "dal/Attente.h"
#include "dal/QELQuery.h"
#include "ui/messages/QelMessageDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const char16_t *const Mois[] = {u"Janvier", u"Février", u"Mars",      u"Avril",   u"Mai",      u"Juin",
                                u"Juillet", u"Août",    u"Septembre", u"Octobre", u"Novembre", u"Décembre"};

QString FormaterMois(int M)
{
    return u"%1"_s.arg(M, 2, 10, QLatin1Char('0'));
}

// The payslip figures of one contract for one month, in ten-thousandths: "F<n>[R]" is amount n of
// rubric R summed over the month's payslips; variable 33 gives the contract's monthly hours.
class TBulletinsMois
{
public:
    TBulletinsMois(TQELPaieDatabase &Base, qint64 CttId, const QString &Debut, const QString &Fin)
        : FBase(Base)
        , FCttId(CttId)
        , FDebut(Debut)
        , FFin(Fin)
    {}

    qint64 Valeur(int Montant, int Rubrique) const
    {
        // Montant is one of the program's own constants (1 to 10), never outside input.
        const auto q = FBase.CreerQuery(
            u"SELECT COALESCE(SUM(l.LB_R_MT_%1), 0) AS V FROM LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = "
            "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB <= :FIN AND b.BUL_DATE_FIN >= :DEB AND "
            "l.RUB_ID = "
            ":RUB"_s.arg(std::clamp(Montant, 1, 10)),
            {{u"CTT"_s, FCttId}, {u"DEB"_s, FDebut}, {u"FIN"_s, FFin}, {u"RUB"_s, Rubrique}});
        return std::llround(q->FieldByName(u"V"_s)->AsFloat() * 10000);
    }

    // Whether the contract has a payslip in the month.
    bool AuMoinsUnBulletin() const
    {
        const auto q = FBase.CreerQuery(u"SELECT COUNT(*) AS N FROM BULLETIN WHERE CTT_ID = :CTT AND "
                                        "BUL_DATE_DEB <= :FIN AND BUL_DATE_FIN >= :DEB"_s,
                                        {{u"CTT"_s, FCttId}, {u"DEB"_s, FDebut}, {u"FIN"_s, FFin}});
        return q->FieldByName(u"N"_s)->AsInteger() > 0;
    }

    // The monthly hours of variable 33, in ten-thousandths.
    qint64 HeuresMensuelles() const
    {
        const auto q =
            FBase.CreerQuery(u"SELECT VAR_R_VALEUR FROM VARIABLE WHERE CTT_ID = :CTT AND VAR_PERIODE = "
                             ":PER AND VAR_I_CODE = 33 ORDER BY VAR_ID"_s,
                             {{u"CTT"_s, FCttId}, {u"PER"_s, FDebut.left(6)}});
        return q->IsEmpty() ? 0 : std::llround(q->FieldByName(u"VAR_R_VALEUR"_s)->AsFloat() * 10000);
    }

private:
    TQELPaieDatabase &FBase;
    qint64 FCttId;
    QString FDebut, FFin;
};

QString Forme(qint64 F)
{
    switch (F) {
    case 1:
        return u"FHEBD"_s;
    case 2:
        return u"HORSAM"_s;
    case 4:
        return u"FMENS"_s;
    case 5:
        return u"FHJOURS"_s;
    case 6:
        return u"FHANNUEL"_s;
    default:
        return {};
    }
}

QString Categorie(const QString &Dispositif)
{
    if (Dispositif == u"61"_s)
        return u"05"_s;
    if (QStringList{u"31"_s, u"32"_s, u"64"_s, u"65"_s}.contains(Dispositif))
        return u"04"_s;
    if (Dispositif == u"03"_s || Dispositif == u"04"_s)
        return u"03"_s;
    if (Dispositif == u"05"_s || Dispositif == u"06"_s)
        return u"02"_s;
    if (Dispositif == u"07"_s)
        return u"01"_s;
    return {};
}

} // namespace

TFormExportActivitePartielle::TFormExportActivitePartielle(QWidget *Parent)
    : TFicheBDD(Parent)
{
    setObjectName(u"FormExportActivitePartielle"_s);
    setWindowTitle(u"Export activité partielle"_s);
    BaseDossier = [](const QString &Code) -> TQELPaieDatabase * {
        return GetServeurQELPaie()->GetDossier(Code);
    };
    Message = [this](const QString &Texte, int Type, bool Question) {
        return QelMessageDlg::Afficher(Texte, TMsgDlgType(Type),
                                       Question ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK}, 0,
                                       Question ? mrNo : mrOk, this);
    };
    Transmettre = [this](const TListeLigneActivitePartielle &Liste, const QString &NomFichier) {
        TGestionDsnCom::GetInstance()->AfficherActivitePartielle(
            Liste, NomFichier, GetServeurQELPaie()->GetSchemaDsn(FCodeDossier), FCodeDossier, FPeriodeTexte,
            FAdrId);
    };

    auto *disposition = new QVBoxLayout(this);
    auto *groupeEtab = new QGroupBox(u"Etablissement "_s, this);
    auto *l1 = new QVBoxLayout(groupeEtab);
    FEtab = new QComboBox(groupeEtab);
    FEtab->setObjectName(u"ComboBoxEtab"_s);
    l1->addWidget(FEtab);
    disposition->addWidget(groupeEtab);
    auto *groupePeriode = new QGroupBox(u"Période "_s, this);
    auto *l2 = new QVBoxLayout(groupePeriode);
    FPeriode = new QComboBox(groupePeriode);
    FPeriode->setObjectName(u"ComboBoxPeriode"_s);
    l2->addWidget(FPeriode);
    disposition->addWidget(groupePeriode);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    FOk = new QPushButton(u"&OK"_s, this);
    FOk->setObjectName(u"BitBtnOK"_s);
    FOk->setDefault(true);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    fermer->setObjectName(u"BitBtnFermer"_s);
    boutons->addWidget(FOk);
    boutons->addWidget(fermer);
    disposition->addLayout(boutons);
    resize(380, 200);
    connect(FOk, &QPushButton::clicked, this, [this] { BitBtnOKClick(); });
    connect(fermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormExportActivitePartielle::~TFormExportActivitePartielle() = default;

bool TFormExportActivitePartielle::Preparer(const QString &CodeDossier, const QString &Periode,
                                            int MillesimeEnCours, int AdrId)
{
    FCodeDossier = CodeDossier;
    FPeriodeTexte = Periode;
    FMillesimeEnCours = MillesimeEnCours;
    FAdrId = AdrId;
    const auto q =
        BaseDossier(CodeDossier)->CreerQuery(u"SELECT ETAB_MATRICULE, ETAB_NOM FROM ETABLISSEMENT"_s);
    if (q->IsEmpty()) {
        Message(u"Aucun établissement dans le dossier."_s, mtWarning, false);
        return false;
    }
    FPeriode->clear();
    for (const char16_t *m : Mois)
        FPeriode->addItem(QString::fromUtf16(m));
    FPeriode->setCurrentIndex(-1);
    FEtab->clear();
    for (q->First(); !q->Eof(); q->Next())
        FEtab->addItem(u"%1 - %2"_s.arg(q->FieldByName(u"ETAB_MATRICULE"_s)->AsString(),
                                        q->FieldByName(u"ETAB_NOM"_s)->AsString()));
    FEtab->setCurrentIndex(0);
    return true;
}

bool TFormExportActivitePartielle::AfficherFeuille(const QString &CodeDossier, const QString &Periode,
                                                   int MillesimeEnCours, int AdrId)
{
    if (!Preparer(CodeDossier, Periode, MillesimeEnCours, AdrId))
        return false;
    exec();
    return true;
}

void TFormExportActivitePartielle::Calculer(int M, TListeLigneActivitePartielle &Liste, TAttente *Attente)
{
    FAuMoins1Bulletin = false;
    if (M < 1 || M > 12)
        throw Exception(u"Choisissez le mois de l'activité partielle."_s);
    const QString code = FEtab->currentText().section(u" - "_s, 0, 0);
    FNomFichier =
        QDir(QELChemin::CheminBureau()).filePath(u"%1_%2_%3.xml"_s.arg(FCodeDossier, code, FormaterMois(M)));
    TQELPaieDatabase &base = *BaseDossier(FCodeDossier);
    const auto etab = base.CreerQuery(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_MATRICULE = :CODE"_s,
                                      {{u"CODE"_s, code}});
    const qint64 etabId = etab->IsEmpty() ? 0 : etab->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
    const QDate premier(FMillesimeEnCours, M, 1);
    const QString debut = premier.toString(u"yyyyMMdd"_s),
                  fin = premier.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    const auto contrats = base.CreerQuery(
        u"SELECT SALARIE.SAL_NIR, SALARIE.SAL_TITRE, ETABLISSEMENT.ETAB_SIREN, SALARIE.SAL_ID, "
        "SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, SALARIE.SAL_MATRICULE, "
        "CONTRAT.CTT_DISPOSITIF_PUBLIC, "
        "CONTRAT.PC_CODE, CONTRAT.CTT_STATUT_CATEGORIEL, CONTRAT.CTT_ID, CONTRAT.CTT_R_COEFF FROM (CONTRAT "
        "INNER "
        "JOIN SALARIE ON CONTRAT.SAL_ID = SALARIE.SAL_ID) INNER JOIN ETABLISSEMENT ON CONTRAT.ETAB_ID = "
        "ETABLISSEMENT.ETAB_ID WHERE (CONTRAT.ETAB_ID = :ETAB) AND (CTT_DATE_ENTREE <= :FIN) AND "
        "((CTT_DATE_SORTIE >= :DEB) OR (CTT_DATE_SORTIE = '0') OR (CTT_DATE_SORTIE = '') OR (CTT_DATE_SORTIE "
        "IS "
        "NULL)) ORDER BY CONTRAT.CTT_ID"_s,
        {{u"ETAB"_s, etabId}, {u"FIN"_s, fin}, {u"DEB"_s, debut}});
    if (Attente) {
        Attente->SetValeurMax(contrats->RecordCount());
        Attente->SetPosition(0);
    }
    for (contrats->First(); !contrats->Eof(); contrats->Next()) {
        if (Attente)
            Attente->Avancer();
        const auto texte = [&](const QString &Champ) {
            return contrats->FieldByName(Champ)->AsString().trimmed();
        };
        const TBulletinsMois bulletins(base, contrats->FieldByName(u"CTT_ID"_s)->AsLargeInt(), debut, fin);
        if (!FAuMoins1Bulletin)
            FAuMoins1Bulletin = bulletins.AuMoinsUnBulletin();
        qint64 f = bulletins.Valeur(7, 5030) / 10000;
        std::pair<int, int> taux{2, 5031};
        if (f == 0) {
            f = bulletins.Valeur(7, 5031) / 10000;
            taux = {2, 5030};
        }
        if (f == 0)
            continue;
        const QString forme = Forme(f);
        qint64 heures = -10000;
        const qint64 mensuelles = bulletins.HeuresMensuelles();
        if (forme == u"FHEBD"_s || forme == u"HORSAM"_s) {
            if (mensuelles != 0)
                heures = std::llround(double(mensuelles) * 12 / 52);
        } else if (forme == u"FMENS"_s) {
            if (mensuelles != 0)
                heures = mensuelles;
        }
        QString nir = texte(u"SAL_NIR"_s);
        if (nir.isEmpty() || nir == u"1999999999999"_s || nir == u"2999999999999"_s)
            nir = (texte(u"SAL_TITRE"_s) == u"M."_s ? u"1"_s : u"2"_s) + texte(u"ETAB_SIREN"_s) +
                  texte(u"SAL_MATRICULE"_s);
        qint64 tx = bulletins.Valeur(taux.first, taux.second);
        if (tx == 0)
            tx = -10000;
        Liste.Ajouter(nir, texte(u"SAL_NOM_NAISSANCE"_s), texte(u"SAL_PRENOM"_s),
                      Categorie(texte(u"CTT_DISPOSITIF_PUBLIC"_s)), double(tx) / 10000, -1,
                      double(heures) / 10000, -1, forme);
    }
}

void TFormExportActivitePartielle::BitBtnOKClick()
{
    TListeLigneActivitePartielle lignes;
    try {
        TAttente attente(u"Traitement en cours..."_s);
        attente.SetTitre(u"Patientez"_s);
        attente.SurTraitement = [&](TAttente *Sender) {
            Calculer(FPeriode->currentIndex() + 1, lignes, Sender);
        };
        attente.Executer();
    } catch (const EAbort &) {
        return; // the wait window has shown the error
    } catch (const std::exception &e) {
        Message(MessageException(e), mtError, false);
        return;
    }
    // Payslips in the month but none with an arrangement form is told apart from a month without any.
    const QString question =
        FAuMoins1Bulletin
            ? u"La forme d'aménagement de l'activité partielle n'est renseignée sur aucun "
              u"bulletin.\r\nAucune information ne sera calculée automatiquement.\r\nVoulez-vous "
              u"continuer ? "_s
            : u"Aucun bulletin sur la période.\r\nAucune information ne sera "
              u"calculée automatiquement.\r\nVoulez-vous continuer ? "_s;
    if (lignes.Count() == 0 && Message(question, mtConfirmation, true) != mrYes)
        return;
    Transmettre(lignes, FNomFichier);
}
