// The annexes' merge-field vocabulary and the annex store's criteria and look-ups.
#include "documents/SignaletiqueAnnexe.h"

#include "documents/PlanClassement.h"
#include "documents/RequeteDocuments.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SignaletiqueAnnexe {

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference. Every call gives the same list in the same order.
const QList<TSignaletiqueItem> &Vocabulaire()
{
    // Each row gives the label, code, type and size, in that order. The type decides the merge
    // field ChampFusion builds: only the two "double" rows, CTT_R_COEFF and CTT_R_INDICE_QUALIF,
    // become amounts, and the "Integer" row is merged as text. Those three numeric rows are also
    // the ones with size 0.
    static const QList<TSignaletiqueItem> v{
        {u"Nom de naissance du salarié"_s, u"SAL_NOM_NAISSANCE"_s, u"string"_s, 80},
        {u"Prénom du salarié"_s, u"SAL_PRENOM"_s, u"string"_s, 80},
        {u"Nom du salarié"_s, u"SAL_NOM_USAGE"_s, u"string"_s, 80},
        {u"M. Mme"_s, u"SAL_TITRE"_s, u"string"_s, 2},
        {u"Numéro de rue"_s, u"SAL_NUM_LIB_VOIE"_s, u"string"_s, 50},
        {u"Complément d'adresse salarié"_s, u"SAL_CPLT_ADRESSE"_s, u"string"_s, 50},
        {u"Code postal salarié"_s, u"SAL_CODE_POSTAL"_s, u"string"_s, 5},
        {u"Pays d'adresse"_s, u"SAL_PAYS"_s, u"string"_s, 2},
        {u"N° de sécurité sociale"_s, u"SAL_NIR"_s, u"string"_s, 15},
        {u"Date de naissance"_s, u"SAL_DATE_NAISSANCE"_s, u"string"_s, 8},
        {u"Département de naissance"_s, u"SAL_DEPART_NAISSANCE"_s, u"string"_s, 2},
        {u"Nationalité"_s, u"SAL_PAYS_NATIO"_s, u"string"_s, 2},
        {u"Mode de règlement"_s, u"SAL_REGLEMENT"_s, u"string"_s, 2},
        {u"IBAN"_s, u"SAL_IBAN"_s, u"string"_s, 34},
        {u"Swift/Bic"_s, u"SAL_BIC"_s, u"string"_s, 11},
        {u"Situation de famille"_s, u"SAL_SITU_FAM"_s, u"string"_s, 2},
        {u"Lieu de naissance"_s, u"SAL_LIEU_NAISSANCE"_s, u"string"_s, 30},
        {u"Code Salarié"_s, u"SAL_MATRICULE"_s, u"string"_s, 30},
        {u"N° d'immatriculation artiste"_s, u"SAL_NUM_IMMAT_ARTISTE"_s, u"string"_s, 25},
        {u"Adresse E-mail"_s, u"SAL_EMAIL"_s, u"string"_s, 100},
        {u"Tel. portable"_s, u"SAL_TEL"_s, u"string"_s, 20},
        {u"Nombre d'enfants"_s, u"SAL_I_NB_ENFANTS"_s, u"Integer"_s, 0},
        {u"Pays de naissance"_s, u"SAL_PAYS_NAISSANCE"_s, u"string"_s, 2},
        {u"Note du salarié"_s, u"SAL_NOTE"_s, u"string"_s, 100},
        {u"Domiciliation fiscale du salarié"_s, u"SAL_DOMI_FISCALE"_s, u"string"_s, 2},
        {u"Pseudonyme d'artiste"_s, u"SAL_PSEUDO_ARTISTE"_s, u"string"_s, 50},
        {u"Service de distribution du salarié"_s, u"SAL_SERVICE_DISTRI"_s, u"string"_s, 50},
        {u"Ville du salarié"_s, u"SAL_VILLE"_s, u"string"_s, 50},
        {u"Code établissement"_s, u"ETAB_MATRICULE"_s, u"string"_s, 10},
        {u"Complément d'adresse établissement"_s, u"ETAB_CPLT_ADRESSE"_s, u"string"_s, 50},
        {u"Num. de voie"_s, u"ETAB_NUM_LIB_VOIE"_s, u"string"_s, 50},
        {u"Code postal établissement"_s, u"ETAB_CODE_POSTAL"_s, u"string"_s, 50},
        {u"SIREN"_s, u"ETAB_SIREN"_s, u"string"_s, 9},
        {u"NIC"_s, u"ETAB_NIC"_s, u"string"_s, 5},
        {u"NAF"_s, u"ETAB_APE"_s, u"string"_s, 5},
        {u"Num. Tel."_s, u"ETAB_TEL1"_s, u"string"_s, 20},
        {u"Num. Fax"_s, u"ETAB_FAX"_s, u"string"_s, 20},
        {u"Activité"_s, u"ETAB_ACTIVITE_PRATIQUE"_s, u"string"_s, 40},
        {u"Raison sociale"_s, u"ETAB_LIBELLE"_s, u"string"_s, 100},
        {u"Bureau distributeur"_s, u"ETAB_SERVICE_DISTRI"_s, u"string"_s, 50},
        {u"Ville de l'établissement"_s, u"ETAB_VILLE"_s, u"string"_s, 50},
        {u"Pays de l'établissement"_s, u"ETAB_PAYS"_s, u"string"_s, 2},
        {u"E-mail de l'établissement"_s, u"ETAB_EMAIL"_s, u"string"_s, 100},
        {u"Date d'entrée"_s, u"CTT_DATE_ENTREE"_s, u"string"_s, 8},
        {u"Date de sortie"_s, u"CTT_DATE_SORTIE"_s, u"string"_s, 8},
        {u"Emploi"_s, u"CTT_EMPLOIS_MULTIPLES"_s, u"string"_s, 2},
        {u"Qualification"_s, u"CTT_QUALIFICATION"_s, u"string"_s, 32},
        {u"Motif de fin de période"_s, u"CTT_MOTIF_FIN"_s, u"string"_s, 3},
        {u"Fin de la période d'essai"_s, u"CTT_DATE_FIN_PERIODE"_s, u"string"_s, 8},
        {u"Employeur multiple"_s, u"CTT_EMPLOYEURS_MULTIPLES"_s, u"string"_s, 2},
        {u"Statut catégoriel"_s, u"CTT_STATUT_CATEGORIEL"_s, u"string"_s, 2},
        {u"Type d'exonération"_s, u"CTT_TYPE_EXO"_s, u"string"_s, 2},
        {u"Plan de paie"_s, u"PP_CODE"_s, u"string"_s, 20},
        {u"Convention collective"_s, u"CTT_CONV_COL"_s, u"string"_s, 4},
        {u"Coefficient (Professions particulières)"_s, u"CTT_R_COEFF"_s, u"double"_s, 0},
        {u"Indice (Professions particulières)"_s, u"CTT_R_INDICE_QUALIF"_s, u"double"_s, 0},
        {u"Statut professionnel"_s, u"CTT_STATUT_CONV"_s, u"string"_s, 2},
        {u"Code PCS_ESE"_s, u"CTT_CODE_PCS"_s, u"string"_s, 4},
        {u"Motif de début de période"_s, u"CTT_MOTIF_RECOURS"_s, u"string"_s, 3},
        {u"Niveau"_s, u"CTT_NIVEAU_QUALIF"_s, u"string"_s, 4},
        {u"Coefficient"_s, u"CTT_COEFF_QUALIF"_s, u"string"_s, 4},
        {u"Position"_s, u"CTT_POSITION_QUALIF"_s, u"string"_s, 4},
        {u"Catégorie"_s, u"CTT_CATEGORIE_QUALIF"_s, u"string"_s, 4},
        {u"Libellé emploi"_s, u"CTT_LIBELLE_EMPLOI"_s, u"string"_s, 50},
        {u"Nature du contrat"_s, u"CTT_NATURE_CONTRAT"_s, u"string"_s, 2},
        {u"Date de fin prévisionnelle du contrat"_s, u"CTT_DATE_FIN_PREV"_s, u"string"_s, 8},
        {u"Dispositif public"_s, u"CTT_DISPOSITIF_PUBLIC"_s, u"string"_s, 3},
        {u"Numéro contrat"_s, u"CTT_NUM_CONTRAT"_s, u"string"_s, 5},
    };
    return v;
}

QString ChampFusion(const QString &Code, const QString &Type)
{
    // Upper-casing the type makes the test ignore case. CTT_R_COEFF with "double" gives
    // "[MONTANT;CTT_R_COEFF#RM]", while SAL_I_NB_ENFANTS with "Integer" gives
    // "[TEXTE;SAL_I_NB_ENFANTS#RA]". An empty or unknown type also falls to the text form.
    return Type.toUpper() == u"DOUBLE"_s ? u"[MONTANT;%1#RM]"_s.arg(Code) : u"[TEXTE;%1#RA]"_s.arg(Code);
}

QString CriteresPatron(int CodeAnnexe)
{
    // The first arg call fills %1 to %3 in one pass and leaves %4, which the second call fills
    // with the number. For 12 the result is "ANX_PATRON=PATRON_PERSONNALISE;ANX_CODE=12;". The two
    // criterion names are the ones the look-ups below search by, so both sides must keep using the
    // same constants.
    return u"%1=%2;%3=%4;"_s.arg(CriterePatron, ValeurPatron, CritereCode).arg(CodeAnnexe);
}

QString CodeAnnexe(const QList<std::pair<QString, QString>> &Criteres)
{
    // The criterion's name is matched without regard to case and the first match wins. The value
    // comes back as stored, so an ANX_CODE with an empty value gives the same result as no
    // ANX_CODE at all.
    for (const auto &[code, valeur] : Criteres)
        if (code.compare(CritereCode, Qt::CaseInsensitive) == 0)
            return valeur;
    return {};
}

// Keeps a running maximum of "number plus 1", so neither the order of the codes nor duplicates
// matter. The codes "3", "7" and "abc" propose 4, 8 and 1, which gives 8. Gaps are not filled: "1"
// and "5" give 6, not 2.
int ProchainCodeAnnexe(const QStringList &CodesStockes)
{
    // Starting at 1 covers the empty list and is also the lowest result: a stored "-4" proposes -3
    // and leaves 1 standing.
    int prochain = 1;
    for (const QString &c : CodesStockes) {
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        // The value is used only when the conversion succeeded; otherwise 0 stands in, which
        // proposes 1 and so never raises the maximum.
        prochain = std::max(prochain, (ok ? n : 0) + 1);
    }
    return prochain;
}

} // namespace SignaletiqueAnnexe

namespace InfosParamDoc {

qint64 RecupererArbogedIdDocAnnexe(TQELDataBase *Base)
{
    // The -1 of a plan without this node is passed on as it is. The two look-ups below do not test
    // their node, so the caller has to check it before handing it to them.
    return RequeteDocuments::NoeudPlanClassement(Base, PlanClassement::DocumentsPersonnalises);
}

QStringList RecupererListePatronsPersonnalises(IClientAnnexes &Ged, qint64 ArbogedId,
                                               const QString &CodeDossier)
{
    // Only the template marker is asked for, so templates of every annex number are listed. The
    // store takes the dossier before the node, the reverse of this function's own parameters.
    return Ged.DocumentsAvecCriteres(CodeDossier, ArbogedId,
                                     {{SignaletiqueAnnexe::CriterePatron, SignaletiqueAnnexe::ValeurPatron}});
}

QStringList RecupererListePatronsViaCodeAnnexe(IClientAnnexes &Ged, qint64 ArbogedId,
                                               const QString &CodeDossier, const QString &CodeAnnexe)
{
    // The store must find both pairs on a document, so one that carries the same annex number
    // without the template marker is left out. The number is handed over as text exactly as
    // received, and an empty one is still sent as a criterion. The result is a list, so the caller
    // must be ready for no template or several.
    return Ged.DocumentsAvecCriteres(CodeDossier, ArbogedId,
                                     {{SignaletiqueAnnexe::CriterePatron, SignaletiqueAnnexe::ValeurPatron},
                                      {SignaletiqueAnnexe::CritereCode, CodeAnnexe}});
}

} // namespace InfosParamDoc
