/*
 * Builds an element tree from XML in one forward pass and offers lookups by name over it. Both
 * Charger overloads hand their reader to Lire, which returns a complete tree or nullptr, never a
 * partial one. Each parent owns its children, so the plain pointers the lookups return are valid
 * only as long as the tree lives.
 */
#include "dsn/retours/ModeleXml.h"

#include <QXmlStreamReader>

namespace {

void Collecter(const TNoeudXml &Noeud, const QString &nom, QList<const TNoeudXml *> &liste, bool premierSeul)
{
    for (const auto &e : Noeud.Enfants) {
        // Tested before each sibling, so one match stops the loops at every level of the
        // recursion. It relies on the caller passing an empty list.
        if (premierSeul && !liste.isEmpty())
            return;
        // Adding an element before going into it gives document order: in <a><b><c/></b><c/></a>,
        // the c inside b comes first.
        if (e->Nom == nom)
            liste << e.get();
        Collecter(*e, nom, liste, premierSeul);
    }
}

std::unique_ptr<TNoeudXml> Lire(QXmlStreamReader &lecteur)
{
    std::unique_ptr<TNoeudXml> racine;
    // The open elements, outermost first; these pointers own nothing.
    std::vector<TNoeudXml *> pile;
    while (!lecteur.atEnd()) {
        switch (lecteur.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // No DTD, no entity left unresolved: nothing of the document may name another source.
            return nullptr;
        case QXmlStreamReader::StartElement: {
            // With 256 elements open, the next one is refused. This also bounds the recursion of
            // Collecter and TexteComplet.
            if (int(pile.size()) >= ModeleXml::ProfondeurMax)
                return nullptr;
            auto noeud = std::make_unique<TNoeudXml>();
            noeud->Nom = lecteur.name().toString();
            // Attributes keep their namespace prefix while element names lose it: <n:a x:b="1"> is
            // stored as "a" with "x:b".
            for (const QXmlStreamAttribute &a : lecteur.attributes())
                noeud->Attributs.append({a.qualifiedName().toString(), a.value().toString()});
            // Taken before the move empties noeud; the element itself stays at the same address.
            TNoeudXml *brut = noeud.get();
            if (pile.empty()) {
                if (racine)
                    return nullptr;
                racine = std::move(noeud);
            } else {
                pile.back()->Enfants.push_back(std::move(noeud));
            }
            pile.push_back(brut);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!pile.empty())
                pile.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Appends because text may come in pieces: <a>x<b/>y</a> gives "xy" for a.
            if (!pile.empty())
                pile.back()->Texte += lecteur.text();
            break;
        default:
            break;
        }
    }
    if (lecteur.hasError() || !racine)
        return nullptr;
    return racine;
}

} // namespace

QString TNoeudXml::Attribut(const QString &nom, bool *present) const
{
    for (const auto &a : Attributs) {
        if (a.first == nom) {
            if (present)
                *present = true;
            return a.second;
        }
    }
    // A missing attribute and an empty one both return empty text; only this flag tells them
    // apart.
    if (present)
        *present = false;
    return {};
}

const TNoeudXml *TNoeudXml::Enfant(const QString &nom) const
{
    for (const auto &e : Enfants)
        if (e->Nom == nom)
            return e.get();
    return nullptr;
}

QList<const TNoeudXml *> TNoeudXml::EnfantsNommes(const QString &nom) const
{
    QList<const TNoeudXml *> liste;
    for (const auto &e : Enfants)
        if (e->Nom == nom)
            liste << e.get();
    return liste;
}

const TNoeudXml *TNoeudXml::Premier(const QString &nom) const
{
    QList<const TNoeudXml *> liste;
    Collecter(*this, nom, liste, true);
    return liste.isEmpty() ? nullptr : liste.first();
}

QList<const TNoeudXml *> TNoeudXml::Descendants(const QString &nom) const
{
    QList<const TNoeudXml *> liste;
    Collecter(*this, nom, liste, false);
    return liste;
}

QString TNoeudXml::TexteComplet() const
{
    // Mixed content keeps its order only roughly (own text first); reports hold text in leaves.
    QString texte = Texte;
    // For example, <a>x<b>y</b>z</a> gives "xzy".
    for (const auto &e : Enfants)
        texte += e->TexteComplet();
    return texte;
}

namespace ModeleXml {

std::unique_ptr<TNoeudXml> Charger(const QByteArray &octets)
{
    QXmlStreamReader lecteur(octets);
    return Lire(lecteur);
}

std::unique_ptr<TNoeudXml> Charger(const QString &texte)
{
    QXmlStreamReader lecteur(texte);
    return Lire(lecteur);
}

} // namespace ModeleXml
