/*
 * Turns a contract, or an already declared one, into a new declared contract of a DSN. Both
 * constructors fill the same-named properties in one go, less a list of excluded names, and then
 * set Inclure by hand. The exclusions for a copy extend those for a contract. The setters run
 * between Initialiser(true) and Initialiser(false), so that the new entity does not count as
 * modified.
 */
#include "model/entities/DeclarationContrat.h"

#include "model/entities/Contrat.h"
#include "model/entities/Declaration.h"
#include "model/entities/OutilsEntites.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDeclarationContrat)

namespace {

// What a declared contract does not take from the contract.
const QList<QStringView> &NonReprisDuContrat()
{
    // The names are plain text that the compiler does not check against the property macros:
    // renaming a property there means renaming it here too. The views own no characters, which is
    // sound because string literals live as long as the program.
    static const QList<QStringView> noms = {u"LieuTravailId",
                                            u"TxTvlTpsPart",
                                            u"GenreNavigation",
                                            u"StatutBoeth",
                                            u"ComplDispoPolitPub",
                                            u"DispoExtIndividuEtab",
                                            u"CatClassementFinale",
                                            u"IdCttEngagementMaritime",
                                            u"CollegeCnieg",
                                            u"AmenagementTpsTvlActPart",
                                            u"IegTxServiceActif",
                                            u"IegNiveauRemuneration",
                                            u"IegEchelon",
                                            u"IegCoeffHierarchique",
                                            u"FpComplPcs",
                                            u"FpNature",
                                            u"FpTpsTvlRef",
                                            u"FpCategService",
                                            u"FpIndiceBrut",
                                            u"FpIndiceMajore",
                                            u"FpNbi",
                                            u"FpIndiceBrutOri",
                                            u"FpIndiceBrutCotisEmploiSup",
                                            u"FpAncEmployeur",
                                            u"FpIndiceBrutOriAncEmployeur",
                                            u"FpIndiceBrutOriSpp",
                                            u"FpMaintTrtOriContratTit",
                                            u"FpTypeDetachement"};
    return noms;
}

// What a copy of a declared contract does not take either (Inclure is set, not copied).
const QList<QStringView> &NonReprisDeLaCopie()
{
    // Built from the list above, so a name added there is held back from copies as well.
    static const QList<QStringView> noms =
        NonReprisDuContrat() + QList<QStringView>{u"NbMoisPreavisPap",
                                                  u"MoisDsnDerElemsDeclFctu",
                                                  u"SoldeCongesAcqNonPris",
                                                  u"FinessGeo",
                                                  u"Grade",
                                                  u"FpIndiceCti",
                                                  u"Inclure"};
    return noms;
}

} // namespace

TDeclarationContrat::TDeclarationContrat(const TContrat &Ct, const TDsnDossier &Dsn)
{
    Initialiser(true);
    SetId(0);
    CopierProprietesHomonymes(Ct, *this, NonReprisDuContrat());
    // The links are set after the copy, so they prevail over any same-named value of Ct.
    SetDsnId(Dsn.Id());
    SetContratId(Ct.Id());
    SetInclure(true);
    Initialiser(false);
}

TDeclarationContrat::TDeclarationContrat(const TDeclarationContrat *ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    CopierProprietesHomonymes(*ACopier, *this, NonReprisDeLaCopie());
    // A copy of a contract whose Inclure is false is therefore included again.
    SetInclure(true);
    Initialiser(false);
}

QString TDeclarationContrat::LibAffichage() const
{
    // With both dates at 0 the label is "Contrat du 00/00/0000"; the end part is added only for a
    // nonzero DateFin.
    QString texte = u"Contrat du "_s + (DateDeb() == 0 ? u"00/00/0000"_s : TexteDateAffichage(DateDeb()));
    if (DateFin() != 0)
        texte += u" au "_s + TexteDateAffichage(DateFin());
    return texte;
}
