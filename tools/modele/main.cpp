// qel_modele: looks inside template files and writes them. "decrire" lists a template's header,
// bands and elements as text (one line each); "ecrire" builds a template from such a text; "copier"
// reads a template and writes it again; "rendre" draws its page into a PNG or PDF file through the
// engine's devices; "imprimer" runs the print engine on it into a PDF file, with its data from a
// SQLite base, and can draw one of the printed pages into a PNG file.
#include "base/Exception.h"
#include "base/QelGestionFichier.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "templates/Destinations.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"
#include "tools/modele/Description.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct TDocument
{
    TListeBandes Bandes;
    TListeComposants Composants;
    TEnregHeader Header;
    ~TDocument() { LibererModele(Bandes, Composants); }
};

QByteArray Octets(const QString &Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(u"Lecture impossible : %1 (%2)"_s.arg(Fichier, f.errorString()));
    return f.readAll();
}

void Ecrire(TDocument &Document, const QString &Cible, const QCommandLineParser &Options)
{
    TOptionsEnregistrement options;
    options.Compresser = Options.isSet(u"compresser"_s);
    options.Indexer = Options.isSet(u"indexer"_s);
    EnregistrerModele(Cible, Document.Header, Document.Bandes, options);
}

void Rendre(TDocument &Document, const QString &Sortie)
{
    const TOrientationPage orientation =
        Document.Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
    Peripheriques::DebuterImpression(TDestinationImpression::diPrevu, orientation, Document.Header.NomEtat);
    for (TCComposant *bande : Document.Bandes.Elements())
        bande->Imprime(TDestinationImpression::diPrevu);
    for (TCComposant *composant : Document.Composants.Elements())
        if (composant->GetBandeMere())
            composant->Imprime(TDestinationImpression::diPrevu);
    Peripheriques::TerminerImpression(TDestinationImpression::diPrevu);
    TEnregistreurPages &apercu = Peripheriques::Apercu();
    if (Sortie.endsWith(u".png"_s, Qt::CaseInsensitive)) {
        if (!apercu.ImagePage(1).save(Sortie, "PNG"))
            throw Exception(u"Écriture impossible : %1"_s.arg(Sortie));
        return;
    }
    TPeripheriquePDF &pdf = Peripheriques::PDF();
    pdf.FichierSortie = Sortie;
    pdf.Orientation = orientation;
    pdf.BeginDoc();
    pdf.DebutPage();
    const QSize taille = apercu.TaillePage(1);
    pdf.Canvas()->DessinerPage(
        {pdf.Marge(), pdf.Marge(), pdf.Marge() + taille.width(), pdf.Marge() + taille.height()},
        apercu.Page(1), taille);
    pdf.EndDoc();
}

// The template printed by the engine into a PDF file; its data come from the SQLite base, opened
// under the template's database name.
void Imprimer(const QString &Modele, const QString &Sortie, const QCommandLineParser &Options)
{
    TImpressionMQT moteur;
    moteur.SetFichierSource(Modele);
    moteur.FichierStyle = Options.value(u"style"_s);
    moteur.Charger();
    TQELDataBase base;
    TQELMoteurSQLite sqlite;
    std::unique_ptr<TQELQuery> requete;
    if (Options.isSet(u"base"_s)) {
        const QString fichier = Options.value(u"base"_s);
        if (!QFileInfo::exists(fichier))
            throw Exception(u"Base introuvable : %1"_s.arg(fichier));
        base.SetDatabaseName(moteur.Header.Alias.isEmpty() ? fichier : moteur.Header.Alias);
        sqlite.SetSource(fichier);
        base.SetMoteur(&sqlite);
        base.Open();
        // A base without structure file has no table objects: a page background reads its table
        // through a query, whose name must be a plain identifier.
        if (moteur.FDP() && !moteur.Header.Table.isEmpty()) {
            requete = std::make_unique<TQELQuery>();
            requete->SetDataBase(&base);
            requete->SetSQL(u"SELECT * FROM "_s + TQELDAL::VerifierIdentifiant(moteur.Header.Table));
            moteur.SetDonnees(requete.get());
        }
    }
    moteur.InitialiserSourceDeDonnees();
    moteur.DestImp = TDestinationImpression::diPDF;
    Peripheriques::PDF().FichierSortie = Sortie;
    moteur.Imprimer();
    QTextStream(stdout) << u"%1 : %2 page(s)"_s.arg(Sortie).arg(moteur.NbPagesReel) << '\n';
    if (Options.isSet(u"image"_s)) {
        moteur.DestImp = TDestinationImpression::diPrevu;
        moteur.Imprimer();
        const int demandee = Options.isSet(u"page"_s) ? Options.value(u"page"_s).toInt() : 1;
        const int page = std::clamp(demandee, 1, std::max(1, Peripheriques::Apercu().PageCount()));
        if (!Peripheriques::Apercu().ImagePage(page).save(Options.value(u"image"_s), "PNG"))
            throw Exception(u"Écriture impossible : %1"_s.arg(Options.value(u"image"_s)));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Pages are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Charts draw through Qt's graphics view, which wants a widgets application.
    QApplication application(argc, argv);
    TQelGestionFichier::Initialiser(application.arguments());
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Modèles de documents (.mqt) : description, écriture, copie, rendu"_s);
    parser.addHelpOption();
    parser.addOption({u"style"_s, u"Fichier de style appliqué à la lecture."_s, u"fichier"_s});
    parser.addOption({u"compresser"_s, u"Écrit le modèle compressé (zip)."_s});
    parser.addOption({u"indexer"_s, u"Écrit le fichier d'index .idx d'un modèle à une bande."_s});
    parser.addOption({u"base"_s, u"Base SQLite des données du modèle (imprimer)."_s, u"fichier"_s});
    parser.addOption({u"image"_s, u"Image PNG d'une page imprimée (imprimer)."_s, u"fichier"_s});
    parser.addOption({u"page"_s, u"Numéro de la page de l'image (imprimer)."_s, u"numero"_s});
    parser.addPositionalArgument(u"commande"_s,
                                 u"decrire MODELE | ecrire DESCRIPTION MODELE | copier SOURCE CIBLE | "
                                 u"rendre MODELE SORTIE.png|SORTIE.pdf | imprimer MODELE SORTIE.pdf"_s);
    parser.process(application);
    const QStringList args = parser.positionalArguments();
    const QString commande = args.value(0);
    const QMap<QString, int> arguments = {
        {u"decrire"_s, 2}, {u"ecrire"_s, 3}, {u"copier"_s, 3}, {u"rendre"_s, 3}, {u"imprimer"_s, 3}};
    if (!arguments.contains(commande) || args.size() != arguments.value(commande)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    QTextStream sortie(stdout);
    try {
        TDocument document;
        if (commande == u"ecrire"_s) {
            const QString texte = QString::fromUtf8(Octets(args.at(1)));
            DescriptionModele::Construire(texte.split(u'\n'), document.Header, document.Bandes,
                                          document.Composants);
            Ecrire(document, args.at(2), parser);
            return 0;
        }
        if (commande == u"imprimer"_s) {
            Imprimer(args.at(1), args.at(2), parser);
            return 0;
        }
        document.Header =
            ChargerFichierEtat(args.at(1), document.Bandes, parser.value(u"style"_s), document.Composants);
        if (commande == u"decrire"_s) {
            for (const QString &ligne : DescriptionModele::Decrire(document.Header, document.Bandes))
                sortie << ligne << '\n';
        } else if (commande == u"copier"_s) {
            Ecrire(document, args.at(2), parser);
            if (!parser.isSet(u"compresser"_s))
                sortie << (Octets(args.at(1)) == Octets(args.at(2)) ? u"identique"_s : u"différent"_s)
                       << '\n';
        } else {
            Rendre(document, args.at(2));
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
