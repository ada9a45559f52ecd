#include "suite/client/ControleDump.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

enum class TType { Mot, Identifiant, Chaine, Ponctuation };

struct TJeton
{
    TType Type;
    // Upper-cased for words; the first bytes only of strings.
    QByteArray Texte;
};

// What a string keeps of its content: enough for a session setting's value.
constexpr qsizetype kDebutChaine = 256;
// A SET statement longer than this is no dump's.
constexpr qsizetype kJetonsSet = 512;

bool CaractereMot(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

// The session settings that decide how the client and the server split strings, and the values
// under which both split them alike.
bool CharsetSur(QByteArray Nom)
{
    Nom = Nom.toLower();
    static const QSet<QByteArray> surs{"utf8", "utf8mb3", "utf8mb4", "latin1", "binary", "ascii", "default"};
    if (surs.contains(Nom))
        return true;
    // A collation names its character set first.
    for (const QByteArray &s : surs)
        if (Nom.startsWith(s + '_'))
            return true;
    return false;
}

bool ModeSur(const QByteArray &Valeur)
{
    const QByteArray v = Valeur.toUpper();
    return !v.contains("NO_BACKSLASH_ESCAPES") && !v.contains("ANSI");
}

bool VariableSurveillee(const QByteArray &Nom)
{
    return Nom == "SQL_MODE" || Nom == "CHARACTER_SET_CLIENT" || Nom == "CHARACTER_SET_CONNECTION" ||
           Nom == "CHARACTER_SET_RESULTS" || Nom == "COLLATION_CONNECTION";
}

} // namespace

struct TControleDump::TEtat
{
    enum class TLecture { Code, Chaine, Identifiant, CommentaireBloc, CommentaireLigne };

    QSet<QByteArray> Interdites;
    QString Refus;
    // The first bytes, while they may still be the line by which mariadb-dump turns the client's
    // sandbox on (a comment for the server).
    QByteArray Entete;
    bool EnteteLu = false;
    TLecture Lecture = TLecture::Code;
    char Guillemet = 0;
    // Within a string: the previous byte was a backslash (the next one is taken as it stands).
    bool Echappe = false;
    // Bytes seen ahead that decide what comes next ("/", "-", "*", "\\" or "/*" then "M" or "!").
    QByteArray Attente;
    bool DansExecutable = false;
    QByteArray Mot;
    QByteArray Contenu;
    qint64 Ligne = 1;

    // The statement being read: its first tokens (all of them for SET), the last token and whether a
    // dot follows it.
    QList<TJeton> Instruction;
    qsizetype NbJetons = 0;
    bool EstSet = false;
    TJeton Precedent{TType::Ponctuation, {}};
    bool QualifieurEnAttente = false;
    QByteArray Qualifieur;
    // The session setting each user variable was copied from ("" for any other value).
    QHash<QByteArray, QByteArray> SourceVariable;
    // Within a statement: the last word (to read an option's name before its value) and whether the
    // next value is a table's engine.
    QByteArray DernierMot;
    bool MoteurAttendu = false;

    void Refuser(const QString &Raison)
    {
        if (Refus.isEmpty())
            Refus = u"%1 (ligne %2)"_s.arg(Raison).arg(Ligne);
    }

    void Jeton(TType Type, const QByteArray &Texte)
    {
        if (!Refus.isEmpty())
            return;
        TJeton j{Type, Type == TType::Mot ? Texte.toUpper() : Texte};
        // A name qualified by a base of the server.
        if (QualifieurEnAttente && (Type == TType::Mot || Type == TType::Identifiant) &&
            Interdites.contains(Qualifieur.toLower()))
            Refuser(u"Nom qualifié par une autre base : %1.%2"_s.arg(QString::fromUtf8(Qualifieur),
                                                                     QString::fromUtf8(Texte)));
        QualifieurEnAttente = Type == TType::Ponctuation && Texte == "." &&
                              (Precedent.Type == TType::Mot || Precedent.Type == TType::Identifiant);
        if (QualifieurEnAttente)
            Qualifieur = Precedent.Texte;
        Precedent = j;
        OptionTable(j);
        if (Type == TType::Ponctuation && Texte == ";") {
            FinInstruction();
            return;
        }
        if (NbJetons == 0)
            EstSet = j.Type == TType::Mot && j.Texte == "SET";
        ++NbJetons;
        if (EstSet ? Instruction.size() < kJetonsSet : Instruction.size() < 4)
            Instruction << j;
        else if (EstSet)
            Refuser(u"Instruction SET trop longue"_s);
    }

    void FinInstruction()
    {
        if (NbJetons > 0)
            ControlerInstruction();
        Instruction.clear();
        NbJetons = 0;
        EstSet = false;
        QualifieurEnAttente = false;
        Precedent = {TType::Ponctuation, {}};
        DernierMot.clear();
        MoteurAttendu = false;
    }

    // The table options the program's backups write: an engine of the server's own files (InnoDB,
    // Aria, MyISAM, MEMORY), never a file or folder of the caller's choice. DATA and INDEX DIRECTORY
    // would have the server write a table's files in any folder; a tablespace names a file too, and
    // the other engines read or write files (CONNECT, CSV), other servers (FEDERATED, SPIDER) or other
    // tables (MERGE) outside the base being loaded. Unquoted words only: a name or a string holding
    // these words is data.
    void OptionTable(const TJeton &J)
    {
        if (J.Type == TType::Ponctuation) {
            if (J.Texte != "=")
                MoteurAttendu = false;
            return;
        }
        if (MoteurAttendu) {
            MoteurAttendu = false;
            static const QSet<QByteArray> moteurs{"INNODB", "ARIA", "MYISAM", "MEMORY", "HEAP"};
            if (!moteurs.contains(J.Texte.toUpper()))
                return Refuser(
                    u"Moteur de table refusé dans une sauvegarde : %1"_s.arg(QString::fromUtf8(J.Texte)));
        }
        if (J.Type != TType::Mot)
            return;
        if (J.Texte == "DIRECTORY")
            return Refuser(u"Option de table refusée dans une sauvegarde : %1 DIRECTORY"_s.arg(
                QString::fromUtf8(DernierMot)));
        if (J.Texte == "TABLESPACE")
            return Refuser(u"Option de table refusée dans une sauvegarde : TABLESPACE"_s);
        // "ENGINE", then "=" or not, then the engine's name.
        MoteurAttendu = J.Texte == "ENGINE";
        DernierMot = J.Texte;
    }

    QByteArray MotA(qsizetype i) const
    {
        return i < Instruction.size() && Instruction.at(i).Type == TType::Mot ? Instruction.at(i).Texte
                                                                              : QByteArray();
    }

    void ControlerInstruction()
    {
        const QByteArray premier = MotA(0), second = MotA(1);
        bool admise = false;
        if (premier == "SET")
            return ControlerSet();
        if (premier == "INSERT" || premier == "REPLACE" || premier == "UPDATE" || premier == "DELETE" ||
            premier == "COMMIT" || premier == "ROLLBACK")
            admise = true;
        else if (premier == "CREATE")
            admise =
                second == "TABLE" || second == "INDEX" ||
                ((second == "UNIQUE" || second == "FULLTEXT" || second == "SPATIAL") && MotA(2) == "INDEX");
        else if (premier == "DROP")
            admise = second == "TABLE" || second == "INDEX";
        else if (premier == "ALTER")
            admise = second == "TABLE";
        else if (premier == "LOCK" || premier == "UNLOCK")
            admise = second == "TABLES" || second == "TABLE";
        else if (premier == "START")
            admise = second == "TRANSACTION";
        // BEGIN alone starts a transaction; BEGIN NOT ATOMIC would run a block of any statements.
        else if (premier == "BEGIN")
            admise = NbJetons == 1 || (NbJetons == 2 && second == "WORK");
        if (!admise) {
            QStringList debut;
            for (const TJeton &j : std::as_const(Instruction))
                debut << QString::fromUtf8(j.Texte);
            Refuser(u"Instruction refusée dans une sauvegarde : %1"_s.arg(debut.join(u' ')));
        }
    }

    // SET: session settings and user variables only, and none that changes how strings are split.
    void ControlerSet()
    {
        const QByteArray apres = MotA(1);
        static const QSet<QByteArray> refuses{"GLOBAL", "PERSIST", "PERSIST_ONLY", "PASSWORD",
                                              "ROLE",   "DEFAULT", "STATEMENT",    "SESSION_AUTHORIZATION"};
        if (refuses.contains(apres))
            return Refuser(u"Réglage refusé dans une sauvegarde : SET %1"_s.arg(QString::fromUtf8(apres)));
        if (apres == "TRANSACTION")
            return;
        if (apres == "NAMES" || apres == "CHARSET" || (apres == "CHARACTER" && MotA(2) == "SET")) {
            const qsizetype i = apres == "CHARACTER" ? 3 : 2;
            if (i >= Instruction.size() || !CharsetSur(Instruction.at(i).Texte))
                Refuser(u"Jeu de caractères refusé dans une sauvegarde"_s);
            return;
        }
        // Assignments separated by commas outside parentheses.
        qsizetype i = 1;
        while (i < Instruction.size() && Refus.isEmpty()) {
            QList<TJeton> cible, valeur;
            int profondeur = 0;
            bool dansValeur = false;
            for (; i < Instruction.size(); ++i) {
                const TJeton &j = Instruction.at(i);
                if (j.Type == TType::Ponctuation && j.Texte == "(")
                    ++profondeur;
                else if (j.Type == TType::Ponctuation && j.Texte == ")")
                    --profondeur;
                if (profondeur == 0 && j.Type == TType::Ponctuation && j.Texte == ",") {
                    ++i;
                    break;
                }
                if (!dansValeur && j.Type == TType::Ponctuation && (j.Texte == "=" || j.Texte == ":=")) {
                    dansValeur = true;
                    continue;
                }
                (dansValeur ? valeur : cible) << j;
            }
            Affectation(cible, valeur);
        }
    }

    void Affectation(const QList<TJeton> &Cible, const QList<TJeton> &Valeur)
    {
        QByteArray nom;
        for (const TJeton &j : Cible) {
            if (j.Type == TType::Mot && (j.Texte == "GLOBAL" || j.Texte.startsWith("@@GLOBAL")))
                return Refuser(u"Réglage global refusé dans une sauvegarde"_s);
            if (j.Type == TType::Mot && (j.Texte == "SESSION" || j.Texte == "LOCAL") && nom.isEmpty())
                continue;
            nom += j.Type == TType::Mot ? j.Texte : j.Texte.toUpper();
        }
        for (const QByteArray &prefixe : {QByteArray("@@SESSION."), QByteArray("@@LOCAL."), QByteArray("@@")})
            if (nom.startsWith(prefixe)) {
                nom = nom.mid(prefixe.size());
                break;
            }
        const bool seul = Valeur.size() == 1;
        const TJeton v = seul ? Valeur.first() : TJeton{TType::Ponctuation, {}};
        if (nom.startsWith('@')) {
            // A user variable: remember the setting it copies, if that is all it holds.
            QByteArray source;
            if (seul && v.Type == TType::Mot && v.Texte.startsWith("@@")) {
                source = v.Texte.mid(2);
                for (const QByteArray &prefixe : {QByteArray("SESSION."), QByteArray("LOCAL.")})
                    if (source.startsWith(prefixe))
                        source = source.mid(prefixe.size());
            }
            SourceVariable.insert(nom, source);
            return;
        }
        if (!VariableSurveillee(nom))
            return;
        bool sur = false;
        if (seul && v.Type == TType::Mot && v.Texte.startsWith('@') && !v.Texte.startsWith("@@"))
            sur = SourceVariable.value(v.Texte) == nom;
        else if (seul && (v.Type == TType::Chaine || v.Type == TType::Mot || v.Type == TType::Identifiant))
            sur = nom == "SQL_MODE" ? ModeSur(v.Texte) : CharsetSur(v.Texte);
        if (!sur)
            Refuser(u"Réglage de session refusé dans une sauvegarde : %1"_s.arg(QString::fromUtf8(nom)));
    }

    void FinMot()
    {
        if (!Mot.isEmpty()) {
            Jeton(TType::Mot, Mot);
            Mot.clear();
        }
    }

    void Octet(uchar c)
    {
        if (c == '\n')
            ++Ligne;
        switch (Lecture) {
        case TLecture::Chaine:
            if (Echappe)
                Echappe = false;
            else if (c == '\\')
                Echappe = true;
            else if (c == uchar(Guillemet)) {
                // A doubled quote stays in the string: decided on the next byte.
                Attente = QByteArray(1, Guillemet);
                Lecture = TLecture::Code;
                return;
            }
            if (Contenu.size() < kDebutChaine && !(c == '\\' && Echappe))
                Contenu += char(c);
            return;
        case TLecture::Identifiant:
            if (c == '`') {
                Attente = "`";
                Lecture = TLecture::Code;
                return;
            }
            if (Contenu.size() < kDebutChaine)
                Contenu += char(c);
            return;
        case TLecture::CommentaireBloc:
            if (Attente == "*" && c == '/') {
                Attente.clear();
                Lecture = TLecture::Code;
                return;
            }
            Attente = c == '*' ? QByteArray("*") : QByteArray();
            return;
        case TLecture::CommentaireLigne:
            if (c == '\n')
                Lecture = TLecture::Code;
            return;
        case TLecture::Code:
            Code(c);
            return;
        }
    }

    // A closing quote seen: a second one continues the string, anything else ends it.
    bool FinGuillemet(uchar c)
    {
        const char q = Attente.at(0);
        Attente.clear();
        if (c == uchar(q)) {
            if (Contenu.size() < kDebutChaine)
                Contenu += char(c);
            Lecture = q == '`' ? TLecture::Identifiant : TLecture::Chaine;
            return true;
        }
        Jeton(q == '`' ? TType::Identifiant : TType::Chaine, Contenu);
        Contenu.clear();
        return false;
    }

    // The byte after one that may begin a two-byte sign (Attente): the sign when it completes it (true),
    // else the first byte stands alone and this one is read as usual (false).
    bool SigneDouble(uchar c, char Suivant, const QByteArray &Signe)
    {
        const QByteArray premier = std::exchange(Attente, QByteArray());
        if (c == uchar(Suivant)) {
            Attente = Signe;
            return true;
        }
        FinMot();
        Jeton(TType::Ponctuation, premier);
        return false;
    }

    // The first byte inside an ordinary block comment.
    void DebutCommentaire(uchar c)
    {
        Lecture = TLecture::CommentaireBloc;
        Attente = c == '*' ? QByteArray("*") : QByteArray();
    }

    void Code(uchar c)
    {
        if (!Attente.isEmpty()) {
            const QByteArray a = Attente;
            if (a == "'" || a == "\"" || a == "`") {
                if (FinGuillemet(c))
                    return;
            } else if (a == "\\") {
                Attente.clear();
                // \N is the client's NULL, \- its sandbox: neither reaches the system.
                if (c != 'N' && c != '-')
                    Refuser(
                        u"Commande du client refusée dans une sauvegarde : \\%1"_s.arg(QChar(char16_t(c))));
                if (c == 'N')
                    Mot += "\\N";
                return;
            } else if (a == "-") {
                if (SigneDouble(c, '-', "--"))
                    return;
            } else if (a == "--") {
                Attente.clear();
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                    FinMot();
                    Lecture = TLecture::CommentaireLigne;
                    if (c == '\n')
                        Lecture = TLecture::Code;
                    return;
                }
                FinMot();
                Jeton(TType::Ponctuation, "-");
                Jeton(TType::Ponctuation, "-");
            } else if (a == "/") {
                if (SigneDouble(c, '*', "/*"))
                    return;
            } else if (a == "/*") {
                Attente.clear();
                if (c == '!') {
                    Attente = "/*!";
                    return;
                }
                if (c == 'M') {
                    Attente = "/*M";
                    return;
                }
                return DebutCommentaire(c);
            } else if (a == "/*M") {
                Attente.clear();
                if (c == '!') {
                    Attente = "/*!";
                    return;
                }
                // "/*M" then anything else: an ordinary comment that began with M.
                return DebutCommentaire(c);
            } else if (a == "/*!") {
                // The version number of an executable comment; what follows is code.
                if (c >= '0' && c <= '9')
                    return;
                Attente.clear();
                DansExecutable = true;
            } else if (a == "*") {
                Attente.clear();
                if (c == '/' && DansExecutable) {
                    FinMot();
                    DansExecutable = false;
                    return;
                }
                FinMot();
                Jeton(TType::Ponctuation, "*");
            } else if (a == ":") {
                Attente.clear();
                FinMot();
                if (c == '=') {
                    Jeton(TType::Ponctuation, ":=");
                    return;
                }
                Jeton(TType::Ponctuation, ":");
            }
        }
        if (CaractereMot(c) || (c == '@' && (Mot.isEmpty() || Mot.endsWith('@')))) {
            Mot += char(c);
            return;
        }
        FinMot();
        switch (c) {
        case '\'':
        case '"':
            Lecture = TLecture::Chaine;
            Guillemet = char(c);
            Contenu.clear();
            return;
        case '`':
            Lecture = TLecture::Identifiant;
            Contenu.clear();
            return;
        case '\\':
        case '-':
        case '/':
        case '*':
        case ':':
            Attente = QByteArray(1, char(c));
            return;
        case '#':
            Lecture = TLecture::CommentaireLigne;
            return;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
        case '\v':
            return;
        default:
            Jeton(TType::Ponctuation, QByteArray(1, char(c)));
        }
    }

    void Fin()
    {
        // What waits is closed as the end of the text closes it.
        if (Lecture == TLecture::Code && !Attente.isEmpty()) {
            const QByteArray a = Attente;
            if (a == "'" || a == "\"" || a == "`")
                FinGuillemet(0);
            else if (a == "\\")
                Refuser(u"Commande du client refusée dans une sauvegarde : \\"_s);
            Attente.clear();
        }
        FinMot();
        if (Lecture == TLecture::Chaine || Lecture == TLecture::Identifiant)
            Refuser(u"Chaîne non terminée à la fin de la sauvegarde"_s);
        FinInstruction();
    }
};

TControleDump::TControleDump(QStringList BasesInterdites)
    : F(std::make_unique<TEtat>())
{
    for (const QString &b : BasesInterdites)
        F->Interdites.insert(b.toLower().toUtf8());
}

TControleDump::~TControleDump() = default;

namespace {
// The line by which mariadb-dump turns the client's sandbox on, in both of its forms.
const QByteArray EntetesSandbox[] = {QByteArrayLiteral("/*M!999999\\- enable the sandbox mode */"),
                                     QByteArrayLiteral("/*!999999\\- enable the sandbox mode */")};
} // namespace

void TControleDump::Ajouter(const char *Donnees, qsizetype Taille)
{
    qsizetype i = 0;
    while (!F->EnteteLu && i < Taille) {
        F->Entete += Donnees[i++];
        bool debut = false;
        for (const QByteArray &entete : EntetesSandbox) {
            if (F->Entete == entete) {
                F->EnteteLu = true;
                F->Entete.clear();
            }
            debut = debut || entete.startsWith(F->Entete);
        }
        if (!F->EnteteLu && !debut) {
            F->EnteteLu = true;
            const QByteArray lu = std::exchange(F->Entete, QByteArray());
            for (char c : lu)
                F->Octet(uchar(c));
        }
    }
    for (; i < Taille && F->Refus.isEmpty(); ++i)
        F->Octet(uchar(Donnees[i]));
}

QString TControleDump::Terminer()
{
    if (!F->EnteteLu) {
        F->EnteteLu = true;
        const QByteArray lu = std::exchange(F->Entete, QByteArray());
        for (char c : lu)
            F->Octet(uchar(c));
    }
    if (F->Refus.isEmpty())
        F->Fin();
    return F->Refus;
}

QString TControleDump::ControlerFichier(const QString &Fichier, const QStringList &BasesInterdites)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return u"Lecture de %1 impossible : %2"_s.arg(Fichier, f.errorString());
    TControleDump controle(BasesInterdites);
    QByteArray entree(1 << 16, Qt::Uninitialized);
    if (!Fichier.endsWith(u".gz"_s)) {
        for (qint64 n; (n = f.read(entree.data(), entree.size())) > 0;)
            controle.Ajouter(entree.constData(), n);
        return controle.Terminer();
    }
    // Read as gzip reads it: one member after the other.
    z_stream z = {};
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        return u"Décompression de %1 impossible"_s.arg(Fichier);
    QByteArray sortie(1 << 16, Qt::Uninitialized);
    QString erreur;
    bool finMembre = true;
    for (;;) {
        if (z.avail_in == 0) {
            const qint64 n = f.read(entree.data(), entree.size());
            if (n < 0)
                erreur = u"Lecture de %1 impossible : %2"_s.arg(Fichier, f.errorString());
            if (n <= 0)
                break;
            z.next_in = reinterpret_cast<Bytef *>(entree.data());
            z.avail_in = uInt(n);
        }
        if (finMembre && z.total_out > 0)
            inflateReset(&z);
        finMembre = false;
        z.next_out = reinterpret_cast<Bytef *>(sortie.data());
        z.avail_out = uInt(sortie.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        controle.Ajouter(sortie.constData(), sortie.size() - qsizetype(z.avail_out));
        if (r == Z_STREAM_END)
            finMembre = true;
        else if (r != Z_OK && r != Z_BUF_ERROR) {
            erreur = u"Fichier compressé illisible : %1"_s.arg(Fichier);
            break;
        }
    }
    if (erreur.isEmpty() && !finMembre)
        erreur = u"Fichier compressé tronqué : %1"_s.arg(Fichier);
    inflateEnd(&z);
    const QString refus = controle.Terminer();
    return refus.isEmpty() ? erreur : refus;
}
