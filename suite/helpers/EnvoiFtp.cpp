// Stand-in for the suite's FTP sender, which hands a file to the customer support. It takes the
// program's command line ("/APPLI=", "/RSCAB=", "/RSDOS=", "/FICHIER=") and copies the file into the
// support's drop folder, the folder QEL_ENVOI_FTP_DEPOT names, as "<appli>_<cabinet>_<dossier>_<file>";
// the sender has taken the file when it ends.
//
// Exit codes: 0 success; 1 bad arguments; 2 no drop folder; 3 no such file; 4 the copy failed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int Echouer(int Code, const QString &Message)
{
    std::fprintf(stderr, "QELEnvoiFTP : %s\n", Message.toLocal8Bit().constData());
    return Code;
}

QString Argument(const QStringList &Arguments, const QString &Nom)
{
    for (const QString &a : Arguments)
        if (a.startsWith(Nom + u'=', Qt::CaseInsensitive)) {
            QString v = a.mid(Nom.size() + 1);
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const QString appli = Argument(arguments, u"/APPLI"_s);
    const QString cabinet = Argument(arguments, u"/RSCAB"_s);
    const QString dossier = Argument(arguments, u"/RSDOS"_s);
    const QString fichier = Argument(arguments, u"/FICHIER"_s);
    // The names become part of a file name: codes only.
    static const QRegularExpression code(u"^[A-Za-z0-9_]{1,40}$"_s);
    if (!code.match(appli).hasMatch() || !code.match(cabinet).hasMatch() || !code.match(dossier).hasMatch() ||
        fichier.isEmpty())
        return Echouer(1, u"usage : /APPLI=<code> /RSCAB=<cabinet> /RSDOS=<dossier> /FICHIER=<fichier>"_s);
    const QString depot = qEnvironmentVariable("QEL_ENVOI_FTP_DEPOT");
    if (depot.isEmpty() || !QFileInfo(depot).isDir())
        return Echouer(2, u"le dossier de dépôt de l'assistance n'est pas installé sur ce poste"_s);
    const QFileInfo source(fichier);
    if (!source.isFile())
        return Echouer(3, u"\"%1\" introuvable"_s.arg(fichier));
    const QString cible =
        QDir(depot).filePath(u"%1_%2_%3_%4"_s.arg(appli, cabinet, dossier, source.fileName()));
    const QString partiel = cible + u".partiel"_s;
    QFile::remove(partiel);
    if (!QFile::copy(fichier, partiel) || (QFile::exists(cible) && !QFile::remove(cible)) ||
        !QFile::rename(partiel, cible)) {
        QFile::remove(partiel);
        return Echouer(4, u"copie de \"%1\" impossible"_s.arg(fichier));
    }
    return 0;
}
