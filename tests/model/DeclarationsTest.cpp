/*
 * Checks the entities behind a declaration: generic copying for a long list of classes, then the
 * constructors that build a declared employee, contract or work stoppage from a file record or
 * from an earlier declared one, and finally labels and typed codes. The copy tests share one
 * pattern. EchantillonsEntites fills a source, a constructor copies it, and the helpers below
 * return the names of the properties whose stored values differ. That set is compared with an
 * exact expectation, so a field that starts being copied fails a test just as one that stops being
 * copied does.
 */
#include "EchantillonsEntites.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ArretTravail.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/Banque.h"
#include "model/entities/Caisse.h"
#include "model/entities/Contrat.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "model/entities/DsnControle.h"
#include "model/entities/EntrepriseMillesime.h"
#include "model/entities/Honoraire.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "model/entities/Salarie.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

TDateTime Jour(int a, int m, int j)
{
    return DateSerial::EncodeDate(a, m, j);
}

// The names of the properties whose stored values differ between a and b (Id excepted).
QSet<QString> Differences(const TEntiteBase &a, const TEntiteBase &b)
{
    // Both entities must be of the same class, because the properties of a are used to read b as
    // well. Stored forms are compared rather than typed values, so text that is no valid date
    // still counts.
    QSet<QString> noms;
    for (const TProprieteEntite &p : a.ClasseEntite().Proprietes())
        if (EchantillonsEntites::Inscriptible(p) && p.LireStocke(a) != p.LireStocke(b))
            noms.insert(p.Nom());
    return noms;
}

// The same-named stored properties whose values differ between an entity and its declared copy.
QSet<QString> DifferencesHomonymes(const TEntiteBase &source, const TEntiteBase &copie)
{
    // The walk follows the properties of the copy, and one without a namesake in the source is
    // skipped. An empty result therefore means that the shared names agree, not that the whole
    // source was taken over.
    QSet<QString> noms;
    for (const TProprieteEntite &p : copie.ClasseEntite().Proprietes())
        if (EchantillonsEntites::Inscriptible(p))
            if (const TProprieteEntite *origine = source.ClasseEntite().TrouverPropriete(p.Nom()))
                if (origine->LireStocke(source) != p.LireStocke(copie))
                    noms.insert(p.Nom());
    return noms;
}

// What a declared contract does not take from the contract.
QSet<QString> NonReprisDuContrat()
{
    // Two tests rely on this list: the copy from a contract expects exactly these names, and the
    // copy from a declared contract expects them plus a few more. Changing what a constructor
    // copies means changing it here or there.
    return {u"LieuTravailId"_s,
            u"TxTvlTpsPart"_s,
            u"GenreNavigation"_s,
            u"StatutBoeth"_s,
            u"ComplDispoPolitPub"_s,
            u"DispoExtIndividuEtab"_s,
            u"CatClassementFinale"_s,
            u"IdCttEngagementMaritime"_s,
            u"CollegeCnieg"_s,
            u"AmenagementTpsTvlActPart"_s,
            u"IegTxServiceActif"_s,
            u"IegNiveauRemuneration"_s,
            u"IegEchelon"_s,
            u"IegCoeffHierarchique"_s,
            u"FpComplPcs"_s,
            u"FpNature"_s,
            u"FpTpsTvlRef"_s,
            u"FpCategService"_s,
            u"FpIndiceBrut"_s,
            u"FpIndiceMajore"_s,
            u"FpNbi"_s,
            u"FpIndiceBrutOri"_s,
            u"FpIndiceBrutCotisEmploiSup"_s,
            u"FpAncEmployeur"_s,
            u"FpIndiceBrutOriAncEmployeur"_s,
            u"FpIndiceBrutOriSpp"_s,
            u"FpMaintTrtOriContratTit"_s,
            u"FpTypeDetachement"_s};
}

TDsnDossier Dsn(qint64 id)
{
    // Only the id is set, which the declared copies are expected to take as their DsnId.
    TDsnDossier dsn;
    dsn.SetId(id);
    return dsn;
}

} // namespace

// Every class: a new object of its class, every stored property written by name marks it, and
// Assigner carries all of them over.
TEST(EntitesDeclaration, ClassesProprietesEtCopie)
{
    // A class is covered by the loop below only if it is listed here, so a new entity has to be
    // added by hand.
    const TClasseEntite *classes[] = {
        &TDsnControle::ClasseStatique(),
        &TCodeTypePers::ClasseStatique(),
        &TResultatCtrl::ClasseStatique(),
        &TCaisse::ClasseStatique(),
        &TContratCaisse::ClasseStatique(),
        &TDeclarationCaisse::ClasseStatique(),
        &TDeclarationContratCaisse::ClasseStatique(),
        &TAffiliationPrev::ClasseStatique(),
        &TBanque::ClasseStatique(),
        &TParametrageOps::ClasseStatique(),
        &TCoordsBancairesSpec::ClasseStatique(),
        &TValidationVersementOps::ClasseStatique(),
        &TCotisationAgregee::ClasseStatique(),
        &TCotisationProportionnelle::ClasseStatique(),
        &TCotisationEtablissement::ClasseStatique(),
        &TComposantVersement::ClasseStatique(),
        &TActivite::ClasseStatique(),
        &TDeclarationSalarie::ClasseStatique(),
        &TDeclarationModifSalarie::ClasseStatique(),
        &TDeclarationContrat::ClasseStatique(),
        &TListeDeclarationModifContrat::ClasseStatique(),
        &TDateValeur::ClasseStatique(),
        &TDeclarationArretTravail::ClasseStatique(),
        &TTempsPartielThera::ClasseStatique(),
        &TDeclarationSuspensionTravail::ClasseStatique(),
        &TAnciennete::ClasseStatique(),
        &TPenibilite::ClasseStatique(),
        &TLigneService::ClasseStatique(),
        &TDonneesPreceDecl::ClasseStatique(),
        &TAssujettissementFiscal::ClasseStatique(),
        &TAffectationFiscale::ClasseStatique(),
        &TRegularisationPas::ClasseStatique(),
        &TTitre::ClasseStatique(),
        &TBeneficiaireHonoraire::ClasseStatique(),
        &THonoraire::ClasseStatique(),
        &TAffilRetraiteATort::ClasseStatique(),
        &TPerAffilRetraiteATort::ClasseStatique(),
        &TBaseAssujRetraiteATort::ClasseStatique(),
        &TBaseAssujRegVieillATort::ClasseStatique(),
        &TEntrepriseMillesime::ClasseStatique(),
        &TEtablissementMillesime::ClasseStatique(),
        &TEtablissementPeriode::ClasseStatique(),
        &TCpltOeth::ClasseStatique(),
        &TContactDsn::ClasseStatique(),
        &TDeclarationDestinataire::ClasseStatique(),
    };
    for (const TClasseEntite *classe : classes) {
        SCOPED_TRACE(classe->Nom().toStdString());
        const auto source = classe->Creer();
        EXPECT_EQ(source->ClassName(), classe->Nom());
        // Checked before filling: creation alone must not mark the object, or the check after
        // Remplir would prove nothing.
        EXPECT_FALSE(source->EstModifie());
        EchantillonsEntites::Remplir(*source);
        EXPECT_TRUE(source->EstModifie());
        const auto copie = classe->Creer();
        copie->Assigner(source.get());
        EXPECT_TRUE(Differences(*source, *copie).isEmpty());
        // Guards the check above: if Remplir left the default values in place, source and copy
        // would agree even without a working Assigner.
        EXPECT_NE(Differences(*source, *classe->Creer()), QSet<QString>());
    }
}

TEST(DeclarationSalarie, CopieDUnSalarie)
{
    TSalarie salarie;
    EchantillonsEntites::Remplir(salarie);
    // 31 February does not exist, so this text survives only if the copy moves the stored form and
    // never passes through a date. It is written after Remplir so that the sample value does not
    // replace it.
    TSalarie::ClasseStatique().Propriete(u"NaissanceDate").EcrireStocke(salarie, u"20230231"_s);
    // 1 << 35 does not fit in 32 bits, so an id narrowed on its way to SalarieId would show.
    salarie.SetId(Q_INT64_C(1) << 35);
    const TDeclarationSalarie declare(salarie, Dsn(22));
    // The copy is a new record: its own Id stays 0, and the id of the employee goes to SalarieId
    // instead.
    EXPECT_EQ(declare.Id(), 0);
    EXPECT_FALSE(declare.EstModifie());
    EXPECT_EQ(declare.SalarieId(), Q_INT64_C(1) << 35);
    EXPECT_EQ(declare.DsnId(), 22);
    EXPECT_TRUE(DifferencesHomonymes(salarie, declare).isEmpty());
    // The date of birth comes across as its text, though it is no date.
    EXPECT_EQ(TDeclarationSalarie::ClasseStatique().Propriete(u"NaissanceDate").LireStocke(declare),
              u"20230231"_s);
    EXPECT_EQ(declare.NomFam(), salarie.NomFam());
}

TEST(DeclarationSalarie, AffichageEtCopie)
{
    TDeclarationSalarie salarie;
    salarie.SetCode(u"12"_s);
    salarie.SetNomFam(u"Lemaître-dupré"_s);
    salarie.SetPrenom(u"Léa"_s);
    // Only unaccented letters are put in capitals, so "î" and "é" stay as they are in the expected
    // text.
    EXPECT_EQ(salarie.LibAffichage(), u"12 - LEMAîTRE-DUPRé Léa"_s);
    // The name in use takes the place of the family name as soon as it is filled in.
    salarie.SetNomUsage(u"martin"_s);
    EXPECT_EQ(salarie.LibAffichage(), u"12 - MARTIN Léa"_s);
    salarie.SetCode(QString());
    EXPECT_EQ(salarie.LibAffichage(), u"MARTIN Léa"_s) << "no bare dash without a company number";

    TDeclarationSalarie source;
    EchantillonsEntites::Remplir(source);
    source.SetId(7);
    const TDeclarationSalarie copie(&source);
    EXPECT_EQ(copie.Id(), 0);
    EXPECT_FALSE(copie.EstModifie());
    EXPECT_TRUE(Differences(source, copie).isEmpty()); // SalarieId and DsnId included

    // A null source is accepted and gives the same stored values as a default object.
    const TDeclarationSalarie vide(nullptr);
    EXPECT_EQ(Differences(vide, TDeclarationSalarie()), QSet<QString>());
}

TEST(DeclarationContrat, AffichageEtMoisFctu)
{
    TDeclarationContrat contrat;
    // A missing start date is printed as zeros, whereas a missing end date drops the "au" part
    // altogether.
    EXPECT_EQ(contrat.LibAffichage(), u"Contrat du 00/00/0000"_s);
    contrat.SetDateDeb(Jour(2024, 3, 1));
    EXPECT_EQ(contrat.LibAffichage(), u"Contrat du 01/03/2024"_s);
    contrat.SetDateFin(Jour(2024, 8, 31));
    EXPECT_EQ(contrat.LibAffichage(), u"Contrat du 01/03/2024 au 31/08/2024"_s);

    // Despite the month in its name, this property keeps the day: 15 April is stored as
    // "20240415", not as "202404".
    contrat.SetMoisDsnDerElemsDeclFctu(Jour(2024, 4, 15));
    EXPECT_EQ(TDeclarationContrat::ClasseStatique().Propriete(u"MoisDsnDerElemsDeclFctu").LireStocke(contrat),
              u"20240415"_s);
}

TEST(DeclarationContrat, CopieDUnContrat)
{
    TContrat contrat;
    EchantillonsEntites::Remplir(contrat);
    contrat.SetId(31);
    // 1 << 34 needs more than 32 bits, which checks the width of DsnId along the way.
    const TDeclarationContrat declare(contrat, Dsn(Q_INT64_C(1) << 34));
    EXPECT_EQ(declare.Id(), 0);
    EXPECT_FALSE(declare.EstModifie());
    EXPECT_TRUE(declare.Inclure());
    EXPECT_EQ(declare.ContratId(), 31);
    EXPECT_EQ(declare.DsnId(), Q_INT64_C(1) << 34);
    EXPECT_EQ(declare.SalarieId(), contrat.SalarieId());
    EXPECT_EQ(DifferencesHomonymes(contrat, declare), NonReprisDuContrat());
    // What is not taken stays empty; FpIndiceCti, the leave balance and the FCTU month are taken.
    EXPECT_EQ(declare.LieuTravailId(), 0);
    EXPECT_EQ(declare.FpIndiceCti(), contrat.FpIndiceCti());
    EXPECT_TRUE(declare.SoldeCongesAcqNonPris() == contrat.SoldeCongesAcqNonPris());

    // An empty contract also gives an included declaration, so the value comes from the
    // constructor and not from the sample data.
    TContrat vide;
    EXPECT_TRUE(TDeclarationContrat(vide, Dsn(1)).Inclure());
}

TEST(DeclarationContrat, CopieDUnContratDeclare)
{
    TDeclarationContrat source;
    EchantillonsEntites::Remplir(source);
    // Set to false so that the true found in the copy can only come from the constructor. This is
    // also why "Inclure" is among the expected differences.
    source.SetInclure(false);
    source.SetId(5);
    const TDeclarationContrat copie(&source);
    EXPECT_EQ(copie.Id(), 0);
    EXPECT_FALSE(copie.EstModifie());
    EXPECT_TRUE(copie.Inclure());
    // A declared source hands over less than a contract does: FpIndiceCti, the leave balance and
    // the FCTU month are taken from a TContrat but not from here.
    const QSet<QString> nonRepris = NonReprisDuContrat() + QSet<QString>{u"NbMoisPreavisPap"_s,
                                                                         u"MoisDsnDerElemsDeclFctu"_s,
                                                                         u"SoldeCongesAcqNonPris"_s,
                                                                         u"FinessGeo"_s,
                                                                         u"Grade"_s,
                                                                         u"FpIndiceCti"_s,
                                                                         u"Inclure"_s};
    EXPECT_EQ(Differences(source, copie), nonRepris);
    // Those stay empty in the copy.
    EXPECT_TRUE(Differences(copie, TDeclarationContrat()).intersect(Differences(source, copie)) ==
                QSet<QString>{u"Inclure"_s});

    // With a null source the constructor does not switch Inclure on, unlike in a real copy.
    const TDeclarationContrat vide(nullptr);
    EXPECT_FALSE(vide.Inclure());
}

TEST(DeclarationArretTravail, AffichageEtCopies)
{
    TDeclarationArretTravail arret;
    arret.SetDateDjtp(Jour(2024, 6, 10));
    EXPECT_EQ(arret.LibAffichage(), u"Arrêt du 10/06/2024"_s);
    arret.SetDateFin(Jour(2024, 6, 20));
    EXPECT_EQ(arret.LibAffichage(), u"Arrêt du 10/06/2024 au 20/06/2024"_s);
    // A missing start date is printed as day zero of the date count, 30/12/1899, and not as zeros
    // like the contract label.
    EXPECT_EQ(TDeclarationArretTravail().LibAffichage(), u"Arrêt du 30/12/1899"_s);

    TArretTravail arretDossier;
    EchantillonsEntites::Remplir(arretDossier);
    arretDossier.SetId(8);
    const TDeclarationArretTravail declare(arretDossier, Dsn(9));
    EXPECT_EQ(declare.Id(), 0);
    EXPECT_FALSE(declare.EstModifie());
    // The id of the stoppage moves to ArretTravailId, while the declared record keeps an Id of 0.
    EXPECT_EQ(declare.ArretTravailId(), 8);
    EXPECT_EQ(declare.DsnId(), 9);
    EXPECT_NE(declare.BanqueId(), 0);
    EXPECT_TRUE(DifferencesHomonymes(arretDossier, declare).isEmpty());
    EXPECT_EQ(declare.LibAffichage(), arretDossier.LibAffichage());

    TDeclarationArretTravail source;
    EchantillonsEntites::Remplir(source);
    const TDeclarationArretTravail copie(&source);
    EXPECT_FALSE(copie.EstModifie());
    // The bank is taken from a TArretTravail, as checked above, but not from another declared
    // stoppage.
    EXPECT_EQ(copie.BanqueId(), 0);
    EXPECT_EQ(Differences(source, copie), QSet<QString>{u"BanqueId"_s});

    TDeclarationSuspensionTravail suspension;
    EchantillonsEntites::Remplir(suspension);
    suspension.SetId(3);
    const TDeclarationSuspensionTravail copieSuspension(&suspension);
    EXPECT_EQ(copieSuspension.Id(), 0);
    // FpPosDetach is the one stored field that this copy leaves out, and it stays empty.
    EXPECT_TRUE(copieSuspension.FpPosDetach().isEmpty());
    EXPECT_EQ(Differences(suspension, copieSuspension), QSet<QString>{u"FpPosDetach"_s});

    TLigneService ligne;
    ligne.SetNumero(u"L1"_s);
    ligne.SetDateDebut(Jour(2024, 1, 2));
    // Both dates are printed whether set or not, so an open end shows as day zero.
    EXPECT_EQ(ligne.LibAffichage(), u"L1 (02/01/2024 - 30/12/1899)"_s);
}

TEST(Titre, TypeDeTitre)
{
    for (const auto &[texte, type] :
         {std::pair{u"87"_s, TTitre::ttActionsGratuites}, std::pair{u"88"_s, TTitre::ttStockOptions},
          std::pair{u"89"_s, TTitre::ttBspce}}) {
        EXPECT_EQ(TTitre::StringToTypeTitre(texte), type);
        EXPECT_EQ(TTitre::TypeTitreToString(type), texte);
    }
    // Reading is strict here, unlike for organism codes: blanks are not removed, empty text is an
    // error, and "088" is refused although its number is 88.
    for (const QString &texte : {u" 88"_s, QString(), u"86"_s, u"088"_s}) {
        try {
            TTitre::StringToTypeTitre(texte);
            ADD_FAILURE() << texte.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), u"\"%1\" n'est pas un type de titre valide"_s.arg(texte));
        }
    }
    TTitre titre;
    // A new object holds no code, so the typed getter throws; callers must set a type before
    // asking for it.
    EXPECT_THROW(titre.TypeTitre(), Exception);
    titre.SetTypeTitre(TTitre::ttBspce);
    EXPECT_EQ(titre.TypeTitreStr(), u"89"_s);
    EXPECT_TRUE(titre.EstModifie());
    titre.SetEstModifie(false);
    titre.SetTypeTitre(TTitre::ttBspce);
    EXPECT_FALSE(titre.EstModifie());

    TRegularisationPas regularisation;
    regularisation.SetDateMois(Jour(2024, 5, 20));
    // The month is stored without its day, so 20 May 2024 becomes "202405" and reads back as 1
    // May.
    EXPECT_EQ(TRegularisationPas::ClasseStatique().Propriete(u"DateMois").LireStocke(regularisation),
              u"202405"_s);
    EXPECT_EQ(regularisation.DateMois(), Jour(2024, 5, 1));
}

TEST(Honoraire, BeneficiaireEtTypeDHonoraire)
{
    TBeneficiaireHonoraire personne;
    personne.SetNom(u"dupré"_s);
    personne.SetPrenom(u"Jean"_s);
    EXPECT_EQ(personne.LibAffichage(), u"DUPRé Jean"_s);
    // Once a SIREN is present the label switches to the company form: the personal name is
    // ignored, and SIREN and NIC are joined without a space. With no company name the dash still
    // comes first.
    TBeneficiaireHonoraire siren;
    siren.SetNom(u"ignoré"_s);
    siren.SetSiren(u"123456789"_s);
    EXPECT_EQ(siren.LibAffichage(), u" - 123456789"_s);
    siren.SetRaisonSociale(u"Cabinet Martin"_s);
    siren.SetNic(u"00012"_s);
    EXPECT_EQ(siren.LibAffichage(), u"Cabinet Martin - 12345678900012"_s);

    THonoraire honoraire;
    // No code yet reads as 0 without an error, in contrast to TTitre.
    EXPECT_EQ(int(honoraire.TypeHonoraireEnum()), 0);
    honoraire.SetTypeHonoraireEnum(THonoraire::thPriseEnChargeIndemnites);
    EXPECT_EQ(honoraire.TypeHonoraire(), u"35"_s);
    EXPECT_TRUE(honoraire.EstModifie());
    // The inner blank is dropped on reading, so "4 3" gives the type numbered 43.
    honoraire.SetTypeHonoraire(u"4 3"_s);
    EXPECT_EQ(honoraire.TypeHonoraireEnum(), THonoraire::thRemuneration);
    EXPECT_EQ(THonoraire::TypeHonoraireToString(static_cast<THonoraire::TTypeHonoraire>(7)), u"07"_s);
}

TEST(Millesimes, DecalageFiscalEtContact)
{
    TEtablissementMillesime millesime;
    // The enum and the integer DecalFiscal are two views of one value: setting dfAbandon shows as
    // 2 on the integer side.
    millesime.SetDecalageFiscal(TEtablissementMillesime::dfAbandon);
    EXPECT_EQ(millesime.DecalFiscal(), 2);
    EXPECT_TRUE(millesime.EstModifie());
    millesime.SetEstModifie(false);
    millesime.SetDecalageFiscal(TEtablissementMillesime::dfAbandon);
    EXPECT_FALSE(millesime.EstModifie());
    // No range check takes place, and 7 comes back through the enum getter unchanged. Code that
    // switches on the enum has to allow for such values.
    millesime.SetDecalFiscal(7);
    EXPECT_EQ(int(millesime.DecalageFiscal()), 7);

    TContactDsn contact;
    EXPECT_EQ(contact.LibAffichage(), QString());
    contact.SetNom(u"M. Petit"_s);
    EXPECT_EQ(contact.LibAffichage(), u"M. Petit"_s);
}
