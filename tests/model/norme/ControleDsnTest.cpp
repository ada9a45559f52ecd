/*
 * Runs ControleDsn mostly over a declaration known to be accepted and over altered copies of it,
 * against the norm held in TReferentielDsn::Embarque. The case tables pair the altered lines with
 * a block or rubric code and a piece of message, and the loops look for a result carrying what is
 * expected, so other results caused by the same change are tolerated. The remaining tests read the
 * places of blocks in the norm and check that LignesDuFichier refuses bytes that are not one per
 * character.
 */
#include "model/norme/ControleDsn.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A small monthly declaration that the norm accepts.
QStringList DeclarationValide()
{
    // Order matters: the tests move and insert lines by index (S21.G00.06 is at 12, S21.G00.11 at
    // 13, S21.G00.30 starts at 14, S21.G00.40 at 16). S90.G00.90.001 announces 25, the number of
    // rubrics with the two totals included, so adding or dropping a line here means updating both
    // that total and the indices.
    return {
        u"S10.G00.00.001,'LOGICIEL'"_s,  u"S10.G00.00.003,'1.0'"_s,      u"S10.G00.00.005,'01'"_s,
        u"S10.G00.00.006,'P26V01'"_s,    u"S10.G00.00.008,'01'"_s,       u"S10.G00.01.001,'123456789'"_s,
        u"S10.G00.01.002,'00012'"_s,     u"S10.G00.01.003,'CABINET'"_s,  u"S10.G00.02.002,'DUPONT'"_s,
        u"S20.G00.05.001,'01'"_s,        u"S20.G00.05.002,'01'"_s,       u"S20.G00.05.005,'01022024'"_s,
        u"S21.G00.06.001,'987654321'"_s, u"S21.G00.11.001,'00011'"_s,    u"S21.G00.30.001,'1800175123456'"_s,
        u"S21.G00.30.002,'MARTIN'"_s,    u"S21.G00.40.001,'01012020'"_s, u"S21.G00.40.007,'01'"_s,
        u"S21.G00.50.001,'29022024'"_s,  u"S21.G00.50.002,'2000.00'"_s,  u"S21.G00.51.001,'01022024'"_s,
        u"S21.G00.51.011,'001'"_s,       u"S21.G00.51.013,'2500.00'"_s,  u"S90.G00.90.001,'25'"_s,
        u"S90.G00.90.002,'1'"_s,
    };
}

// The list is taken by value, so the caller's declaration stays as it was. The comma in the prefix
// makes the match cover the whole rubric code; a rubric that is absent leaves the list unchanged.
QStringList Remplacer(QStringList Lignes, const QString &Rubrique, const QString &Valeur)
{
    for (QString &l : Lignes)
        if (l.startsWith(Rubrique + u','))
            l = Rubrique + u",'"_s + Valeur + u'\'';
    return Lignes;
}

// A faulty file and the error result it must give.
struct TCasFaute
{
    const char *Cas;
    QStringList Lignes;
    QString Segment;
    QString Message;
};

} // namespace

TEST(ControleDsn, AValidDeclarationGivesNoError)
{
    const auto resultats = ControleDsn::ControlerLignes(DeclarationValide(), TReferentielDsn::Embarque());
    for (const auto &r : resultats)
        ADD_FAILURE() << r.Msg.toStdString();
}

TEST(ControleDsn, EachFaultGivesItsResult)
{
    const QStringList valide = DeclarationValide();
    QStringList sansContact = valide;
    sansContact.removeAll(u"S10.G00.02.002,'DUPONT'"_s);
    QStringList contratSousEtab = valide;
    // Puts the two S21.G00.40 lines at 14 and 15, ahead of S21.G00.30. The first move shifts the
    // S21.G00.30 lines down by one but leaves index 17 in place, so the second still picks up
    // S21.G00.40.007.
    contratSousEtab.move(16, 14);
    contratSousEtab.move(17, 15);
    QStringList deuxEtablissements = valide;
    deuxEtablissements.insert(14, u"S21.G00.11.001,'00013'"_s);
    // A contact of the declared company given without its type.
    QStringList contactSansType = valide;
    // Both inserts use index 12, so the later one ends up first and the block reads 001 then 002,
    // just after the S20.G00.05 rubrics.
    contactSansType.insert(12, u"S20.G00.07.002,'0102030405'"_s);
    contactSansType.insert(12, u"S20.G00.07.001,'DURAND MARIE'"_s);
    // Two date cases are kept apart: 01/01/20 fails on its form, while 31022024 has the eight
    // digits asked for and must fail on the calendar.
    const TCasFaute cas[] = {
        {"too long", Remplacer(valide, u"S21.G00.30.002"_s, QString(81, u'A')), u"S21.G00.30.002"_s,
         u"longueur maximale"_s},
        {"not a number", Remplacer(valide, u"S21.G00.50.002"_s, u"20O0.00"_s), u"S21.G00.50.002"_s,
         u"n'est pas un nombre"_s},
        {"not a date", Remplacer(valide, u"S21.G00.40.001"_s, u"01/01/20"_s), u"S21.G00.40.001"_s,
         u"JJMMAAAA"_s},
        {"31 February", Remplacer(valide, u"S21.G00.51.001"_s, u"31022024"_s), u"S21.G00.51.001"_s,
         u"n'existe pas"_s},
        {"not in its list", Remplacer(valide, u"S21.G00.40.007"_s, u"99"_s), u"S21.G00.40.007"_s,
         u"n'est pas une valeur permise"_s},
        {"unknown rubric", valide + QStringList(), u"S10.G00.00.099"_s, u"n'existe pas dans la norme"_s},
        {"missing mandatory block", sansContact, u"S10.G00.02"_s, u"obligatoire S10.G00.02 est absent"_s},
        {"block under the wrong parent", contratSousEtab, u"S21.G00.40"_s,
         u"doit figurer sous le bloc S21.G00.30, pas sous le bloc S21.G00.11"_s},
        {"too many occurrences", deuxEtablissements, u"S21.G00.11"_s,
         u"figure 2 fois sous le bloc S21.G00.06"_s},
        {"unread line", valide + QStringList{u"FIN"_s}, u"FIN"_s, u"la lecture s'arrête"_s},
        {"contact without its type", contactSansType, u"S20.G00.07.004"_s,
         u"La rubrique obligatoire S20.G00.07.004 (Type) est absente du bloc S20.G00.07"_s},
    };
    for (const auto &c : cas) {
        QStringList lignes = c.Lignes;
        // The unknown rubric case starts as the valid list and gets its line here, within the
        // S10.G00.00 block. The announced total of 25 is then one short, so more than one result
        // may come out.
        if (c.Segment == u"S10.G00.00.099"_s)
            lignes.insert(1, u"S10.G00.00.099,'X'"_s);
        const auto resultats = ControleDsn::ControlerLignes(lignes, TReferentielDsn::Embarque());
        bool trouve = false;
        // A match needs the exact segment, the text, the error type and a line number above 0;
        // whatever else was reported is ignored.
        for (const auto &r : resultats)
            trouve = trouve || (r.Segment == c.Segment && r.Msg.contains(c.Message) &&
                                r.TypeMsg == ControleDsn::tmErreur && r.Ligne > 0);
        EXPECT_TRUE(trouve) << c.Cas;
    }
}

TEST(ControleDsn, OnlyTheEnvelopeAndTheCompanySpineAreMandatory)
{
    const TReferentielDsn &norme = TReferentielDsn::Embarque();
    EXPECT_EQ(norme.Version(), u"P26V01"_s);
    EXPECT_EQ(norme.NumeroVersion(), 2601);
    for (const char *bloc :
         {"S10.G00.01", "S10.G00.02", "S20.G00.05", "S90.G00.90", "S21.G00.06", "S21.G00.11"})
        EXPECT_TRUE(norme.Place(u"01"_s, QString::fromLatin1(bloc))->Obligatoire) << bloc;
    for (const char *bloc : {"S21.G00.30", "S21.G00.45", "S21.G00.62", "S20.G00.07"})
        EXPECT_FALSE(norme.Place(u"01"_s, QString::fromLatin1(bloc))->Obligatoire) << bloc;
    EXPECT_EQ(norme.Place(u"01"_s, u"S21.G00.06"_s)->Parent, u"S20.G00.05"_s);
    EXPECT_EQ(norme.Place(u"01"_s, u"S90.G00.90"_s)->Parent, u"S10.G00.00"_s);
    EXPECT_EQ(norme.Place(u"01"_s, u"S21.G00.99"_s), nullptr);
}

TEST(ControleDsn, TheTotalsMustBeThoseOfTheFileAndAFileCutShortIsIncomplete)
{
    const QStringList valide = DeclarationValide();
    // The valid list has 25 lines. Keeping 23 drops both totals, keeping 15 stops after
    // S21.G00.30.001, and keeping 24 leaves S90.G00.90.001 without S90.G00.90.002, so in that last
    // case the rubric is named and not the block.
    const TCasFaute cas[] = {
        {"rubric count", Remplacer(valide, u"S90.G00.90.001"_s, u"24"_s), u"S90.G00.90.001"_s,
         u"annonce 24, la DSN en compte 25"_s},
        {"declaration count", Remplacer(valide, u"S90.G00.90.002"_s, u"2"_s), u"S90.G00.90.002"_s,
         u"annonce 2, la DSN en compte 1"_s},
        {"cut before the totals", valide.mid(0, valide.size() - 2), u"S90.G00.90"_s, u"Fichier incomplet"_s},
        {"cut half-way", valide.mid(0, 15), u"S90.G00.90"_s, u"Fichier incomplet"_s},
        {"cut inside the totals", valide.mid(0, valide.size() - 1), u"S90.G00.90.002"_s,
         u"Fichier incomplet"_s},
    };
    for (const auto &c : cas) {
        const auto resultats = ControleDsn::ControlerLignes(c.Lignes, TReferentielDsn::Embarque());
        bool trouve = false;
        for (const auto &r : resultats) {
            trouve = trouve || (r.Segment == c.Segment && r.Msg.contains(c.Message) &&
                                r.TypeMsg == ControleDsn::tmErreur);
            // The missing block is said once, as a file cut short.
            EXPECT_FALSE(r.Msg.contains(u"obligatoire S90"_s)) << c.Cas;
        }
        EXPECT_TRUE(trouve) << c.Cas;
    }
}

TEST(ControleDsn, LongValuesGiveAResultWhoseMessageQuotesThemShortened)
{
    const QString million(1 << 20, u'A');
    QStringList inconnue = DeclarationValide();
    inconnue.insert(1, u"S10.G00.00."_s + million + u",'X'"_s);
    const struct
    {
        const char *Cas;
        QStringList Lignes;
        QString Message;
    } cas[] = {
        {"long value", Remplacer(DeclarationValide(), u"S21.G00.30.002"_s, million),
         u"longueur maximale : 1048576 caractères où 80 au plus sont permis"_s},
        {"long rubric code", inconnue, u"n'existe pas dans la norme"_s},
        {"long unread line", DeclarationValide() + QStringList{million}, u"la lecture s'arrête"_s},
    };
    for (const auto &c : cas) {
        const auto resultats = ControleDsn::ControlerLignes(c.Lignes, TReferentielDsn::Embarque());
        bool trouve = false;
        for (const auto &r : resultats)
            if (r.Msg.contains(c.Message)) {
                trouve = true;
                // The bound of 300 shows that the text of 1048576 characters is cut; the ellipsis
                // after AAA shows that its beginning is still quoted.
                EXPECT_LT(r.Msg.size(), 300) << c.Cas;
                EXPECT_TRUE(r.Msg.contains(u"AAA…"_s)) << c.Cas;
            }
        EXPECT_TRUE(trouve) << c.Cas;
    }
    // A rubric whose controls give no maximum still has one.
    TReferentielDsn sansMaximum = TReferentielDsn::Embarque();
    // Done on a copy, because the call replaces the controls. The 0 in this control stands for no
    // maximum, and the message must then speak of 255.
    sansMaximum.RemplacerControles({{u"S10.G00.00.001"_s, u"Logiciel"_s, u'X', 1, 0, {}}}, {});
    const auto resultats = ControleDsn::ControlerLignes(
        {u"S10.G00.00.001,'"_s + million + u"'"_s, u"S90.G00.90.001,'2'"_s, u"S90.G00.90.002,'0'"_s},
        sansMaximum);
    bool trouve = false;
    for (const auto &r : resultats)
        trouve =
            trouve || (r.Segment == u"S10.G00.00.001"_s && r.Msg.contains(u"où 255 au plus sont permis"_s));
    EXPECT_TRUE(trouve);
}

TEST(ControleDsn, AFileInAWideEncodingIsRefusedByName)
{
    const QString texte = DeclarationValide().join(u"\r\n"_s) + u"\r\n"_s;
    QByteArray le, be, utf32;
    // The text is ASCII, so the high byte is zero: 'S' becomes 53 00 in le, 00 53 in be and 53 00
    // 00 00 in utf32.
    for (const QChar c : texte) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        utf32.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)).append(2, '\0');
    }
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 one, FF FE, so the two have to be told
    // apart by the bytes that follow. Its length is given explicitly because a C string would end
    // at the first zero byte.
    const struct
    {
        const char *Cas;
        QByteArray Octets;
        QString Encodage;
    } refuses[] = {
        {"UTF-16 LE with its mark", QByteArray("\xFF\xFE") + le, u"UTF-16"_s},
        {"UTF-16 BE with its mark", QByteArray("\xFE\xFF") + be, u"UTF-16"_s},
        {"UTF-16 LE without a mark", le, u"UTF-16"_s},
        {"UTF-16 BE without a mark", be, u"UTF-16"_s},
        {"UTF-32 with its mark", QByteArray("\xFF\xFE\0\0", 4) + utf32, u"UTF-32"_s},
        {"a NUL byte in ANSI text", texte.toLatin1().insert(40, '\0'), u"octets nuls"_s},
    };
    for (const auto &c : refuses) {
        try {
            // A normal return is a failure here, and the message must name the file as well as the
            // encoding. TBlocDSN::LignesDepuisOctets differs: it decodes UTF-16 that carries a
            // mark, where this reader refuses it.
            ControleDsn::LignesDuFichier(c.Octets, u"paie.dsn"_s);
            ADD_FAILURE() << c.Cas << " is read";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(
                u"paie.dsn n'est pas un texte d'un octet par caractère (%1)"_s.arg(c.Encodage)))
                << c.Cas << ": " << e.Message().toStdString();
        }
    }
    // One byte a character, a mark or none: the lines of the declaration.
    EXPECT_EQ(ControleDsn::LignesDuFichier(texte.toLatin1(), u"paie.dsn"_s), DeclarationValide());
    // The mark must not end up in front of the first rubric code, and the final line break must
    // add no empty line.
    EXPECT_EQ(ControleDsn::LignesDuFichier("\xEF\xBB\xBF" + texte.toUtf8(), u"paie.dsn"_s),
              DeclarationValide());
}
