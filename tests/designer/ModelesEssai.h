#pragma once

// Templates for the designer's tests, written from their text descriptions into the test's folder,
// and what they print.
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"
#include "tools/modele/Description.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace ModelesEssai {

// "fond": a page background that needs no data; "liste": the demo's banded list.
inline QStringList Description(const QString &Nom)
{
    if (Nom == QStringLiteral("liste")) {
        QFile f(CheminEssai("SOURCE_DIR") + QStringLiteral("/tools/modele/demo/liste.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split(u'\n');
    }
    return {
        QStringLiteral("entete acces=0 titre=\"Fiche\" auteur=\"Essai\""),
        QStringLiteral("bande type=0 x=0 y=0 l=748 h=1078"),
        QStringLiteral("label x=40 y=30 l=400 h=32 texte=\"Fiche de paie\" police=\"Liberation Sans\" "
                       "taille=18 style=B"),
        QStringLiteral("forme x=40 y=80 l=668 h=200 forme=1 contour=2"),
        QStringLiteral("label x=60 y=100 l=300 h=20 texte=\"Salarié : Claire Martin\" police=\"Liberation "
                       "Sans\" taille=10"),
        QStringLiteral(
            "label x=60 y=130 l=300 h=20 texte=\"Net à payer\" police=\"Liberation Sans\" taille=10"),
    };
}

// The template written under the test's folder; its path.
inline QString Ecrire(const QString &Nom, const QString &Fichier = QString())
{
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader header;
    DescriptionModele::Construire(Description(Nom), header, bandes, composants);
    const QString chemin =
        TestSupport::ProcessFolder() + u'/' + (Fichier.isEmpty() ? Nom + QStringLiteral(".mqt") : Fichier);
    EnregistrerModele(chemin, header, bandes, {});
    LibererModele(bandes, composants);
    return chemin;
}

inline QByteArray Octets(const QString &Fichier)
{
    QFile f(Fichier);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Fichier);
    return f.readAll();
}

// The template's page as the engine's preview device draws it (bands, then elements, fields as
// stored), as a picture per page.
inline QList<QImage> PagesImprimees(const QString &Fichier)
{
    TListeBandes bandes;
    TListeComposants composants;
    const TEnregHeader header = ChargerFichierEtat(Fichier, bandes, QString(), composants);
    Peripheriques::DebuterImpression(
        TDestinationImpression::diPrevu,
        header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait, header.NomEtat);
    for (TCComposant *bande : bandes.Elements())
        bande->Imprime(TDestinationImpression::diPrevu);
    for (TCComposant *composant : composants.Elements())
        composant->Imprime(TDestinationImpression::diPrevu);
    Peripheriques::TerminerImpression(TDestinationImpression::diPrevu);
    LibererModele(bandes, composants);
    QList<QImage> pages;
    for (int i = 1; i <= Peripheriques::Apercu().PageCount(); ++i)
        pages << Peripheriques::Apercu().ImagePage(i);
    EXPECT_FALSE(pages.isEmpty());
    return pages;
}

} // namespace ModelesEssai
