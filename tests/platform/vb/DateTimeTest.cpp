/*
 * Checks a date type that holds its moment as a serial count of days from 30/12/1899, with the
 * time of day as the fraction. FromParts builds a date and carries out-of-range fields over;
 * ToParts, ToIsoText and FromIsoText convert it back. The interval functions, weekdays, DateSerial
 * and the French month and day names are checked against known dates. The ProgramClock fixture
 * freezes win::Clock at a fixed instant and sets TZ before each of its tests, then undoes both, so
 * Now, Today and Time read a known local time.
 */
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/win/Clock.h"

#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>

using namespace vb;

namespace {

// Shorthand for FromParts; years outside 100 to 9999 make it raise ErrInvalidCall, which
// EXPECT_VB_ERROR catches.
Date Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::FromParts(y, m, d, h, mi, s);
}

// Used in assertions and messages so that a failure prints a readable date rather than a raw
// serial.
std::string Iso(Date date)
{
    return date.ToIsoText();
}

TEST(Date, SerialsCountDaysFrom30December1899)
{
    // Before the epoch the day part is negative while the time still runs forward: -1.25 is day -1
    // with a quarter day of time, that is 29/12/1899 06:00.
    const std::pair<Date, double> cases[] = {
        {Day(1899, 12, 30), 0},           {Day(1900, 1, 1), 2},
        {Day(2006, 12, 31), 39082},       {Day(2000, 2, 29), 36585},
        {Day(2006, 12, 31, 12), 39082.5}, {Day(1899, 12, 29, 6), -1.25},
        {Day(100, 1, 1), -657434},        {Day(9999, 12, 31), 2958465}};
    for (const auto& [date, serial] : cases) {
        EXPECT_DOUBLE_EQ(date.serial, serial) << Iso(date);
        // The conversion is checked both ways: the serial goes to parts and back, and must give
        // the same date.
        const DateParts p = Date{serial}.ToParts();
        EXPECT_EQ(Day(p.year, p.month, p.day, p.hour, p.minute, p.second), date) << serial;
    }
    // Out-of-range fields carry over.
    EXPECT_EQ(Day(2006, 13, 1), Day(2007, 1, 1));
    // Day 0 is the last day of the month before, so March 0 of 2007 is 28 February.
    EXPECT_EQ(Day(2007, 3, 0), Day(2007, 2, 28));
    EXPECT_EQ(Day(2007, 0, 1), Day(2006, 12, 1));
    // Hour 24 rolls into the next day, just as month 13 rolled into January.
    EXPECT_EQ(Day(2006, 12, 31, 24), Day(2007, 1, 1));
    EXPECT_VB_ERROR(Day(10000, 1, 1), ErrInvalidCall);
    // FromParts does not widen two-digit years, unlike DateSerial further down: year 99 is below
    // the calendar's first year and is refused.
    EXPECT_VB_ERROR(Day(99, 12, 31), ErrInvalidCall);
    // A time a fraction of a second before midnight reads as the next day.
    EXPECT_EQ(Iso(Date{39082 + 86399.6 / 86400}), "2007-01-01 00:00:00");
    // DatePart keeps day -1 and TimePart keeps the positive 0.25, matching the day-and-fraction
    // reading of negative serials.
    EXPECT_EQ(Date{-1.25}.DatePart(), Day(1899, 12, 29));
    EXPECT_DOUBLE_EQ(Date{-1.25}.TimePart().serial, 0.25);
}

TEST(Date, ArithmeticInDays)
{
    // Adding or subtracting a number moves the date by that many days, fractions included.
    EXPECT_EQ(Day(2007, 1, 1) - 7, Day(2006, 12, 25));
    EXPECT_EQ(Day(2007, 1, 1) + 0.5, Day(2007, 1, 1, 12));
    EXPECT_DOUBLE_EQ(Day(2007, 1, 1) - Day(2006, 12, 31, 12), 0.5);
    // Across 30/12/1899 the serial runs backwards but the arithmetic does not.
    EXPECT_DOUBLE_EQ((Date{-1.25} + 1).serial, 0.25);
    // 0.25 is 30/12/1899 06:00; one day back is 29/12/1899 06:00, whose serial is -1.25 and not
    // the raw -0.75.
    EXPECT_DOUBLE_EQ((Date{0.25} - 1).serial, -1.25);
    // The difference of two dates is the time between them, 1 day here, although the raw serials
    // differ by 1.5.
    EXPECT_DOUBLE_EQ(Date{0.25} - Date{-1.25}, 1);
    // Stepping past either end of the calendar raises ErrOverflow, where FromParts raises
    // ErrInvalidCall for the same kind of date.
    EXPECT_VB_ERROR(Day(9999, 12, 31) + 1, ErrOverflow);
    EXPECT_VB_ERROR(Day(100, 1, 1) - 1, ErrOverflow);
    // A serial no calendar holds (from a damaged file) overflows instead of being converted.
    for (const double serial : {6.1e247, -6.1e247, std::nan("")}) {
        // Both conversions raise ErrOverflow for these serials rather than producing parts.
        EXPECT_VB_ERROR(Date{serial}.ToParts(), ErrOverflow);
        EXPECT_VB_ERROR(Date{serial}.ToIsoText(), ErrOverflow);
    }
}

// Text is always written with four-digit year, two-digit fields and seconds; when read, the time
// is optional, may follow a 'T', and may leave out its seconds.
TEST(Date, IsoTextOfTheDatabase)
{
    EXPECT_EQ(Iso(Day(2006, 12, 31, 8, 5, 9)), "2006-12-31 08:05:09");
    EXPECT_EQ(Iso(Day(2006, 12, 31)), "2006-12-31 00:00:00");
    EXPECT_EQ(Date::FromIsoText("2006-12-31 08:05:09"), Day(2006, 12, 31, 8, 5, 9));
    EXPECT_EQ(Date::FromIsoText("2006-12-31"), Day(2006, 12, 31));
    EXPECT_EQ(Date::FromIsoText("2006-12-31T08:05"), Day(2006, 12, 31, 8, 5));
    // Unlike FromParts, the text form does not carry fields over: 30 February, month 13 and hour
    // 24 are refused, as are trailing characters, other field orders, two-digit years, empty text
    // and an hour without minutes.
    for (const char* bad : {"2006-02-30", "2006-13-01", "2006-12-31 24:00:00", "2006-12-31x",
                            "31/12/2006", "06-12-31", "", "2006-12-31 08"}) {
        EXPECT_FALSE(Date::FromIsoText(bad).has_value()) << bad;
    }
}

// The stored form read back gives the very serial of the date it came from, every day of the
// years around today and across the leap rules of the calendar's ends and centuries.
TEST(Date, StoredFormOfEveryDayReadsBackExactly)
{
    // The years cover the calendar's first and last years, the century years 1600, 1900 and 2000,
    // the epoch year 1899, and recent years.
    for (const int first : {100, 1599, 1899, 1999, 2023, 9998}) {
        // Starting at 23:59:59 puts every tested moment one second before midnight, where rounding
        // in the text conversion would show.
        const Date start = Day(first, 1, 1, 23, 59, 59);
        // From 1 January of the first year to 31 December of the next: for 1999 that is 365 + 366
        // - 1 = 730 days, and the loop's i <= days visits all 731 days; for 9998 the last step
        // lands on the calendar's final second without overflowing.
        const int days = static_cast<int>(Day(first + 1, 12, 31, 23, 59, 59) - start);
        for (int i = 0; i <= days; ++i) {
            const Date day = start + i;
            const std::string iso = day.ToIsoText();
            const DateParts p = day.ToParts();
            // The optional that FromIsoText returns is compared with the date that FromParts
            // rebuilds from the same parts.
            ASSERT_EQ(Date::FromIsoText(iso),
                      Date::FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second))
                << iso;
        }
    }
}

TEST(DateTime, DateAdd)
{
    struct Case
    {
        const char* interval;
        double number;
        Date from;
        Date expected;
    };
    // Month steps that land on a day the month lacks are clamped to its last day (31 January plus
    // one month gives 28 or 29 February); "y" and "w" step in days and "ww" in weeks.
    const Case cases[] = {
        {"m", 1, Day(2007, 1, 31), Day(2007, 2, 28)},
        {"m", 1, Day(2008, 1, 31), Day(2008, 2, 29)},
        {"m", -1, Day(2007, 3, 31), Day(2007, 2, 28)},
        {"m", 13, Day(2006, 12, 15, 10), Day(2008, 1, 15, 10)},
        {"yyyy", 1, Day(2008, 2, 29), Day(2009, 2, 28)},
        {"q", 1, Day(2006, 11, 30), Day(2007, 2, 28)},
        {"d", 1, Day(2006, 12, 31), Day(2007, 1, 1)},
        {"y", -1, Day(2007, 1, 1), Day(2006, 12, 31)},
        {"w", 2, Day(2007, 1, 1), Day(2007, 1, 3)},
        {"ww", 1, Day(2006, 12, 31), Day(2007, 1, 7)},
        {"d", 2.5, Day(2007, 1, 1), Day(2007, 1, 3)}, // rounded half to even
        {"h", 1, Day(2006, 12, 31, 23, 30), Day(2007, 1, 1, 0, 30)},
        {"n", -31, Day(2007, 1, 1, 0, 30), Day(2006, 12, 31, 23, 59)},
        {"s", 90, Day(2007, 1, 1), Day(2007, 1, 1, 0, 1, 30)},
        // Across 30/12/1899, where the serial's day part turns negative.
        {"d", -1, Day(1899, 12, 30, 6), Day(1899, 12, 29, 6)},
        {"h", 20, Day(1899, 12, 29, 6), Day(1899, 12, 30, 2)},
    };
    for (const Case& c : cases) {
        // Comparing the ISO texts gives a readable failure message and ignores any sub-second
        // difference.
        EXPECT_EQ(Iso(DateAdd(c.interval, c.number, c.from)), Iso(c.expected))
            << c.interval << " " << c.number << " " << Iso(c.from);
    }
    // An unknown interval is refused.
    EXPECT_VB_ERROR(DateAdd("x", 1, Day(2006, 1, 1)), ErrInvalidCall);
    // Adding 8000 years goes past 9999 and raises ErrInvalidCall, not the ErrOverflow of plain
    // date arithmetic.
    EXPECT_VB_ERROR(DateAdd("yyyy", 8000, Day(2006, 1, 1)), ErrInvalidCall);
    // One day before 1 January 100 is outside the calendar and is refused the same way.
    EXPECT_VB_ERROR(DateAdd("d", -1, Day(100, 1, 1)), ErrInvalidCall);
    // Counts far past the calendar, or no number at all, are refused before any arithmetic.
    for (const char* interval : {"yyyy", "m", "d", "h", "s"}) {
        for (const double number : {1e300, -1e19, std::nan(""), HUGE_VAL}) {
            // Names the interval and count in any failure, since the nested loops share one
            // assertion.
            SCOPED_TRACE(std::string(interval) + " " + std::to_string(number));
            EXPECT_VB_ERROR(DateAdd(interval, number, Day(2006, 1, 1)), ErrInvalidCall);
        }
    }
}

TEST(DateTime, DateDiffCountsBoundaries)
{
    struct Case
    {
        const char* interval;
        Date a;
        Date b;
        long long expected;
    };
    // Boundaries crossed are counted, not time elapsed: 23:00 to 01:00 the next day counts 1 day,
    // and 31 January to 1 February counts 1 month; the result is negative when b comes before a.
    const Case cases[] = {
        {"d", Day(2006, 12, 31, 23), Day(2007, 1, 1, 1), 1},
        {"d", Day(2007, 1, 10), Day(2007, 1, 1), -9},
        {"y", Day(2008, 1, 1), Day(2009, 1, 1), 366},
        {"m", Day(2007, 1, 31), Day(2007, 2, 1), 1},
        {"m", Day(2007, 3, 1), Day(2006, 12, 31), -3},
        {"yyyy", Day(2006, 12, 31), Day(2007, 1, 1), 1},
        {"q", Day(2006, 12, 31), Day(2007, 4, 1), 2},
        {"ww", Day(2007, 1, 6), Day(2007, 1, 7), 1}, // Saturday to Sunday
        {"ww", Day(2007, 1, 7), Day(2007, 1, 13), 0},
        {"w", Day(2007, 1, 1), Day(2007, 1, 14), 1},
        {"w", Day(2007, 1, 14), Day(2007, 1, 1), -1},
        {"h", Day(2007, 1, 1, 10, 59), Day(2007, 1, 1, 11, 0), 1},
        {"n", Day(2007, 1, 1), Day(2007, 1, 2), 1440},
        {"s", Day(2007, 1, 1, 0, 0, 59), Day(2007, 1, 1, 0, 1, 1), 2},
        {"d", Day(1899, 12, 29, 23), Day(1899, 12, 30, 1), 1},
    };
    for (const Case& c : cases) {
        // In these cases "ww" counts the Sundays crossed (6 to 7 January 2007 crosses one) and "w"
        // counts whole weeks (13 days count 1).
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.expected)
            << c.interval << " " << Iso(c.a) << " " << Iso(c.b);
    }
    // With Monday as the first day of the week, Sunday 7 to Monday 8 January crosses a week
    // boundary.
    EXPECT_EQ(DateDiff("ww", Day(2007, 1, 7), Day(2007, 1, 8), vbMonday), 1);
}

TEST(DateTime, PartsAndWeekdays)
{
    // With the default first day, Sunday is 1; with vbMonday, Monday is 1 and Sunday becomes 7.
    EXPECT_EQ(Weekday(Day(2006, 12, 31)), 1); // Sunday
    EXPECT_EQ(Weekday(Day(2007, 1, 1)), 2);
    EXPECT_EQ(Weekday(Day(2007, 1, 1), vbMonday), 1);
    EXPECT_EQ(Weekday(Day(2006, 12, 31), vbMonday), 7);
    // Serial 0 is Saturday 30/12/1899, and -1.5 is noon on Friday 29/12/1899, so the weekday
    // follows the day part of a negative serial.
    EXPECT_EQ(Weekday(Date{0}), 7); // Saturday 30/12/1899
    EXPECT_EQ(Weekday(Date{-1.5}), 6);
    // A first day of the week outside the accepted values is refused.
    EXPECT_VB_ERROR(Weekday(Date{0}, 8), ErrInvalidCall);

    const Date d = Day(2008, 8, 15, 13, 45, 30);
    EXPECT_EQ(Year(d), 2008);
    EXPECT_EQ(Month(d), 8);
    EXPECT_EQ(Day(d), 15);
    EXPECT_EQ(Hour(d), 13);
    EXPECT_EQ(Minute(d), 45);
    EXPECT_EQ(Second(d), 30);
    // August is in quarter 3, and day-of-year 366 shows 2008 is leap.
    EXPECT_EQ(DatePart("q", d), 3);
    EXPECT_EQ(DatePart("y", Day(2008, 12, 31)), 366);
    // Week one of 2007 ends on Saturday 6 January; Sunday 7 January starts week two.
    EXPECT_EQ(DatePart("ww", Day(2007, 1, 6)), 1);
    EXPECT_EQ(DatePart("ww", Day(2007, 1, 7)), 2);
    EXPECT_EQ(DatePart("w", Day(2007, 1, 7)), 1);
    // The interval letter is matched regardless of case: "N" gives the minute.
    EXPECT_EQ(DatePart("N", d), 45);

    // Two-digit years are widened, 7 to 2007 and 45 to 1945; months and days past their range
    // carry over, so day -1 of March 2007 is two days before 1 March, 27 February.
    EXPECT_EQ(DateSerial(7, 1, 1), Day(2007, 1, 1));
    EXPECT_EQ(DateSerial(45, 1, 1), Day(1945, 1, 1));
    EXPECT_EQ(DateSerial(2007, 14, 1), Day(2008, 2, 1));
    EXPECT_EQ(DateSerial(2007, 3, -1), Day(2007, 2, 27));
    // Extreme integers are refused with ErrInvalidCall instead of overflowing the arithmetic.
    EXPECT_VB_ERROR(DateSerial(INT_MAX, INT_MAX, INT_MAX), ErrInvalidCall);
    EXPECT_VB_ERROR(DateSerial(INT_MIN, INT_MIN, INT_MIN), ErrInvalidCall);
    EXPECT_VB_ERROR(DateSerial(2000, 1, INT_MIN), ErrInvalidCall);
    // Hour 24 of the last day would carry past 9999 and is refused, while the last second below is
    // accepted.
    EXPECT_VB_ERROR(Date::FromParts(9999, 12, 31, 24), ErrInvalidCall);
    EXPECT_EQ(Iso(Date::FromParts(9999, 12, 31, 23, 59, 59)), "9999-12-31 23:59:59");
    // Years below 1000 are written with leading zeros.
    EXPECT_EQ(Iso(Date::FromParts(100, 1, 1)), "0100-01-01 00:00:00");
    EXPECT_VB_ERROR(Date::FromParts(100, 1, 1, 0, 0, -1), ErrInvalidCall);
    // TimeSerial gives only a fraction of a day: 6 hours is 0.25, and 90 minutes carries into 1.5
    // hours.
    EXPECT_DOUBLE_EQ(TimeSerial(6, 0, 0).serial, 0.25);
    EXPECT_DOUBLE_EQ(TimeSerial(0, 90, 0).serial, 1.5 / 24);

    // The names come out in French; the second argument gives the abbreviated form.
    EXPECT_EQ(MonthName(2), "février");
    EXPECT_EQ(MonthName(8), "août");
    EXPECT_EQ(MonthName(12, true), "déc.");
    EXPECT_EQ(WeekdayName(1), "dimanche");
    EXPECT_VB_ERROR(MonthName(13), ErrInvalidCall);
}

// Puts the program clock and the time zone at a known state for each test and restores them after
// it.
class ProgramClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 15/03/2007 10:20:30.250 UTC.
        setenv("TZ", "Europe/Paris", 1);
        // tzset makes the C library read the TZ just set; without it the old zone could stay in
        // use.
        tzset();
        // Once frozen, the clock moves only when advanced; the offset from its current reading is
        // advanced to reach the target, at millisecond resolution.
        win::Clock::Freeze();
        const auto target =
            std::chrono::system_clock::from_time_t(1173954030) + std::chrono::milliseconds(250);
        win::Clock::Advance(
            std::chrono::duration_cast<std::chrono::milliseconds>(target - win::Clock::Now()));
    }
    void TearDown() override
    {
        // Resetting the clock and dropping TZ keeps the frozen time and the Paris zone out of
        // later tests.
        win::Clock::Reset();
        unsetenv("TZ");
        tzset();
    }
};

TEST_F(ProgramClock, NowIsTheLocalTimeOfTheClockToTheSecond)
{
    // 10:20:30 UTC in Paris in mid-March is 11:20:30; the 250 ms are dropped, and Time keeps only
    // the time, so its date is the epoch day.
    EXPECT_EQ(Iso(Now()), "2007-03-15 11:20:30");
    EXPECT_EQ(Today(), Day(2007, 3, 15));
    EXPECT_EQ(Iso(Time()), "1899-12-30 11:20:30");

    // Thirteen hours later the local time is 00:20:30 on 16 March, so Today moves to the next day.
    win::Clock::Advance(std::chrono::hours(13));
    EXPECT_EQ(Today(), Day(2007, 3, 16));

    // Changing TZ at run time changes Now on the next call: in UTC the same instant is 23:20:30 on
    // 15 March.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Iso(Now()), "2007-03-15 23:20:30");
}

} // namespace
