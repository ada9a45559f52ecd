#include "base/Vorlesk.h"

#include "base/MotDePasse.h"
#include "base/QELExecuter.h"
#include "base/QELFichier.h"
#include "base/QELRegistre.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

const QString CleVorlesk = u"SOFTWARE\\QELSuite\\QELVorlesk"_s;

// Set by LireRepertoireInstallationVorlesk.
QString RepertoireInstallation;

} // namespace

bool LireRepertoireInstallationVorlesk()
{
    // A client removed since the last reading is forgotten, so that no stale folder is run.
    RepertoireInstallation = QELRegistre::Lire(HKEY_CURRENT_USER, CleVorlesk, u"RepInstall"_s);
    return !RepertoireInstallation.isEmpty();
}

int NumeroSessionVorlesk()
{
    bool ok = false;
    const int session = QELRegistre::Lire(HKEY_CURRENT_USER, CleVorlesk, u"Session"_s).trimmed().toInt(&ok);
    return ok && session < INT_MAX ? session + 1 : 1;
}

bool CertifierFichierVorlesk(const QString &Fichier, const QString &MotDePasse,
                             const QString &MotDePasseDefaut)
{
    const QFileInfo pdf(Fichier);
    const auto echec = [&] {
        return EGestionQELVorlesk(
            u"QELVorlesk : erreur lors de la procédure de certification du fichier \"%1\""_s.arg(
                pdf.fileName()));
    };
    // Without the install folder there is no client to run (and no file to leave behind).
    if (RepertoireInstallation.isEmpty())
        throw echec();

    const QString motDePasse =
        MotDePasse.isEmpty() && !MotDePasseDefaut.isEmpty() ? MotDePasseDefaut : MotDePasse;
    // The scrambling only keeps the password out of plain sight: the file is the user's alone.
    QELFichier::EnregistrerLignes(QDir(pdf.absolutePath()).filePath(NomFichierMotDePasseVorlesk()),
                                  u"[MDPDOC]\r\nDOC_"_s + pdf.fileName() + u'=' +
                                      CrypterMotDePasse(motDePasse, CleMotDePasse(cmpDocumentSigne)),
                                  true);

    const QStringList arguments{u"-CHEMIN_REP="_s + Fichier,
                                u"-SESSION="_s + QString::number(NumeroSessionVorlesk()),
                                u"-FORCE_CERTIF=1"_s};
    const int code = QELExecuter::ExecDOS(QDir(RepertoireInstallation).filePath(NomProgrammeVorlesk()),
                                          arguments, false, SW_SHOWNORMAL);
    if (code != 2)
        throw echec();
    return true;
}
