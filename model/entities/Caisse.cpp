/*
 * Defines the organism entities and converts organism types between code text, enum value and
 * label. The label table is read by position, so its order must follow the ordinals of
 * TTypeCaisse.
 */
#include "model/entities/Caisse.h"

#include "base/QELChaine.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TCaisse)
QEL_DEFINIR_ENTITE(TContratCaisse)
QEL_DEFINIR_ENTITE(TDeclarationCaisse)
QEL_DEFINIR_ENTITE(TDeclarationContratCaisse)
QEL_DEFINIR_ENTITE(TAffiliationPrev)

namespace {

// Labels of the organism types, in ordinal order from 1.
constexpr QStringView LibellesTypeCaisse[] = {
    u"AGIRC-ARRCO",
    u"Caisses de congés payés (CIBTP, Transport & Manutention portuaire)",
    u"CAMIEG (pour régularisation des périodes antérieures à 2020 pour le régime général et antérieures à "
    u"2021 pour le régime agricole)",
    u"CCVRP",
    u"CNIEG",
    u"Congé spectacle (AUDIENS)",
    u"CRPCEN",
    u"CRPNPAC",
    u"Organisme complémentaire",
    u"DGFiP",
    u"IRCANTEC",
    u"MSA",
    u"Pôle-Emploi",
    u"URSSAF",
    u"CPF",
    u"CNRACL",
    u"FSPOEIE",
    u"RAEP",
    u"SRE",
    u"RAFP",
    u"CNBF",
    u"CAVEC",
};

} // namespace

TCaisse::TTypeCaisse TCaisse::StringToTypeCaisse(const QString &Texte)
{
    int type = 0;
    try {
        type = QELChaine::ConvertirEnEntierIgnorerEspace(Texte, true);
    } catch (const EConvertError &) {
        // Replaces the conversion error with a message that quotes the rejected text.
        throw Exception(u"\"%1\" n'est pas un type de caisse valide."_s.arg(Texte));
    }
    return static_cast<TTypeCaisse>(type);
}

QString TCaisse::TypeCaisseToString(TTypeCaisse Type)
{
    return QELChaine::ConvertirCodeNumSur2Digits(int(Type));
}

QString TCaisse::TypeCaisseToLibelle(TTypeCaisse Type)
{
    // Ordinals start at 1 and the table at 0: 14 reads index 13, "URSSAF". Types 0 and 23 give -1
    // and 22, which the bounds test turns into an empty label.
    const int i = int(Type) - 1;
    return i >= 0 && i < int(std::size(LibellesTypeCaisse)) ? LibellesTypeCaisse[i].toString() : QString();
}

QString TCaisse::TypeCaisseToCleValeur(TTypeCaisse Type)
{
    // A type outside the table keeps its code, with nothing after the equals sign.
    return TypeCaisseToString(Type) + u'=' + TypeCaisseToLibelle(Type);
}
