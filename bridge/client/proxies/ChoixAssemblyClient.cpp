/*
 * Builds the three candidate paths, settles on one of them and hands it to the bridge. Initialiser
 * gathers the program path, the switch and the program name. Choisir does the deciding and reaches
 * the disk only through Existe, so its rules can run without real files. The chosen path stays in
 * its Windows form throughout and is mapped only for the existence test.
 */
#include "bridge/client/proxies/ChoixAssemblyClient.h"

#include "base/QELParametre.h"
#include "base/QELSysteme.h"
#include "platform/dotnet/Right.h"

#include <QFileInfo>
#include <atomic>

using namespace Qt::StringLiterals;

QString ChoixAssemblyClient::CheminC(const QString &RepProgramme)
{
    return RepProgramme + u"\\VeyClientCOM\\Fendral\\QELVeyClientCOM.dll"_s;
}

QString ChoixAssemblyClient::CheminP(const QString &RepProgramme)
{
    return RepProgramme + u"\\VeyClientCOM\\Ombrelys\\QELVeyClientCOM.dll"_s;
}

QString ChoixAssemblyClient::CheminD(const QString &RepProgramme)
{
    return RepProgramme + u"\\VeyClientCOM\\QELVeyClientCOM.dll"_s;
}

QString ChoixAssemblyClient::Choisir(const QString &RepProgramme, const QString &Forcage,
                                     const QString &NomProgramme,
                                     const std::function<bool(const QString &)> &Existe)
{
    const QString c = CheminC(RepProgramme);
    const QString p = CheminP(RepProgramme);
    const QString d = CheminD(RepProgramme);
    if (Forcage == u"C" && Existe(c))
        return c;
    if (Forcage == u"P" && Existe(p))
        return p;
    if (Forcage == u"D" && Existe(d))
        return d;
    // "PymCompta" becomes "pymcompta.exe", so it tries C then D and never P.
    QString nom = NomProgramme.toLower();
    if (!nom.endsWith(u".exe"))
        nom += u".exe"_s;
    QStringList ordre;
    if (nom == u"pymcompta.exe")
        ordre = {c, d};
    else if (nom == u"rirorur.exe")
        ordre = {p, d};
    else
        ordre = {c, p, d};
    for (const QString &chemin : std::as_const(ordre))
        if (Existe(chemin))
            return chemin;
    return {};
}

void ChoixAssemblyClient::Initialiser()
{
    // exchange returns the earlier value, so among simultaneous callers just one goes on. The flag
    // is set before the work: an exception below is not followed by a second attempt on a later
    // call.
    static std::atomic<bool> fait{false};
    if (fait.exchange(true))
        return;
    TRight::CheckVersion(u"NET.QELVeyClientCOM"_s, u"2.0.31"_s);
    const QFileInfo programme(QELSysteme::ObtenirCheminExecutable());
    const QString choix =
        Choisir(programme.absolutePath(), QELParametre::Lire(u"/FORCE_CHOIX_MODULE"_s, u'=', u' '),
                programme.fileName(),
                [](const QString &Chemin) { return QFileInfo::exists(TMiddle::CheminLocal(Chemin)); });
    if (!choix.isEmpty())
        TMiddle::AddAssembly(choix);
}
