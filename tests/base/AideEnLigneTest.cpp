// Online help: the index, the page chosen for a reference and the address handed to the browser,
// against a recording stand-in for the desktop's opener.
#include "base/AideEnLigne.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELSysteme.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString kUrl = u"https://aide.vimel-tursk.fr/AideProd/DSN/"_s;

class AideEnLigne : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FBin = PrivateTemp::Folder() + u"/bin"_s;
        QDir().mkpath(FBin);
        ASSERT_TRUE(TestSupport::EcrireProgramme(
            FBin + u"/xdg-open"_s, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/ouverts\"\n"));
        FProgrammes.Placer(FBin);
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType Type) {
            Messages.append(Texte);
            EXPECT_EQ(Type, mtInformation);
        });
    }
    void TearDown() override { Hooks::DefinirMessageOK(nullptr); }

    // A help folder whose index file is named Nom and holds Contenu.
    QString Dossier(const QString &Nom, const QByteArray &Contenu)
    {
        const QString dossier = PrivateTemp::Folder() + u"/aide"_s;
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier);
        QFile f(dossier + u'/' + Nom);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu);
        return dossier;
    }

    // The addresses opened so far, once Nombre of them have arrived (the opener runs detached).
    QStringList Ouverts(int Nombre)
    {
        QFile f(FBin + u"/ouverts"_s);
        QElapsedTimer attente;
        attente.start();
        QStringList lignes;
        while (attente.elapsed() < 10000) {
            if (f.open(QIODevice::ReadOnly)) {
                lignes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
                f.close();
            }
            if (lignes.size() >= Nombre)
                break;
            QThread::msleep(20);
        }
        return lignes;
    }

    QStringList Messages;

private:
    QString FBin;
    TestSupport::TProgrammesEnTete FProgrammes;
};

TEST_F(AideEnLigne, WithoutIndexNothingHappens)
{
    EXPECT_FALSE(TAideEnLigne::AideDisponible());
    EXPECT_EQ(TAideEnLigne::GetRepertoireAide(),
              QFileInfo(QELSysteme::ObtenirCheminExecutable()).absolutePath() + u"/Aide/DSN"_s);
    TAideEnLigne::AppelAide(u"FormDetailDsn"_s);
    TAideEnLigne::AppelAide(u"page.htm"_s);
    EXPECT_TRUE(Messages.isEmpty());

    // A missing index file raises and leaves the index empty.
    const QString vide = PrivateTemp::Folder() + u"/vide"_s;
    QDir().mkpath(vide);
    EXPECT_THROW(TAideEnLigne::ChargerFichierReference(vide), EFOpenError);
    EXPECT_EQ(TAideEnLigne::GetFichierReferenceCount(), 0);
    EXPECT_EQ(TAideEnLigne::GetRepertoireAide(), vide + u'/');
    TAideEnLigne::AppelAide(u"FormDetailDsn"_s);
    EXPECT_TRUE(Messages.isEmpty());

    // Only the page asked once an index is loaded reaches the browser.
    TAideEnLigne::ChargerFichierReference(Dossier(u"QELAide.cor"_s, "Default=accueil.htm\n"));
    TAideEnLigne::AppelAide(u"FormDetailDsn"_s);
    EXPECT_EQ(Ouverts(1), QStringList{kUrl + u"accueil.htm"_s});
}

TEST_F(AideEnLigne, PageOfTheReferenceElseDefault)
{
    // Name in another case, a byte-order mark and CR LF lines.
    const QString dossier =
        Dossier(u"qelaide.COR"_s,
                "\xEF\xBB\xBF"
                "FormDetailDsn=detail.htm\r\nDefault=accueil.htm\r\nFormEtab=\xC3\xA9tab lieu.htm\r\n");
    TAideEnLigne::ChargerFichierReference(dossier);
    EXPECT_EQ(TAideEnLigne::GetFichierReferenceCount(), 3);
    EXPECT_EQ(TAideEnLigne::GetRepertoireAide(), dossier + u'/');
    EXPECT_TRUE(TAideEnLigne::AideDisponible());
    EXPECT_EQ(TAideEnLigne::GetUrlAide(), kUrl);

    const struct
    {
        QString reference;
        QString adresse;
    } cas[] = {
        {u"FormDetailDsn"_s, kUrl + u"detail.htm"_s},      {u"formdetaildsn"_s, kUrl + u"detail.htm"_s},
        {u"Inconnue"_s, kUrl + u"accueil.htm"_s},          {u"FormEtab"_s, kUrl + u"%C3%A9tab%20lieu.htm"_s},
        {u"hors_index.htm"_s, kUrl + u"hors_index.htm"_s},
    };
    for (const auto &c : cas)
        TAideEnLigne::AppelAide(c.reference);
    const QStringList ouverts = Ouverts(int(std::size(cas)));
    ASSERT_EQ(ouverts.size(), qsizetype(std::size(cas)));
    // Detached openers may finish in any order.
    for (const auto &c : cas)
        EXPECT_TRUE(ouverts.contains(c.adresse)) << c.adresse.toStdString();
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(AideEnLigne, NoPageSaysSo)
{
    TAideEnLigne::ChargerFichierReference(Dossier(u"QELAide.cor"_s, "FormDetailDsn=detail.htm\n"));
    TAideEnLigne::AppelAide(u"Inconnue"_s);
    EXPECT_EQ(Messages, QStringList{u"Aucune rubrique d'aide n'est associée à cette fenêtre !"_s});
    // Only the page asked afterwards reaches the browser.
    TAideEnLigne::AppelAide(u"FormDetailDsn"_s);
    EXPECT_EQ(Ouverts(1), QStringList{kUrl + u"detail.htm"_s});
}

} // namespace
