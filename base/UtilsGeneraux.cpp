#include "base/UtilsGeneraux.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/MotDePasse.h"
#include "base/QELChaine.h"
#include "base/QELChemin.h"
#include "base/QELDateHeure.h"
#include "base/QELExecuter.h"
#include "base/QELLog.h"
#include "base/QELMemo.h"
#include "base/QELOEM.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "base/QELSysteme.h"
#include "base/QELVersionFichier.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Each word carries its leading blank; unit 0 has no word.
const char16_t *const kUnites[20] = {u"",        u" un",    u" deux",     u" trois",    u" quatre",
                                     u" cinq",   u" six",   u" sept",     u" huit",     u" neuf",
                                     u" dix",    u" onze",  u" douze",    u" treize",   u" quatorze",
                                     u" quinze", u" seize", u" dix-sept", u" dix-huit", u" dix-neuf"};
const char16_t *const kDizaines[10] = {
    u"",           u"",          u" vingt",        u" trente",       u" quarante",
    u" cinquante", u" soixante", u" soixante-dix", u" quatre-vingt", u" quatre-vingt-dix"};
const char16_t *const kGroupes[5] = {u" cent", u" mille", u" million", u" milliard", u" billion"};

QString Unite(int n)
{
    return QString::fromUtf16(kUnites[n]);
}

// A unit joined by a hyphen: its leading blank goes.
QString UniteLiee(int n)
{
    return u'-' + Unite(n).mid(1);
}

QString NombreEnLettres(int n)
{
    if (n < 20)
        return Unite(n);
    const int dizaine = n / 10;
    const int unite = n % 10;
    if (unite == 0 && n <= 60)
        return QString::fromUtf16(kDizaines[dizaine]);
    if (unite == 1 && n <= 61)
        return QString::fromUtf16(kDizaines[dizaine]) + u" et un"_s;
    if (n < 80 && n >= 70)
        return u" soixante"_s + UniteLiee(n - 60);
    if (n == 80)
        return u" quatre-vingt"_s;
    if (n > 80)
        return u" quatre-vingt"_s + UniteLiee(n - 80);
    return QString::fromUtf16(kDizaines[dizaine]) + UniteLiee(unite);
}

} // namespace

QString MontantEnLettres(const QString &Devise, const QString &Centimes, Currency Montant)
{
    const qint64 brut = Montant.Raw() < 0 ? -Montant.Raw() : Montant.Raw();
    const QString chiffres = QString::number(brut / Currency::Scale);
    if (chiffres.size() > 15)
        throw EInvalidArgument(u"Impossible d'exprimer un nombre aussi grand !"_s);

    QString texte;
    const int nbGroupes = int((chiffres.size() + 2) / 3);
    const int tete = int(chiffres.size() % 3);
    int position = 0;
    int rang = nbGroupes - 1;
    if (tete != 0) {
        const int valeur = chiffres.left(tete).toInt();
        if (valeur == 1 && rang == 1)
            texte += QString::fromUtf16(kGroupes[1]);
        else {
            texte += NombreEnLettres(valeur);
            if (chiffres.size() > 2)
                texte += QString::fromUtf16(kGroupes[rang]);
        }
        position = tete;
        --rang;
    }
    for (; position < chiffres.size(); position += 3, --rang) {
        const int centaine = chiffres.at(position).digitValue();
        const int reste = QStringView(chiffres).mid(position + 1, 2).toInt();
        if (centaine == 1)
            texte += QString::fromUtf16(kGroupes[0]);
        else if (centaine > 1)
            texte += Unite(centaine) + QString::fromUtf16(kGroupes[0]);
        // "mille", not "un mille", in a larger number.
        if (!(rang == 1 && reste == 1))
            texte += NombreEnLettres(reste);
        if (rang > 0 && (centaine != 0 || reste != 0))
            texte += QString::fromUtf16(kGroupes[rang]);
    }

    if (Devise.isEmpty())
        return texte;
    if (texte.startsWith(u' '))
        texte.remove(0, 1);
    if (!texte.isEmpty() && texte.at(0) >= u'a' && texte.at(0) <= u'z')
        texte[0] = texte.at(0).toUpper();
    texte += u' ' + Devise;
    const qint64 fraction = brut % Currency::Scale;
    if (fraction != 0) {
        // The cents rounded from the ten-thousandths, as two digits.
        const qint64 centimes = ((fraction + 50) / 100) % 100;
        texte += u" et "_s + u"%1"_s.arg(centimes, 2, 10, QLatin1Char('0')) + u' ' + Centimes;
    }
    return texte;
}

bool EstNumerique(const QString &Texte, bool EspacesAutorises)
{
    const QString texte = Texte.trimmed();
    if (texte.isEmpty() || texte == u"-")
        return false;
    const QChar decimal = FormatSettings().DecimalSeparator;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if ((c >= u'0' && c <= u'9') || c == decimal)
            continue;
        if (i == 0 && c == u'-')
            continue;
        if (i > 0 && EspacesAutorises && c == u' ')
            continue;
        return false;
    }
    return true;
}

bool EstVideOuNumerique(const QString &Texte)
{
    return Texte.trimmed().isEmpty() || EstNumerique(Texte, false);
}

int ConvertirEnEntierStrict(const QString &Texte)
{
    return QELChaine::ConvertirEnEntier(Texte, true);
}

Currency ConvertirChaineEnEntierArrondi(const QString &Texte)
{
    return QELChaine::ConvertirChaineEnCurr(Texte);
}

QString ExtraireElement(QString &Chaine, QChar Separateur)
{
    return QELChaine::ExtraireEltSyntaxical(Chaine, Separateur, false);
}

QString ExtraireElementChaine(QString &Chaine, const QString &Separateur)
{
    return QELChaine::ExtraireEltSyntaxical(Chaine, Separateur, false);
}

int RemplacerTexte(QString &Texte, const QString &Ancien, const QString &Nouveau, bool Tous)
{
    const int nombre = QELChaine::CompterOccurences(Texte, Ancien);
    if (Ancien.isEmpty() || nombre == 0)
        return nombre;
    if (Tous)
        Texte.replace(Ancien, Nouveau);
    else
        Texte.replace(Texte.indexOf(Ancien), Ancien.size(), Nouveau);
    return nombre;
}

QString ValeurOuGuillemets(const QString &Texte)
{
    return Texte.isEmpty() ? u"\"\""_s : Texte;
}

QString SeparateurCSV()
{
    return u";"_s;
}

int IndexDansListe(const QString &Texte, const QStringList &Liste, bool SensibleCasse)
{
    // Only a to z fold, as the platform's text comparison does.
    const auto plier = [](const QString &s) {
        QString r = s;
        for (QChar &c : r) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return r;
    };
    const QString cherche = SensibleCasse ? Texte : plier(Texte);
    for (qsizetype i = 0; i < Liste.size(); ++i) {
        if ((SensibleCasse ? Liste.at(i) : plier(Liste.at(i))) == cherche)
            return int(i);
    }
    return -1;
}

qint64 TailleFichier(const QString &Fichier)
{
    QFile fichier(Fichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le fichier %1 : %2"_s.arg(Fichier, fichier.errorString()));
    return fichier.size();
}

QString DecrypterMotDePasseStocke(const QString &Texte, quint8 Cle)
{
    return DecrypterMotDePasse(Texte, Cle);
}

QString FormaterMemo(const QString &Memo)
{
    return QELMemo::Formater(Memo);
}

QString ConvertirOEMEnChar(const QString &Texte)
{
    QString resultat;
    QELOEM::ConvertirEnChar(Texte, resultat);
    return resultat;
}

bool RepertoireExiste(const QString &Chemin, bool RelatifAutorise)
{
    return QFileInfo(Chemin).isDir() && (RelatifAutorise || !QELChemin::CheminEstRelatif(Chemin));
}

void VersionFichier(const QString &Fichier, int &Majeure, int &Mineure, int &SousVersion, int &Construction)
{
    TQELEnregVersionFichier version;
    QELVersionFichier::ObtenirDepuisFichier(Fichier, version);
    Majeure = version.Majeure;
    Mineure = version.Mineure;
    SousVersion = version.SousVersion;
    Construction = version.NumConstr;
}

void OuvrirDocumentPdf(const QString &Fichier, const QString &Options)
{
    // The desktop's opener takes no page: for a page asked for ("Page=12&..."), the desktop's PDF
    // program is started itself when it is one whose way of taking a page is known.
    static const QRegularExpression motif(u"(?:^|&)Page=(\\d+)"_s, QRegularExpression::CaseInsensitiveOption);
    const int page = motif.match(Options).captured(1).toInt();
    if (page > 0 && QFileInfo(Fichier).isFile()) {
        struct TVisionneuse
        {
            QString Programme, Page;
        };
        static const TVisionneuse visionneuses[] = {{u"evince"_s, u"--page-index=%1"_s},
                                                    {u"atril"_s, u"--page-index=%1"_s},
                                                    {u"xreader"_s, u"--page-index=%1"_s},
                                                    {u"okular"_s, u"--page=%1"_s},
                                                    {u"zathura"_s, u"--page=%1"_s}};
        QProcess requete;
        requete.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"application/pdf"_s});
        const QString defaut =
            requete.waitForFinished(5000) && requete.exitCode() == 0
                ? QString::fromLocal8Bit(requete.readAllStandardOutput()).trimmed().toLower()
                : QString();
        for (const TVisionneuse &v : visionneuses) {
            if (defaut.isEmpty() || !defaut.contains(v.Programme))
                continue;
            const QString programme = QStandardPaths::findExecutable(v.Programme);
            if (!programme.isEmpty() &&
                QProcess::startDetached(programme, {v.Page.arg(page), QFileInfo(Fichier).absoluteFilePath()}))
                return;
            break;
        }
    }
    QELExecuter::LancePrg(Fichier, QString(), false);
}

int NbJoursDuMois(int Mois, int Annee)
{
    return QELDateHeure::NbJoursMois(Mois, Annee);
}

bool ParametreExiste(const QString &Param)
{
    return QELParametre::Existe(Param);
}

QString LireParametre(const QString &Param)
{
    return QELParametre::Lire(Param);
}

void SignalerErreur(const QString &Chaine)
{
    QELLog::Signaler(Chaine);
}

void EcrireTrace(const QString &Methode, const QString &Chaine)
{
    QELLog::Ecrire(Methode, Chaine);
}

bool TraceActive()
{
    return QELLog::EstActive();
}

QString LireRegistre(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree)
{
    return QELRegistre::Lire(CleGlobale, CleLocale, Entree);
}

void LancerProgramme(const QString &Programme, const QString &Parametres, bool VerifExistance)
{
    QELExecuter::LancePrg(Programme, Parametres, VerifExistance);
}

bool CheminRelatif(const QString &Chemin)
{
    return QELChemin::CheminEstRelatif(Chemin);
}

QString ObtenirCheminBureau()
{
    return QELChemin::CheminBureau();
}

QString NomExecutable()
{
    return QELSysteme::ObtenirNomExecutable();
}
