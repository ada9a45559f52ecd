#include "templates/ChampDynamique.h"

#include "base/CodePages.h"

#include <array>

using namespace Qt::StringLiterals;

void TCChampDynamique::EcrireDynamique(TBlocEcriture &Bloc) const
{
    EcrireTexte(Bloc);
    Bloc.Chaine(322, 128, Code);
    Bloc.Octet(451, TypeChamp);
    Bloc.Chaine(452, 32, FormatPerso);
    Bloc.Octet(485, static_cast<std::uint8_t>(NiveauTab));
}

void TCChampDynamique::AppliquerLibelle()
{
    // A caption that does not show the code is the field's value.
    if (Caption.isEmpty() || !Caption.startsWith(u'['))
        Valeur = Caption;
}

void TCChampDynamique::LireDynamique(const TBlocLecture &Bloc)
{
    Code = Bloc.Chaine(322, 128);
    TypeChamp = Bloc.Octet(451);
    NiveauTab = static_cast<TNiveauTab>(Bloc.Octet(485));
    FormatPerso = Bloc.Chaine(452, 32);
    LireTexte(Bloc);
    AppliquerLibelle();
}

void TCChampDynamique::LireDynamiqueAncien(const TBlocLecture &Bloc)
{
    Code = Bloc.Chaine(322, 128);
    TypeChamp = Bloc.Octet(451);
    NiveauTab = static_cast<TNiveauTab>(Bloc.Octet(452));
    FormatPerso.clear();
    LireTexte(Bloc);
    AppliquerLibelle();
}

QByteArray TCChampDynamique::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireDynamique(bloc);
    return bloc.Octets;
}

void TCChampDynamique::Coller(const TBlocLecture &Bloc)
{
    LireDynamique(Bloc);
}

bool TCChampDynamique::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 9)
        return false;
    LireDynamiqueAncien(LireBloc(Flux, 453));
    return true;
}

bool TCChampDynamique::ConvertirTypeChamp(int Version, std::uint8_t &Type)
{
    int t = Type;
    if (Version < 6 && t > 5)
        ++t;
    if (Version < 7 && t > 6)
        ++t;
    if (Version < 9) {
        static constexpr std::array<int, 10> correspondance = {0, 1, 8, 3, 9, 10, 6, 11, 12, 13};
        if (t > 9)
            return false;
        t = correspondance[static_cast<std::size_t>(t)];
    }
    if (Version < 10 && t > 11)
        ++t;
    if (t > 255)
        return false;
    Type = static_cast<std::uint8_t>(t);
    return true;
}

void TCChampDynamique::ConvertirDonnees(int Version)
{
    if (!ConvertirTypeChamp(Version, TypeChamp))
        throw EMoteurImpression(TCodeErreur::ceMauvaisFormat, QString());
    TypeChampOrg = TypeChamp;
}

// --- data field

QByteArray TCRubrique::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireDynamique(bloc);
    bloc.Octet(486, TailleChamp);
    return bloc.Octets;
}

void TCRubrique::Coller(const TBlocLecture &Bloc)
{
    LireDynamique(Bloc);
    TailleChamp = Bloc.Octet(486);
}

bool TCRubrique::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 9)
        return false;
    const TBlocLecture bloc = LireBloc(Flux, 454);
    LireDynamiqueAncien(bloc);
    TailleChamp = bloc.Octet(453);
    return true;
}

// --- calculated field

void TCCalcul::EcrireCalcul(TBlocEcriture &Bloc) const
{
    EcrireDynamique(Bloc);
    Bloc.Octet(486, TypeCalcul);
    if (Formule.size() > 512)
        throw EMoteurImpression(TCodeErreur::ceEcritureImpossible,
                                u"formule de plus de 512 caractères (%1)"_s.arg(Code));
    // One byte per character: the low byte of each UTF-16 unit.
    for (qsizetype i = 0; i < Formule.size(); ++i)
        Bloc.Octet(487 + static_cast<int>(i), static_cast<std::uint8_t>(Formule.at(i).unicode() & 0xFF));
}

void TCCalcul::LireCalcul(const TBlocLecture &Bloc, int Position)
{
    TypeCalcul = Bloc.Octet(Position);
    QByteArray octets = Bloc.Brut(Position + 1, 512);
    const qsizetype zero = octets.indexOf('\0');
    if (zero >= 0)
        octets.truncate(zero);
    Formule = CodePage::FromAnsi(octets).toUpper();
    FResultatValide = false;
}

QByteArray TCCalcul::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireCalcul(bloc);
    return bloc.Octets;
}

void TCCalcul::Coller(const TBlocLecture &Bloc)
{
    LireCalcul(Bloc, 486);
    LireDynamique(Bloc);
}

bool TCCalcul::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 9)
        return false;
    const TBlocLecture bloc = LireBloc(Flux, 966);
    LireCalcul(bloc, 453);
    LireDynamiqueAncien(bloc);
    return true;
}

QByteArray TCCalculDyna::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireCalcul(bloc);
    bloc.Chaine(999, 64, ChampFusion);
    return bloc.Octets;
}

void TCCalculDyna::Coller(const TBlocLecture &Bloc)
{
    TCCalcul::Coller(Bloc);
    ChampFusion = Bloc.Chaine(999, 64);
}

bool TCCalculDyna::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 9)
        return false;
    const TBlocLecture bloc = LireBloc(Flux, 1031);
    LireCalcul(bloc, 453);
    LireDynamiqueAncien(bloc);
    ChampFusion = bloc.Chaine(966, 64);
    return true;
}
