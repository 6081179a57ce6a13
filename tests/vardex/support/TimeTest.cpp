/*
 * Tests check SDate, STimeOfDay, STimeSpan, SDateTime and STimeZone. Day numbers are compared
 * against the standard chrono calendar from 1583 and against the Julian calendar before the 1582
 * reform. Validity checks are reported through AssertRecorder. The tests also cover zone rule
 * texts, the system zone read from TZ, format pictures and eras under a thread locale, and
 * arithmetic at the range limits. The Utc helper builds instants, which are compared either as
 * Unix milliseconds or as formatted text. Offsets are milliseconds west of UTC, so a zone ahead of
 * UTC has a negative offset.
 */
#include "vardex/support/stime.h"

#include "AssertRecorder.h"
#include "platform/reslib/Kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace {

using namespace std::chrono;

// Day number of 1 January 1970.
constexpr int32_t kUnixEpochDay = 2440587;

// A UTC instant; seconds and milliseconds default to zero.
SDateTime Utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return SDateTime(y, mo, d, h, mi, s, ms, STimeZone::Utc());
}

TEST(SDate, GregorianDaysAgreeWithTheStandardCalendarFrom1583)
{
    // Every day from 1583 to 2400 is checked. This covers the 1600 and 2000 leap years and the
    // 1700, 1800, 1900 and 2100 centuries, which are not leap years.
    for (sys_days day = sys_days(year{1583} / January / 1); day <= sys_days(year{2400} / 1 / 1);
         day += days{1}) {
        const year_month_day ymd(day);
        const SDate date(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
        // Chrono counts days since 1970, so 1970-01-01 gives 0 + 2440587.
        const int32_t expected = int32_t(day.time_since_epoch().count()) + kUnixEpochDay;
        ASSERT_EQ(date.GetDayNumber(), expected) << int(ymd.year()) << "-" << unsigned(ymd.month());
        ASSERT_EQ(date.GetYear(), int(ymd.year()));
        ASSERT_EQ(date.GetMonth(), int(unsigned(ymd.month())));
        ASSERT_EQ(date.GetDay(), int(unsigned(ymd.day())));
        // c_encoding numbers Sunday 0, so GetDayOfWeek must use the same numbering.
        ASSERT_EQ(date.GetDayOfWeek(), int(weekday(day).c_encoding()));
    }
}

TEST(SDate, JulianCalendarBeforeTheReform)
{
    AssertRecorder recorder;
    // 4 and 15 October 1582 have consecutive day numbers, and adding one day to the 4th lands on
    // the 15th.
    EXPECT_EQ(SDate(1582, 10, 15).GetDayNumber(), 2299160);
    EXPECT_EQ(SDate(1582, 10, 4).GetDayNumber(), 2299159);
    const SDate next = SDate(1582, 10, 4) + STimeSpan(1, 0, 0, 0, 0);
    // The date packed as yyyymmdd so all three parts are compared at once.
    EXPECT_EQ(next.GetYear() * 10000 + next.GetMonth() * 100 + next.GetDay(), 15821015);
    EXPECT_TRUE(SDate(1500, 2, 29).IsValid()) << "every fourth year before the reform";
    // A date well before the reform round-trips through the Julian calendar.
    const SDate julian(1000, 3, 1);
    EXPECT_EQ(julian.GetYear() * 10000 + julian.GetMonth() * 100 + julian.GetDay(), 10000301);
    EXPECT_TRUE(recorder.Reports().empty());
}

TEST(SDate, DaysOfMonthAndInvalidDates)
{
    AssertRecorder recorder;
    // kLastDayOfMonth resolves to the month's length: 29 in 2000, a leap year because it divides
    // by 400.
    EXPECT_EQ(SDate(2000, 2, SDate::kLastDayOfMonth).GetDay(), 29);
    EXPECT_EQ(SDate(2000, 1, 1).GetDayOfWeek(), 6);
    EXPECT_TRUE(recorder.Reports().empty());
    // 1900 is not a Gregorian leap year; each invalid date records one report, two in all.
    EXPECT_FALSE(SDate(1900, 2, 29).IsValid());
    EXPECT_FALSE(SDate(2000, 13, 1).IsValid());
    EXPECT_EQ(recorder.Reports().size(), 2u);
    // The default date is invalid; reading its year gives 0 and records IsValid().
    EXPECT_EQ(SDate().GetYear(), 0);
    EXPECT_EQ(recorder.Reports().back().expression, "IsValid()");
}

TEST(STimeOfDay, PartsAndArithmetic)
{
    AssertRecorder recorder;
    const SDateTime midnight = Utc(2021, 3, 1, 0, 0);
    // A single-argument span is milliseconds, so 1 ms before midnight is the last millisecond of
    // February 2021.
    const SDateTime before = midnight + STimeSpan(-1);
    EXPECT_EQ(before.Format("yyyy'-'MM'-'dd HH':'mm':'ss'.'SSS", STimeZone::Utc()),
              "2021-02-28 23:59:59.999");
    const STimeOfDay noon(12, 0, 0, 0, STimeZone::Utc());
    // Time of day wraps around: 12:00 minus 13 hours is 23:00.
    EXPECT_EQ((noon - STimeSpan(0, 13, 0, 0, 0)).GetHour(STimeZone::Utc()), 23);
    EXPECT_TRUE(recorder.Reports().empty());

    EXPECT_FALSE(STimeOfDay(24, 0, 0, 0, STimeZone::Utc()).IsValid());
    EXPECT_FALSE(STimeOfDay(-1, 0, 0, 0, STimeZone::Utc()).IsValid()) << "negative parts too";
    EXPECT_FALSE(recorder.Reports().empty());
    recorder.Clear();
    // One day minus one hour is 86400000 − 3600000 = 82800000 ms.
    EXPECT_EQ(STimeSpan(1, -1, 0, 0, 0).GetTotalMilliseconds(), 82800000)
        << "mixed signs are reported, the value computed";
    EXPECT_EQ(recorder.Reports().size(), 1u);
}

TEST(STimeZone, RuleTexts)
{
    struct Case
    {
        const char* rule;
        SDateTime at;
        int64_t offsetMinutes;
    };
    // A rule text gives the standard name, minutes west, the daylight name, an optional extra
    // daylight shift, then after ';' start and end as month, nth weekday, weekday/local time. In
    // March 2021 the second Sunday is the 14th, and 2:00 EST is 7:00 UTC, so 6:59 is standard time
    // and 7:01 daylight.
    const Case cases[] = {
        {"UTC,0", Utc(2021, 7, 1, 12, 0), 0},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 1, 15, 12, 0), 300},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 7, 1, 12, 0), 240},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 3, 14, 6, 59), 300},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 3, 14, 7, 1), 240},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 11, 7, 5, 59), 240},
        {"EST,300,EDT;3,2,0/2:00,11,1,0/2:00", Utc(2021, 11, 7, 6, 1), 300},
        // Southern hemisphere: daylight time spans the turn of the year.
        {"AEST,-600,AEDT;10,1,0/2:00,4,1,0/3:00", Utc(2021, 1, 10, 0, 0), -660},
        {"AEST,-600,AEDT;10,1,0/2:00,4,1,0/3:00", Utc(2021, 7, 10, 0, 0), -600},
        {"AEST,-600,AEDT;10,1,0/2:00,4,1,0/3:00", Utc(2021, 12, 31, 0, 0), -660},
        // Without rules: first Sunday of April to the last Sunday of October, one hour.
        {"CET,-60,CEST", Utc(2021, 4, 4, 0, 59), -60},
        {"CET,-60,CEST", Utc(2021, 4, 4, 1, 1), -120},
        {"CET,-60,CEST", Utc(2021, 10, 30, 23, 59), -120}, // 2:00 daylight time is 0:00 UTC
        {"CET,-60,CEST", Utc(2021, 10, 31, 0, 1), -60},
        {"XST,-60,XDT,-30", Utc(2021, 6, 1, 0, 0), -90},
        // A month that begins on a Sunday (August 2021): the first Sunday is the 1st.
        {"A,0,B;8,1,0/0:00,9,1,0/0:00", Utc(2021, 7, 31, 23, 59), 0},
        {"A,0,B;8,1,0/0:00,9,1,0/0:00", Utc(2021, 8, 1, 0, 1), -60},
    };
    // GetOffset returns milliseconds, hence minutes × 60000.
    for (const Case& c : cases)
        EXPECT_EQ(STimeZone(c.rule).GetOffset(c.at), c.offsetMinutes * 60000)
            << c.rule << " at " << c.at.Format("yyyy-MM-dd HH:mm", STimeZone::Utc()).GetString();
    const STimeZone parsed("EST,300,EDT;3,2,0/2:00,11,1,0/2:00");
    EXPECT_EQ(parsed.GetStandardName(), "EST");
    EXPECT_EQ(parsed.GetDaylightName(), "EDT");
    // A rule without a daylight name has no daylight time.
    EXPECT_FALSE(STimeZone("UTC,0").HasDaylight());
}

// TZ is set for each test and put back afterwards, or removed if it was absent; tzset makes the C
// library reread it both times.
class SystemZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_previous = tz ? tz : "";
        // An unset TZ differs from an empty one, so whether it was set is kept apart from its
        // text.
        m_hadTz = tz != nullptr;
        ::setenv("TZ", "Europe/Paris", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        tzset();
    }
    std::string m_previous;
    bool m_hadTz = false;
};

TEST_F(SystemZone, OffsetsAreThoseTheCLibraryKnowsAtEachInstant)
{
    // An empty rule text takes the zone from the C library, Europe/Paris here.
    const STimeZone zone("");
    EXPECT_EQ(zone.GetStandardName(), "CET");
    // Instants on either side of the 2021 switches at 1:00 UTC, plus two older years; each
    // expected value comes from localtime_r.
    for (const SDateTime& t :
         {Utc(2021, 3, 28, 0, 59), Utc(2021, 3, 28, 1, 1), Utc(1950, 7, 1, 0, 0),
          Utc(1976, 7, 1, 0, 0), Utc(2021, 10, 31, 0, 59), Utc(2021, 10, 31, 1, 1)}) {
        const time_t seconds = time_t(t.ToUnixMilliseconds() / 1000);
        tm local{};
        ASSERT_NE(localtime_r(&seconds, &local), nullptr);
        EXPECT_EQ(zone.GetOffset(t), -int64_t(local.tm_gmtoff) * 1000);
    }
    // Just after the March switch Paris is two hours ahead, −120 minutes.
    EXPECT_EQ(zone.GetOffset(Utc(2021, 3, 28, 1, 1)), -120 * 60000);
}

TEST_F(SystemZone, FormatTakesTheOffsetOfTheInstantShown)
{
    const STimeZone zone("");
    // Each instant is shown with its own offset: noon UTC is 13:00 in January and 14:00 in July.
    EXPECT_EQ(Utc(2021, 1, 15, 12, 0).Format("HH':'mm", zone), "13:00");
    EXPECT_EQ(Utc(2021, 7, 15, 12, 0).Format("HH':'mm", zone), "14:00");
    // Local parts are converted with the summer offset, so 14:30 in Paris in July is 12:30 UTC.
    const SDateTime local(2021, 7, 15, 14, 30, 0, 0, zone);
    EXPECT_EQ(local.Format("yyyy-MM-dd HH:mm", STimeZone::Utc()), "2021-07-15 12:30");
    EXPECT_EQ(local.GetDay(zone), 15);
}

TEST(SDateTime, FormatPictures)
{
    // English names, whatever the user's language.
    const LCID previous = GetThreadLocale();
    // Pictures give English names under this locale; the previous locale is restored at the end.
    SetThreadLocale(0x409);
    const SDateTime t = Utc(2021, 3, 5, 14, 7, 9, 45);
    const STimeZone& utc = STimeZone::Utc();
    struct Case
    {
        const char* picture;
        const char* text;
    };
    // Quoted text is literal, and an unclosed quote runs to the end. yyy prints four digits and y
    // two; tt gives PM and t its first letter; S is unpadded milliseconds and SSS is padded to
    // three.
    const Case cases[] = {
        {"yyyy'-'MM'-'dd", "2021-03-05"},
        {"M'/'d'/'yy'   'H':'mm':'ss'    '", "3/5/21   14:07:09    "},
        {"dddd d MMMM yyy", "Friday 5 March 2021"},
        {"ddd MMM y", "Fri Mar 21"},
        {"h:mm tt", "2:07 PM"},
        {"hh t", "02 P"},
        {"s.S SSS", "9.45 045"},
        {"\"quoted d\" 'open", "quoted d open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.Format(c.picture, utc), c.text) << c.picture;
    // A value without a date: yyyy gives nothing, while HH still comes from the time.
    EXPECT_EQ(SDateTime(SDate(), t.GetTime()).Format("yyyy|HH", utc), "|14")
        << "date fields of an invalid date are empty";
    SetThreadLocale(previous);
}

} // namespace

namespace {

TEST(SDateTime, ATimeWithoutADateIsShownInTheZone)
{
    // With no date the time of day alone is shifted by the zone's offset: CET,-60 gives 13:00 and
    // EST,300 gives 07:00.
    const SDateTime noon(SDate(), STimeOfDay(12, 0, 0, 0, STimeZone::Utc()));
    EXPECT_EQ(noon.Format("HH':'mm", STimeZone("CET,-60")), "13:00");
    EXPECT_EQ(noon.Format("HH':'mm", STimeZone("EST,300")), "07:00");
    EXPECT_EQ(noon.Format("yyyy|HH", STimeZone::Utc()), "|12") << "date fields stay empty";
}

TEST(SDateTime, TheEraIsTheDatesOwn)
{
    const LCID previous = GetThreadLocale();
    SetThreadLocale(0x409);
    EXPECT_STREQ(Utc(1990, 6, 1, 0, 0).Format("gg", STimeZone::Utc()).GetString(), "")
        << "a locale without eras gives no text";
    // The Japanese locale compiled with the build (the machine may have none but C installed).
    ::setenv("LOCPATH", HARNIX_TEST_LOCALES, 1);
    // The locale is probed here only to check that it exists under LOCPATH; it is freed at once,
    // and the thread locale is switched below.
    const locale_t japanese = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", locale_t(0));
    // The thread locale is restored before FAIL returns from the test.
    if (!japanese) {
        SetThreadLocale(previous);
        FAIL() << "no Japanese locale in " HARNIX_TEST_LOCALES;
    }
    freelocale(japanese);
    SetThreadLocale(0x411);
    const STimeZone& utc = STimeZone::Utc();
    // Each date takes the era of its own year, not today's.
    EXPECT_EQ(Utc(1930, 6, 1, 0, 0).Format("gg", utc), "昭和");
    EXPECT_EQ(Utc(1990, 6, 1, 0, 0).Format("gg", utc), "平成");
    EXPECT_EQ(Utc(2024, 6, 1, 0, 0).Format("g", utc), "令和");
    EXPECT_EQ(Utc(1800, 6, 1, 0, 0).Format("g", utc), "西暦")
        << "the era the locale gives before Meiji";
    SetThreadLocale(previous);
}

TEST(STimeSpan, DaysBeyond32Bits)
{
    const int64_t days = 3'000'000'000;
    // 3,000,000,000 days exceeds INT32_MAX, so GetDays must not cut it to 32 bits; the extra 5 ms
    // are dropped.
    EXPECT_EQ(STimeSpan(days * 86'400'000 + 5).GetDays(), days);
}

TEST(SDate, DayNumbersAtTheLimitsAreRefused)
{
    AssertRecorder recorder;
    // INT32_MAX is the last day number accepted. One more, given directly or reached by adding a
    // day or a millisecond, is invalid and reported, three reports in all.
    EXPECT_TRUE(SDate::FromDayNumber(INT32_MAX).IsValid());
    EXPECT_FALSE(SDate::FromDayNumber(int64_t(INT32_MAX) + 1).IsValid());
    EXPECT_FALSE((SDate::FromDayNumber(INT32_MAX) + STimeSpan(1, 0, 0, 0, 0)).IsValid());
    EXPECT_FALSE(
        SDateTime(SDate::FromDayNumber(INT32_MAX), STimeOfDay(23, 59, 59, 999, STimeZone::Utc()))
            .
            operator+(STimeSpan(1))
            .IsValid());
    EXPECT_EQ(recorder.Reports().size(), 3u);
    // Subtracting the most negative span negates no 64-bit value; the date is out of range.
    EXPECT_FALSE((Utc(2000, 1, 1, 0, 0) - STimeSpan(INT64_MIN)).IsValid());
    // Subtracting a negative span adds it: minus −1 ms is one millisecond later.
    EXPECT_EQ((Utc(2000, 1, 1, 0, 0) - STimeSpan(-1)).ToUnixMilliseconds(),
              Utc(2000, 1, 1, 0, 0, 0, 1).ToUnixMilliseconds());
    // A large span that can be negated gives the same result subtracted as negated and added.
    EXPECT_EQ((Utc(2000, 1, 1, 0, 0) - STimeSpan(INT64_MIN / 1000)).ToUnixMilliseconds(),
              (Utc(2000, 1, 1, 0, 0) + STimeSpan(-(INT64_MIN / 1000))).ToUnixMilliseconds());
}

} // namespace
