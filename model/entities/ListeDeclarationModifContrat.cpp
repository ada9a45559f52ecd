#include "model/entities/ListeDeclarationModifContrat.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDateValeur)
QEL_DEFINIR_ENTITE(TListeDeclarationModifContrat)

TDateValeur::TDateValeur(TDateTime D, const QString &V, const TSurModification &E)
    : FDate(D)
    , FValeur(V)
{
    VerifierValeur(V);
    OnSetModifie = E;
}

void TDateValeur::VerifierValeur(const QString &Valeur)
{
    if (Valeur.contains(u';'))
        throw EConvertError(
            u"La valeur \"%1\" ne peut pas contenir de point-virgule (;) : il sépare les valeurs datées."_s
                .arg(Valeur));
}

void TDateValeur::SetEstModifie(bool Value)
{
    TEntiteBase::SetEstModifie(Value);
    if (EstModifie() && OnSetModifie)
        OnSetModifie(this);
}

namespace {

// Blanks and control characters at the end dropped, as at the end of an entry.
QString SansBlancsFinaux(const QString &texte)
{
    qsizetype fin = texte.size();
    while (fin > 0 && texte.at(fin - 1).unicode() <= 32)
        --fin;
    return texte.left(fin);
}

// A DSN date text: eight digits.
bool EstDateDsn(const QString &Texte)
{
    if (Texte.size() != 8)
        return false;
    for (const QChar c : Texte)
        if (!c.isDigit())
            return false;
    return true;
}

// The value an entry's text stands for: a DSN date in the short date format; any other text (a code,
// a workplace, an amount of a rubric of another kind) as it stands, rather than lost.
QString ValeurDepuisTexte(const QString &Texte)
{
    if (!EstDateDsn(Texte))
        return Texte;
    try {
        return ConvertirDateEnTexte(StrDsnToDate(Texte));
    } catch (const Exception &) {
        return Texte;
    }
}

// The entry's text of a value: a date as a DSN date text, any other value as it stands.
QString ValeurVersTexte(const QString &Valeur)
{
    const TDateTime date = ConvertirTexteEnDate(Valeur, false);
    return date != 0 ? DateToStrDsn(FormatDsnDate, date) : Valeur;
}

} // namespace

TListeDeclarationModifContrat::TListeDateValeurs *TListeDeclarationModifContrat::DictionnaireDateValeurs()
{
    if (FDictionnaire.Liste)
        return FDictionnaire.Liste.get();

    auto liste = std::make_unique<TListeDateValeurs>(true);
    const QString &texte = DateValeurs();
    const auto surModification = [this](TDateValeur *Sender) { SurDateValeurModifiee(Sender); };
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = texte.indexOf(u';', debut);
        if (fin < 0)
            fin = texte.size();
        const QString entree = texte.mid(debut, fin - debut);
        debut = fin + 1;

        const qsizetype egal = entree.indexOf(u'=');
        const QString gauche = egal < 0 ? entree : entree.left(egal);
        const QString droite = egal < 0 ? QString() : entree.mid(egal + 1);
        const TDateTime date = StrDsnToDate(gauche);
        const QString valeur = EstTexteLibre() ? droite : ValeurDepuisTexte(droite);
        liste->Add(new TDateValeur(date, valeur, surModification));
    }
    // Only now: building the list is no change of it.
    liste->OnNotify = [this](TDateValeur *Item, TCollectionNotification Action) {
        NotifierDictionnaire(Item, Action);
    };
    FDictionnaire.Liste = std::move(liste);
    return FDictionnaire.Liste.get();
}

void TListeDeclarationModifContrat::AffecterTexteDateValeurs(const QString &Texte, bool LibererListe)
{
    if (Texte == FDateValeurs)
        return;
    FDateValeurs = Texte;
    if (LibererListe)
        FDictionnaire.Liberer();
    SetEstModifie(true);
}

QString TListeDeclarationModifContrat::ConstruireTexteDateValeurs()
{
    QStringList entrees;
    for (const TDateValeur *item : *DictionnaireDateValeurs()) {
        const QString date = DateToStrDsn(FormatDsnDate, item->Date());
        const QString valeur =
            SansBlancsFinaux(EstTexteLibre() ? item->Valeur() : ValeurVersTexte(item->Valeur()));
        // A value keeps its "=" even without date, so that it reads back as a value.
        const QString entree = valeur.isEmpty() ? date : date + u'=' + valeur;
        if (!entree.isEmpty())
            entrees.append(entree);
    }
    return entrees.join(u';');
}

void TListeDeclarationModifContrat::NotifierDictionnaire(TDateValeur *Item, TCollectionNotification Action)
{
    if (Action == cnAdded)
        Item->OnSetModifie = [this](TDateValeur *Sender) { SurDateValeurModifiee(Sender); };
    else
        Item->OnSetModifie = nullptr;
    AffecterTexteDateValeurs(ConstruireTexteDateValeurs(), false);
}

void TListeDeclarationModifContrat::SurDateValeurModifiee(TDateValeur *)
{
    AffecterTexteDateValeurs(ConstruireTexteDateValeurs(), false);
}

std::unique_ptr<TListeDeclarationModifContrat> TListeDeclarationModifContrat::Cloner() const
{
    auto copie = std::make_unique<TListeDeclarationModifContrat>();
    copie->SetRubrique(Rubrique());
    copie->SetDeclarationContratId(DeclarationContratId());
    copie->SetDateProfondeurRecalcul(DateProfondeurRecalcul());
    copie->SetDateValeurs(DateValeurs());
    return copie;
}
