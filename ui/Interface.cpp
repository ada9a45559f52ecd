/*
 * Sets the process-wide font and Qt translations, then hands the lower layers callbacks that open
 * the program's dialogs and wait windows. InitialiserInterface ignores what its two helpers
 * return, so a missing face or translation file does not stop start-up; each helper can also be
 * called alone. Static variables remember the installed translator and the quit connection, so a
 * repeated call adds neither a second time.
 */
#include "ui/Interface.h"

#include "base/Hooks.h"
#include "base/QELLog.h"
#include "dal/Attente.h"
#include "dal/engines/QELMoteurWebService.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/FormErreurServeur.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/wait/FormAttente.h"
#include "ui/wait/FormAttenteSansProgression.h"
#include "ui/windows/QELCreerFiches.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

// The outer loop walks the wanted faces, so preference decides and the order of the installed list
// plays no part: with "DejaVu Sans" and "liberation sans" installed, in that order, the result is
// "liberation sans".
QString ChoisirPoliceParDefaut(const QStringList &PolicesInstallees)
{
    QStringList voulues{PolicePrincipale};
    voulues << PolicesDeRemplacement;
    for (const QString &voulue : std::as_const(voulues)) {
        for (const QString &installee : PolicesInstallees) {
            if (installee.compare(voulue, Qt::CaseInsensitive) == 0)
                return installee;
        }
    }
    return QString();
}

QString DefinirPoliceParDefaut()
{
    const QString face = ChoisirPoliceParDefaut(QFontDatabase::families());
    // The font is changed only under a GUI application object, but the face found is returned
    // either way.
    if (!face.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont police = QGuiApplication::font();
        // Only the family list is replaced; the other attributes of the current application font
        // carry over.
        police.setFamilies({face});
        QGuiApplication::setFont(police);
    }
    return face;
}

bool ChargerTraductionsQt()
{
    // Set only once a translator is installed, so a failed load is tried again at the next call,
    // while a success makes later calls return at once.
    static QTranslator *traduction = nullptr;
    if (traduction)
        return true;
    auto *chargee = new QTranslator(qApp);
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The file name is put together from "qtbase", "_" and the locale, so a file such as
    // qtbase_fr.qm fits.
    if (!chargee->load(QLocale(QLocale::French, QLocale::France), u"qtbase"_s, u"_"_s, dossier)) {
        // The application object is its parent and would otherwise keep this unused translator
        // until the program ends.
        delete chargee;
        QELLog::Signaler(u"Traductions françaises de Qt absentes de %1 (paquet qt6-translations-l10n) : "
                         u"les dialogues de Qt restent en anglais."_s.arg(dossier));
        return false;
    }
    QCoreApplication::installTranslator(chargee);
    traduction = chargee;
    return true;
}

void InitialiserInterface()
{
    DefinirPoliceParDefaut();
    ChargerTraductionsQt();
    TQelMultiEcrans::InstallerGardeEcran();
    Hooks::DefinirMessageOK([](const QString &Texte, TMsgDlgType Type) {
        QelMessageDlg::Afficher(Texte, Type, TMsgDlgButtons{mbOK}, 0, 0);
    });
    Hooks::DefinirQuestion([](const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut) {
        return QelMessageDlg::Afficher(Texte, Type, Boutons, 0, quint16(Defaut));
    });
    // The default comes in as a modal result, while the dialog wants a button for Enter, hence the
    // translation: mrCancel gives mbCancel, and a result outside the four tested gives mbOK.
    Hooks::DefinirQuestionPrudente(
        [](const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut) {
            // Enter takes the button of the safe answer.
            const TMsgDlgBtn entree = Defaut == mrNo       ? mbNo
                                      : Defaut == mrCancel ? mbCancel
                                      : Defaut == mrAbort  ? mbAbort
                                      : Defaut == mrYes    ? mbYes
                                                           : mbOK;
            return QelMessageDlg::AfficherAvecDefaut(Texte, Type, Boutons, entree, quint16(Defaut));
        });
    // The macro player: start-up asked for it before any window existed.
    LecteurMacro::Installer();
    // The data layer's long treatments show the wait window.
    TAttente::DefinirAfficheur(&TFormAttente::ExecuterAvecFenetre);
    // The payroll service's long operations run behind the wait window without progress bar.
    Hooks::DefinirExecuterAttente(
        [](const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle) {
            TFormAttenteSansProgression::ExecuterAttendre(Procedure, Titre, Libelle);
        });
    // The web-service engine asks the user what to do when the service does not answer.
    TQELMoteurWebService::DefinirFenetreErreurServeur(&TFormErreurServeur::Afficher);
    TQELMoteurWebService::DefinirMessageFermetureApplication([](const QString &Message) {
        QelMessageDlg::AfficherBoutonOK(Message, mtError, u"Fermer l'application"_s, 120);
    });
    // Forms still open are freed while the application can still free windows.
    static bool connecte = false;
    // Without an application object nothing is connected and the flag stays false, so a later call
    // can still connect; once connected, further calls leave the single connection alone.
    if (auto *app = QCoreApplication::instance(); app && !connecte) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [] { ObtenirCreerFiches().DetruireFiches(); });
        connecte = true;
    }
}
