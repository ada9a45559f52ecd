#pragma once

#include <QImage>
#include <QString>

#include <map>
#include <memory>

// The caption-to-glyph registry of the themed buttons: a button captioned "&Annuler" finds the
// glyph registered under "annuler". One instance serves the program (ReferentielImage()); the theme
// module fills it each time a style is applied.
class TReferentielImage
{
public:
    TReferentielImage() = default;
    TReferentielImage(const TReferentielImage &) = delete;
    TReferentielImage &operator=(const TReferentielImage &) = delete;
    ~TReferentielImage();

    // Frees every glyph and empties the registry.
    void Vider();
    // Loads the picture named NomRessource from the program's resources (":/" prefixed or not)
    // and registers it under Libelle. A missing resource raises, so that a faulty table shows.
    void Ajouter(const QString &Libelle, const QString &NomRessource);
    // Registers Image under Libelle; the registry keeps its own copy. A caption already present
    // keeps its first glyph.
    void Ajouter(const QString &Libelle, const QImage &Image);
    // The glyph of a caption: lower case, every "&" and "." removed; null when none. The pointer
    // stays valid until the registry is emptied.
    const QImage *TrouverImage(const QString &Libelle) const;
    int Count() const;

private:
    // Sorted and compared without regard to case, as the captions are looked up.
    std::map<QString, std::unique_ptr<QImage>> FImages;
};

// The program's registry, created on first use.
TReferentielImage &ReferentielImage();
