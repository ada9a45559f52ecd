#include "model/entities/ListeDeclarationModifContrat.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDateValeur)
QEL_DEFINIR_ENTITE(TListeDeclarationModifContrat)

TDateValeur::TDateValeur(TDateTime D, const QString &V, const TSurModification &E)
    : FDate(D)
    , FValeur(V)
{
    OnSetModifie = E;
}

void TDateValeur::SetEstModifie(bool Value)
{
    TEntiteBase::SetEstModifie(Value);
    if (EstModifie() && OnSetModifie)
        OnSetModifie(this);
}

namespace {

bool EstEchappable(QChar c)
{
    return c == u';' || c == u'=' || c == u'\\';
}

// Whether the "\" at i opens an escape.
bool EstEchappement(const QString &texte, qsizetype i)
{
    return texte.at(i) == u'\\' && i + 1 < texte.size() && EstEchappable(texte.at(i + 1));
}

QString Echapper(const QString &valeur)
{
    QString texte;
    texte.reserve(valeur.size());
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        const QChar c = valeur.at(i);
        if (c == u';' || c == u'=')
            texte += u'\\';
        // A "\" is doubled only where it would otherwise read as an escape, the end of the value
        // included (a separator follows it there): other texts are written as they are.
        else if (c == u'\\' && (i + 1 == valeur.size() || EstEchappable(valeur.at(i + 1))))
            texte += u'\\';
        texte += c;
    }
    return texte;
}

QString Desechapper(const QString &texte)
{
    QString valeur;
    valeur.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (EstEchappement(texte, i))
            ++i;
        valeur += texte.at(i);
    }
    return valeur;
}

// The position of the first Separateur from Depuis that is not escaped; -1 when none.
qsizetype ChercherSeparateur(const QString &texte, QChar separateur, qsizetype depuis)
{
    for (qsizetype i = depuis; i < texte.size(); ++i) {
        if (EstEchappement(texte, i))
            ++i;
        else if (texte.at(i) == separateur)
            return i;
    }
    return -1;
}

// Blanks and control characters at the end dropped, as at the end of an entry.
QString SansBlancsFinaux(const QString &texte)
{
    qsizetype fin = texte.size();
    while (fin > 0 && texte.at(fin - 1).unicode() <= 32)
        --fin;
    return texte.left(fin);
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
        qsizetype fin = ChercherSeparateur(texte, u';', debut);
        if (fin < 0)
            fin = texte.size();
        const QString entree = texte.mid(debut, fin - debut);
        debut = fin + 1;

        const qsizetype egal = ChercherSeparateur(entree, u'=', 0);
        const QString gauche = Desechapper(egal < 0 ? entree : entree.left(egal));
        const QString droite = egal < 0 ? QString() : Desechapper(entree.mid(egal + 1));
        const TDateTime date = StrDsnToDate(gauche);
        const QString valeur = EstTexteLibre() ? droite : ConvertirDateEnTexte(StrDsnToDate(droite));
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
        const QString valeur = SansBlancsFinaux(
            EstTexteLibre() ? item->Valeur()
                            : DateToStrDsn(FormatDsnDate, ConvertirTexteEnDate(item->Valeur(), false)));
        // A value keeps its "=" even without date, so that it reads back as a value.
        const QString entree = valeur.isEmpty() ? date : date + u'=' + Echapper(valeur);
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
