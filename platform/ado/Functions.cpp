/*
 * Registers on an SQLite connection what the translated statements call: the text collation, a
 * replacement for LIKE, two guards on text length, and functions of the language (dates,
 * conversions, strings). Most functions are std::function bodies kept on the heap as the SQLite
 * function's user data. Call runs a body, turns its Variant into an SQLite result through
 * SetResult, and turns a vb::Error or std::exception into an SQLite error carrying its message.
 * ToVariant reads arguments as the language would, with ISO texts read as dates. RegisterStrict
 * makes a function give Null whenever any argument is Null, without running its body.
 */
#include "platform/ado/Functions.h"

#include "platform/ado/Catalogue.h"
#include "platform/ado/Text.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"
#include "platform/vb/Variant.h"

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace ado {
namespace {

std::string_view TextOf(sqlite3_value* v)
{
    // Text is asked for before the byte count, so the count is that of the UTF-8 text just
    // produced. A null pointer, from a Null value or a failed conversion, gives an empty view,
    // which stays valid only until the value changes.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// A value as the language sees it; ISO texts are dates.
vb::Variant ToVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return vb::Variant::Null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        // Integers within the 32-bit range become Long; others become Double, for example
        // 3000000000 becomes 3e9.
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
            return vb::Variant(static_cast<int32_t>(i));
        }
        return vb::Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT:
        return vb::Variant(sqlite3_value_double(v));
    // Text and blobs both arrive here. A text that FromIsoText reads as a date becomes a Date,
    // which matches how SetResult writes dates.
    default: {
        std::string text(TextOf(v));
        if (auto date = vb::Date::FromIsoText(text)) {
            return vb::Variant(*date);
        }
        return vb::Variant(std::move(text));
    }
    }
}

void SetResult(sqlite3_context* ctx, const vb::Variant& value)
{
    switch (value.Type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        sqlite3_result_null(ctx);
        break;
    case vb::VarType::Boolean:
        // The language's True is -1, so a Boolean result is stored as -1 or 0.
        sqlite3_result_int(ctx, value.BooleanValue() ? -1 : 0);
        break;
    case vb::VarType::Integer:
        sqlite3_result_int(ctx, value.IntegerValue());
        break;
    case vb::VarType::Long:
        sqlite3_result_int(ctx, value.LongValue());
        break;
    case vb::VarType::Single:
        sqlite3_result_double(ctx, value.SingleValue());
        break;
    case vb::VarType::Double:
        sqlite3_result_double(ctx, value.DoubleValue());
        break;
    case vb::VarType::Currency:
        // Currency leaves as a double, the nearest SQLite number type.
        sqlite3_result_double(ctx, value.CurrencyValue().ToDouble());
        break;
    case vb::VarType::Date: {
        const std::string iso = value.DateValue().ToIsoText();
        // SQLITE_TRANSIENT makes SQLite copy the text, since iso dies at the end of this block.
        sqlite3_result_text(ctx, iso.c_str(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
        break;
    }
    case vb::VarType::String: {
        const std::string& s = value.StringValue();
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case vb::VarType::Bytes: {
        const std::vector<uint8_t>& b = value.BytesValue();
        // An empty array gives an explicit zero-length blob, without handing the empty vector's
        // data pointer to SQLite.
        if (b.empty()) {
            sqlite3_result_zeroblob(ctx, 0);
        } else {
            sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    }
}

using Body = std::function<vb::Variant(int argc, sqlite3_value** argv)>;

void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The user data is the Body that Register stored for this function name and argument count.
    const Body& body = *static_cast<const Body*>(sqlite3_user_data(ctx));
    try {
        SetResult(ctx, body(argc, argv));
    } catch (const vb::Error& e) {
        // The length -1 makes SQLite read the message up to its terminating zero and copy it, so
        // the statement fails with this description.
        sqlite3_result_error(ctx, e.Description().c_str(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void Register(sqlite3* db, const char* name, int argc, Body body)
{
    // The body is moved to the heap so that it outlives this call. SQLite runs the lambda below to
    // delete it once the function is replaced or the connection closes.
    auto* holder = new Body(std::move(body));
    sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8, holder, Call, nullptr, nullptr,
                               [](void* p) { delete static_cast<Body*>(p); });
}

bool AnyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            return true;
        }
    }
    return false;
}

// A function whose result is Null as soon as one argument is Null.
void RegisterStrict(sqlite3* db, const char* name, int argc, Body body)
{
    // For example, UCase(NULL) gives Null without converting anything, as the language's functions
    // propagate Null.
    Register(db, name, argc, [body = std::move(body)](int n, sqlite3_value** v) {
        return AnyNull(n, v) ? vb::Variant::Null() : body(n, v);
    });
}

vb::Date DateArg(sqlite3_value* v)
{
    // Goes through ToVariant, so an ISO text, a number or another date text is converted by the
    // language's CDate rules.
    return vb::CDate(ToVariant(v));
}

std::string TextArg(sqlite3_value* v)
{
    return vb::CStr(ToVariant(v));
}

// Interval names of both dialects ("month", "mm", "m" ...) as the language names them.
std::string Interval(sqlite3_value* v)
{
    // The name is lower-cased first, so "MM" and "Month" both give "m". A name not listed is
    // passed on lower-cased, for the language's functions to judge. Note that "y" is day of year,
    // "w" weekday and "n" minute.
    std::string s = vb::LCase(TextOf(v));
    if (s == "year" || s == "yy" || s == "yyyy") {
        return "yyyy";
    }
    if (s == "quarter" || s == "qq" || s == "q") {
        return "q";
    }
    if (s == "month" || s == "mm" || s == "m") {
        return "m";
    }
    if (s == "dayofyear" || s == "dy" || s == "y") {
        return "y";
    }
    if (s == "day" || s == "dd" || s == "d") {
        return "d";
    }
    if (s == "week" || s == "wk" || s == "ww") {
        return "ww";
    }
    if (s == "weekday" || s == "dw" || s == "w") {
        return "w";
    }
    if (s == "hour" || s == "hh" || s == "h") {
        return "h";
    }
    if (s == "minute" || s == "mi" || s == "n") {
        return "n";
    }
    if (s == "second" || s == "ss" || s == "s") {
        return "s";
    }
    return s;
}

int CollateFrench(void*, int na, const void* a, int nb, const void* b)
{
    // Orders texts by CompareText, under the name in TextCollation, so that ORDER BY and
    // comparisons with that collation follow it.
    return CompareText(std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
                       std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Any Null argument makes the whole comparison Null, as in SQL.
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const std::string_view e = TextOf(argv[2]);
        // Only the first byte of the escape text is taken as the escape character; an empty one
        // means none.
        escape = e.empty() ? 0 : static_cast<unsigned char>(e[0]);
    }
    // For X LIKE Y, SQLite passes Y first and X second, and both are handed on in that order. The
    // result is 1 or 0, SQL's truth values.
    sqlite3_result_int(ctx, LikeMatch(TextOf(argv[0]), TextOf(argv[1]), escape) ? 1 : 0);
}

// True when the value's text has more characters than the size, counted as a record set counts
// them (embedded zeros included).
bool TextLonger(sqlite3_value* value, sqlite3_int64 size)
{
    // A Null is never too long.
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return false;
    // A text has no more characters than bytes: most are settled without counting, and without
    // the copy that reading a bound text unterminated would take.
    return sqlite3_value_bytes(value) > size && vb::utf8::Length(TextOf(value)) > size;
}

// ado_TextLonger(size, value, size, value, ...): 1 when a value is longer than its size. One call
// checks many columns of a row, which costs far less than a call for each column.
void TextsLonger(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Arguments go in pairs: size, then value. A lone trailing argument is skipped. The first
    // value that is too long settles the answer.
    for (int i = 0; i + 1 < argc; i += 2) {
        // For example, with size 10, a 12-byte text of six two-byte characters passes the byte
        // test but counts 6 characters, so it is not longer.
        if (TextLonger(argv[i + 1], sqlite3_value_int64(argv[i]))) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

// ado_TextChangedLonger(size, value, old, ...): the same for the values that differ from the old
// ones, so that a text stored longer by an earlier version does not block other changes.
void TextsChangedLonger(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Arguments go in triples. A value counts only when it is too long and its old value is Null
    // or a different text, so an unchanged 300-character text in a 255 column passes.
    for (int i = 0; i + 2 < argc; i += 3) {
        if (TextLonger(argv[i + 1], sqlite3_value_int64(argv[i])) &&
            (sqlite3_value_type(argv[i + 2]) == SQLITE_NULL ||
             TextOf(argv[i + 2]) != TextOf(argv[i + 1]))) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

} // namespace

void RegisterFunctions(sqlite3* db)
{
    // The collation name is copied into a string for a zero-terminated c_str.
    const std::string collation(TextCollation);
    sqlite3_create_collation(db, collation.c_str(), SQLITE_UTF8, nullptr, CollateFrench);
    // The like of two arguments (plain LIKE) and of three (LIKE ... ESCAPE) both replace SQLite's
    // own.
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Like,
                            nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Like,
                            nullptr, nullptr);
    // The guards take any number of arguments (-1). SQLITE_INNOCUOUS lets them run inside triggers
    // and views even when the schema is not trusted.
    constexpr int guard = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "ado_TextLonger", -1, guard, nullptr, TextsLonger, nullptr,
                            nullptr);
    sqlite3_create_function(db, "ado_TextChangedLonger", -1, guard, nullptr, TextsChangedLonger,
                            nullptr, nullptr);

    using V = vb::Variant;
    using A = sqlite3_value**;
    RegisterStrict(db, "CDate", 1, [](int, A v) { return V(DateArg(v[0])); });
    RegisterStrict(db, "DateValue", 1, [](int, A v) { return V(DateArg(v[0]).DatePart()); });
    RegisterStrict(db, "DateSerial", 3, [](int, A v) {
        return V(vb::DateSerial(sqlite3_value_int(v[0]), sqlite3_value_int(v[1]),
                                sqlite3_value_int(v[2])));
    });
    // Format, Nz, Val, Now, Date and Time use plain Register because they take Null or no argument
    // on their own terms.
    Register(db, "Format", 1, [](int, A v) { return V(vb::Format(ToVariant(v[0]))); });
    Register(db, "Format", 2,
             [](int, A v) { return V(vb::Format(ToVariant(v[0]), TextOf(v[1]))); });
    Register(db, "Nz", 1, [](int, A v) {
        // Nz(x) gives an empty text for Null and otherwise the value itself.
        return sqlite3_value_type(v[0]) == SQLITE_NULL ? V(std::string()) : ToVariant(v[0]);
    });
    Register(db, "Nz", 2, [](int, A v) {
        // Nz(x, y) gives y's value, read as the language reads it, when x is Null.
        return ToVariant(sqlite3_value_type(v[0]) == SQLITE_NULL ? v[1] : v[0]);
    });
    RegisterStrict(db, "UCase", 1, [](int, A v) { return V(vb::UCase(TextArg(v[0]))); });
    RegisterStrict(db, "LCase", 1, [](int, A v) { return V(vb::LCase(TextArg(v[0]))); });
    RegisterStrict(db, "Year", 1, [](int, A v) { return V(int32_t(vb::Year(DateArg(v[0])))); });
    RegisterStrict(db, "Month", 1, [](int, A v) { return V(int32_t(vb::Month(DateArg(v[0])))); });
    RegisterStrict(db, "Day", 1, [](int, A v) { return V(int32_t(vb::Day(DateArg(v[0])))); });
    RegisterStrict(db, "Hour", 1, [](int, A v) { return V(int32_t(vb::Hour(DateArg(v[0])))); });
    RegisterStrict(db, "Minute", 1, [](int, A v) { return V(int32_t(vb::Minute(DateArg(v[0])))); });
    RegisterStrict(db, "Second", 1, [](int, A v) { return V(int32_t(vb::Second(DateArg(v[0])))); });
    RegisterStrict(db, "Weekday", 1,
                   [](int, A v) { return V(int32_t(vb::Weekday(DateArg(v[0])))); });
    RegisterStrict(db, "Weekday", 2, [](int, A v) {
        return V(int32_t(vb::Weekday(DateArg(v[0]), sqlite3_value_int(v[1]))));
    });
    RegisterStrict(db, "DatePart", 2, [](int, A v) {
        return V(int32_t(vb::DatePart(Interval(v[0]), DateArg(v[1]))));
    });
    RegisterStrict(db, "DateAdd", 3, [](int, A v) {
        return V(vb::DateAdd(Interval(v[0]), sqlite3_value_double(v[1]), DateArg(v[2])));
    });
    RegisterStrict(db, "DateDiff", 3, [](int, A v) {
        // The difference is returned as a Double.
        return V(static_cast<double>(vb::DateDiff(Interval(v[0]), DateArg(v[1]), DateArg(v[2]))));
    });
    RegisterStrict(db, "DateName", 2, [](int, A v) {
        const std::string interval = Interval(v[0]);
        const vb::Date date = DateArg(v[1]);
        // "m" gives the month's name and "w" the weekday's name. Any other interval gives the
        // DatePart number as text, for example "2024" for "yyyy".
        if (interval == "m") {
            return V(vb::MonthName(vb::Month(date)));
        }
        if (interval == "w") {
            return V(vb::WeekdayName(vb::Weekday(date)));
        }
        return V(std::to_string(vb::DatePart(interval, date)));
    });
    Register(db, "Now", 0, [](int, A) { return V(vb::Now()); });
    Register(db, "Date", 0, [](int, A) { return V(vb::Today()); });
    Register(db, "Time", 0, [](int, A) { return V(vb::Time()); });
    RegisterStrict(db, "CStr", 1, [](int, A v) { return V(vb::CStr(ToVariant(v[0]))); });
    RegisterStrict(db, "CLng", 1, [](int, A v) { return V(vb::CLng(ToVariant(v[0]))); });
    RegisterStrict(db, "CInt", 1, [](int, A v) { return V(vb::CInt(ToVariant(v[0]))); });
    RegisterStrict(db, "CDbl", 1, [](int, A v) { return V(vb::CDbl(ToVariant(v[0]))); });
    RegisterStrict(db, "CCur", 1, [](int, A v) { return V(vb::CCur(ToVariant(v[0]))); });
    RegisterStrict(db, "CBool", 1, [](int, A v) { return V(vb::CBool(ToVariant(v[0]))); });
    RegisterStrict(db, "Int", 1, [](int, A v) { return V(vb::Int(vb::CDbl(ToVariant(v[0])))); });
    RegisterStrict(db, "Fix", 1, [](int, A v) { return V(vb::Fix(vb::CDbl(ToVariant(v[0])))); });
    // Round reads its argument with SQLite's own conversion to a double, not with the language's
    // CDbl as Int and Fix do.
    RegisterStrict(db, "Round", 1,
                   [](int, A v) { return V(vb::Round(sqlite3_value_double(v[0]))); });
    RegisterStrict(db, "Round", 2, [](int, A v) {
        return V(vb::Round(sqlite3_value_double(v[0]), sqlite3_value_int(v[1])));
    });
    // Val reads the raw text. A Null reaches it as an empty text, since TextOf gives an empty view
    // for Null.
    Register(db, "Val", 1, [](int, A v) { return V(vb::Val(TextOf(v[0]))); });
    RegisterStrict(db, "Len", 1, [](int, A v) { return V(int32_t(vb::Len(TextArg(v[0])))); });
    RegisterStrict(db, "vb_Left", 2,
                   [](int, A v) { return V(vb::Left(TextArg(v[0]), sqlite3_value_int(v[1]))); });
    RegisterStrict(db, "vb_Right", 2,
                   [](int, A v) { return V(vb::Right(TextArg(v[0]), sqlite3_value_int(v[1]))); });
    RegisterStrict(db, "Mid", 2,
                   [](int, A v) { return V(vb::Mid(TextArg(v[0]), sqlite3_value_int(v[1]))); });
    RegisterStrict(db, "Mid", 3, [](int, A v) {
        return V(vb::Mid(TextArg(v[0]), sqlite3_value_int(v[1]), sqlite3_value_int(v[2])));
    });
    RegisterStrict(db, "InStr", 3, [](int, A v) {
        return V(int32_t(vb::InStr(sqlite3_value_int(v[0]), TextArg(v[1]), TextArg(v[2]))));
    });
    RegisterStrict(db, "Space", 1, [](int, A v) { return V(vb::Space(sqlite3_value_int(v[0]))); });
    // The Boolean result is stored as -1 or 0 by SetResult.
    Register(db, "vb_IsNull", 1,
             [](int, A v) { return V(sqlite3_value_type(v[0]) == SQLITE_NULL); });
}

} // namespace ado
