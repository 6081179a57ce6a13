// The record set's column storage: values that do not fit their column's type, edits, added and
// deleted rows, bytes, declared sizes, and Find, Filter and Sort on each type of column.

#include "AdoFixture.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using ado::testing::ErrorOf;
using ado::testing::TempDatabase;

class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = db.Open();
        c.Execute("CREATE TABLE Stock (Id LONG PRIMARY KEY, Nom TEXT(5), Qte LONG, Prix CURRENCY, "
                  "Jour DATETIME, Actif YESNO, Petit SMALLINT, Taux DOUBLE, Note MEMO)");
        c.Execute("INSERT INTO Stock VALUES "
                  "(1, 'bb', 10, 2.5, '2024-05-12 00:00:00', -1, 3, 0.5, 'x'), "
                  "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                  "(3, 'A', 'douze', 7, 'demain', 'oui', 70000, 'moitié', 'y'), "
                  "(4, 'é', -4, 12, 45000.25, 0, -2, 1e10, 'z')");
    }

    ado::Recordset Open(const std::string& source)
    {
        ado::Recordset rs;
        rs.SetCursorLocation(ado::adUseClient);
        rs.Open(source, c, ado::adOpenDynamic, ado::adLockOptimistic);
        return rs;
    }

    static std::vector<long> Ids(ado::Recordset& rs)
    {
        std::vector<long> ids;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            ids.push_back(vb::CLng(rs["Id"].Value()));
        }
        return ids;
    }

    TempDatabase db;
    ado::Connection c;
};

// A value SQLite kept in a column of another type reads as it was stored, beside the typed
// values, and a typed value written over it replaces it.
TEST_F(StorageTest, ValuesOutsideTheirColumnsTypeReadAsStored)
{
    ado::Recordset rs = Open("Stock order by Id");
    rs.Move(2); // Id 3
    struct Case
    {
        const char* field;
        vb::Variant expected;
        vb::VarType type;
    };
    const Case cases[] = {{"Qte", "douze", vb::VarType::String},
                          {"Jour", "demain", vb::VarType::String},
                          {"Actif", "oui", vb::VarType::String},
                          {"Petit", int32_t{70000}, vb::VarType::Long},
                          {"Taux", "moitié", vb::VarType::String},
                          {"Prix", vb::Currency::FromText("7"), vb::VarType::Currency}};
    for (const Case& k : cases) {
        const vb::Variant v = rs[k.field].Value();
        EXPECT_EQ(v.Type(), k.type) << k.field;
        EXPECT_TRUE(v == k.expected) << k.field;
    }
    rs.MoveNext(); // Id 4: a date stored as its serial
    EXPECT_EQ(rs["Jour"].Value().DateValue(), vb::Date::FromParts(2023, 3, 15, 6));
    EXPECT_FALSE(rs["Actif"].Value().BooleanValue());

    rs.MovePrevious();
    rs["Qte"] = int32_t{12};
    rs["Jour"] = vb::Date::FromParts(2024, 1, 2);
    rs.Update();
    EXPECT_EQ(rs["Qte"].Value().Type(), vb::VarType::Long);
    EXPECT_EQ(rs["Jour"].Value().DateValue(), vb::Date::FromParts(2024, 1, 2));
    rs.Requery();
    rs.Find("Id = 3");
    EXPECT_EQ(rs["Qte"].Value().LongValue(), 12);

    // Find and Sort take the mixed column as a whole: nulls first, numbers before texts.
    c.Execute("UPDATE Stock SET Qte = 'douze' WHERE Id = 3");
    rs.Requery();
    rs.SetSort("Qte");
    EXPECT_EQ(Ids(rs), (std::vector<long>{2, 4, 1, 3}));
    rs.Find("Qte = 10", 0, ado::adSearchBackward, ado::adBookmarkLast); // passes the text
    EXPECT_EQ(vb::CLng(rs["Id"].Value()), 1);
    rs.SetFilter("Qte like 'DOU*'");
    EXPECT_EQ(Ids(rs), (std::vector<long>{3}));
}

TEST_F(StorageTest, FindFilterAndSortOnEachColumnType)
{
    c.Execute("DELETE FROM Stock WHERE Id = 3");
    ado::Recordset rs = Open("Stock order by Id");
    struct Case
    {
        const char* sort;
        std::vector<long> ids;
    };
    const Case sorts[] = {{"Qte", {2, 4, 1}},        {"Prix DESC", {4, 1, 2}},
                          {"Jour", {2, 4, 1}},       {"Actif", {2, 1, 4}},
                          {"Petit DESC", {1, 4, 2}}, {"Taux", {2, 1, 4}},
                          {"Nom", {2, 1, 4}},        {"Actif DESC, Id DESC", {4, 1, 2}}};
    for (const Case& k : sorts) {
        rs.SetSort(k.sort);
        EXPECT_EQ(Ids(rs), k.ids) << k.sort;
    }
    rs.SetSort("");

    struct FilterCase
    {
        const char* filter;
        std::vector<long> ids;
    };
    const FilterCase filters[] = {{"Qte < 0", {4}},
                                  {"Qte <> 10", {4}},
                                  {"Qte = Null", {2}},
                                  {"Prix >= 2.5", {1, 4}},
                                  {"Prix = 12", {4}},
                                  {"Jour < #1/1/2024#", {4}},
                                  {"Actif = True", {1}},
                                  {"Actif = 0", {4}},
                                  {"Petit > -3", {1, 4}},
                                  {"Taux > 1", {4}},
                                  {"Nom like 'B*'", {1}},
                                  {"Nom = 'É'", {4}},
                                  {"Nom is not null AND (Qte > 0 OR Prix > 10)", {1, 4}},
                                  {"Qte like '1*'", {1}}};
    for (const FilterCase& k : filters) {
        rs.SetFilter(k.filter);
        EXPECT_EQ(Ids(rs), k.ids) << k.filter;
    }
    rs.SetFilter("");

    rs.Find("Qte = 10", 0, ado::adSearchBackward, ado::adBookmarkLast);
    EXPECT_EQ(vb::CLng(rs["Id"].Value()), 1);
    rs.Find("Qte > -100", 1, ado::adSearchForward, ado::adBookmarkFirst);
    EXPECT_EQ(vb::CLng(rs["Id"].Value()), 4); // row 2 is Null: never greater
    rs.Find("Qte = 99", 0, ado::adSearchForward, ado::adBookmarkFirst);
    EXPECT_TRUE(rs.Eof());
    // A value of the wrong kind for the column is refused, as before the typed storage.
    EXPECT_EQ(ErrorOf([&] { rs.Find("Qte = 'abc'", 0, ado::adSearchForward, 1); }), 3001);
    EXPECT_EQ(ErrorOf([&] { rs.Find("Jour = 'abc'", 0, ado::adSearchForward, 1); }), 3001);
}

// Added rows go at the end of the columns, a cancelled one leaves no trace, deleted rows stay
// out of every new view, and texts rewritten longer or shorter read back whole.
TEST_F(StorageTest, EditsAddedAndDeletedRows)
{
    ado::Recordset rs = Open("Stock order by Id");
    rs["Nom"] = "abcde";
    rs.MoveNext();
    rs.MoveFirst();
    EXPECT_EQ(rs["Nom"].Value().StringValue(), "abcde");
    rs["Nom"] = "z";
    rs.Update();
    EXPECT_EQ(rs["Nom"].Value().StringValue(), "z");

    rs.AddNew();
    rs["Id"] = int32_t{9};
    rs["Nom"] = "neuf";
    rs.Update();
    rs.AddNew();
    rs["Id"] = int32_t{10};
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 5);
    rs.MoveLast();
    EXPECT_EQ(rs["Nom"].Value().StringValue(), "neuf");

    rs.MoveFirst();
    rs.Delete();
    rs.SetSort("Id DESC");
    rs.SetFilter("Id < 5");
    EXPECT_EQ(Ids(rs), (std::vector<long>{4, 3, 2}));
    EXPECT_EQ(rs.ValueAt(3, 0).LongValue(), 2);
}

// Large record sets read one after the other, each into the room the one before left: every
// value is the one stored, none left over from the rows read before, also where a row added
// grows a column and where the fewer rows of a requery are read into room already used.
TEST_F(StorageTest, LargeRecordsetsReadIntoRoomReleasedBefore)
{
    c.Execute("CREATE TABLE Grand (Id LONG, Nom TEXT(50), Jour DATETIME, Taux DOUBLE)");
    c.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
              "INSERT INTO Grand SELECT i, printf('nom %d', i * 7), "
              "printf('2024-%02d-%02d 10:%02d:00', i % 12 + 1, i % 28 + 1, i % 60), i / 4.0 "
              "FROM n");
    auto jour = [](long i) {
        return vb::Date::FromParts(2024, int(i % 12 + 1), int(i % 28 + 1), 10, int(i % 60));
    };
    auto check = [&](ado::Recordset& rs, long first, long count) {
        ASSERT_EQ(rs.RecordCount(), count);
        for (long p = 1; p <= count; ++p) {
            const long i = first + p - 1;
            ASSERT_EQ(rs.ValueAt(p, 0).LongValue(), i);
            ASSERT_EQ(rs.ValueAt(p, 1).StringValue(), "nom " + std::to_string(i * 7));
            ASSERT_EQ(rs.ValueAt(p, 2).DateValue(), jour(i));
            ASSERT_EQ(rs.ValueAt(p, 3).DoubleValue(), double(i) / 4);
        }
    };
    for (const long first : {1L, 20001L, 1L}) {
        ado::Recordset rs =
            Open("SELECT * FROM Grand WHERE Id >= " + std::to_string(first) + " ORDER BY Id");
        check(rs, first, 40001 - first);
        rs.AddNew();
        rs["Id"] = int32_t{40001};
        rs["Nom"] = "nom 280007";
        rs["Jour"] = jour(40001);
        rs["Taux"] = 10000.25;
        rs.Update();
        check(rs, first, 40002 - first);
        c.Execute("DELETE FROM Grand WHERE Id >= 30001");
        rs.Requery();
        check(rs, first, 30001 - first);
        c.Execute("INSERT INTO Grand SELECT Id + 10000, printf('nom %d', (Id + 10000) * 7), "
                  "printf('2024-%02d-%02d 10:%02d:00', (Id + 10000) % 12 + 1, "
                  "(Id + 10000) % 28 + 1, (Id + 10000) % 60), (Id + 10000) / 4.0 FROM Grand "
                  "WHERE Id BETWEEN 20001 AND 30000");
    }
}

// OLE Object columns (LONGBINARY) hold bytes, zeros included, written and read through a
// record set.
// A text read on many rows is held once: an edit, a cancelled addition or a deleted row changes
// the text of that row alone; a column of mostly distinct texts (beyond a first few thousand rows)
// reads whole too; Find and Sort see each row's own text.
TEST_F(StorageTest, RepeatedTextsReadOnceChangeRowByRow)
{
    c.Execute("CREATE TABLE Journal (Id LONG PRIMARY KEY, Nom TEXT(20), Code TEXT(20))");
    c.BeginTrans();
    for (int i = 1; i <= 10000; ++i)
        c.Execute("INSERT INTO Journal VALUES (" + std::to_string(i) + ", '" +
                  (i % 3 == 0   ? "DUPONT"
                   : i % 3 == 1 ? "MARTIN"
                                : "") +
                  "', 'C" + std::to_string(i) + "')");
    c.CommitTrans();
    ado::Recordset rs = Open("Journal order by Id");
    ASSERT_EQ(rs.RecordCount(), 10000);
    auto nom = [&](long position) { return vb::CStr(rs.ValueAt(position, 1)); };
    EXPECT_EQ(nom(1), "MARTIN");
    EXPECT_EQ(nom(2), "");
    EXPECT_EQ(nom(3), "DUPONT");
    EXPECT_EQ(vb::CStr(rs.ValueAt(9999, 2)), "C9999");

    rs.MoveFirst(); // MARTIN, shared with rows 4, 7 ...
    rs["Nom"] = vb::Variant("BLANC");
    rs.Update();
    EXPECT_EQ(nom(1), "BLANC");
    EXPECT_EQ(nom(4), "MARTIN");
    rs.Move(3); // row 4
    rs["Nom"] = vb::Variant("MARTINEZ");
    rs.Update();
    EXPECT_EQ(nom(4), "MARTINEZ");
    EXPECT_EQ(nom(7), "MARTIN");

    rs.AddNew();
    rs["Id"] = vb::Variant(int32_t{10001});
    rs["Nom"] = vb::Variant("DUPONT");
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 10000);
    EXPECT_EQ(nom(3), "DUPONT");
    EXPECT_EQ(nom(10000), "MARTIN");

    rs.Find("Nom like 'MARTI*'", 0, ado::adSearchForward, ado::adBookmarkFirst);
    EXPECT_EQ(vb::CLng(rs["Id"].Value()), 4);
    rs.SetFilter("Nom = 'DUPONT'");
    EXPECT_EQ(rs.RecordCount(), 3333);
    rs.SetFilter("");
    rs.SetSort("Nom DESC, Id");
    EXPECT_EQ(Ids(rs).front(), 4);
}

TEST_F(StorageTest, PictureBytesInALongBinaryColumn)
{
    c.Execute("CREATE TABLE Images (Id LONG PRIMARY KEY, Picture LONGBINARY)");
    ado::Recordset rs = Open("Images");
    EXPECT_EQ(rs["Picture"].Type(), ado::adLongVarBinary);
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 0x00, 0xD9};
    rs.AddNew();
    rs["Id"] = int32_t{1};
    rs["Picture"] = vb::Variant(jpeg);
    rs.Update();
    rs.AddNew();
    rs["Id"] = int32_t{2};
    rs["Picture"] = vb::Variant(std::vector<uint8_t>{});
    rs.Update();
    EXPECT_EQ(ErrorOf([&] { rs["Picture"] = int32_t{5}; }), static_cast<int32_t>(0x80040E21));

    ado::Recordset again = Open("Images order by Id");
    EXPECT_EQ(again["Picture"].Value().BytesValue(), jpeg);
    again.MoveNext();
    EXPECT_EQ(again["Picture"].Value().Type(), vb::VarType::Bytes);
    EXPECT_TRUE(again["Picture"].Value().BytesValue().empty());
    EXPECT_EQ(ErrorOf([&] { vb::CStr(again["Picture"].Value()); }), vb::ErrTypeMismatch);
}

// A text longer than its column's declared size is refused; the size counts characters.
TEST_F(StorageTest, DeclaredTextSizesAreEnforced)
{
    ado::Recordset rs = Open("Stock order by Id");
    EXPECT_EQ(ErrorOf([&] { rs["Nom"] = "abcdef"; }), static_cast<int32_t>(0x80040E21));
    EXPECT_EQ(ErrorOf([&] { rs["Nom"] = "éééééé"; }), static_cast<int32_t>(0x80040E21));
    rs["Nom"] = "ééééé";
    rs["Note"] = std::string(300, 'n'); // a memo has no size to keep to
    rs.Update();
    ado::Recordset again = Open("Stock order by Id");
    EXPECT_EQ(again["Nom"].Value().StringValue(), "ééééé");
    EXPECT_EQ(again["Note"].Value().StringValue().size(), 300u);
}

// Filters nested past any sane depth are refused at once, without the recursion (and time)
// of parsing them; a parenthesis inside a double-quoted value is part of the value.
TEST_F(StorageTest, FilterDepthAndQuotedParentheses)
{
    ado::Recordset rs = Open("Stock order by Id");
    const int depth = 20000;
    const std::string deep = std::string(depth, '(') + "Id = 1" + std::string(depth, ')');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { rs.SetFilter(deep); }), 3001);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(rs.RecordCount(), 4);

    rs.SetFilter(std::string(50, '(') + "Id = 1" + std::string(50, ')'));
    EXPECT_EQ(Ids(rs), (std::vector<long>{1}));
    c.Execute("UPDATE Stock SET Nom = 'x)' WHERE Id = 2");
    rs.Requery();
    rs.SetFilter("(Nom = \"x)\") OR (Nom = 'A')");
    EXPECT_EQ(Ids(rs), (std::vector<long>{2, 3}));
}

// Impossible dates are refused, in criteria and in statements.
// A date written by an added row reads as the table stores it, to the second: the row the record
// set holds is the one reading the table again gives, whether the date kept its value or not.
TEST_F(StorageTest, AddedDatesHoldWhatTheTableStores)
{
    constexpr double Second = 1.0 / 86400;
    const double whole = vb::Date::FromParts(2024, 5, 12, 8, 30, 15).serial;
    const double lastSecond = vb::Date::FromParts(2024, 5, 12, 23, 59, 59).serial;
    const double lastDay = vb::Date::FromParts(9999, 12, 31, 23, 59, 59).serial;
    const double year100 = vb::Date::FromParts(100, 1, 1).serial;
    const double serials[] = {
        whole,                     // kept
        whole + 0.4 * Second,      // rounded down
        whole + 0.6 * Second,      // rounded up
        lastSecond + 0.7 * Second, // into the next day
        -1.25,                     // before 30/12/1899, at 06:00
        -1.25 - 0.3 * Second,      // the same, rounded
        -0.25,                     // the day 0 counted backwards
        lastDay,                   // the calendar's last second
        lastDay + 0.6 * Second,    // past it
        year100,                   // its first day
        year100 - 1,               // before it
    };
    ado::Recordset rs = Open("Stock order by Id");
    long id = 10;
    for (const double serial : serials) {
        rs.AddNew({"Id", "Jour"}, {vb::Variant(int32_t(++id)), vb::Variant(vb::Date{serial})});
        const vb::Variant held = rs["Jour"].Value();
        ado::Recordset again = Open("SELECT Jour FROM Stock WHERE Id = " + std::to_string(id));
        EXPECT_EQ(held, again["Jour"].Value()) << serial;
        EXPECT_EQ(held.Type(), again["Jour"].Value().Type()) << serial;
    }
}

TEST_F(StorageTest, ImpossibleDateLiteralsAreRefused)
{
    ado::Recordset rs = Open("Stock order by Id");
    for (const char* date : {"#2/30/2024#", "#1/2/99999#", "#1/1/-5#", "#13/13/2024#"}) {
        EXPECT_EQ(
            ErrorOf([&] { rs.Find(std::string("Jour = ") + date, 0, ado::adSearchForward, 1); }),
            3001)
            << date;
        EXPECT_EQ(ErrorOf([&] {
                      c.Execute(std::string("UPDATE Stock SET Jour = ") + date + " WHERE Id = 1");
                  }),
                  vb::ErrDatabaseRefused)
            << date;
    }
    c.Execute("UPDATE Stock SET Jour = #2/29/2024# WHERE Id = 1");
    rs.Requery();
    EXPECT_EQ(rs["Jour"].Value().DateValue(), vb::Date::FromParts(2024, 2, 29));
}

} // namespace
