/*
 * Provides what the reports have in common: a form base, a preview and a CSV export. A form
 * receives its parameters in Initialiser, is filled by the Charger of its derived class, and
 * Imprimer then runs the band layout over its table into FRapport. The preview runs the
 * registrations named by its documents and passes their reports to a replaceable viewer. The
 * export takes another path, from the source dataset to text lines to a private file, and the last
 * two functions build the name of such a file.
 */
#include "reports/GenererEdition.h"

#include "base/CodePages.h"
#include "base/DateSerial.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDefs.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DateSerial;

// --- data source

int TSourceDataSet::NbLignes()
{
    // A closed table counts as empty.
    return FTable.Active() ? FTable.RecordCount() : 0;
}

// Only row 0 is a real seek; any other number just moves one row on. Rows must therefore be asked
// for once each and in order: asking for row 5 after row 2 would land on row 3.
void TSourceDataSet::Positionner(int Ligne)
{
    if (Ligne == 0)
        FTable.First();
    else
        FTable.Next();
}

QVariant TSourceDataSet::Valeur(const QString &Champ)
{
    TField *f = FTable.FindField(Champ);
    // An unknown column gives an invalid value and raises nothing.
    if (!f)
        return QVariant();
    // The engine sums and formats numbers: a currency amount goes as its exact four-decimal value.
    if (f->DataType() == ftCurrency && !f->IsNull())
        return f->AsCurrency().ToDouble();
    // A null amount also ends up here, so it is not converted to a number.
    return f->Value();
}

// --- report form

TFormQRBase::TFormQRBase()
    : FKbmMemTable(std::make_unique<TDataSet>())
    , FRapport(std::make_shared<TRapport>())
{
    FEtat.PoliceParDefaut = QFont(u"Arial"_s, 10);
    FEtat.EnteteSurPremierePage = true;
    FEtat.PiedSurDernierePage = true;
    FEtat.ImprimerSiVide = true;
    // The call is virtual and made at print time, so it reaches the derived form's method even
    // though the hook is set in the base constructor. It holds this form's address, so the form
    // must not be moved.
    FEtat.AvantImpression = [this](TEtatBandes &, bool &Imprimer) { QuickRepBeforePrint(Imprimer); };
}

TFormQRBase::~TFormQRBase() = default;

// Raises instead of being pure virtual, so a form without its own name can be created but fails
// when the inherited QuickRepBeforePrint asks for it.
QString TFormQRBase::Nom() const
{
    throw EQELException(ClassName() + u".GetNom()"_s,
                        u"Cette méthode doit être surchargée par la classe de l'édition"_s);
}

// Keeps the parameters' pointer without owning it, so they must outlive the form's use of them.
void TFormQRBase::Initialiser(TParamsEdition *Params, const TBanqueEditions &Banques, TDataSet *PKbmMemTable)
{
    FParams = Params;
    FBanques = Banques;
    // Only the columns of the given table are copied, not its rows. The form's own table is closed
    // and its definitions cleared first, so that no earlier column remains; with a null table it
    // is left as it was.
    if (PKbmMemTable) {
        TDataSet *t = GetKbmMemTable();
        t->Close();
        t->FieldDefs().Clear();
        t->LoadFromDataSet(PKbmMemTable, TCopyOptions{cpStructure});
    }
}

QString TFormQRBase::GetLibelle() const
{
    return FParams
               ? FParams->Infos().Cabinet.RaisonSociale + u" - "_s + FParams->Infos().Dossier.RaisonSociale
               : QString();
}

TDataSet *TFormQRBase::GetKbmMemTable()
{
    return FKbmMemTable.get();
}

void TFormQRBase::Charger()
{
    throw EQELException(ClassName() + u".Charger()"_s,
                        u"Cette méthode doit être surchargée par la classe de l'édition"_s);
}

void TFormQRBase::QuickRepBeforePrint(bool &)
{
    FEtat.Titre = Nom();
}

// The order matters: definitions are replaced on a closed table, and the fields can be set up only
// once it is open. Field i belongs to definition i because they were added in that order.
// Technical columns are made invisible, which also keeps them out of the CSV export. Formats may
// be null.
void TFormQRBase::ChargerStructure(TDataSet &Table, const std::vector<TDefChamp> &DefTable,
                                   QHash<QString, QString> *Formats)
{
    Table.Close();
    Table.FieldDefs().Clear();
    for (const TDefChamp &d : DefTable)
        Table.FieldDefs().Add(d.Nom, d.TypeChamp, d.Taille, d.Requis);
    Table.Open();
    for (int i = 0; i < int(DefTable.size()); ++i) {
        const TDefChamp &d = DefTable[i];
        TField *f = Table.Fields(i);
        f->SetDisplayLabel(d.Libelle);
        f->SetVisible(!d.DonneeTechnique);
        // Keys are in upper case, so "Base" is stored as "BASE" and has to be looked up that way.
        // A numeric column without a format gets the two-decimal one.
        if (Formats && (d.TypeChamp == ftFloat || d.TypeChamp == ftCurrency))
            Formats->insert(d.Nom.toUpper(), d.FormatNum.isEmpty() ? u"#,##0.00"_s : d.FormatNum);
    }
}

void TFormQRBase::ChargerStructure(const std::vector<TDefChamp> &DefTable)
{
    // Formats of an earlier structure would otherwise remain for columns that no longer exist.
    FFormats.clear();
    ChargerStructure(*GetKbmMemTable(), DefTable, &FFormats);
}

// Does not load anything: Charger must have filled the table before. The source is a local object
// that serves only while Executer runs.
void TFormQRBase::Imprimer()
{
    TDataSet *t = GetKbmMemTable();
    TSourceDataSet source(*t);
    FEtat.Executer(source, *FRapport);
}

// --- preview

std::vector<std::shared_ptr<TRapport>> TPrevisualisationEditions::ChargerRapports() const
{
    std::vector<std::shared_ptr<TRapport>> rapports;
    // Only documents starting with an asterisk name a report class: "*TIQRTabChargesGlobal" looks
    // up "TIQRTabChargesGlobal". Others are skipped, and an unknown class stops the whole preview
    // with an exception.
    for (const TDocument &d : FDocuments) {
        if (!d.Document.startsWith(u'*'))
            continue;
        TIntegrationQR *iqr = ListeIntegrationQR::TrouverIQR(d.Document.mid(1));
        if (!iqr)
            throw EClassNotFound(u"Classe non trouvée \"%1\" !"_s.arg(d.Document.mid(1)));
        iqr->Preparer();
        iqr->Executer();
        // The registration keeps its pages until the list of registrations is cleared, after the preview.
        rapports.push_back(std::shared_ptr<TRapport>(&iqr->QuickRep(), [](TRapport *) {}));
    }
    return rapports;
}

void TPrevisualisationEditions::Previsualiser()
{
    const auto rapports = ChargerRapports();
    // No report among the documents means no window.
    if (rapports.empty())
        return;
    Afficheur()(*this, rapports);
}

// Returns a reference to the one viewer of the process, so assigning to it replaces the window for
// later previews.
TPrevisualisationEditions::TAfficheur &TPrevisualisationEditions::Afficheur()
{
    static TAfficheur afficheur = [](TPrevisualisationEditions &Prev,
                                     const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        TFormPrevisuGen preview;
        preview.SetGererMacros(false);
        if (!Prev.TitreEtat.isEmpty())
            preview.setWindowTitle(Prev.TitreEtat);
        // A single report is set directly; several go into the preview's list, which opens on the
        // first, index 0.
        if (Rapports.size() == 1) {
            preview.SetQuickRepActif(Rapports.front());
        } else {
            for (const auto &r : Rapports)
                preview.ListeQuickReports().append(r);
            preview.SetNumeroEtat(0);
        }
        // The handler refers to Prev, which stays valid because exec returns only when the window
        // closes.
        if (Prev.SurAppelGED)
            preview.SetSurGEDClick([&Prev](TFormPrevisuGen *, const QString &Fichier,
                                           TChoixUtilImpression Choix,
                                           bool Certifie) { Prev.SurAppelGED(Fichier, Choix, Certifie); });
        preview.SetZoom(Prev.Zoom);
        preview.exec();
    };
    return afficheur;
}

// --- generators

void TGenererEditionGen::RemplirLignesCSV(QStringList &Lignes)
{
    ConvertirDataSetEnLignesCSV(*GetSourceDonnees(), Lignes);
}

// An existing file is not overwritten; a free name is taken instead. The name really used is
// recorded in FichiersCSVEcrits, and only after the write has succeeded.
void TGenererEditionGen::ExporterCSV(const QString &NomFichier)
{
    QStringList lignes;
    RemplirLignesCSV(lignes);
    const QString nom = ObtenirNomUnique(NomFichier);
    QString texte;
    for (const QString &l : lignes)
        texte += l + u"\r\n"_s;
    const QByteArray contenu = CodePage::ToUtf8Bom(texte);
    // The reports list pay, names and social security numbers: the file is private to the user from its
    // creation, written whole under a temporary name, then renamed (a failed export leaves no half file).
    QString erreur;
    if (!PrivateTemp::WritePrivateFile(nom, contenu, &erreur))
        throw EFCreateError(u"Impossible de créer le fichier %1 : %2"_s.arg(nom, erreur));
    FichiersCSVEcrits() << nom;
}

QStringList &TGenererEditionGen::FichiersCSVEcrits()
{
    // One list shared by all generators, which grows until a caller empties it.
    static QStringList fichiers;
    return fichiers;
}

// Puts a number before the extension until no such file exists: if "Charges.csv" and
// "Charges_1.csv" are there, the answer is "Charges_2.csv". Only the part after the last point
// counts as the extension, so points in a period such as "01.2024" are kept.
QString TGenererEditionGen::ObtenirNomUnique(const QString &NomFic)
{
    if (!QFileInfo::exists(NomFic))
        return NomFic;
    const QFileInfo info(NomFic);
    const QString suffixe = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    const QString base = NomFic.left(NomFic.size() - suffixe.size());
    for (int n = 1;; ++n) {
        const QString nom = u"%1_%2%3"_s.arg(base).arg(n).arg(suffixe);
        if (!QFileInfo::exists(nom))
            return nom;
    }
}

void TGenererEditionGen::ConvertirDataSetEnLignesCSV(TDataSet &DataSet, QStringList &Lignes)
{
    // A value holding a separator, a quote or a line break is quoted, its quotes doubled.
    const auto ajouter = [](QString &Ligne, const QString &Texte) {
        // For example, the value a;b"c is written as "a;b""c", while a plain value is appended
        // unchanged.
        const bool aQuoter = std::any_of(Texte.cbegin(), Texte.cend(), [](QChar c) {
            return c == u';' || c == u'"' || c == u'\n' || c == u'\r';
        });
        if (!aQuoter) {
            Ligne += Texte;
            return;
        }
        QString t = Texte;
        Ligne += u'"' + t.replace(u"\""_s, u"\"\""_s) + u'"';
    };
    QList<TField *> visibles;
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        if (DataSet.Fields(i)->Visible())
            visibles << DataSet.Fields(i);
    // Each line written once into its own text, reserved at the size of the line before.
    qsizetype taille = 0;
    const auto ligne = [&](auto &&Valeur) {
        QString l;
        l.reserve(taille);
        for (qsizetype i = 0; i < visibles.size(); ++i) {
            if (i > 0)
                l += u';';
            ajouter(l, Valeur(visibles.at(i)));
        }
        taille = l.size();
        Lignes << l;
    };
    // The labels are written even when the dataset is closed, so the export then has its heading
    // line alone.
    ligne([](TField *f) { return f->DisplayLabel(); });
    if (!DataSet.Active())
        return;
    // Moves the dataset's own cursor and leaves it at the end.
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
        ligne([](TField *f) { return f->AsString(); });
}

// Gives the dossier's code, then the period by months, without the days. January 2024 alone gives
// "01.2024", January to March 2024 gives "01-03.2024", and November 2023 to February 2024 gives
// "11.2023-02.2024".
QString TextePeriodeExport(const TParamsEditionGen &Params)
{
    const QDate deb = ToQDate(Params.PeriodeDeb());
    const QDate fin = ToQDate(Params.PeriodeFin());
    QString periode;
    if (deb.year() == fin.year() && deb.month() == fin.month())
        periode = deb.toString(u"MM.yyyy"_s);
    else if (deb.year() == fin.year())
        periode = deb.toString(u"MM"_s) + u"-"_s + fin.toString(u"MM.yyyy"_s);
    else
        periode = deb.toString(u"MM.yyyy"_s) + u"-"_s + fin.toString(u"MM.yyyy"_s);
    return Params.Infos().Dossier.Code + u" "_s + periode;
}

QString NomFichierExport(const TParamsEditionGen &Params, const QString &Nom)
{
    QString nom = Nom;
    // An empty name has no first character to change.
    if (!nom.isEmpty())
        nom[0] = nom[0].toUpper();
    QString chemin = QDir(Params.CheminExport()).filePath(nom);
    const QString periode = TextePeriodeExport(Params);
    if (!periode.isEmpty())
        chemin += u" ("_s + periode + u")"_s;
    // With the name "tableau" and dossier D1, the file is "Tableau (D1 01-03.2024).csv" in the
    // export folder. Whether it already exists is not checked here; ExporterCSV does that.
    return chemin + u".csv"_s;
}
