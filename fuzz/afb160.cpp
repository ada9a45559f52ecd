// Extended AFB160 files: read as the SEPA conversion reads them, converted into each credit transfer
// variant or into the direct-debit sequences, and the messages read back. Besides crashes, a broken
// promise is a finding: the reader's counts and sums must match the details it kept; a conversion
// either fails (bad input) or carries every detail read, each message's NbOfTxs and CtrlSum being its
// own transactions' and all messages together holding the input's; every text is in the SEPA set
// and every identifier within 35 characters, none twice.
#include "FuzzSupport.h"

#include "paytools/Sepa.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

using FuzzSupport::Essayer;
using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Echec(const QString &Quoi)
{
    std::fprintf(stderr, "afb160: %s\n", Quoi.toLocal8Bit().constData());
    std::abort();
}

// An amount as the messages write it ("1234.5", "100", "0.01") in cents.
qint64 Centimes(const QString &Texte)
{
    static const QRegularExpression forme(u"^([0-9]+)(?:\\.([0-9]{1,2}))?$"_s);
    const QRegularExpressionMatch m = forme.match(Texte);
    if (!m.hasMatch())
        Echec(u"montant illisible \"%1\""_s.arg(Texte));
    return m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, u'0').toLongLong();
}

qint64 Centimes(Currency Montant)
{
    return Montant.Raw() / (Currency::Scale / 100);
}

// What a message holds, read back from its bytes.
struct TLu
{
    qint64 NbOfTxs = -1, CtrlSum = -1; // of its group header
    qint64 NbTransactions = 0, Somme = 0;
    QStringList Identifiants;
};

TLu Relire(const QByteArray &Xml)
{
    static const QRegularExpression jeu(u"^[A-Za-z0-9/?:().,'+ -]*$"_s);
    TLu lu;
    QStringList pile;
    QXmlStreamReader r(Xml);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString nom = r.name().toString();
            if (nom == u"CdtTrfTxInf"_s || nom == u"DrctDbtTxInf"_s)
                ++lu.NbTransactions;
            pile << nom;
            break;
        }
        case QXmlStreamReader::EndElement:
            pile.removeLast();
            break;
        case QXmlStreamReader::Characters: {
            if (r.isWhitespace())
                break;
            const QString texte = r.text().toString();
            if (!jeu.match(texte).hasMatch())
                Echec(u"texte hors du jeu SEPA \"%1\""_s.arg(texte));
            const QString nom = pile.value(pile.size() - 1), parent = pile.value(pile.size() - 2);
            if (nom == u"InstdAmt"_s)
                lu.Somme += Centimes(texte);
            else if (parent == u"GrpHdr"_s && nom == u"NbOfTxs"_s)
                lu.NbOfTxs = texte.toLongLong();
            else if (parent == u"GrpHdr"_s && nom == u"CtrlSum"_s)
                lu.CtrlSum = Centimes(texte);
            if (nom == u"MsgId"_s || nom == u"PmtInfId"_s) {
                if (texte.size() > 35)
                    Echec(u"identifiant de plus de 35 caractères \"%1\""_s.arg(texte));
                lu.Identifiants << texte;
            }
            break;
        }
        default:
            break;
        }
    }
    if (r.hasError())
        Echec(u"message illisible : %1"_s.arg(r.errorString()));
    if (lu.NbOfTxs != lu.NbTransactions || lu.CtrlSum != lu.Somme)
        Echec(u"en-tête %1 / %2, transactions %3 / %4"_s.arg(lu.NbOfTxs)
                  .arg(lu.CtrlSum)
                  .arg(lu.NbTransactions)
                  .arg(lu.Somme));
    return lu;
}

void VerifierLecture(const TFichierAFB160 &F)
{
    Currency virements;
    for (const TDetailAFB160 &d : F.Virements)
        virements += Currency::FromRaw(Centimes(d.Montant) * (Currency::Scale / 100));
    if (F.NbFrst != F.Frst.size() || F.NbRcur != F.Rcur.size() ||
        F.NbDetails != F.Virements.size() + F.Frst.size() + F.Rcur.size() ||
        F.SommeDetails != virements + F.SommeFrst + F.SommeRcur)
        Echec(u"lecture : comptes et sommes incohérents"_s);
}

// A conversion that succeeded: every detail read is in one of its messages, once.
void VerifierConversion(const TFichierAFB160 &F, const QList<TSEPA::TDocumentSEPA> &Documents)
{
    qint64 transactions = 0, somme = 0;
    QSet<QString> identifiants;
    for (const TSEPA::TDocumentSEPA &d : Documents) {
        const TLu lu = Relire(d.Contenu);
        transactions += lu.NbTransactions;
        somme += lu.Somme;
        for (const QString &id : lu.Identifiants)
            if (!identifiants.contains(id))
                identifiants << id;
            else
                Echec(u"identifiant répété \"%1\""_s.arg(id));
    }
    if (transactions != F.NbDetails || somme != Centimes(F.SommeDetails))
        Echec(u"%1 détails lus pour %2 transmis, somme %3 pour %4"_s.arg(F.NbDetails)
                  .arg(transactions)
                  .arg(Centimes(F.SommeDetails))
                  .arg(somme));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray octets = FuzzSupport::Octets(data, size);
    Essayer([&] {
        const TFichierAFB160 fichier = TSEPA::LireFichierAFB160(octets);
        VerifierLecture(fichier);
        TSEPA::TOptions options;
        options.CodeDossier = QStringLiteral("D_01");
        options.Maintenant = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5));
        // Numbers from memory: the user's counter file would make each run touch the disk.
        QHash<QString, qint64> compteurs;
        options.Numeroter = [&compteurs](const QString &Cle, const QString &) { return ++compteurs[Cle]; };
        const auto convertir = [&](const TParametresSEPA &p) {
            Essayer([&] {
                VerifierConversion(fichier,
                                   TSEPA::Convertir(fichier, QStringLiteral("V_1.SEPA"), p, options));
            });
        };
        if (!fichier.EnTeteVirement) {
            convertir(TParametresSEPA());
            return;
        }
        for (const QString &variante : VariantesSEPA::Toutes()) {
            TParametresSEPA p;
            p.FFormatSepa = variante;
            p.FModeCompta = int(size % 3);
            p.FRefClient = QStringLiteral("ÉTAT_01-DFT-SCT-26348-XXX");
            p.FLibBqe = QStringLiteral("Trésor Île");
            convertir(p);
        }
    });
    return 0;
}
