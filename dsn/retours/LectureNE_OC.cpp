/*
 * Turns a complementary organism's report into declarations, each holding its own business
 * returns, and renders them as text. InterpreterXML fills the members from the attributes of the
 * tree that Racine() gives, and Serialize reads those members without going back to the XML.
 * Interpretation therefore has to come first: before it, Serialize writes just the two heading
 * lines with empty values.
 */
#include "dsn/retours/LectureNE_OC.h"

#include "base/Conversions.h"
#include "base/QELChaine.h"

using namespace Qt::StringLiterals;

namespace {
const QString CRLF = u"\r\n"_s;
}

TLectureNE_OC::TLectureNE_OC(const QString &Chemin)
    : TLectureNE(u"TLectureNE_OC"_s)
{
    // Loading starts in this constructor's body because the members then exist and a virtual call
    // reaches this class's InterpreterXML; during the base constructor it would not.
    ChargerFichier(Chemin);
}

QString TLectureNE_OC::LibelleCodeRetour(int Code)
{
    // The digits in the labels are written by hand and must stay equal to the enum values, which
    // count from 0. So 3 gives "3 - Refusée.", while 7 falls to the default and gives "7".
    switch (Code) {
    case crdAcceptee:
        return u"0 - Acceptée."_s;
    case crdAccepteeErreursNonBloquantes:
        return u"1 - Acceptée mais présence d'erreurs non bloquantes."_s;
    case crdPartiellementAcceptee:
        return u"2 - Declaration partiellement acceptée : présence d'éléments en anomalie non acceptés."_s;
    case crdRefusee:
        return u"3 - Refusée."_s;
    default:
        return QString::number(Code);
    }
}

void TLectureNE_OC::InterpreterXML()
{
    const TNoeudXml &racine = Racine();
    FIdFlux = LireAttribut(racine, u"IdEnvoi"_s);
    FTypeCRM = LireAttribut(racine, u"TypCRM"_s);
    // Takes direct children of the root alone, in document order. Entries are appended without
    // clearing the list, so a second run on the same object would double them.
    for (const TNoeudXml *d : racine.EnfantsNommes(u"Declaration"_s)) {
        TNoeudDeclaration decl;
        decl.FCodeOc = LireAttribut(*d, u"CodeOC"_s);
        decl.FCodeDeleg = LireAttribut(*d, u"CodeDELEG"_s);
        // The employee count has its own attribute; the delegate code is not a count.
        decl.FNbSal = LireAttribut(*d, u"NbSal"_s);
        decl.FComplementRetour = LireAttribut(*d, u"ComplementRetourDecla"_s);
        decl.FCodeRetour = QELChaine::ConvertirEnEntier(LireAttribut(*d, u"CodeRetourDecla"_s), true);
        for (const TNoeudXml *r : d->EnfantsNommes(u"RetourMetier"_s)) {
            TNoeudRetourMetier ret;
            ret.FNbErreursSimilaires =
                QELChaine::ConvertirEnEntier(LireAttribut(*r, u"NbErreursSimilaires"_s), true);
            ret.FCodeRetour = LireAttribut(*r, u"CodeRetourMetier"_s);
            ret.FLibelleCodeRetour = LireAttribut(*r, u"LibelCodeRetourMetier"_s);
            ret.FDescriptionRetour = LireAttribut(*r, u"DescriptionRetour"_s);
            ret.FRubriqueRetour = LireAttribut(*r, u"RubriqueBlocRetour"_s);
            ret.FLibelleRubriqueRetour = LireAttribut(*r, u"LibelRubBlocRetour"_s);
            ret.FValeurRubrique = LireAttribut(*r, u"ValeurRubriqueErreur"_s);
            ret.FLibelleValeurRubrique = LireAttribut(*r, u"LibelValRubriqueErreur"_s);
            ret.FValeurCorrigeeAttendue = LireAttribut(*r, u"ValeurCorrigeeAjoutee"_s);
            ret.FLibelleValeurAttendue = LireAttribut(*r, u"LibelValCorrigeeAjoutee"_s);
            ret.FDateEvenement = LireAttribut(*r, u"DateEvt"_s);
            decl.FListeRetoursMetier << ret;
        }
        // The list receives a copy, so the returns must all be in decl before this step. A
        // declaration without any return is still kept, with an empty list.
        FListeDeclaration << decl;
    }
}

QString TLectureNE_OC::Serialize() const
{
    QString texte =
        Conversions::Format(u"Id Flux : %s%sType de CRM : %s%s"_s, {FIdFlux, CRLF, FTypeCRM, CRLF});
    for (const TNoeudDeclaration &d : FListeDeclaration) {
        // Arguments are matched to placeholders by position, line ends included: 11 here, one CRLF
        // and then five value and CRLF pairs. A new line of text needs its two arguments at the
        // same rank.
        texte += Conversions::Format(
            u"-- Declaration%sCode OC : %s%sCode délégataire : %s%sNombre de salariés dans la déclaration : %s%sCodeRetour : %s%sComplement de code retour : %s%s"_s,
            {CRLF, d.FCodeOc, CRLF, d.FCodeDeleg, CRLF, d.FNbSal, CRLF, LibelleCodeRetour(d.FCodeRetour),
             CRLF, d.FComplementRetour, CRLF});
        for (const TNoeudRetourMetier &r : d.FListeRetoursMetier)
            texte += Conversions::Format(
                u"-- Retour metier%sCode retour : %s%sLibellé du code retour : %s%sDescription du retour : %s%sRubrique à l'origine du retour : %s%sLibellé de cette rubrique : %s%sValeur de cette rubrique : %s%sLibellé de la valeur : %s%sValeur corrigée ou attendue : %s%sLibellé de la valeur corrigée : %s%sDate : %s%sNombre d'erreurs similaires : %d%s"_s,
                {CRLF, r.FCodeRetour,
                 CRLF, r.FLibelleCodeRetour,
                 CRLF, r.FDescriptionRetour,
                 CRLF, r.FRubriqueRetour,
                 CRLF, r.FLibelleRubriqueRetour,
                 CRLF, r.FValeurRubrique,
                 CRLF, r.FLibelleValeurRubrique,
                 CRLF, r.FValeurCorrigeeAttendue,
                 CRLF, r.FLibelleValeurAttendue,
                 CRLF, r.FDateEvenement,
                 CRLF, r.FNbErreursSimilaires,
                 CRLF});
    }
    return texte;
}
