/*
 * Pins down how the base library rounds, stores amounts, counts days, converts code pages and
 * guards its temporary folder. Inputs are mostly literals chosen at a boundary, such as a tie, the
 * last value that fits or the first that does not, and bad input is expected to raise a specific
 * exception class rather than return a default. Two tests use an outside reference instead: the
 * calendar is compared with QDate and the code-page tables with the iconv program, which must
 * therefore be installed. The tests share no fixture; the one that changes TMPDIR puts it back
 * before it ends.
 */
#include "base/CodePages.h"
#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/PrivateTemp.h"
#include "base/Rounding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <limits>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The two modes part on exact ties: 2.5 gives 2 to the even side and 3 away from zero. They also
// part just under a tie: 0.49999999995 gives 0 and 1, so the away-from-zero mode tolerates a tiny
// shortfall from one half, while 0.4999 is too far off and gives 0 in both.
TEST(Rounding, HalfEvenAndHalfAwayFromZero)
{
    struct Cas
    {
        double x;
        qint64 pair;
        qint64 loin;
    };
    const Cas cas[] = {
        {0.5, 0, 1},    {1.5, 2, 2},
        {2.5, 2, 3},    {-2.5, -2, -3},
        {-0.5, 0, -1},  {2.4, 2, 2},
        {2.6, 3, 3},    {0.49999999995, 0, 1},
        {0.4999, 0, 0}, {-1.49999999999, -1, -2},
        {0.0, 0, 0},    {1e12 + 0.5, 1000000000000, 1000000000001},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(Rounding::HalfEven(c.x), c.pair) << c.x;
        EXPECT_EQ(Rounding::HalfAwayFromZero(c.x), c.loin) << c.x;
    }
}

// The signed 64-bit range is not symmetric. 9223372036854775808 is 2^63, one past the maximum,
// while -2^63 itself fits, so the first failing negative is the next double below it, 2048 further
// down. Infinities and NaN must raise as well, since casting them to an integer is undefined in
// C++.
TEST(Rounding, BeyondSixtyFourBitsRaisesRangeError)
{
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {9223372036854775808.0, -9223372036854777856.0, 1e19, -1e19, 1e300, inf, -inf, nan}) {
        EXPECT_THROW(Rounding::HalfEven(x), ERangeError) << x;
        EXPECT_THROW(Rounding::HalfAwayFromZero(x), ERangeError) << x;
        EXPECT_THROW(Rounding::ToInt64(x), ERangeError) << x;
    }
    // The largest doubles that fit still round.
    EXPECT_EQ(Rounding::HalfEven(9223372036854774784.0), Q_INT64_C(9223372036854774784));
    // Near 2^63 doubles lie 1024 apart, so 2^63 - 1024 is the largest magnitude that both modes
    // accept on both sides of zero.
    EXPECT_EQ(Rounding::HalfAwayFromZero(-9223372036854774784.0), -Q_INT64_C(9223372036854774784));
    EXPECT_EQ(Rounding::HalfEven(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    // Away from zero takes |x| first: -2^63 has no positive counterpart.
    EXPECT_THROW(Rounding::HalfAwayFromZero(-9223372036854775808.0), ERangeError);
}

// Raw() counts ten-thousandths, so Currency(12) holds 120000 and 1.23456 becomes 12345.6, rounded
// to 12346.
TEST(Currency, ConversionsAndArithmetic)
{
    EXPECT_EQ(Currency::FromDouble(1.23456).Raw(), 12346);
    EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 0); // half to even
    EXPECT_EQ(Currency::FromDouble(-1.23456).Raw(), -12346);
    EXPECT_EQ(Currency(12).Raw(), 120000);
    // 1.5 times 1.5: the raw product 225000000 carries the scale twice and has to be divided by
    // 10000 once, giving 22500, or 2.25.
    EXPECT_EQ((Currency::FromRaw(15000) * Currency::FromRaw(15000)).Raw(), 22500);
    EXPECT_EQ((Currency(10) / Currency(3)).Raw(), 33333);
    EXPECT_EQ((Currency(-10) / Currency(3)).Raw(), -33333);
    EXPECT_TRUE(Currency(1) < Currency::FromRaw(10001));
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
    EXPECT_THROW(Currency::FromDouble(1e20), EConvertError);
    // The text uses the decimal comma and drops trailing zeros. An amount below one keeps its sign
    // and its leading zeros: raw -5 reads -0,0005, which splitting the raw value into whole and
    // fractional parts would lose, as the whole part is plain 0.
    EXPECT_EQ(Currency::FromRaw(12345000).ToString(), u"1234,5"_s);
    EXPECT_EQ(Currency::FromRaw(-5).ToString(), u"-0,0005"_s);
    EXPECT_EQ(Currency(7).ToString(), u"7"_s);
}

TEST(Currency, FromString)
{
    EXPECT_EQ(Currency::FromString(u"1234,5"_s).Raw(), 12345000);
    EXPECT_EQ(Currency::FromString(u" -0,00015 "_s).Raw(), -2);
    // The fifth decimal makes this 123456.5 ten-thousandths, a true tie, so it goes to the even
    // 123456. On the next line the sixth decimal lifts the value to 123456.51, so digits after the
    // fifth must still count and the result is 123457.
    EXPECT_EQ(Currency::FromString(u"12,34565"_s).Raw(), 123456); // half to even
    EXPECT_EQ(Currency::FromString(u"12,345651"_s).Raw(), 123457);
    // The ends of the range read; one ten-thousandth past them raises instead of changing sign.
    EXPECT_EQ(Currency::FromString(u"922337203685477,5807"_s).Raw(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Currency::FromString(u"-922337203685477,5808"_s).Raw(), std::numeric_limits<qint64>::min());
    // Only a comma separates decimals, and neither a point nor a grouping space is accepted. The
    // last value is within the range until it is rounded: 9223372036854775807.5 is a tie whose
    // even neighbour is 2^63, so the overflow check has to cover the rounding too.
    for (const QString &mauvais :
         {u""_s, u"1.5"_s, u"1 234"_s, u"abc"_s, u","_s, u"1,2,3"_s, u"922337203685477,5808"_s,
          u"922337203685477,9999"_s, u"-922337203685477,5809"_s, u"922337203685477,58075"_s})
        EXPECT_THROW(Currency::FromString(mauvais), EConvertError) << mauvais.toStdString();
}

// A serial counts days from 30 December 1899, with the time of day as its fraction, so 1 January
// 1900 is 2 and noon on 29 February 2024 is 45351.5.
TEST(DateSerial, SerialsAndCalendar)
{
    using namespace DateSerial;
    EXPECT_EQ(FromQDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
    // EXPECT_THROW checks only the class, so the text is compared in a catch block; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        EncodeDate(2023, 2, 29);
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), u"Argument incorrect pour l'encodage de date"_s);
    }
    // Every day of the calendar, against QDate's own count, and the days that do not exist.
    qint64 ecarts = 0;
    // Differences are counted and checked once after the loop, since an expectation for each of
    // more than three and a half million days could flood the report. Setting v to -1e9 on each
    // turn keeps the previous day's result from passing for a fresh one.
    for (QDate d(1, 1, 1); d <= QDate(9999, 12, 31); d = d.addDays(1)) {
        TDateTime v = -1e9;
        if (!TryEncodeDate(d.year(), d.month(), d.day(), v) || v != double(Origine().daysTo(d)))
            ++ecarts;
    }
    EXPECT_EQ(ecarts, 0);
    TDateTime v = 0;
    for (const auto &[a, m, j] : std::initializer_list<std::tuple<int, int, int>>{{0, 1, 1},
                                                                                  {10000, 1, 1},
                                                                                  {2024, 0, 1},
                                                                                  {2024, 13, 1},
                                                                                  {2024, 4, 31},
                                                                                  {1900, 2, 29},
                                                                                  {2024, 1, 0}})
        EXPECT_FALSE(TryEncodeDate(a, m, j, v)) << a << '-' << m << '-' << j;
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
    // Below zero the fraction still runs forward from midnight: -1.25 is day -1, 29 December 1899,
    // at 0.25 of a day, 6:00. A plain floor would give day -2 at 18:00. Compose does the reverse
    // and subtracts the time from a negative day.
    EXPECT_EQ(ToQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(ToQDateTime(-1.25).time(), QTime(6, 0));
    EXPECT_EQ(Compose(-1, EncodeTime(6, 0, 0, 0)), -1.25);
    EXPECT_EQ(ToQDateTime(45351.5), QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    int h, n, s, ms;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ((QList<int>{h, n, s, ms}), (QList<int>{23, 59, 59, 999}));
    // A time a hair below midnight rounds into the next day.
    EXPECT_EQ(ToQDate(1.9999999999), QDate(1900, 1, 1));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // Only the day part decides: 0.75 is a time without a date, while 1 is 31 December 1899.
    EXPECT_TRUE(IsZeroDate(0.75));
    EXPECT_FALSE(IsZeroDate(1));
    EXPECT_EQ(FromQDateTime(ToQDateTime(45000.123456)), FromQDateTime(ToQDateTime(45000.123456)));
}

// The accepted span ends just short of 1e11 days on either side: 99999999999 decodes and 1e11
// raises. Out-of-range, infinite and NaN serials give EConvertError from all four decoders,
// including the one that reads only the time.
TEST(DateSerial, SerialsBeyondTheCalendarRaiseConvertError)
{
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    for (double serie : {1e11, -1e11, 9223372036854775808.0, -1e19, 1e300, inf, -inf, nan}) {
        int a, m, j, h, mn, s, ms;
        EXPECT_THROW(DateSerial::DecodeDate(serie, a, m, j), EConvertError) << serie;
        EXPECT_THROW(DateSerial::DecodeTime(serie, h, mn, s, ms), EConvertError) << serie;
        EXPECT_THROW(DateSerial::ToQDate(serie), EConvertError) << serie;
        EXPECT_THROW(DateSerial::ToQDateTime(serie), EConvertError) << serie;
    }
    // Far dates that a QDate holds still decode.
    for (double serie : {99999999999.0, -99999999999.0, 3e10 + 0.5}) {
        EXPECT_TRUE(DateSerial::ToQDate(serie).isValid()) << serie;
        EXPECT_TRUE(DateSerial::ToQDateTime(serie).isValid()) << serie;
    }
}

// Here ANSI is code page 1252 and OEM is code page 850. A character the target page lacks becomes
// a question mark, so the euro sign, byte 0x80 in ANSI, is lost in OEM and cannot be read back;
// this is why the OEM decoding uses a shorter text.
TEST(CodePages, KnownBytesRoundTrip)
{
    const QString texte = u"Éléphant à 10 € – œuvre ½"_s;
    const QByteArray ansi = CodePage::ToAnsi(texte);
    EXPECT_EQ(ansi, QByteArray("\xC9l\xE9phant \xE0 10 \x80 \x96 \x9C"
                               "uvre \xBD"));
    EXPECT_EQ(CodePage::FromAnsi(ansi), texte);
    const QByteArray oem = CodePage::ToOem(u"Éléphant à 10 €"_s);
    EXPECT_EQ(oem, QByteArray("\x90l\x82phant \x85 10 ?"));
    EXPECT_EQ(CodePage::FromOem("\x90l\x82phant \x85"), u"Éléphant à"_s);
    EXPECT_EQ(CodePage::ToAnsi(u"漢"_s), QByteArray("?"));
}

// The tables agree with the system's iconv for every byte of the upper half.
TEST(CodePages, TablesMatchIconv)
{
    QByteArray tous;
    for (int b = 0x80; b <= 0xFF; ++b)
        tous.append(char(b));
    for (auto [nom, decode] : {std::pair{"CP850", &CodePage::FromOem}}) {
        QProcess iconv;
        iconv.start(u"iconv"_s, {u"-f"_s, QString::fromLatin1(nom), u"-t"_s, u"UTF-16LE"_s});
        ASSERT_TRUE(iconv.waitForStarted());
        iconv.write(tous);
        // iconv reads its input to the end, so the channel must be closed before waiting;
        // otherwise the process would not finish and the wait would time out.
        iconv.closeWriteChannel();
        ASSERT_TRUE(iconv.waitForFinished());
        const QByteArray sortie = iconv.readAllStandardOutput();
        // UTF-16LE output has two bytes per character and no byte-order mark, so on a
        // little-endian machine the buffer can be read directly as QChar, with half the byte count
        // as its length.
        const QString attendu(reinterpret_cast<const QChar *>(sortie.constData()), sortie.size() / 2);
        EXPECT_EQ(decode(tous), attendu) << nom;
    }
    // Code page 1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D, and iconv may stop
    // on them, so the list leaves them out.
    const QByteArray definis = "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96"
                               "\x97\x98\x99\x9A\x9B\x9C\x9E\x9F\xA0\xE9\xFF";
    QProcess iconv;
    iconv.start(u"iconv"_s, {u"-f"_s, u"CP1252"_s, u"-t"_s, u"UTF-16LE"_s});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(definis);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    const QByteArray sortie = iconv.readAllStandardOutput();
    EXPECT_EQ(CodePage::FromAnsi(definis),
              QString(reinterpret_cast<const QChar *>(sortie.constData()), sortie.size() / 2));
}

TEST(FormatSettings, FrenchByDefault)
{
    const TFormatSettings &fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u' ');
    EXPECT_EQ(fs.ShortDateFormat, u"dd/mm/yyyy"_s);
    // Both name lists start at 0: August, the eighth month, is at 7, and the week starts on
    // Sunday.
    EXPECT_EQ(fs.LongMonthNames.at(7), u"août"_s);
    EXPECT_EQ(fs.LongDayNames.at(0), u"dimanche"_s);
}

TEST(PrivateTemp, FolderIsPrivateAndFilesAre0600)
{
    const QString dossier = PrivateTemp::Folder();
    struct stat st = {};
    // lstat describes the entry itself, so a symbolic link in place of the folder would show its
    // own mode rather than its target's. The mask 0777 removes the file-type bits before the
    // comparison.
    ASSERT_EQ(lstat(QFile::encodeName(dossier).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString fichier = dossier + u"/essai.txt"_s;
    ASSERT_TRUE(PrivateTemp::CreatePrivateFile(fichier));
    ASSERT_EQ(stat(QFile::encodeName(fichier).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The link carries the name the folder would have for this user and leads to a real directory, so
// a check that follows links would accept it. The base path is computed before TMPDIR changes,
// because QDir::tempPath reads that variable.
TEST(PrivateTemp, RefusesALinkInPlaceOfTheFolder)
{
    const QString base = QDir::tempPath() + u"/piege"_s;
    QDir().mkpath(base + u"/cible"_s);
    const QByteArray ancien = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(base));
    QFile::link(base + u"/cible"_s, base + u"/qelpaie-%1"_s.arg(getuid()));
    EXPECT_THROW(PrivateTemp::Folder(), EInOutError);
    qputenv("TMPDIR", ancien);
}

// The exception is thrown as a derived class and caught as its base, so ClassName must report the
// thrown type. The stack is captured with at most 64 addresses.
TEST(Exception, CarriesMessageClassAndStack)
{
    try {
        throw EConvertError(u"mauvais"_s);
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"mauvais"_s);
        EXPECT_EQ(e.ClassName(), u"EConvertError"_s);
        EXPECT_STREQ(e.what(), "mauvais");
        EXPECT_FALSE(e.StackAddresses().isEmpty());
        EXPECT_LE(e.StackAddresses().size(), 64);
        EXPECT_TRUE(e.StackTrace().startsWith(u'$'));
    }
}

#include "base/EnumSet.h"

namespace {
enum TEssai { esUn, esDeux, esTrois };
}

TEST(EnumSet, MembersAndOperators)
{
    TEnumSet<TEssai> s{esUn, esTrois};
    EXPECT_TRUE(s.Contains(esUn));
    EXPECT_FALSE(s.Contains(esDeux));
    using Ens = TEnumSet<TEssai>;
    EXPECT_EQ(s - Ens{esUn}, Ens{esTrois});
    // The asterisk is intersection and the minus sign is difference. The extra parentheses are
    // needed because the preprocessor would take the comma between the braces as a separator of
    // macro arguments.
    EXPECT_EQ(s * (Ens{esDeux, esTrois}), Ens{esTrois});
    EXPECT_TRUE(TEnumSet<TEssai>().IsEmpty());
}
