/*
 * Builds paths for temporary files and keeps the arguments and folders in module variables that
 * Initialiser fills. The folder getters compute their value on the spot while a variable is empty,
 * so they also work before that call, whereas the argument list is then empty.
 */
#include "base/QelGestionFichier.h"

#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/QELSysteme.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace TQelGestionFichier {

namespace {

QStringList gArguments;
QString gRepertoireProgramme;
QString gRepertoireTemporaire;

} // namespace

void Initialiser(const QStringList &Arguments)
{
    // Cleared first so that a second call replaces the arguments instead of adding to them.
    gArguments.clear();
    for (const QString &argument : Arguments)
        gArguments.append(argument.toUpper());
    // The program's own path, not argv[0] which may be relative or a link; its case matters here.
    gRepertoireProgramme = QFileInfo(QELSysteme::ObtenirCheminExecutable()).absolutePath() + u'/';
    gRepertoireTemporaire = QELChemin::GetCheminTemp();
}

const QStringList &ListeArguments()
{
    return gArguments;
}

QString RepertoireProgramme()
{
    if (gRepertoireProgramme.isEmpty())
        return QFileInfo(QELSysteme::ObtenirCheminExecutable()).absolutePath() + u'/';
    return gRepertoireProgramme;
}

QString RepertoireTemporaire()
{
    if (gRepertoireTemporaire.isEmpty())
        return QELChemin::GetCheminTemp();
    return gRepertoireTemporaire;
}

QString CreerFichierTemporaire(const QStringList &Params, const QString &Ext, bool SupprimerSiExiste)
{
    if (Params.isEmpty())
        throw Exception(u"Le nom de fichier ne peut être vide"_s);
    // The parts "a b" and "c" with the extension "txt" give "a_b_c" and ".txt"; two blanks in a
    // row end up as a single "_".
    QString nom = Params.join(u'_');
    nom.replace(u' ', u'_');
    nom.replace(u'/', u'_');
    nom.replace(u"__"_s, u"_"_s);
    QString extension = Ext.trimmed();
    extension.replace(u'/', u'_');
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');

    const QString dossier = RepertoireTemporaire() + u'/';
    if (SupprimerSiExiste) {
        const QString chemin = dossier + nom + extension;
        if (QFileInfo::exists(chemin))
            QFile::remove(chemin);
        return chemin;
    }
    // The number goes before the extension: if "a_b_c(1).txt" exists, "a_b_c(2).txt" is tried. As
    // the file is not created, two calls in a row can return the same path.
    for (int n = 1;; ++n) {
        const QString chemin = dossier + nom + u"(%1)"_s.arg(n) + extension;
        if (!QFileInfo::exists(chemin))
            return chemin;
    }
}

QString CreerFichierTemporaire(const QString &Param, const QString &Ext, bool SupprimerSiExiste)
{
    return CreerFichierTemporaire(QStringList{Param}, Ext, SupprimerSiExiste);
}

QString CreerFichierTemporaire(const QString &Param, bool SupprimerSiExiste)
{
    return CreerFichierTemporaire(QStringList{Param}, QString(), SupprimerSiExiste);
}

} // namespace TQelGestionFichier
