#include "bridge/client/wrappers/VeyClientBaseQELPaie.h"

#include "base/QELLog.h"

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

QString VraiFaux(bool Valeur)
{
    return Valeur ? u"Vrai"_s : u"Faux"_s;
}

} // namespace

TVeyClientBaseQELPaie::TVeyClientBaseQELPaie()
    : FIVeyQELPaie(VeyQELPaie::Create())
{}

TVeyClientBaseQELPaie::~TVeyClientBaseQELPaie()
{
    try {
        Deconnecter();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TVeyClientBaseQELPaie : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TVeyClientBaseQELPaie::GetMessageErreur() const
{
    return FIVeyQELPaie ? FIVeyQELPaie->errMsg() : QString();
}

QString TVeyClientBaseQELPaie::GetMessageErreurComplet() const
{
    return FIVeyQELPaie ? FIVeyQELPaie->errMsgComplet() : QString();
}

QString TVeyClientBaseQELPaie::TexteErreurs() const
{
    return u" ("_s + GetMessageErreur() + u"/"_s + GetMessageErreurComplet() + u")"_s;
}

bool TVeyClientBaseQELPaie::Connecter(const QString &Utilisateur, const QString &MotDePasse,
                                      const QString &Adresse, const QString &NomBase)
{
    FIVeyQELPaie->Connect(Adresse, NomBase, Utilisateur, MotDePasse, QString());
    FEstConnecte = FIVeyQELPaie->estConnecte();
    return FEstConnecte;
}

bool TVeyClientBaseQELPaie::Connecter()
{
    return Connecter(CodeUtil(), PassUtil(), AdrServeurSQL(), NomBaseVey());
}

void TVeyClientBaseQELPaie::Deconnecter()
{
    if (!FEstConnecte)
        return;
    FEstConnecte = false;
    FCodeAdresse.clear();
    FIVeyQELPaie->Deconnect();
    FIVeyQELPaie->SupprimerConnexionsEnAttente();
}

bool TVeyClientBaseQELPaie::ConnexionParesseuse()
{
    return FEstConnecte || Connecter();
}

bool TVeyClientBaseQELPaie::SelectionnerDossier(const QString &PCodeAdresse, bool Optimise)
{
    if (!ConnexionParesseuse())
        return false;
    if (!FCodeAdresse.isEmpty() && FCodeAdresse == PCodeAdresse && Optimise)
        return true;
    FCodeAdresse = PCodeAdresse;
    const bool resultat = FIVeyQELPaie->SetCodeDossier(PCodeAdresse);
    const QString ligne =
        u"FIVeyQELPaie.SetCodeDossier(\"%1\") = %2"_s.arg(PCodeAdresse, VraiFaux(resultat)) + TexteErreurs();
    if (resultat) {
        QELLog::Ecrire(u"TVeyClientBaseQELPaie.SelectionnerDossier"_s, ligne);
    } else {
        FCodeAdresse.clear();
        QELLog::Signaler(ligne);
    }
    return resultat;
}

bool TVeyClientBaseQELPaie::SelectionnerDossier()
{
    return SelectionnerDossier(AdrDosCourant());
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaie(const QString &PCodeAdresse, const QString &PeriodeSurCreation)
{
    if (!SelectionnerDossier(PCodeAdresse))
        return false;
    const bool resultat = FIVeyQELPaie->creeMajBaseQELPaie(PeriodeSurCreation);
    QELLog::Ecrire(u"TVeyClientBaseQELPaie.CreerOuMajBasePaie"_s,
                   u"FIVeyQELPaie.CreerOuMajBasePaie(\"%1\") = %2"_s.arg(PCodeAdresse, VraiFaux(resultat)) +
                       TexteErreurs());
    return resultat;
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaie()
{
    return CreerOuMajBasePaie(AdrDosCourant());
}

bool TVeyClientBaseQELPaie::CreerOuMajBasePaieSurPeriode(const QString &Periode)
{
    return CreerOuMajBasePaie(AdrDosCourant(), Periode);
}

std::shared_ptr<QELPaieParametres> TVeyClientBaseQELPaie::RecupererParametres(const QString &codeCabinet)
{
    if (!ConnexionParesseuse())
        return nullptr;
    std::shared_ptr<QELPaieParametres> parametres = FIVeyQELPaie->RecupererParametres(codeCabinet);
    const QString ligne = u"FIVeyQELPaie.RecupererParametres() = "_s +
                          (parametres ? u"Params"_s : u"<vide>"_s) + TexteErreurs();
    if (parametres)
        QELLog::Ecrire(u"TVeyClientBaseQELPaie.RecupererParametres"_s, ligne);
    else
        QELLog::Signaler(ligne);
    return parametres;
}

QString TVeyClientBaseQELPaie::RecupererFichierStructDalBasePaie(const QString &Repertoire,
                                                                 const QString &NomFichier)
{
    return FIVeyQELPaie->RecupererFichierStructDalBasePaie(Repertoire, NomFichier);
}

} // namespace NET::QELVeyClientCOM
