/*
 * Searches and rewrites SQL text without touching quoted literals. FinEtFermeture decides where a
 * literal ends; Masque uses it to blank literal contents in a copy of the same length. Searches,
 * splits and replacements look for matches in that copy and cut their output from the original at
 * the same positions. This holds only while masking and upper-casing keep one character for one.
 * Nothing is kept between calls, so each must be given the dialect the text is written in.
 */
#include "dal/engines/TexteSQL.h"

#include "base/Rognage.h"

using namespace Qt::StringLiterals;

namespace {

// Never part of a searched text: U+FFFF is a permanent non-character.
constexpr char16_t CaractereMasque = 0xFFFF;

// The end of the literal opened at `debut` (see FinLitteral); `ferme` tells whether a closing quote
// ends it.
qsizetype FinEtFermeture(const QString &texte, qsizetype debut, TexteSQL::TDialecteSQL dialecte, bool &ferme)
{
    const QChar quote = texte.at(debut);
    // Back-quoted names know no backslash escape.
    const bool barreOblique = dialecte == TexteSQL::dsMySQL && quote != u'`';
    const qsizetype n = texte.size();
    qsizetype i = debut + 1;
    while (i < n) {
        const QChar c = texte.at(i);
        if (barreOblique && c == u'\\') {
            // An escaped quote must not close the literal: in 'l\'a' the scan goes from 2 to 4. A
            // backslash as the last character takes i to n + 1, which still ends the loop and
            // returns n.
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && texte.at(i + 1) == quote) {
                // In 'a''b' the quotes at 2 and 3 are passed as a pair and the one at 5 closes,
                // giving 6.
                i += 2;
                continue;
            }
            ferme = true;
            return i + 1;
        }
        ++i;
    }
    ferme = false;
    return n;
}

} // namespace

namespace TexteSQL {

QString Rogner(const QString &texte)
{
    return Rognage::Rogner(texte);
}

QString RognerGauche(const QString &texte)
{
    return Rognage::RognerGauche(texte);
}

QString MajusculesAscii(const QString &texte)
{
    // Works letter by letter in place, so positions stay those of the input; QString::toUpper can
    // lengthen a text (ß becomes SS) and would shift them.
    QString resultat = texte;
    for (QChar &c : resultat) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return resultat;
}

bool OuvreLitteral(QChar c, TDialecteSQL dialecte)
{
    return c == u'\'' || c == u'"' || (dialecte == dsMySQL && c == u'`');
}

qsizetype FinLitteral(const QString &texte, qsizetype debut, TDialecteSQL dialecte, bool *ferme)
{
    bool f = false;
    const qsizetype fin = FinEtFermeture(texte, debut, dialecte, f);
    if (ferme)
        *ferme = f;
    return fin;
}

QString ContenuLitteral(const QString &texte, qsizetype debut, TDialecteSQL dialecte)
{
    const QChar quote = texte.at(debut);
    bool ferme = false;
    const qsizetype fin = FinEtFermeture(texte, debut, dialecte, ferme);
    // Without its closing quote, the literal's content runs to the end.
    const qsizetype finContenu = ferme ? fin - 1 : fin;
    const bool barreOblique = dialecte == dsMySQL && quote != u'`';
    QString valeur;
    valeur.reserve(finContenu - debut);
    for (qsizetype i = debut + 1; i < finContenu; ++i) {
        const QChar c = texte.at(i);
        // A quote met before finContenu is the first of a pair, since a lone one would have ended
        // the scan, so the second is skipped unread.
        if (c == quote) {
            valeur += c; // the first of a doubled quote
            ++i;
        } else if (barreOblique && c == u'\\' && i + 1 < finContenu) {
            // A backslash with nothing after it, possible only in an unclosed literal, misses this
            // branch and is kept as an ordinary character.
            const QChar x = texte.at(++i);
            switch (x.unicode()) {
            case u'0':
                valeur += QChar(0);
                break;
            case u'n':
                valeur += u'\n';
                break;
            case u'r':
                valeur += u'\r';
                break;
            case u't':
                valeur += u'\t';
                break;
            case u'b':
                valeur += u'\b';
                break;
            case u'Z':
                valeur += QChar(26);
                break;
            default:
                valeur += x;
            }
        } else {
            valeur += c;
        }
    }
    return valeur;
}

QString EchapperMySQL(QStringView texte)
{
    QString r;
    r.reserve(texte.size() + 8);
    // ContenuLitteral reads back each sequence written here, so a value escaped and then read
    // under MySQL comes out unchanged.
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case u'\'':
        case u'"':
        case u'\\':
            r += u'\\';
            r += c;
            break;
        case 0:
            r += u"\\0"_s;
            break;
        case u'\t':
            r += u"\\t"_s;
            break;
        case u'\n':
            r += u"\\n"_s;
            break;
        case u'\r':
            r += u"\\r"_s;
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString Litteral(const QString &valeur, TDialecteSQL dialecte)
{
    if (dialecte == dsMySQL)
        return u'\'' + EchapperMySQL(valeur) + u'\'';
    // Only the quote needs doubling here: l'arbre becomes 'l''arbre'. replace works in place,
    // hence the copy of valeur.
    return u'\'' + QString(valeur).replace(u'\'', u"''"_s) + u'\'';
}

QString Masque(const QString &texte, TDialecteSQL dialecte)
{
    QString masque = texte;
    const qsizetype n = masque.size();
    qsizetype i = 0;
    while (i < n) {
        if (!OuvreLitteral(masque.at(i), dialecte)) {
            ++i;
            continue;
        }
        bool ferme = false;
        const qsizetype fin = FinEtFermeture(texte, i, dialecte, ferme);
        const qsizetype finContenu = ferme ? fin - 1 : fin;
        // In x='a''b' positions 3 to 6 are masked, the doubled quote included, while the quotes at
        // 2 and 7 stay.
        for (qsizetype k = i + 1; k < finContenu; ++k)
            masque[k] = QChar(CaractereMasque);
        i = fin;
    }
    return masque;
}

bool ContientAscii(QStringView texte, QStringView motif)
{
    const qsizetype n = motif.size();
    if (n > texte.size())
        return false;
    // Leaving here also keeps m[0] below from reading an empty view.
    if (n == 0)
        return true;
    const auto haut = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; };
    const char16_t *t = texte.utf16();
    const char16_t *m = motif.utf16();
    const char16_t premier = haut(m[0]);
    // The places of the first character, in either case, are found by the library's vector search:
    // every statement sent is searched for several words.
    const char16_t autre = premier >= u'A' && premier <= u'Z' ? char16_t(premier + (u'a' - u'A')) : premier;
    // The last place where the whole motif still fits; dernier + 1 then means that a cursor has no
    // place left.
    const qsizetype dernier = texte.size() - n;
    const auto suivant = [&](char16_t c, qsizetype depuis) {
        const qsizetype i = texte.indexOf(QChar(c), depuis);
        return i < 0 || i > dernier ? dernier + 1 : i;
    };
    qsizetype prochainHaut = suivant(premier, 0);
    qsizetype prochainAutre = autre == premier ? dernier + 1 : suivant(autre, 0);
    for (;;) {
        // The cursors hold the next place of the first character in each case. Taking the smaller
        // tries places from left to right, and only the cursor just used moves on, so neither
        // rereads the text. For AB in aaAb, places 0 and 1 fail and 2 matches.
        const qsizetype i = std::min(prochainHaut, prochainAutre);
        if (i > dernier)
            return false;
        qsizetype k = 1;
        while (k < n && haut(t[i + k]) == haut(m[k]))
            ++k;
        if (k == n)
            return true;
        if (i == prochainHaut)
            prochainHaut = suivant(premier, i + 1);
        else
            prochainAutre = suivant(autre, i + 1);
    }
}

bool CommenceParAscii(QStringView texte, QStringView motif)
{
    if (motif.size() > texte.size())
        return false;
    for (qsizetype i = 0; i < motif.size(); ++i) {
        char16_t c = texte[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        // Only the text's side is upper-cased, so a lower-case letter in motif never matches.
        if (c != motif[i].unicode())
            return false;
    }
    return true;
}

qsizetype IndexHors(const QString &texte, const QString &motif, TDialecteSQL dialecte, qsizetype depuis,
                    Qt::CaseSensitivity casse)
{
    // indexOf would find an empty motif at once and count a negative start from the end; both mean
    // absent here.
    if (motif.isEmpty() || depuis < 0)
        return -1;
    const QString masque = Masque(texte, dialecte);
    if (casse == Qt::CaseInsensitive)
        return MajusculesAscii(masque).indexOf(MajusculesAscii(motif), depuis);
    return masque.indexOf(motif, depuis);
}

QString RemplacerHors(const QString &texte, const QString &ancien, const QString &nouveau,
                      TDialecteSQL dialecte, Qt::CaseSensitivity casse)
{
    // A text without ancien even inside its literals needs no mask. An empty ancien must leave
    // here, because the loop below would match it at depuis and never advance.
    if (ancien.isEmpty() ||
        (casse == Qt::CaseInsensitive ? !ContientAscii(texte, ancien) : !texte.contains(ancien)))
        return texte;
    QString masque = Masque(texte, dialecte);
    QString motif = ancien;
    if (casse == Qt::CaseInsensitive) {
        masque = MajusculesAscii(masque);
        motif = MajusculesAscii(motif);
    }
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype depuis = 0;
    qsizetype p;
    while ((p = masque.indexOf(motif, depuis)) >= 0) {
        resultat += QStringView(texte).mid(depuis, p - depuis);
        resultat += nouveau;
        // The search goes on in the mask of the original text, so nouveau is not searched and may
        // itself contain ancien.
        depuis = p + motif.size();
    }
    resultat += QStringView(texte).mid(depuis);
    return resultat;
}

QString RemplacerHors(const QString &texte, const QStringList &anciens, const QString &nouveau,
                      TDialecteSQL dialecte)
{
    QString r = texte;
    // Each pass masks and searches the result of the one before, so a later text can match inside
    // what nouveau brought in: the order of the list counts.
    for (const QString &ancien : anciens)
        r = RemplacerHors(r, ancien, nouveau, dialecte);
    return r;
}

QStringList DecouperHors(const QString &texte, QChar separateur, TDialecteSQL dialecte)
{
    const QString masque = Masque(texte, dialecte);
    QStringList parties;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < masque.size(); ++i) {
        if (masque.at(i) == separateur) {
            parties.append(texte.mid(debut, i - debut));
            debut = i + 1;
        }
    }
    // Added even when empty, so there is one part more than separators: an empty text gives one
    // empty part.
    parties.append(texte.mid(debut));
    return parties;
}

void RemplacerAppels(QString &texte, const QString &nom, TDialecteSQL dialecte,
                     const TRemplacementAppel &remplacement)
{
    if (!ContientAscii(texte, nom))
        return;
    const QString masque = MajusculesAscii(Masque(texte, dialecte));
    const QString motif = MajusculesAscii(nom);
    QString resultat;
    resultat.reserve(texte.size() + 16);
    qsizetype depuis = 0;
    qsizetype a;
    while ((a = masque.indexOf(motif, depuis)) >= 0) {
        resultat += QStringView(texte).mid(depuis, a - depuis);
        const qsizetype ouverture = a + motif.size();
        // Searched in the mask, so a quoted ")" does not end the call. For F(a, 'b,c')+1 with nom
        // "F(", ouverture is 2, fermeture 10 and fin 11.
        const qsizetype fermeture = masque.indexOf(u')', ouverture);
        const qsizetype finArguments = fermeture < 0 ? texte.size() : fermeture;
        const qsizetype fin = fermeture < 0 ? texte.size() : fermeture + 1;
        TAppel appel;
        appel.Texte = texte.mid(a, fin - a);
        qsizetype debutArgument = ouverture;
        // The step at finArguments closes the last argument as a comma would, so F() gives one
        // empty argument. That test must come first: in a call without ")", finArguments is the
        // text's size and masque.at(k) would be out of range.
        for (qsizetype k = ouverture; k <= finArguments; ++k) {
            if (k == finArguments || masque.at(k) == u',') {
                appel.Arguments.append(Rogner(texte.mid(debutArgument, k - debutArgument)));
                debutArgument = k + 1;
            }
        }
        // The replacement may still change the end of what precedes it: called before appending.
        const QString nouveau = remplacement(appel, resultat);
        resultat += nouveau;
        depuis = fin;
    }
    resultat += QStringView(texte).mid(depuis);
    // texte must stay unchanged until here, since the positions found in the mask refer to it.
    texte = resultat;
}

QString Ordre(const QString &requete)
{
    // "(SELECT" and "( (SELECT" give SELECT.
    QString texte = RognerGauche(requete);
    // Blanks are trimmed after each parenthesis so that the next one comes to the front; a text of
    // parentheses alone gives an empty word.
    while (texte.startsWith(u'('))
        texte = RognerGauche(texte.mid(1));
    const qsizetype blanc = texte.indexOf(u' ');
    return MajusculesAscii(blanc < 0 ? texte : texte.left(blanc));
}

void RemplacerDateValue(QString &requete, TDialecteSQL dialecte)
{
    RemplacerAppels(requete, u"DATEVALUE("_s, dialecte, [dialecte](const TAppel &appel, QString &) {
        // The date text is the first double-quoted literal of the call when it has one, else the first
        // single-quoted one.
        const QString &t = appel.Texte;
        const QChar quote = t.contains(u'"') ? u'"' : u'\'';
        QString date;
        for (qsizetype i = 0; i < t.size();) {
            if (!OuvreLitteral(t.at(i), dialecte)) {
                ++i;
                continue;
            }
            if (t.at(i) == quote) {
                date = Rogner(ContenuLitteral(t, i, dialecte));
                break;
            }
            // A literal of the other kind is passed over whole, so a quote inside it is not taken
            // for an opening one.
            i = FinLitteral(t, i, dialecte);
        }
        // For 05/03/2024 the slashes are at 2 and 5, which gives DATESERIAL(2024,03,05).
        const qsizetype barre1 = date.indexOf(u'/');
        const qsizetype barre2 = barre1 < 0 ? -1 : date.indexOf(u'/', barre1 + 1);
        const auto partie = [dialecte](const QString &texte) {
            const QString p = Rogner(texte);
            return EstEntier(p) ? p : Litteral(p, dialecte);
        };
        // Missing parts are empty, hence not whole numbers, and come out as empty literals: abc
        // gives DATESERIAL('','','abc').
        const QString jour = partie(barre1 < 0 ? date : date.left(barre1));
        const QString mois =
            partie(barre1 < 0 ? QString() : date.mid(barre1 + 1, barre2 < 0 ? -1 : barre2 - barre1 - 1));
        const QString annee = partie(barre2 < 0 ? QString() : date.mid(barre2 + 1));
        // This form of arg fills the three markers at once, so a %1 inside a date part is not
        // taken for a marker.
        return u"DATESERIAL(%1,%2,%3)"_s.arg(annee, mois, jour);
    });
}

bool EstEntier(const QString &texte)
{
    qsizetype i = 0;
    if (i < texte.size() && (texte.at(i) == u'+' || texte.at(i) == u'-'))
        ++i;
    if (i >= texte.size())
        return false;
    for (; i < texte.size(); ++i) {
        // QChar::isDigit would also accept the digits of other scripts, which must not reach the
        // SQL as a bare number.
        if (!(texte.at(i) >= u'0' && texte.at(i) <= u'9'))
            return false;
    }
    return true;
}

QString RemplacerParametres(const QString &texte, const QList<QPair<QString, QString>> &valeurs,
                            TDialecteSQL dialecte)
{
    const auto estNom = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const QString masque = Masque(texte, dialecte);
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype i = 0;
    while (i < texte.size()) {
        if (masque.at(i) != u':') {
            resultat += texte.at(i++);
            continue;
        }
        if (i + 1 < texte.size() && masque.at(i + 1) == u':') {
            resultat += texte.mid(i, 2);
            i += 2;
            continue;
        }
        // A colon right after a name character ("12:30") is plain text.
        if (i > 0 && estNom(masque.at(i - 1))) {
            // In ":A:B" only ":A" can be replaced, because the second colon follows a name
            // character.
            resultat += texte.at(i++);
            continue;
        }
        qsizetype fin = i + 1;
        while (fin < texte.size() && estNom(masque.at(fin)))
            ++fin;
        const QString nom = texte.mid(i + 1, fin - i - 1);
        const QString *remplacement = nullptr;
        // The first pair with the name wins. A lone colon has an empty name and matches nothing.
        for (const auto &v : valeurs)
            if (!nom.isEmpty() && v.first.compare(nom, Qt::CaseInsensitive) == 0) {
                remplacement = &v.second;
                break;
            }
        // The text goes in as it is, so valeurs must hold ready SQL, with strings already quoted.
        // It is not scanned again: a colon in it starts no parameter.
        resultat += remplacement ? *remplacement : texte.mid(i, fin - i);
        i = fin;
    }
    return resultat;
}

} // namespace TexteSQL
