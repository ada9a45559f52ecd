#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

// The small XML object model the return-report readers walk: elements with their attributes, their
// own text and their children, built in one pass by QXmlStreamReader. A return report is outside
// input: a document carrying a DTD (and so any entity declaration) is refused before anything is
// read, so that no entity is expanded or fetched; nesting is bounded.
class TNoeudXml
{
public:
    QString Nom;
    QList<QPair<QString, QString>> Attributs;
    QString Texte; // the character data directly inside the element
    std::vector<std::unique_ptr<TNoeudXml>> Enfants;

    // The attribute's text; `present` says whether the element has it.
    QString Attribut(const QString &nom, bool *present = nullptr) const;
    // The first direct child of that name, or nullptr.
    const TNoeudXml *Enfant(const QString &nom) const;
    // Every direct child of that name, in order.
    QList<const TNoeudXml *> EnfantsNommes(const QString &nom) const;
    // The first descendant of that name in document order (the element itself excluded), or nullptr.
    const TNoeudXml *Premier(const QString &nom) const;
    // Every descendant of that name in document order (the element itself excluded).
    QList<const TNoeudXml *> Descendants(const QString &nom) const;
    // The text of the element and of all its descendants, in document order.
    QString TexteComplet() const;
};

namespace ModeleXml {

// Deepest nesting accepted; deeper documents are refused as unreadable.
constexpr int ProfondeurMax = 256;

// The document's root element, or nullptr when the bytes are not well-formed XML, carry a DTD or
// nest too deep. Bytes follow their encoding declaration (UTF-8 by default); text is already decoded.
std::unique_ptr<TNoeudXml> Charger(const QByteArray &octets);
std::unique_ptr<TNoeudXml> Charger(const QString &texte);

} // namespace ModeleXml
