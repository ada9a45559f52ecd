/*
 * Loads a macro file into EtatMacro and plays the lines that need no control. A form's section
 * loop calls ControlerFichierControleMacro before each line, consumes the line, hands its first
 * word to ExecuterInstruction and looks for a control only when that returns false. ErreurMacro
 * does not throw: it writes to the report and moves the current line to the end, so the loop must
 * read the index again afterwards. LireCommandeMacro and ExecuterDialogueImpression consume the
 * current line themselves, and only when its word is the one they expect.
 */
#include "ui/macro/LecteurMacro.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "base/QELExecuter.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "dal/QELBdd.h"
#include "ui/macro/EtatMacro.h"
#include "ui/previews/QRTexte.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace LecteurMacro {

namespace {

std::function<void(int)> &AttenteMacro()
{
    static std::function<void(int)> attente;
    return attente;
}

TImpressionCompteRendu &ImpressionCompteRendu()
{
    static TImpressionCompteRendu impression;
    return impression;
}

// Keys are upper-cased both when a class is registered and when it is looked up, which makes the
// names case-insensitive.
QHash<QString, TCreateurTraitementMacro> &ClassesMacro()
{
    static QHash<QString, TCreateurTraitementMacro> classes;
    return classes;
}

// Blanks and control characters go from both ends, as the macro files' own editors leave them.
QString Elaguer(const QString &Texte)
{
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    // Tabs count as blanks here, since everything up to U+0020 is dropped.
    while (debut < fin && Texte.at(debut) <= u' ')
        ++debut;
    while (fin > debut && Texte.at(fin - 1) <= u' ')
        --fin;
    return Texte.mid(debut, fin - debut);
}

QStringList NormaliserLignes(const QStringList &Lignes)
{
    QStringList resultat;
    resultat.reserve(Lignes.size());
    for (const QString &brute : Lignes) {
        const QString ligne = Elaguer(brute);
        if (ligne.isEmpty() || ligne.startsWith(u';'))
            continue;
        const QString majuscules = ligne.toUpper();
        // The word is compared in upper case, but its length also serves as the offset into the
        // original line: "message Bonjour" becomes "MESSAGE" followed by " Bonjour". The 255
        // characters kept include that separating blank. "FINCR" is a different word from "FIN",
        // so its text is upper-cased with the other lines.
        const QString mot = majuscules.section(u' ', 0, 0);
        if (mot == u"DEBUT"_s || mot == u"FIN"_s || mot == u"MESSAGE"_s)
            resultat.append(mot + ligne.mid(mot.size(), 255)); // report texts keep their case
        else if (mot == u"LANCEPRG"_s || mot == u"IMPRIMERPDF"_s)
            resultat.append(mot + ligne.mid(mot.size())); // paths keep their case
        else
            resultat.append(majuscules);
    }
    return resultat;
}

QString LireFichierControle()
{
    const QString chemin = FichierControleMacro();
    const QFileInfo info(chemin);
    // exists() follows links and is false for a dangling one; the isSymLink test sends that case
    // on to the refusal below, where it is logged.
    if (!info.exists() && !info.isSymLink())
        return QString();
    // Only the user's own controller may stop or pause the user's macro.
    if (info.isSymLink() || !info.isFile() || info.ownerId() != ::geteuid()) {
        QELLog::Signaler(u"Fichier de contrôle de macro ignoré (lien, fichier spécial ou autre "
                         u"propriétaire) : "_s +
                         chemin);
        return QString();
    }
    try {
        // The whole content becomes the command, so a file with a second non-blank line matches
        // neither "PAUSE" nor "STOP".
        return QELFichier::ChargerLignes(chemin).join(u"\r\n"_s).trimmed();
    } catch (const EFOpenError &) {
        return QString(); // removed meanwhile
    }
}

void SupprimerFichierControle()
{
    QFile::remove(FichierControleMacro());
}

} // namespace

QString FichierControleMacro()
{
    return QELChemin::GetCheminTemp() + u"/MACRO.LPS"_s;
}

void ChargerMacro(const QString &Fichier)
{
    EtatMacro::SetAfficherNoms(QELParametre::Existe(u"/NOMS"_s));
    // A "STOP" left over from an earlier run would otherwise end the new macro at its first line.
    SupprimerFichierControle();
    EtatMacro::SetIndexMacro(0);
    QString fichier = Fichier;
    if (fichier.isEmpty()) {
        fichier = QELParametre::Lire(u"/MACRO"_s, u'=', u' ');
        // Only a name taken from the parameter is tested for existence; one passed by the caller
        // goes straight to reading, where a failure raises.
        if (fichier.isEmpty() || !QELFichier::Existe(fichier)) {
            EtatMacro::LibererLignesMacro();
            return;
        }
    }
    EtatMacro::DefinirLignesMacro(NormaliserLignes(QELFichier::ChargerLignes(fichier)));
    QELLog::Ecrire(u"ChargerMacro"_s, u"%1 (%2 lignes)"_s.arg(fichier).arg(EtatMacro::LignesMacro().size()));
}

void Installer()
{
    Hooks::DefinirInitialiserLecteurMacro([](const QString &Fichier) { ChargerMacro(Fichier); });
}

bool ExecuterInstruction(const QString &Mot, const QString &Reste)
{
    // "FIN" only adds its text here and does not end the section: the form's loop goes on until
    // the macro runs out of lines or the form gets a result.
    if (Mot == u"DEBUT"_s || Mot == u"FIN"_s || Mot == u"MESSAGE"_s) {
        EtatMacro::AjouterCompteRendu(Reste);
    } else if (Mot == u"FINCR"_s) {
        EtatMacro::AjouterCompteRendu(Reste);
        ImprimerCompteRendu();
    } else if (Mot == u"TIMER"_s) {
        EtatMacro::SetDelaiMacro(Conversions::StrToInt(Reste));
    } else if (Mot == u"SQL"_s) {
        QString base;
        QString requete;
        EtatMacro::DecouperLigne(Reste, base, requete);
        QELBdd::ExecuterSQL(base, requete, false);
    } else if (Mot == u"LANCEPRG"_s) {
        // Only the first ";" separates: "prog;a;b" runs "prog" with the parameters "a;b".
        const qsizetype separateur = Reste.indexOf(u';');
        const QString programme = separateur < 0 ? Reste : Reste.left(separateur);
        const QString parametres = separateur < 0 ? QString() : Reste.mid(separateur + 1);
        QELExecuter::LancePrg(programme, parametres, false);
    } else if (Mot == u"EXECUTER"_s) {
        const QString nom = Reste.section(u';', 0, 0).trimmed();
        const TCreateurTraitementMacro createur = ClassesMacro().value(nom.toUpper());
        if (!createur) {
            ErreurMacro(Conversions::Format(u"Macro->Classe \"%s\" non enregistrée !"_s, {nom}));
            // The word was recognised even though the class was not; false would make the caller
            // search for a control named "EXECUTER".
            return true;
        }
        // The object is freed when this block is left, also when Executer throws.
        std::unique_ptr<TTraitementMacro> traitement = createur();
        traitement->Executer();
    } else if (Mot == u"IMPRIMANTE"_s) {
        // Read by the next print dialog; passed over here.
    } else {
        return false;
    }
    return true;
}

void ErreurMacro(const QString &Texte)
{
    EtatMacro::AjouterCompteRendu(Texte);
    // The failing line was the macro's last, already consumed: going back to it would play it again
    // for ever. The section ends there instead.
    const int derniere = int(EtatMacro::LignesMacro().size()) - 1;
    // With 10 lines, an error at index 4 jumps to 9, while index 10 stays where it is.
    if (EtatMacro::IndexMacro() <= derniere)
        EtatMacro::SetIndexMacro(derniere);
}

void SauterSectionMacro()
{
    const QStringList &lignes = EtatMacro::LignesMacro();
    int index = EtatMacro::IndexMacro();
    // The count starts at -1, not 0, so that the loop is entered and can pass the lines before the
    // first "DEBUT". For "#X", "DEBUT", "DEBUT", "FIN", "FIN" it goes 1, 2, 1, 0, and the line
    // after the last "FIN" becomes current. When the lines run out first, the index ends at the
    // line count, which ends the macro.
    int compteur = -1;
    while (compteur != 0 && index + 1 < lignes.size()) {
        ++index;
        const QString mot = lignes.at(index).section(u' ', 0, 0);
        if (mot == u"FIN"_s)
            --compteur;
        else if (mot == u"DEBUT"_s)
            compteur = compteur == -1 ? 1 : compteur + 1;
    }
    EtatMacro::SetIndexMacro(index + 1);
}

bool ControlerFichierControleMacro()
{
    QString commande = LireFichierControle();
    // A controller that stops or removes its file while the macro is paused is heard too.
    while (commande == u"PAUSE"_s) {
        Attendre(500);
        commande = LireFichierControle();
    }
    if (commande != u"STOP"_s)
        return true;
    // The file must go before the section continues: the closing line is preceded by another
    // check, which would find "STOP" again and never let that line be played.
    SupprimerFichierControle();
    ErreurMacro(u"Traitement stoppé par l'utilisateur"_s);
    return false;
}

void DefinirAttente(std::function<void(int)> Attente)
{
    AttenteMacro() = std::move(Attente);
}

void Attendre(int Millisecondes)
{
    // An installed function receives every value, zero included; the plain sleep blocks the
    // thread, so no events are handled during it.
    if (AttenteMacro())
        AttenteMacro()(Millisecondes);
    else if (Millisecondes > 0)
        QThread::msleep(Millisecondes);
}

void ImprimerCompteRendu()
{
    if (ImpressionCompteRendu()) {
        ImpressionCompteRendu()(EtatMacro::TitreCompteRendu, EtatMacro::CompteRenduMacro());
        return;
    }
    // Without a widgets application no window can show it: the report goes to the log.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QELLog::Signaler(EtatMacro::TitreCompteRendu);
        for (const QString &ligne : EtatMacro::CompteRenduMacro())
            QELLog::Signaler(ligne);
        return;
    }
    TQRTexte compteRendu;
    compteRendu.SetTitre(EtatMacro::TitreCompteRendu);
    compteRendu.SetDonnees(EtatMacro::CompteRenduMacro());
    compteRendu.Imprimer();
}

void DefinirImpressionCompteRendu(TImpressionCompteRendu Impression)
{
    ImpressionCompteRendu() = std::move(Impression);
}

bool LireCommandeMacro(const QString &Commande, QString &Texte)
{
    Texte.clear();
    if (!EtatMacro::MacroEnCours())
        return false;
    QString mot;
    QString reste;
    EtatMacro::DecouperLigne(EtatMacro::LigneMacroEnCours(), mot, reste);
    // The comparison is case-sensitive, so Commande must be in upper case like the loaded words. A
    // line that does not match stays current for another reader.
    if (mot != Commande)
        return false;
    Texte = reste.section(u';', 0, 0).trimmed();
    EtatMacro::ConsommerLigneMacro();
    return true;
}

bool ExecuterDialogueImpression(QPrintDialog *Dialogue)
{
    QString mot;
    QString reste;
    EtatMacro::DecouperLigne(EtatMacro::LigneMacroEnCours(), mot, reste);
    if (!EtatMacro::MacroEnCours() || mot != u"IMPRIMANTE"_s)
        return Dialogue->exec() == QDialog::Accepted;
    const qsizetype separateur = reste.indexOf(u';');
    const QString nom = separateur < 0 ? reste : reste.left(separateur);
    // The count is converted before anything is changed, so when it raises, the dialog's printer
    // and the current line are as they were.
    const int copies = Conversions::StrToInt(reste.mid(separateur + 1));
    QPrinter *imprimante = Dialogue->printer();
    const QStringList imprimantes = QPrinterInfo::availablePrinterNames();
    const auto trouvee = std::find_if(imprimantes.begin(), imprimantes.end(), [&nom](const QString &i) {
        return i.compare(nom, Qt::CaseInsensitive) == 0;
    });
    // When the system has no printers, the dialog's printer keeps its name and only the copy count
    // is set.
    if (trouvee != imprimantes.end())
        imprimante->setPrinterName(*trouvee);
    else if (!imprimantes.isEmpty())
        imprimante->setPrinterName(imprimantes.first());
    imprimante->setCopyCount(copies);
    EtatMacro::ConsommerLigneMacro();
    return true;
}

void EnregistrerClasseMacro(const QString &Nom, TCreateurTraitementMacro Createur)
{
    ClassesMacro().insert(Nom.toUpper(), std::move(Createur));
}

} // namespace LecteurMacro
