// Stand-in for the suite's document-signing client. It answers the program's certification call as the
// client does: it takes the PDF's path, the session and the forcing flag as arguments, finds the PDF's
// password in the password file beside it, and exits with 2 when everything needed is there. It neither
// signs nor protects the file.
//
// Exit codes: 2 success; 1 bad arguments; 3 no PDF at that path; 4 no password for it in the file.
#include "base/CodePages.h"
#include "base/MotDePasse.h"
#include "base/Vorlesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

enum TCodeSortie { csArguments = 1, csSucces = 2, csPdf = 3, csMotDePasse = 4 };

int Echouer(TCodeSortie code, const QString &message)
{
    std::fprintf(stderr, "QELVorleskClt : %s\n", message.toLocal8Bit().constData());
    return code;
}

// The value of a "-NAME=" argument (name without regard to case); Trouve tells whether it was given.
QString Argument(const QStringList &arguments, const QString &nom, bool &trouve)
{
    for (const QString &a : arguments) {
        if (a.startsWith(nom + u'=', Qt::CaseInsensitive)) {
            trouve = true;
            return a.mid(nom.size() + 1);
        }
    }
    trouve = false;
    return {};
}

// The scrambled password of the PDF named Nom in section [MDPDOC] of the password file.
bool LireMotDePasse(const QString &fichier, const QString &nom, QString &motDePasse)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lignes = CodePage::FromAnsi(f.readAll()).split(QRegularExpression(u"\r\n|\r|\n"_s));
    bool section = false;
    const QString cle = u"DOC_"_s + nom + u'=';
    for (const QString &brute : lignes) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(u'['))
            section = ligne.compare(u"[MDPDOC]"_s, Qt::CaseInsensitive) == 0;
        else if (section && ligne.startsWith(cle, Qt::CaseInsensitive)) {
            motDePasse = DecrypterMotDePasse(ligne.mid(cle.size()), CleMotDePasse(cmpDocumentSigne));
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);

    // "-FORCE_CERTIF=1" asks to certify even a file certified before; every call is accepted here.
    bool avecChemin = false, avecSession = false;
    const QString chemin = Argument(arguments, u"-CHEMIN_REP"_s, avecChemin);
    bool sessionOk = false;
    const int session = Argument(arguments, u"-SESSION"_s, avecSession).toInt(&sessionOk);
    if (!avecChemin || chemin.isEmpty() || !avecSession || !sessionOk || session < 1)
        return Echouer(csArguments, u"usage : -CHEMIN_REP=<fichier PDF> -SESSION=<n> [-FORCE_CERTIF=1]"_s);

    const QFileInfo pdf(chemin);
    QFile fichier(chemin);
    if (!pdf.isFile() || !fichier.open(QIODevice::ReadOnly) || !fichier.read(5).startsWith("%PDF-"))
        return Echouer(csPdf, u"\"%1\" n'est pas un fichier PDF"_s.arg(chemin));

    QString motDePasse;
    if (!LireMotDePasse(QDir(pdf.absolutePath()).filePath(NomFichierMotDePasseVorlesk()), pdf.fileName(),
                        motDePasse))
        return Echouer(csMotDePasse, u"aucun mot de passe pour \"%1\""_s.arg(pdf.fileName()));
    return csSucces;
}
