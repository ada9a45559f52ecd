/*
 * Stores copies of pictures under lower-case captions in a map that owns them, loading them from
 * resources when asked, and finds them again from a button's caption whatever its case.
 */
#include "base/theme/ReferentielImage.h"

#include "base/QELException.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString Cle(const QString &Libelle)
{
    return Libelle.toLower();
}

} // namespace

TReferentielImage::~TReferentielImage()
{
    Vider();
}

void TReferentielImage::Vider()
{
    FImages.clear();
}

void TReferentielImage::Ajouter(const QString &Libelle, const QString &NomRessource)
{
    const QString chemin = NomRessource.startsWith(u':') ? NomRessource : u":/"_s + NomRessource;
    QImage image(chemin);
    if (image.isNull())
        throw EQELException(u"TReferentielImage.Ajouter()"_s,
                            u"La ressource image \"%1\" est introuvable"_s.arg(NomRessource));
    Ajouter(Libelle, image);
}

void TReferentielImage::Ajouter(const QString &Libelle, const QImage &Image)
{
    // try_emplace leaves an existing entry alone, so pointers already handed out for that caption
    // stay valid.
    FImages.try_emplace(Cle(Libelle), std::make_unique<QImage>(Image));
}

const QImage *TReferentielImage::TrouverImage(const QString &Libelle) const
{
    // Only the lookup strips "&" and ".": captions must be registered without them to be found.
    QString cle = Cle(Libelle);
    cle.remove(u'&');
    cle.remove(u'.');
    const auto it = FImages.find(cle);
    return it == FImages.end() ? nullptr : it->second.get();
}

int TReferentielImage::Count() const
{
    return int(FImages.size());
}

TReferentielImage &ReferentielImage()
{
    static TReferentielImage referentiel;
    return referentiel;
}
