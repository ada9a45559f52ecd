// qel_editeur: the template designer on one template file ("qel_editeur [/DLL:library] MODELE.mqt"),
// as the personalisation windows open it; the window's save writes the file back.
#include "base/QELParametre.h"
#include "base/QelGestionFichier.h"
#include "designer/FormEdition.h"
#include "designer/LienDLL.h"
#include "ui/Interface.h"
#include "ui/windows/QELCreerFiches.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QELParametre::Initialiser(arguments.mid(1));
    TQelGestionFichier::Initialiser(arguments);
    InitialiserInterface();
    // "/DLL:name": a plug-in library of the program's plug-in folder.
    LienDLL::Charger(arguments.mid(1));
    QString fichier;
    for (const QString &argument : arguments.mid(1))
        if (!argument.startsWith(u'/') || QFileInfo::exists(argument))
            fichier = argument;
    if (fichier.isEmpty()) {
        std::fputs("usage: qel_editeur MODELE.mqt\n", stderr);
        return 2;
    }
    int code = 0;
    {
        TFormEdition edition;
        TFormEdition::FormEdition = &edition;
        try {
            edition.OuvrirFichier(QFileInfo(fichier).absoluteFilePath());
        } catch (const Exception &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            LienDLL::Decharger();
            return 1;
        }
        edition.show();
        code = application.exec();
    }
    ObtenirCreerFiches().DetruireFiches();
    LienDLL::Decharger();
    return code;
}
