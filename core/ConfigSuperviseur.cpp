/*
 * Finds the installation's folders, either from a configuration file or from the program's path,
 * and holds them in a single object for the process. GetConfigSuperviseur builds that object on
 * demand, and its constructor picks the source, fills the fields and refuses an incomplete result.
 */
#include "core/ConfigSuperviseur.h"

#include "base/Exception.h"
#include "base/FichierConfig.h"
#include "base/PrivateTemp.h"
#include "core/ParamLancement.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Hands out a reference to the owning pointer itself, so that creation and release act on the same
// one.
std::unique_ptr<TConfigSuperviseur> &Instance()
{
    static std::unique_ptr<TConfigSuperviseur> instance;
    return instance;
}

QString AvecDelimiteur(const QString &Dossier)
{
    return Dossier.endsWith(u'/') || Dossier.endsWith(u'\\') ? Dossier : Dossier + u'/';
}

} // namespace

TConfigSuperviseur::TConfigSuperviseur()
{
    QString fichier = TParamLancement::GetFichierConfig();
    if (fichier.isEmpty() && QFileInfo::exists(u"QELPaieSuperviseur.Config"_s))
        fichier = u"QELPaieSuperviseur.Config"_s;
    if (!fichier.isEmpty()) {
        // Once a file is chosen it is the only source: a key it lacks is reported below, not
        // filled in from the program's path.
        const TFichierConfig config(fichier);
        FRepBMP = config.GetValeur(u"REPBMP"_s);
        FRepEtat = config.GetValeur(u"REPETAT"_s);
        FRepCommun = config.GetValeur(u"REPCOMMUN"_s);
        FRepExe = config.GetValeur(u"REPEXE"_s);
        FRepDsn = config.GetValeur(u"REPDSN"_s);
    } else {
        DeriverDossiers(TParamLancement::GetChemin(), FRepBMP, FRepEtat, FRepCommun, FRepExe);
    }
    QString manquants;
    // The loop gathers every empty folder before raising, so one message lists them all. REPDSN is
    // left out because it may stay empty.
    for (const auto &[cle, valeur] : {std::pair{u"REPBMP"_s, &FRepBMP},
                                      {u"REPETAT"_s, &FRepEtat},
                                      {u"REPCOMMUN"_s, &FRepCommun},
                                      {u"REPEXE"_s, &FRepExe}})
        if (valeur->isEmpty())
            manquants += u"  - "_s + cle + u"\r\n"_s;
    if (!manquants.isEmpty())
        throw Exception(u"%1 Il manque des informations dans QELPaieSuperviseur.config: %2 %3"_s.arg(
            u"\r\n"_s, u"\r\n"_s, manquants));
}

void TConfigSuperviseur::DeriverDossiers(const QString &CheminProgramme, QString &RepBMP, QString &RepEtat,
                                         QString &RepCommun, QString &RepExe)
{
    // The parent of the program's folder, by its text: the folders need not exist yet.
    const QString p = AvecDelimiteur(QFileInfo(QFileInfo(CheminProgramme).absolutePath()).path());
    // For "/opt/paie/bin/prog", p is "/opt/paie/" and this gives "/opt/paie/Etats/BMP".
    RepBMP = p + u"Etats/BMP"_s;
    RepEtat = p + u"Etats/Paie"_s;
    RepCommun = p + u"Commun"_s;
    RepExe = p + u"exe"_s;
}

QString TConfigSuperviseur::RepCommunBase() const
{
    return AvecDelimiteur(FRepCommun) + u"base"_s;
}

QString TConfigSuperviseur::RepertoireTempQELPaie()
{
    // Under the private per-user folder, not the shared system one: report and control files hold
    // payroll data.
    const QString dossier = AvecDelimiteur(PrivateTemp::Folder()) + u"QELPaie/"_s;
    // The path is returned whether or not mkdir creates the folder; mkdir also returns false when
    // it already exists.
    QDir().mkdir(dossier);
    return dossier;
}

TConfigSuperviseur *GetConfigSuperviseur()
{
    if (!Instance())
        Instance() = std::make_unique<TConfigSuperviseur>();
    // The object stays owned here: callers must not delete the pointer, nor keep it past
    // LibererConfigSuperviseur.
    return Instance().get();
}

void LibererConfigSuperviseur()
{
    Instance().reset();
}
