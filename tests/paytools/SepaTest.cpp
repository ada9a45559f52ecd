// The SEPA conversion of extended AFB160 files: the five credit-transfer variants and the two
// direct-debit sequences byte for byte from one fixture each, every file valid against the ISO 20022
// schema of its message version and private to the user; identifiers that never repeat; texts in the
// SEPA set whatever their source; every detail carried into a file or the conversion refused; the
// reader's clean-up, dates, amounts and refusals.
#include "paytools/Sepa.h"

#include "base/NumeroSecu.h"
#include "base/QELException.h"
#include "tests/paytools/VirementsEssai.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VirementsEssai;

namespace {

const QDateTime Instant(QDate(2026, 12, 14), QTime(10, 30, 5));

// The numbers are drawn as the user's counters draw them, from 1, but from a table of their own: the
// files of a run stay the same byte for byte.
TSEPA::TOptions Options()
{
    TSEPA::TOptions o;
    o.CodeDossier = u"D01"_s;
    o.Maintenant = Instant;
    o.NomExecutable = u"qel_superviseur"_s;
    auto compteurs = std::make_shared<QHash<QString, std::pair<QString, qint64>>>();
    o.Numeroter = [compteurs](const QString &Cle, const QString &Periode) {
        auto &[periode, numero] = (*compteurs)[Cle];
        numero = periode == Periode ? numero + 1 : 1;
        periode = Periode;
        return numero;
    };
    return o;
}

// A fixed-width line: each field written at its position (from 1), the rest blank.
QString Ligne(int Longueur, const QList<std::tuple<int, int, QString>> &Champs)
{
    QString l(Longueur, u' ');
    for (const auto &[pos, largeur, texte] : Champs)
        l.replace(pos - 1, largeur, texte.left(largeur).leftJustified(largeur, u' '));
    return l;
}

QByteArray Fichier(const QStringList &Lignes)
{
    QByteArray b;
    for (const QString &l : Lignes)
        b += l.toLatin1() + "\r\n";
    return b;
}

void Ecrire(const QString &Chemin, const QByteArray &Octets)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

TParametresSEPA Parametres(const QString &Variante)
{
    TParametresSEPA p;
    p.FFormatSepa = Variante;
    if (Variante == VariantesSEPA::GB_001_001_02)
        p.FRefClient = u"55210055400013"_s;
    if (Variante == VariantesSEPA::FP_001_001_03) {
        p.FRefClient = u"DUPONT01-DFT-SCT-26348-001"_s;
        p.FIbanTG_RF = u"FR7630001007941234567890185"_s;
        p.FBicTG_RF = u"BDFEFRPPCCT"_s;
        p.FLibBqe = u"Banque Populaire Rives"_s;
        p.FCodique = u"1D0750000"_s;
    }
    if (Variante == VariantesSEPA::FR_001_001_03)
        p.FModeCompta = 1;
    return p;
}

QString Schema(const QString &Variante)
{
    if (Variante == VariantesSEPA::FR_001_001_02 || Variante == VariantesSEPA::GB_001_001_02)
        return u"pain.001.001.02.xsd"_s;
    if (Variante == VariantesSEPA::DE_001_002_03)
        return u"pain.001.002.03.xsd"_s;
    return u"pain.001.001.03.xsd"_s;
}

// A direct-debit file: its header with an address and no creditor identifier (computed from the
// emitter), two first debits and a third one of the sequence type given.
QByteArray FichierPrelevements(const QString &TypeTroisieme = u"RCUR"_s,
                               const QString &NomTroisieme = u"Jörg Müller"_s)
{
    const auto detail = [](const QString &Nom, const QString &Montant, const QString &Iban,
                           const QString &Bic, const QString &Rum, const QString &Type) {
        return Ligne(412, {{1, 4, u"0608"_s},
                           {13, 6, u"123456"_s},
                           {31, 24, Nom},
                           {103, 16, Montant},
                           {119, 31, u"Cotisation 2026"_s},
                           {161, 50, Iban},
                           {211, 16, Bic},
                           {241, 35, Rum},
                           {276, 10, u"01/09/2025"_s},
                           {286, 4, Type}});
    };
    return Fichier({
        Ligne(447, {{1, 4, u"0308"_s},
                    {13, 6, u"123456"_s},
                    {26, 5, u"05016"_s},
                    {31, 24, u"Club Sportif Ré"_s},
                    {81, 1, u"E"_s},
                    {161, 50, u"FR7630006000011234567890189"_s},
                    {211, 16, u"AGRIFRPP882"_s},
                    {325, 70, u"12 rue de la Paix"_s},
                    {395, 16, u"75002"_s},
                    {411, 35, u"Paris"_s},
                    {446, 2, u"FR"_s}}),
        detail(u"Léa Martin"_s, u"0000000000003000"_s, u"FR7630003012340005000123471"_s, u"SOGEFRPP"_s,
               u"RUM-0001"_s, u"FRST"_s),
        detail(u"Hugo Petit"_s, u"0000000000004550"_s, u"FR7618206000426543210001276"_s, u""_s, u"RUM-0002"_s,
               u"FRST"_s),
        detail(NomTroisieme, u"0000000000010000"_s, u"DE89370400440532013000"_s, u"COBADEFFXXX"_s,
               u"RUM-0003"_s, TypeTroisieme),
        Ligne(160, {{1, 4, u"0808"_s}, {103, 16, u"0000000000017550"_s}}),
    });
}

// The texts of the elements named, in document order.
QStringList Valeurs(const QString &Chemin, const QString &Element)
{
    QStringList valeurs;
    for (const QRegularExpressionMatch &m :
         QRegularExpression(u"<%1>([^<]*)</%1>"_s.arg(Element)).globalMatch(QString::fromUtf8(Lire(Chemin))))
        valeurs << m.captured(1);
    return valeurs;
}

// The characters of a file's texts that are outside the SEPA set.
QString HorsJeuSEPA(const QString &Chemin)
{
    static const QRegularExpression jeu(u"^[A-Za-z0-9/?:().,'+ -]*$"_s);
    QString hors;
    QXmlStreamReader r(Lire(Chemin));
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::Characters && !r.isWhitespace()) {
            const QString t = r.text().toString();
            if (!jeu.match(t).hasMatch())
                hors += t + u'|';
        }
    return r.hasError() ? r.errorString() : hors;
}

// The transfer file of the first establishment, converted in each variant: the expected bytes, and
// the schema of its message version accepts it. The input is deleted once converted.
TEST(Sepa, VariantesDuVirement)
{
    const TestSupport::TUmask umask(022);
    QTemporaryDir dir;
    for (const QString &variante : VariantesSEPA::Toutes()) {
        SCOPED_TRACE(variante.toStdString());
        const QString entree = dir.path() + u"/VirementD011.ETEBAC"_s;
        const QString sortie = dir.path() + u"/VirementD011.SEPA"_s;
        ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
        const QStringList ecrits = TSEPA::GenerationFichierSEPA(
            entree, sortie, Options(), [&](const TFichierAFB160 &) { return Parametres(variante); }, true);
        ASSERT_EQ(ecrits, QStringList{sortie});
        EXPECT_FALSE(QFile::exists(entree));
        Comparer(sortie, u"paytools/VirementD011_%1.xml"_s.arg(variante));
        EXPECT_EQ(ErreursSchema(sortie, Schema(variante)), QString());
        EXPECT_EQ(TestSupport::ModeFichier(sortie), 0600);
        QFile::remove(sortie);
    }
}

// A direct-debit file with two first debits and one recurring, written as two files, each valid.
TEST(Sepa, PrelevementsPremierEtRecurrent)
{
    const TestSupport::TUmask umask(022);
    QTemporaryDir dir;
    const QString entree = dir.path() + u"/Prelevement.ETEBAC"_s;
    Ecrire(entree, FichierPrelevements());
    auto options = Options();
    options.GestionBatchBook = 1;
    const QString sortie = dir.path() + u"/Prelevement.SEPA"_s;
    const QStringList ecrits = TSEPA::GenerationFichierSEPA(entree, sortie, options, nullptr, false);
    ASSERT_EQ(ecrits, (QStringList{dir.path() + u"/PrelevementFRST.SEPA"_s,
                                   dir.path() + u"/PrelevementRCUR.SEPA"_s}));
    EXPECT_TRUE(QFile::exists(entree));
    for (const QString &f : ecrits) {
        Comparer(f, u"paytools/"_s + QFileInfo(f).fileName());
        EXPECT_EQ(ErreursSchema(f, u"pain.008.001.02.xsd"_s), QString());
        EXPECT_EQ(TestSupport::ModeFichier(f), 0600);
    }
}

// Cancelling the settings writes nothing, and the input still goes when asked to.
TEST(Sepa, ParametresAnnules)
{
    QTemporaryDir dir;
    const QString entree = dir.path() + u"/V1.ETEBAC"_s;
    ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
    TParametresSEPA annule;
    annule.FResultTraitement = false;
    EXPECT_TRUE(TSEPA::GenerationFichierSEPA(
                    entree, QString(), Options(), [&](const TFichierAFB160 &) { return annule; }, true)
                    .isEmpty());
    EXPECT_FALSE(QFile::exists(entree));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(Sepa, Nettoyage)
{
    const struct
    {
        const char16_t *Entree, *Caracteres, *Slash;
    } cas[] = {
        {u"Hélène Çà", u"Helene Ca", u"Helene Ca"},
        {u"Œuvre & fils <x>", u" uvre   fils  x ", u"uvre   fils  x"},
        {u"A_B'C=D@E$F\u00A0G", u"A B C D E F G", u"A B C D E F G"},
        {u"1 €/£", u"1 e/l", u"1 e/l"},
        {u"///a//b/", u"///a//b/", u"ab"},
        {u"//", u"//", u""},
        {u" /x/ ", u" /x/ ", u"/x/"},
    };
    for (const auto &c : cas) {
        const QString e = QString::fromUtf16(c.Entree);
        EXPECT_EQ(TSEPA::GestionCaractere(e), QString::fromUtf16(c.Caracteres)) << e.toStdString();
        EXPECT_EQ(TSEPA::GestionCaractereSlash(TSEPA::GestionCaractere(e)), QString::fromUtf16(c.Slash))
            << e.toStdString();
    }
    // One character each: a fixed-width line keeps its fields in place.
    EXPECT_EQ(TSEPA::GestionCaractere(u"éœ"_s).size(), 2);
}

TEST(Sepa, IdentifiantsEtNoms)
{
    const QString ics = TSEPA::CleIdentifiantCreancierSEPA(u"123456"_s);
    EXPECT_TRUE(ics.startsWith(u"FR"_s) && ics.endsWith(u"ZZZ123456"_s)) << ics.toStdString();
    EXPECT_EQ(ics, u"FR"_s + CalculerCleISO7064(u"123456FR00"_s) + u"ZZZ123456"_s);
    EXPECT_EQ(TSEPA::CleIdentifiantCreancierSEPA(QString()), QString());
    EXPECT_EQ(TSEPA::NomFichierSEPA(u"a/V1.ETEBAC"_s), u"a/V1.ETEBAC.xml"_s);
    EXPECT_EQ(TSEPA::NomFichierSEPA(u"a/V1.xml"_s), u"a/V1.xml"_s);
    EXPECT_EQ(TSEPA::NomFichierSEPA(u"a/V1.XML"_s), u"a/V1.XML.xml"_s);
    EXPECT_EQ(TSEPA::NomFichierPrelevement(u"C:/T/Virement1.SEPA"_s, u"FRST"_s),
              u"C:/T/Virement1FRST.SEPA"_s);
}

// The header date and the detail amounts as the reader takes them.
TEST(Sepa, LectureDatesEtMontants)
{
    const auto lire = [](const QString &Date, const QString &Montant) {
        return TSEPA::LireFichierAFB160(Fichier(
            {Ligne(240, {{1, 4, u"0302"_s}, {26, 5, Date}, {161, 50, u"FR7630006000011234567890189"_s}}),
             Ligne(226, {{1, 4, u"0602"_s}, {103, 16, Montant}})}));
    };
    EXPECT_EQ(lire(u"15034"_s, u"0000000000123450"_s).DateExecution, u"2024-03-15"_s);
    EXPECT_EQ(lire(u"15088"_s, u"0000000000123450"_s).DateExecution, u"2018-08-15"_s);
    EXPECT_EQ(lire(u"15034"_s, u"0000000000123450"_s).Virements.value(0).Montant, u"1234.5"_s);
    EXPECT_EQ(lire(u"15034"_s, u"0000000000010000"_s).Virements.value(0).Montant, u"100"_s);
    EXPECT_EQ(lire(u"15034"_s, u"0000000000000001"_s).Virements.value(0).Montant, u"0.01"_s);
    for (const auto &[date, montant] :
         {std::pair{u"1503 "_s, u"0000000000123450"_s}, std::pair{u"31024"_s, u"0000000000123450"_s},
          std::pair{u"15034"_s, u"00000000001234,5"_s}, std::pair{u"15034"_s, u"-000000000123450"_s}}) {
        try {
            lire(date, montant);
            ADD_FAILURE() << date.toStdString() << " " << montant.toStdString();
        } catch (const EQELException &e) {
            EXPECT_TRUE(e.Details().startsWith(TSEPA::MsgFormat)) << e.Details().toStdString();
        }
    }
}

TEST(Sepa, FichiersRefuses)
{
    QTemporaryDir dir;
    const auto message = [&](const QByteArray &Contenu) -> QString {
        const QString entree = dir.path() + u"/E.ETEBAC"_s;
        Ecrire(entree, Contenu);
        try {
            TSEPA::GenerationFichierSEPA(entree, QString(), Options(), nullptr, true);
        } catch (const EQELException &e) {
            EXPECT_TRUE(QFile::exists(entree)) << "a refused input stays";
            return e.Details();
        }
        return u"accepted"_s;
    };
    EXPECT_EQ(message(Fichier({Ligne(226, {{1, 4, u"0602"_s}, {103, 16, u"0000000000000100"_s}})})),
              TSEPA::MsgPasAFB160);
    // A total that is not the sum of its details.
    EXPECT_TRUE(message(Fichier({Ligne(240, {{1, 4, u"0302"_s}, {26, 5, u"15126"_s}}),
                                 Ligne(226, {{1, 4, u"0602"_s}, {103, 16, u"0000000000000100"_s}}),
                                 Ligne(160, {{1, 4, u"0802"_s}, {103, 16, u"0000000000000101"_s}})}))
                    .startsWith(TSEPA::MsgFormat));
    try {
        TSEPA::GenerationFichierSEPA(dir.path() + u"/absent"_s, QString(), Options(), nullptr, true);
        ADD_FAILURE();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), TSEPA::MsgFichierAbsent);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.xml"_s}, QDir::Files), QStringList());
}

// Two runs on the same day, at the same instant, for the same dossier and file name, and the same
// for a second dossier: no message or payment identifier comes twice, in any variant, and each keeps
// within 35 characters. The public treasury's reference takes the day's next remittance number.
TEST(Sepa, IdentifiantsJamaisRepetes)
{
    QTemporaryDir dir;
    QSet<QString> msgIds, pmtInfIds;
    QStringList tresor;
    const auto relever = [&](const QString &Fichier) {
        for (const QString &id : Valeurs(Fichier, u"MsgId"_s)) {
            EXPECT_LE(id.size(), 35) << id.toStdString();
            EXPECT_FALSE(msgIds.contains(id)) << id.toStdString();
            msgIds << id;
        }
        for (const QString &id : Valeurs(Fichier, u"PmtInfId"_s)) {
            EXPECT_LE(id.size(), 35) << id.toStdString();
            EXPECT_FALSE(pmtInfIds.contains(id)) << id.toStdString();
            pmtInfIds << id;
        }
    };
    for (const QString &dossier : {u"D01"_s, u"D02"_s})
        for (int execution = 0; execution < 2; ++execution) {
            for (const QString &variante : VariantesSEPA::Toutes()) {
                SCOPED_TRACE((dossier + u' ' + variante).toStdString());
                const QString entree = dir.path() + u"/Virement1.ETEBAC"_s;
                const QString sortie = dir.path() + u"/Virement1.SEPA"_s;
                ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
                auto options = Options();
                options.Numeroter = nullptr; // the user's own counters
                options.CodeDossier = dossier;
                TSEPA::GenerationFichierSEPA(
                    entree, sortie, options, [&](const TFichierAFB160 &) { return Parametres(variante); },
                    true);
                relever(sortie);
                if (variante == VariantesSEPA::FP_001_001_03)
                    tresor << Valeurs(sortie, u"MsgId"_s);
            }
            for (const QString &balise : {QString(), u"LOT-PRELEVEMENTS"_s}) {
                const QString entree = dir.path() + u"/Prelevement.ETEBAC"_s;
                Ecrire(entree, FichierPrelevements());
                auto options = Options();
                options.Numeroter = nullptr;
                options.CodeDossier = dossier;
                options.BaliseMsgId = balise;
                for (const QString &f : TSEPA::GenerationFichierSEPA(
                         entree, dir.path() + u"/Prelevement.SEPA"_s, options, nullptr, true))
                    relever(f);
            }
        }
    EXPECT_EQ(msgIds.size(), 2 * 2 * (5 + 2 * 2));
    ASSERT_EQ(tresor.size(), 4);
    QRegularExpression forme(u"^DUPONT01-DFT-SCT-26348-([0-9]{3})$"_s);
    for (int i = 0; i < tresor.size(); ++i) {
        const QRegularExpressionMatch m = forme.match(tresor[i]);
        ASSERT_TRUE(m.hasMatch()) << tresor[i].toStdString();
        if (i > 0) {
            EXPECT_EQ(m.captured(1).toInt(), forme.match(tresor[i - 1]).captured(1).toInt() + 1);
        }
    }
}

// Every transaction of a file has identifiers of its own, whatever the variant, even when two
// transactions share their label and their beneficiary's name (two debits of one person), and the
// file stays valid against its schema.
TEST(Sepa, IdentifiantsDeTransactionUniquesDansLeFichier)
{
    QTemporaryDir dir;
    const auto verifier = [](const QString &Fichier, const QString &Schema_) {
        for (const QString &element : {u"InstrId"_s, u"EndToEndId"_s}) {
            const QStringList ids = Valeurs(Fichier, element);
            EXPECT_EQ(ids.size(), Valeurs(Fichier, u"NbOfTxs"_s).value(0).toInt()) << element.toStdString();
            EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size())
                << element.toStdString() << ' ' << ids.join(u'|').toStdString();
            for (const QString &id : ids)
                EXPECT_LE(id.size(), 35) << id.toStdString();
        }
        EXPECT_EQ(ErreursSchema(Fichier, Schema_), QString());
        EXPECT_EQ(HorsJeuSEPA(Fichier), QString());
    };
    for (const QString &variante : VariantesSEPA::Toutes()) {
        SCOPED_TRACE(variante.toStdString());
        const QString entree = dir.path() + u"/Virement1.ETEBAC"_s;
        const QString sortie = dir.path() + u"/Virement1.SEPA"_s;
        ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
        TSEPA::GenerationFichierSEPA(
            entree, sortie, Options(), [&](const TFichierAFB160 &) { return Parametres(variante); }, true);
        verifier(sortie, Schema(variante));
    }
    const QString entree = dir.path() + u"/Prelevement.ETEBAC"_s;
    Ecrire(entree, FichierPrelevements(u"FRST"_s, u"Léa Martin"_s));
    const QStringList ecrits =
        TSEPA::GenerationFichierSEPA(entree, dir.path() + u"/Prelevement.SEPA"_s, Options(), nullptr, true);
    ASSERT_EQ(ecrits.size(), 1);
    verifier(ecrits.at(0), u"pain.008.001.02.xsd"_s);
}

// The identifier rules forbid "/" at either end of an identifier and "//" inside: an empty technical
// reference, a dossier without code and a file name without letters leave none of them, and every file
// stays valid against its schema.
TEST(Sepa, IdentifiantsSansBarreAuxBoutsNiDoubleBarre)
{
    QTemporaryDir dir;
    const auto verifier = [](const QString &Fichier) {
        for (const QString &element : {u"MsgId"_s, u"PmtInfId"_s})
            for (const QString &id : Valeurs(Fichier, element)) {
                EXPECT_FALSE(id.isEmpty());
                EXPECT_FALSE(id.startsWith(u'/') || id.endsWith(u'/') || id.contains(u"//"_s))
                    << element.toStdString() << ' ' << id.toStdString();
            }
    };
    const struct
    {
        QString Variante, Reference, Dossier, Nom;
    } cas[] = {
        {VariantesSEPA::FP_001_001_03, QString(), u"D01"_s, u"Virement1"_s},
        {VariantesSEPA::FP_001_001_03, u"/"_s, u"D01"_s, u"Virement1"_s},
        {VariantesSEPA::FP_001_001_03, u"REF//A/"_s, u"D01"_s, u"Virement1"_s},
        {VariantesSEPA::FR_001_001_03, QString(), QString(), u"1"_s},
        {VariantesSEPA::DE_001_002_03, QString(), u"/"_s, u"1"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE((c.Variante + u" \""_s + c.Reference + u"\" "_s + c.Dossier).toStdString());
        const QString entree = dir.path() + u'/' + c.Nom + u".ETEBAC"_s;
        const QString sortie = dir.path() + u'/' + c.Nom + u".SEPA"_s;
        QFile::remove(entree);
        ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
        auto options = Options();
        options.CodeDossier = c.Dossier;
        TParametresSEPA p = Parametres(c.Variante);
        if (c.Variante == VariantesSEPA::FP_001_001_03)
            p.FRefClient = c.Reference;
        TSEPA::GenerationFichierSEPA(
            entree, sortie, options, [&](const TFichierAFB160 &) { return p; }, true);
        verifier(sortie);
        EXPECT_EQ(ErreursSchema(sortie, Schema(c.Variante)), QString());
    }
    const QString entree = dir.path() + u"/1.ETEBAC"_s;
    for (const QString &balise : {QString(), u"/"_s}) {
        Ecrire(entree, FichierPrelevements());
        auto options = Options();
        options.CodeDossier.clear();
        options.BaliseMsgId = balise;
        for (const QString &f :
             TSEPA::GenerationFichierSEPA(entree, dir.path() + u"/1.SEPA"_s, options, nullptr, true))
            verifier(f);
    }
}

// The user's counters: one number after the other under a key, back to 1 when its period changes,
// each key on its own.
TEST(Sepa, CompteursDeLUtilisateur)
{
    const QString cle = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(TSEPA::NumeroSuivant(cle, u"26348"_s), 1);
    EXPECT_EQ(TSEPA::NumeroSuivant(cle, u"26348"_s), 2);
    EXPECT_EQ(TSEPA::NumeroSuivant(u"autre"_s + cle), 1);
    EXPECT_EQ(TSEPA::NumeroSuivant(cle, u"26349"_s), 1);
    EXPECT_EQ(TSEPA::NumeroSuivant(cle, u"26349"_s), 2);
    EXPECT_TRUE(TSEPA::FichierCompteurs().startsWith(TestSupport::ProcessFolder()));
}

// Texts outside the SEPA set, from the dossier code, the file name, the settings and the caller's
// options, are brought into it in every variant, and each file stays valid against its schema (the
// German subset refuses "_" in an identifier).
TEST(Sepa, TextesDansLeJeuSEPA)
{
    QTemporaryDir dir;
    auto options = Options();
    options.CodeDossier = u"D_01"_s;
    for (const QString &variante : VariantesSEPA::Toutes()) {
        SCOPED_TRACE(variante.toStdString());
        const QString entree = dir.path() + u"/Virement_D_01.ETEBAC"_s;
        const QString sortie = dir.path() + u"/Virement_D_01.SEPA"_s;
        ASSERT_TRUE(QFile::copy(Donnees(u"paytools/Virement1.ETEBAC"_s), entree));
        TParametresSEPA p = Parametres(variante);
        if (variante == VariantesSEPA::FP_001_001_03) {
            p.FLibBqe = u"Trésor Île-de-France & Cie"_s;
            p.FCodique = u"1D075_é"_s;
        } else if (variante == VariantesSEPA::GB_001_001_02) {
            p.FRefClient = u"Réf_client"_s;
        }
        TSEPA::GenerationFichierSEPA(
            entree, sortie, options, [&](const TFichierAFB160 &) { return p; }, true);
        EXPECT_EQ(ErreursSchema(sortie, Schema(variante)), QString());
        EXPECT_EQ(HorsJeuSEPA(sortie), QString());
    }
    const QString entree = dir.path() + u"/Prelevement_D_01.ETEBAC"_s;
    Ecrire(entree, FichierPrelevements());
    options.BaliseMsgId = u"Lot_é"_s;
    options.AncienICS = u"FR_ancien"_s;
    for (const QString &f : TSEPA::GenerationFichierSEPA(entree, dir.path() + u"/Prelevement_D_01.SEPA"_s,
                                                         options, nullptr, false)) {
        EXPECT_EQ(ErreursSchema(f, u"pain.008.001.02.xsd"_s), QString());
        EXPECT_EQ(HorsJeuSEPA(f), QString());
    }
}

// A conversion carries every detail of its input into a file or fails naming what would be lost, and
// then writes nothing and keeps its input: direct-debit lines in a transfer file (with or without a
// direct-debit header), and direct-debit lines of a sequence type that has no file.
TEST(Sepa, ChaqueLigneTransmiseOuRefusee)
{
    QTemporaryDir dir;
    const QString entete =
        Ligne(240, {{1, 4, u"0302"_s}, {26, 5, u"15126"_s}, {161, 50, u"FR7630006000011234567890189"_s}});
    const QString virement = Ligne(
        226,
        {{1, 4, u"0602"_s}, {103, 16, u"0000000000000100"_s}, {161, 50, u"FR7630003012340005000123471"_s}});
    const auto debit = [](const QString &Type) {
        return Ligne(412, {{1, 4, u"0608"_s},
                           {103, 16, u"0000000000000200"_s},
                           {276, 10, u"01/09/2025"_s},
                           {286, 4, Type}});
    };
    const struct
    {
        const char *Nom;
        QByteArray Contenu;
        QString Message;
    } cas[] = {
        {"transfer file with a first debit", Fichier({entete, virement, debit(u"FRST"_s)}), u"prélèvement"_s},
        {"transfer file with a recurring debit", Fichier({entete, debit(u"RCUR"_s), virement}),
         u"prélèvement"_s},
        {"transfer and direct-debit headers",
         Fichier({entete, virement, Ligne(447, {{1, 4, u"0308"_s}, {26, 5, u"15126"_s}}), debit(u"FRST"_s)}),
         u"prélèvement"_s},
        {"one-off debit", FichierPrelevements(u"OOFF"_s), u"OOFF"_s},
        {"final debit", FichierPrelevements(u"FNAL"_s), u"FNAL"_s},
        {"debit without sequence type", FichierPrelevements(u""_s), u"vide"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString entree = dir.path() + u"/E.ETEBAC"_s;
        Ecrire(entree, c.Contenu);
        try {
            TSEPA::GenerationFichierSEPA(entree, dir.path() + u"/E.SEPA"_s, Options(), nullptr, true);
            ADD_FAILURE() << "converted";
        } catch (const EQELException &e) {
            EXPECT_TRUE(e.Details().contains(c.Message)) << e.Details().toStdString();
        }
        EXPECT_TRUE(QFile::exists(entree));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"E.ETEBAC"_s});
    }
}

} // namespace
