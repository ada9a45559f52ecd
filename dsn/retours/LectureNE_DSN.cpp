/*
 * Reads a report file into optional send and declaration information, then renders its anomalies,
 * employees and contracts as text. The constructor loads the file, and InterpreterXML fills
 * FInfosEnvoi and FInfosDecla, each left null when its element is absent. LireAnomalie serves both
 * parts and passes messages through DecoderMessage, which repairs accents. Serialize tests both
 * pointers and builds its lines with TexteAnomalie and TexteSalarie.
 */
#include "dsn/retours/LectureNE_DSN.h"

#include "base/CodePages.h"
#include "base/Conversions.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

QString Texte(const TNoeudXml &Parent, const QString &Nom)
{
    return TLectureNE::TexteRequis(Parent, Nom);
}

// Fills the part common to send and declaration anomalies. All five children of "description" must
// be present, though they may be empty. Any category other than exactly "bloquant" counts as not
// blocking.
void LireAnomalie(const TNoeudXml &Anomalie, TBaseAnomalie &Ano)
{
    const TNoeudXml &description = TLectureNE::Requis(Anomalie, u"description"_s);
    Ano.FCode = Texte(description, u"code"_s);
    Ano.FAnoBloquante = Texte(description, u"categorie"_s) == u"bloquant"_s;
    Ano.FMessageAno = TLectureNE_DSN::DecoderMessage(Texte(description, u"message"_s));
    Ano.FNumeroLigne = Texte(description, u"numero_ligne"_s);
    Ano.FNombreAno = Texte(description, u"nombre"_s);
}

// An empty line number or count drops its whole phrase. Line "12" and count "3" end the sentence
// with " à la ligne 12 (3 erreur(s) identique(s))". The line break at both ends sets the anomaly
// apart from what precedes it.
QString TexteAnomalie(const TBaseAnomalie &Ano)
{
    const QString ligne = Ano.FNumeroLigne.isEmpty() ? QString() : u" à la ligne "_s + Ano.FNumeroLigne;
    const QString nombre =
        Ano.FNombreAno.isEmpty() ? QString() : u" ("_s + Ano.FNombreAno + u" erreur(s) identique(s))"_s;
    return Conversions::Format(u"%sAnomalie %s (%s) : \"%s\"%s%s%s"_s,
                               {CRLF, Ano.FCode, Ano.FAnoBloquante ? u"Bloquante"_s : u"Non Bloquante"_s,
                                Ano.FMessageAno, ligne, nombre, CRLF});
}

QString TexteSalarie(const TSalarieIdentification &S)
{
    // NTT stands in when NIR is empty, so the line still identifies the employee.
    return Conversions::Format(
        u"--Salarié %s : %s %s - Taux : %s%s"_s,
        {S.FNIR.isEmpty() ? S.FNTT : S.FNIR, S.FNomFamille, S.FPrenom, S.FTauxImpositionPAS, CRLF});
}

} // namespace

TLectureNE_DSN::TLectureNE_DSN(const QString &Chemin)
    : TLectureNE(u"TLectureNE_DSN"_s)
{
    ChargerFichier(Chemin);
}

// Undoes UTF-8 that was read as the ANSI code page: each character goes back to its byte, and the
// bytes are decoded as UTF-8. With Windows-1252, "Ã©" gives C3 A9 and comes back as "é". Whenever
// this cannot be done for the whole text, the original is returned.
QString TLectureNE_DSN::DecoderMessage(const QString &Texte)
{
    QByteArray octets;
    octets.reserve(Texte.size());
    bool nonAscii = false;
    for (QChar c : Texte) {
        uchar octet = 0;
        if (!CodePage::AnsiByte(c, octet))
            return Texte; // a character the code page lacks: the text was decoded right already
        nonAscii = nonAscii || octet >= 0x80;
        octets.append(char(octet));
    }
    // Pure ASCII reads the same in both encodings, so decoding would change nothing.
    if (!nonAscii)
        return Texte;
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold it back for a next call that never comes.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type matters: decode returns a deferred result, and the conversion runs the
    // decoder. With auto, hasError below would be asked before any decoding.
    const QString decode = decodeur.decode(octets);
    // "é" written as one byte is not UTF-8: keep the text rather than lose the character.
    return decodeur.hasError() ? Texte : decode;
}

void TLectureNE_DSN::InterpreterXML()
{
    const TNoeudXml &racine = Racine();
    FIdentifiantCRM = LireAttribut(racine, u"identifiant"_s);
    // Lower-cased here, so comparisons with FTypeCRM must use lower-case text.
    FTypeCRM = LireAttribut(racine, u"type"_s).toLower();

    // All seven elements are required for each employee, even when empty: one identified by NTT
    // must still carry a NIR element.
    const auto lireSalarie = [](const TNoeudXml &S) {
        TSalarieIdentification sal;
        sal.FNIR = TexteRequis(S, u"NIR"_s);
        sal.FNTT = TexteRequis(S, u"NTT"_s);
        sal.FNomFamille = TexteRequis(S, u"nom_famille"_s);
        sal.FNomUsage = TexteRequis(S, u"nom_usage"_s);
        sal.FPrenom = TexteRequis(S, u"prenoms"_s);
        sal.FMatricule = TexteRequis(S, u"matricule"_s);
        sal.FTauxImpositionPAS = TexteRequis(S, u"taux_imposition_PAS"_s);
        return sal;
    };

    // Filled through a local pointer and moved into the member once complete, so a non-null
    // FInfosEnvoi means its mandatory elements were found.
    if (const TNoeudXml *envoi = racine.Premier(u"envoi"_s)) {
        auto infos = std::make_unique<TInfosEnvoi>();
        const TNoeudXml &identification = Requis(*envoi, u"envoi_identification"_s);
        infos->FIdFlux = TexteRequis(identification, u"idflux"_s);
        infos->FSIRETEmetteur = TexteRequis(identification, u"emetteur_siret"_s);
        infos->FEtatEnvoi = TexteRequis(Requis(*envoi, u"envoi_bilan"_s), u"envoi_etat"_s);
        for (const TNoeudXml *a : envoi->EnfantsNommes(u"envoi_anomalie"_s)) {
            TBaseAnomalie ano;
            LireAnomalie(*a, ano);
            infos->FListeEnvoiAno << ano;
        }
        FInfosEnvoi = std::move(infos);
    }

    if (const TNoeudXml *declaration = racine.Premier(u"declaration"_s)) {
        auto infos = std::make_unique<TInfosDeclaration>();
        // Makes at least one "declaration_bilan" mandatory, while the loop below takes all of
        // them; one without employees still adds an empty entry.
        infos->FEtatDeclaration = TexteRequis(Requis(*declaration, u"declaration_bilan"_s), u"etat"_s);
        infos->FSIREN = TexteRequis(Requis(*declaration, u"declaration_identification"_s), u"SIREN"_s);
        for (const TNoeudXml *b : declaration->EnfantsNommes(u"declaration_bilan"_s)) {
            TDeclarationBilan bilan;
            for (const TNoeudXml *s : b->EnfantsNommes(u"salarie"_s))
                bilan.FListeSalarie << lireSalarie(*s);
            infos->FListeDeclaBilan << bilan;
        }
        for (const TNoeudXml *a : declaration->EnfantsNommes(u"declaration_anomalie"_s)) {
            TDeclarationAnomalie ano;
            LireAnomalie(*a, ano);
            // Optional, unlike "description": without it, the anomaly is kept with empty employee
            // and contract lists.
            if (const TNoeudXml *env = a->Enfant(u"environnement"_s)) {
                for (const TNoeudXml *s : env->EnfantsNommes(u"salarie"_s))
                    ano.FListeSalarie << lireSalarie(*s);
                for (const TNoeudXml *c : env->EnfantsNommes(u"contrat"_s))
                    ano.FListeContrat << TContratIdentification{TexteRequis(*c, u"date_debut_contrat"_s),
                                                                TexteRequis(*c, u"numero_contrat"_s)};
            }
            infos->FListeDeclaAno << ano;
        }
        FInfosDecla = std::move(infos);
    }
}

// Send anomalies come first, then the employees of the declaration's "bilan" entries, then each
// declaration anomaly followed by its own employees and contracts. Identifiers and states are not
// part of the text, so a report without anomalies or employees gives an empty one.
QString TLectureNE_DSN::Serialize() const
{
    QString texte;
    if (FInfosEnvoi)
        for (const TBaseAnomalie &a : FInfosEnvoi->FListeEnvoiAno)
            texte += TexteAnomalie(a);
    if (FInfosDecla) {
        for (const TDeclarationBilan &b : FInfosDecla->FListeDeclaBilan)
            for (const TSalarieIdentification &s : b.FListeSalarie)
                texte += TexteSalarie(s);
        for (const TDeclarationAnomalie &a : FInfosDecla->FListeDeclaAno) {
            texte += TexteAnomalie(a);
            for (const TSalarieIdentification &s : a.FListeSalarie)
                texte += TexteSalarie(s);
            // FormatterDateDSN accepts 14 digits only; for any other start date the line is still
            // written, with nothing after "du".
            for (const TContratIdentification &c : a.FListeContrat)
                texte += Conversions::Format(u"--Contrat numéro %s à partir du %s%s"_s,
                                             {c.FNumeroContrat, FormatterDateDSN(c.FDateDebutContrat), CRLF});
        }
    }
    return texte;
}
