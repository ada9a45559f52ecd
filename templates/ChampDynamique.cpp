#include "templates/ChampDynamique.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELFormater.h"
#include "base/QELLog.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDefs.h"
#include "platform/formule/Evaluateur.h"
#include "templates/Bandes.h"
#include "templates/MoteurImpression.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <cmath>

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
    // One byte per character, in the code page the reading decodes: the low byte of the UTF-16 unit is
    // that byte for ASCII and Latin-1, but not for the page's other characters ("€" came back as "¬",
    // an upper-cased "ÿ" as "X"); a character the page lacks is written "?".
    const QByteArray octets = CodePage::ToAnsi(Formule);
    for (qsizetype i = 0; i < octets.size(); ++i)
        Bloc.Octet(487 + static_cast<int>(i), static_cast<std::uint8_t>(octets.at(i)));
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
    FTente = false;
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

// --- values, formatting and printing

TCChampDynamique::TCChampDynamique()
{
    TypeChamp = 1;
    TypeChampOrg = 1;
    Valeur = u"0"_s;
    SetCode(u"AUCUN_CODE"_s);
}

QString PartieCode(const QString &Code, int Partie)
{
    const QString code = Code.left(128);
    const qsizetype separateur = code.indexOf(u';');
    if (Partie == 0)
        return separateur < 0 ? code : code.left(separateur);
    return separateur < 0 ? QString() : code.mid(separateur + 1);
}

QString ComposerCode(const QString &Champ, const QString &Cle)
{
    return Cle.isEmpty() ? Champ : (Champ + u';' + Cle).left(255);
}

bool RechercherCle(TDataSet &Donnees, const QString &Cle)
{
    // A query has no key to search on: only tables and in-memory tables are positioned.
    if (dynamic_cast<TQELQuery *>(&Donnees))
        throw EDatabaseError(u"Objet d'accès aux données non reconnu"_s);
    // The key is the primary index's: the tables of this layer name it after their structure.
    if (Donnees.IndexName().isEmpty() && Donnees.IndexFieldNames().isEmpty())
        for (int i = 0; i < Donnees.IndexDefs().Count(); ++i)
            if (const TIndexDef &index = Donnees.IndexDefs().Items(i); index.Options.Contains(ixPrimary)) {
                if (index.Name.isEmpty())
                    Donnees.SetIndexFieldNames(index.Fields);
                else
                    Donnees.SetIndexName(index.Name);
                break;
            }
    return Donnees.FindKey(QVariantList{Cle});
}

void TCChampDynamique::SetCode(const QString &Texte)
{
    Code = Texte.left(128);
    Caption = u'[' + Code + u']';
}

void TCChampDynamique::SetEnChaine(const QString &Texte)
{
    Valeur = Texte;
    Caption = EnChaineFormatee();
}

QString TCChampDynamique::EnChaineFormatee() const
{
    try {
        if (TypeChamp == 0)
            return Valeur;
        const auto format = static_cast<TQELTypeChamp>(TypeChamp);
        if (format == atcPersonnalise)
            return QELFormater::Chaine(Valeur + u';' + FormatPerso, format);
        return QELFormater::Chaine(Valeur, format);
    } catch (const Exception &) {
        return u"#VALEUR"_s;
    }
}

double TCChampDynamique::EnDecimal() const
{
    if (Valeur == u"#DPZ"_s)
        throw EZeroDivide(u"Divisé par zéro !"_s);
    if (Valeur == u"#CYCLE"_s)
        throw ECalculCirculaire(u"Référence circulaire dans le champ \"%1\""_s.arg(Code));
    return Conversions::StrToFloat(Valeur);
}

void TCChampDynamique::SetEnDecimal(double Nombre)
{
    Valeur = Conversions::FloatToStr(Nombre);
    // What SetEnChaine shows of that text, the numeric kinds formatted from the number itself.
    if (TypeChamp == 0) {
        Caption = Valeur;
        return;
    }
    const auto format = static_cast<TQELTypeChamp>(TypeChamp);
    try {
        Caption = format == atcPersonnalise ? EnChaineFormatee() : QELFormater::Decimal(Nombre, format);
    } catch (const Exception &) {
        Caption = u"#VALEUR"_s;
    }
}

TRect TCChampDynamique::Imprime(TDestinationImpression Destination)
{
    if (SurAvantImpression)
        SurAvantImpression(this);
    TRect r;
    if (ModeConception()) {
        const QString libelle = Caption;
        const int taille = Font.Size;
        const std::uint8_t alignement = Alignment;
        if (libelle.size() >= 2)
            Caption = libelle.mid(1, libelle.size() - 2);
        Font.Size = 6;
        Alignment = 0;
        try {
            r = TCLabel::Imprime(Destination);
        } catch (...) {
            Caption = libelle, Font.Size = taille, Alignment = alignement;
            throw;
        }
        Caption = libelle, Font.Size = taille, Alignment = alignement;
    } else {
        r = TCLabel::Imprime(Destination);
    }
    if (SurApresImpression)
        SurApresImpression(this);
    return r;
}

void TCDyna::Evaluer()
{
    if (SurEvaluer)
        SurEvaluer(this);
}

TCSysteme::TCSysteme()
{
    SetCode(u"DATE"_s);
}

void TCSysteme::Evaluer()
{
    if (Code == u"DATE"_s) {
        SetEnChaine(QELFormater::Date(DateSerial::Today()));
    } else if (Code == u"HEURE"_s) {
        SetEnChaine(QTime::currentTime().toString(u"HH:mm:ss"_s));
    } else if (Code == u"PAGE(L)"_s || Code == u"PAGE(G)"_s) {
        const int page = Code == u"PAGE(G)"_s ? NbPagesAvant + NumeroDePageLocal : NumeroDePageLocal;
        SetEnChaine(NumeroDePageLocal <= 0 ? QString() : QString::number(page));
    }
}

// --- data field

void TCRubrique::SetChampDeFusion(const QString &Champ)
{
    Code = ComposerCode(Champ.left(64), CleDeFusion());
}

void TCRubrique::SetCleDeFusion(const QString &Cle)
{
    Code = ComposerCode(ChampDeFusion(), Cle.left(64));
}

namespace {

TField &ChampSource(TDataSet *Donnees, const QString &Cle, const QString &Champ)
{
    if (!Donnees)
        throw EMoteurImpression(TCodeErreur::ceErreurBDD, QString());
    if (!Cle.isEmpty() && !RechercherCle(*Donnees, Cle))
        throw EDatabaseError(u"Clé de fusion non trouvée !"_s);
    return *Donnees->FieldByName(Champ);
}

void EcrireChamp(TDataSet *Donnees, const QString &Cle, const QString &Champ, const QString &Valeur)
{
    TField &champ = ChampSource(Donnees, Cle, Champ);
    if (champ.AsString() == Valeur)
        return;
    try {
        if (Donnees->State() != dsEdit && Donnees->State() != dsInsert)
            Donnees->Edit();
        champ.SetAsString(Valeur);
        Donnees->Post();
    } catch (const Exception &e) {
        // A refused write leaves the stored value; it is not raised further.
        QELLog::Signaler(e.Message());
        if (Donnees->State() == dsEdit || Donnees->State() == dsInsert)
            Donnees->Cancel();
    }
}

} // namespace

void TCRubrique::Fusion()
{
    try {
        SetEnChaine(ChampSource(Donnees, CleDeFusion(), ChampDeFusion()).AsString());
    } catch (const Exception &e) {
        QELLog::Signaler(u"Fusion de la rubrique \"%1\" impossible (%2)"_s.arg(Code, e.Message()));
        Caption = u"#CHAMP"_s;
    }
}

void TCRubrique::MAJDonnees()
{
    EcrireChamp(Donnees, CleDeFusion(), ChampDeFusion(), Valeur);
}

void TCRubrique::SetModifie(bool Valeur)
{
    if (Valeur == FModifie)
        return;
    FModifie = Valeur;
    if (FModifie && GetBandeMere())
        GetBandeMere()->Modifie = true;
    if (CouleurModif != -1)
        Color = FModifie ? CouleurModif : TColor(0xBFD3AD);
}

void TCRubrique::AnnulerSaisie()
{
    bool entier = false;
    Valeur.toLongLong(&entier);
    SetEnChaine(entier ? u"0"_s : QString());
    SetModifie(true);
    SetModifie(false);
}

// --- calculated fields

TCCalcul::TCCalcul()
    : FCalculateur(std::make_unique<TEvaluateur>())
{
    FCalculateur->SetSurErreurConversion([this](const QString &Jeton) { return ConvertirReference(Jeton); });
}

TCCalcul::~TCCalcul() = default;

void TCCalcul::SetBandeMere(TCBande *Bande)
{
    TCChampDynamique::SetBandeMere(Bande);
    if (!ListeComposants && Bande)
        ListeComposants = &Bande->ComposantsEnfants();
}

double TCCalcul::ConvertirReference(const QString &Jeton)
{
    // A field code stands between brackets; a token only opened by one names no field.
    if (Jeton.startsWith(u'[') && Jeton.size() >= 2 && Jeton.endsWith(u']'))
        return ValeurOperande(Jeton.mid(1, Jeton.size() - 2));
    if (SurRefNonTrouvee)
        return SurRefNonTrouvee(Jeton);
    QELLog::Signaler(u"Opérande \"%1\" non trouvée dans %2"_s.arg(Jeton, Code));
    throw EMoteurImpression(TCodeErreur::ceRubriqueNonTrouvee, Jeton);
}

namespace {

// The calculated fields being computed by this thread, the outermost first: a field asked again
// while it is among them closes a cycle.
QList<const TCCalcul *> &CalculsEnCours()
{
    static thread_local QList<const TCCalcul *> pile;
    return pile;
}

// Set while a field computes the fields it uses ahead of itself: those computations do not look
// ahead again.
bool &OperandesEnPreparation()
{
    static thread_local bool enPreparation = false;
    return enPreparation;
}

// Nested computations beyond this depth are refused: only a cycle of fields longer than it or a
// chain that the look-ahead cannot follow goes this deep, and each level costs the thread's stack.
constexpr qsizetype kProfondeurCalculs = 200;

QStringList Operandes(QString Formule);

} // namespace

double TCCalcul::ValeurOperande(const QString &CodeOperande)
{
    TCChampDynamique *champ = ListeComposants ? ListeComposants->Champ(CodeOperande) : nullptr;
    if (!champ) {
        QELLog::Signaler(u"Opérande \"%1\" non trouvée dans %2"_s.arg(CodeOperande, Code));
        if (OperandeObligatoire)
            throw EMoteurImpression(TCodeErreur::ceRubriqueNonTrouvee, CodeOperande);
        return 0;
    }
    if (auto *calcul = dynamic_cast<TCCalcul *>(champ))
        calcul->Calculer(false);
    return champ->Valeur.isEmpty() ? 0 : champ->EnDecimal();
}

namespace {

// A result in ten-thousandths, the currency it is kept in; beyond that range it has no value.
qint64 DixMilliemes(double Valeur)
{
    const double dixMilliemes = std::nearbyint(Valeur * 10000.0);
    // 2^63: the first double beyond the range of a 64-bit integer.
    constexpr double limite = 9223372036854775808.0;
    if (!(dixMilliemes > -limite && dixMilliemes < limite))
        throw EOverflow(u"Résultat hors limites (%1)"_s.arg(Valeur));
    return static_cast<qint64>(dixMilliemes);
}

} // namespace

void TCCalcul::Calculer(bool Forcer)
{
    QList<const TCCalcul *> &enCours = CalculsEnCours();
    if (const qsizetype debut = enCours.indexOf(this); debut >= 0) {
        // Computing it again would never end: the whole cycle is named to whoever asked.
        QStringList codes;
        for (qsizetype i = debut; i < enCours.size(); ++i)
            codes << enCours.at(i)->Code;
        codes << Code;
        throw ECalculCirculaire(
            u"Référence circulaire entre les champs de calcul : %1"_s.arg(codes.join(u" → "_s)));
    }
    if (Forcer) {
        FResultatValide = false;
        FTente = false;
    }
    if (!FResultatValide && !Formule.isEmpty() && enCours.isEmpty() && !OperandesEnPreparation())
        CalculerOperandes();
    // A field of a cycle (found by the look-ahead, or met before since its result was forgotten) is
    // not computed again: that would only meet the cycle once more, at a cost that grows with it.
    const bool enCycle = FTente && !FResultatValide && Valeur == u"#CYCLE"_s;
    if (FResultatValide) {
        SetEnDecimal(double(FResultat) / 10000.0);
    } else if (!Formule.isEmpty() && !enCycle) {
        if (enCours.size() >= kProfondeurCalculs)
            throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                                    u"Champs de calcul imbriqués sur plus de %1 niveaux à partir de \"%2\""_s
                                        .arg(kProfondeurCalculs)
                                        .arg(enCours.first()->Code));
        enCours.append(this);
        const auto retirer = qScopeGuard([&enCours] { enCours.removeLast(); });
        FTente = true;
        try {
            FCalculateur->SetFormule(Formule);
            const double resultat = FCalculateur->Calculer(QString());
            double valeur = resultat;
            if (TypeCalcul == tcSomme || TypeCalcul == tcDifference) {
                const double actuelle = Valeur.isEmpty() ? 0 : EnDecimal();
                valeur = TypeCalcul == tcSomme ? actuelle + resultat : actuelle - resultat;
            }
            FResultat = DixMilliemes(valeur);
            SetEnDecimal(valeur);
            FResultatValide = true;
        } catch (const EZeroDivide &) {
            SetEnChaine(u"#DPZ"_s);
        } catch (const ECalculCirculaire &e) {
            QELLog::Signaler(u"Calcul de \"%1\" impossible (%2)"_s.arg(Code, e.Message()));
            SetEnChaine(u"#CYCLE"_s);
        } catch (const std::exception &e) {
            // A failed calculation shows its marker in the field and is logged; the run goes on.
            QELLog::Signaler(u"Calcul de \"%1\" impossible (%2)"_s.arg(Code, QString::fromUtf8(e.what())));
            SetEnChaine(u"#CALCUL"_s);
        }
    }
    if (SurCalculer)
        SurCalculer(this);
}

void TCCalcul::CalculerOperandes()
{
    // The calculated operands still to compute: those the computation would compute on its way.
    const auto aCalculer = [](const TCCalcul &Champ) {
        QList<TCCalcul *> liste;
        if (!Champ.ListeComposants)
            return liste;
        for (const QString &code : Operandes(Champ.Formule))
            if (auto *calcul = dynamic_cast<TCCalcul *>(Champ.ListeComposants->Champ(code));
                calcul && !calcul->FResultatValide && !calcul->FTente && !calcul->Formule.isEmpty())
                liste << calcul;
        return liste;
    };
    struct TEtape
    {
        TCCalcul *Champ;
        QList<TCCalcul *> Operandes;
        qsizetype Suivant = 0;
    };
    bool &enPreparation = OperandesEnPreparation();
    enPreparation = true;
    const auto fin = qScopeGuard([&enPreparation] { enPreparation = false; });
    QSet<const TCCalcul *> vus{this};
    QList<TEtape> pile{{this, aCalculer(*this)}};
    while (!pile.isEmpty()) {
        TEtape &haut = pile.last();
        if (haut.Suivant < haut.Operandes.size()) {
            TCCalcul *operande = haut.Operandes.at(haut.Suivant++);
            if (!vus.contains(operande)) {
                vus.insert(operande);
                pile.append({operande, aCalculer(*operande)});
                continue;
            }
            // Met again: computed already, or a field of the path, which closes a cycle. The cycle
            // is found here once, and its fields all take its error, rather than each computation
            // meeting it again through nested computations.
            qsizetype debut = pile.size() - 1;
            while (debut >= 0 && pile.at(debut).Champ != operande)
                --debut;
            if (debut < 0 || operande->FTente)
                continue;
            QStringList codes;
            for (qsizetype i = debut; i < pile.size(); ++i)
                codes << pile.at(i).Champ->Code;
            codes << operande->Code;
            const ECalculCirculaire erreur(
                u"Référence circulaire entre les champs de calcul : %1"_s.arg(codes.join(u" → "_s)));
            QELLog::Signaler(u"Calcul de \"%1\" impossible (%2)"_s.arg(operande->Code, erreur.Message()));
            for (qsizetype i = debut; i < pile.size(); ++i) {
                TCCalcul *champ = pile.at(i).Champ;
                champ->FTente = true;
                champ->SetEnChaine(u"#CYCLE"_s);
            }
            continue;
        }
        TCCalcul *champ = haut.Champ;
        pile.removeLast();
        if (champ != this && !champ->FResultatValide && !champ->FTente)
            champ->Calculer(false);
    }
}

namespace {

// A code as the check compares it: upper-case and without blanks nor control characters, which the
// evaluator may drop.
QString CodeCompare(const QString &Code)
{
    QString code = Code.toUpper();
    code.removeIf([](QChar c) { return c.unicode() < 33; });
    return code.left(128);
}

// Every text between brackets in a formula: each operand the evaluator can hand to the calculated
// field, and more (a bracketed text in a string or in a branch never taken counts too), so that no
// cycle escapes the check. "#22" and "#23" are the evaluator's own spelling of the brackets.
QStringList Operandes(QString Formule)
{
    Formule.replace(u"#22"_s, u"["_s);
    Formule.replace(u"#23"_s, u"]"_s);
    static const QRegularExpression operande(u"\\[([^\\[\\]]*)\\]"_s);
    QStringList codes;
    for (const QRegularExpressionMatch &m : operande.globalMatch(Formule))
        codes << CodeCompare(m.captured(1));
    return codes;
}

// The calculated fields of a list whose code is that one, compared as above: every one that the
// list's lookup could give.
QList<const TCCalcul *> CalculsDuCode(const TListeComposants *Liste, const QString &Code)
{
    QList<const TCCalcul *> calculs;
    if (Liste)
        for (TCComposant *composant : Liste->Elements())
            if (const auto *calcul = dynamic_cast<const TCCalcul *>(composant);
                calcul && CodeCompare(calcul->Code) == Code)
                calculs << calcul;
    return calculs;
}

// Depth-first from one field's operands; Chemin holds the codes from the start to Champ.
bool Rejoint(const TCCalcul &Depart, const TCCalcul &Champ, const QString &Formule, QStringList &Chemin,
             QSet<const TCCalcul *> &Vus)
{
    for (const QString &code : Operandes(Formule))
        for (const TCCalcul *calcul : CalculsDuCode(Champ.ListeComposants, code)) {
            if (calcul == &Depart) {
                Chemin << calcul->Code;
                return true;
            }
            if (Vus.contains(calcul))
                continue;
            Vus.insert(calcul);
            Chemin << calcul->Code;
            if (Rejoint(Depart, *calcul, calcul->Formule, Chemin, Vus))
                return true;
            Chemin.removeLast();
        }
    return false;
}

} // namespace

QStringList CycleDeCalcul(const TCCalcul &Champ, const QString &Formule)
{
    QStringList chemin{Champ.Code};
    QSet<const TCCalcul *> vus;
    return Rejoint(Champ, Champ, Formule, chemin, vus) ? chemin : QStringList();
}

void TCCalcul::FixerResultat(double Nombre)
{
    FResultat = DixMilliemes(Nombre);
    SetEnDecimal(Nombre);
    FResultatValide = true;
}

TCCalculDyna::TCCalculDyna()
{
    OperandeObligatoire = false;
}

void TCCalculDyna::Fusion()
{
    FResultatValide = false;
    FTente = false;
    try {
        TField &champ = ChampSource(Donnees, CleDeFusion(), ChampFusion);
        QString formule = champ.AsString();
        while (formule.endsWith(QChar(0)))
            formule.chop(1);
        formule = formule.toUpper();
        if (formule == u"#CHAMP_DESTINATION"_s)
            formule = Donnees->FieldByName(ChampDeReponse())->AsString().toUpper();
        Formule = formule;
    } catch (const Exception &e) {
        QELLog::Signaler(u"Fusion de la rubrique \"%1\" impossible (%2)"_s.arg(Code, e.Message()));
        Formule.clear();
        Caption = u"#CHAMP"_s;
    }
}

void TCCalculDyna::Evaluer()
{
    Fusion();
    Calculer(false);
}

void TCCalculDyna::MAJDonnees()
{
    EcrireChamp(Donnees, CleDeFusion(), ChampDeReponse(), Valeur);
}
