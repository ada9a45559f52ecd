// The designer's sample plug-in library: it answers each of the thirteen routines in a small visible
// way (texts upper-cased, codes prefixed), so that the designer's calls and what it does with the
// answers can be seen and tested. Texts are short strings: a length byte, then the characters.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// The length byte alone sets the size, so no terminating zero is needed and an empty text has
// length 0.
std::string Lire(const unsigned char *S)
{
    return std::string(reinterpret_cast<const char *>(S + 1), S[0]);
}

// Max counts characters without the length byte, so the buffer needs Max + 1 bytes. Longer texts
// are cut: "FORMULE" with Max 4 is stored as length 4 and "FORM". A negative Max writes an empty
// text.
void Ecrire(unsigned char *S, int Max, const std::string &Texte)
{
    const size_t n = std::min<size_t>(Texte.size(), size_t(std::clamp(Max, 0, 255)));
    S[0] = static_cast<unsigned char>(n);
    std::memcpy(S + 1, Texte.data(), n);
}

std::string Majuscules(std::string T)
{
    // The cast to unsigned char matters: toupper is undefined for negative values, which accented
    // characters can give where char is signed.
    for (char &c : T)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return T;
}

std::string Minuscules(std::string T)
{
    for (char &c : T)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return T;
}

} // namespace

extern "C" {

void InitialiserDLL() {}

void TerminerDLL() {}

bool AssistantCalculDyna(const unsigned char *, unsigned char *ChampDeFusion, int MaxFusion,
                         unsigned char *ChampDeReponse, int MaxReponse, unsigned char *CleDeFusion,
                         int MaxCle)
{
    // Read before ChampDeFusion is overwritten below, because the old text is what goes into the
    // answer field.
    const std::string fusion = Lire(ChampDeFusion);
    Ecrire(ChampDeReponse, MaxReponse, fusion);
    Ecrire(ChampDeFusion, MaxFusion, "FORMULE");
    Ecrire(CleDeFusion, MaxCle, Majuscules(Lire(CleDeFusion)));
    return true;
}

// The incoming key is ignored and replaced by a fixed one, while the field keeps its text in
// capitals.
bool AssistantRubrique(const unsigned char *, unsigned char *ChampDeFusion, int MaxFusion,
                       unsigned char *CleDeFusion, int MaxCle, int *TailleChamp)
{
    Ecrire(ChampDeFusion, MaxFusion, Majuscules(Lire(ChampDeFusion)));
    Ecrire(CleDeFusion, MaxCle, "MATRICULE");
    *TailleChamp = 20;
    return true;
}

bool AssistantChamp(unsigned char *ChampDeFusion, int Max)
{
    Ecrire(ChampDeFusion, Max, Majuscules(Lire(ChampDeFusion)));
    return true;
}

bool AssistantDyna(const unsigned char *, unsigned char *Code, int Max)
{
    const std::string code = Lire(Code);
    // An empty code is refused: the field stays as it was.
    if (code.empty())
        return false;
    // "abc" becomes "DYN_ABC". The prefix counts towards Max, so a long code loses its end.
    Ecrire(Code, Max, "DYN_" + Majuscules(code));
    return true;
}

// The unnamed buffers are left as the caller filled them; only the name, the author and the flag
// are answered.
bool AssistantEtat(const unsigned char *, unsigned char *NomEtat, int MaxNom, unsigned char *Auteur,
                   int MaxAuteur, unsigned char *, int, unsigned char *, int, bool *UtiliserMDP)
{
    Ecrire(NomEtat, MaxNom, Majuscules(Lire(NomEtat)));
    Ecrire(Auteur, MaxAuteur, "Extension");
    *UtiliserMDP = false;
    return true;
}

void ApresChargement(const unsigned char *, const unsigned char *, const unsigned char *,
                     const unsigned char *, const unsigned char *, const unsigned char *)
{}

void ApresSauvegarde(const unsigned char *, const unsigned char *, const unsigned char *,
                     const unsigned char *, const unsigned char *, const unsigned char *)
{}

void ListeMenusAssChampDyn(unsigned char *Liste)
{
    // Entries are separated by semicolons, with an optional key name after a colon. Their order
    // matters: AppelerMenuAssChampDyn treats them as 0, 1 and 2.
    Ecrire(Liste, 255, "Code en majuscules:F5;Code en minuscules:F10;Effacer le code");
}

void AppelerMenuAssChampDyn(int Tag, const unsigned char *, const unsigned char *, unsigned char *Code,
                            int Max)
{
    const std::string code = Lire(Code);
    // Tag 0 gives capitals and 1 gives small letters; any other value, including 2 for the third
    // entry, empties the code.
    Ecrire(Code, Max, Tag == 0 ? Majuscules(code) : Tag == 1 ? Minuscules(code) : std::string());
}

void AvantImprimerChampDyn(const unsigned char *, const unsigned char *, unsigned char *Code, int Max)
{
    // The prefix is added on each call, so passing the result back in would give "IMP_IMP_".
    Ecrire(Code, Max, "IMP_" + Lire(Code));
}

void AvantSupprimerChampDyn(const unsigned char *, const unsigned char *, const unsigned char *) {}
}
