// Two connections on one file: a record set's update goes through only while the columns it
// writes still hold what it read.
#include "AdoFixture.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using ado::testing::Count;
using ado::testing::Raised;
using ado::testing::TempDatabase;

// Runs SQL through the connection's raw SQLite handle, outside the record set under test. A
// failing ASSERT_EQ here returns from Exec only, so the calling test goes on and reports its own
// failures after it.
void Exec(ado::Connection& c, const std::string& sql)
{
    ASSERT_EQ(sqlite3_exec(c.Handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// The value of T.V of row 1 as SQLite stores it, type and text.
std::string Stored(ado::Connection& c)
{
    sqlite3_stmt* stmt = nullptr;
    // typeof and quote together tell apart values that SQL may compare as equal, such as the blob
    // X'4142' and the text 'AB'. A 4 stored in a LONG column reads "integer:4", as the last
    // ConflictRow test expects.
    sqlite3_prepare_v2(c.Handle(), "SELECT typeof(V) || ':' || quote(V) FROM T WHERE Id = 1", -1,
                       &stmt, nullptr);
    sqlite3_step(stmt);
    std::string out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

// One column kind. V is declared as declared and starts out holding stored. In the stale cases the
// other connection changes it to other, and the record set saves written, then written2.
struct Case
{
    // Also the suffix of each test's name, through the generator given to
    // INSTANTIATE_TEST_SUITE_P, so each name must be distinct and made of letters.
    const char* name;
    // Pasted after "V " in CREATE TABLE; an empty string leaves V with no declared type.
    const char* declared;
    const char* stored;   // SQL literal of the value read
    const char* other;    // what the other connection writes meanwhile
    vb::Variant written;  // what the record set writes
    vb::Variant written2; // its second save, before any requery
};

std::vector<Case> Cases()
{
    // A zero byte inside the blob, so its length, not a terminator, sets where it ends.
    const std::vector<uint8_t> bytes{1, 2, 0, 3};
    // Each stored/other pair differs in what SQLite keeps, sometimes barely: Text by case alone,
    // YesNoStoredAsOne by sign, Null against an empty text. The stale cases expect even these
    // differences to refuse a write.
    return {
        {"Long", "LONG", "239", "238", vb::Variant(251), vb::Variant(252)},
        {"LongHoldingAReal", "LONG", "3.5", "3", vb::Variant(4), vb::Variant(5)},
        {"Integer", "SMALLINT", "3", "2", vb::Variant(int16_t{4}), vb::Variant(int16_t{5})},
        {"Double", "DOUBLE", "0.1", "0.2", vb::Variant(0.3), vb::Variant(0.4)},
        {"DoubleHoldingALargeInteger", "NUMERIC", "9007199254740993", "1", vb::Variant(2.0),
         vb::Variant(3.0)},
        {"Single", "SINGLE", "0.1", "0.2", vb::Variant(0.5f), vb::Variant(0.25f)},
        {"Currency", "CURRENCY", "12.5", "12.25", vb::Variant(vb::Currency::FromScaled(130000)),
         vb::Variant(vb::Currency::FromScaled(123456))},
        {"CurrencyFromAComputation", "CURRENCY", "13.58016", "13.5802",
         vb::Variant(vb::Currency::FromScaled(10000)), vb::Variant(vb::Currency::FromScaled(1))},
        {"YesNoStoredAsOne", "YESNO", "1", "-1", vb::Variant(false), vb::Variant(true)},
        {"Date", "DATETIME", "'2024-05-12 08:30:00'", "'2024-05-12 08:30:01'",
         vb::Variant(vb::Date{45000.5}), vb::Variant(vb::Date{45001})},
        {"DateWithoutTime", "DATETIME", "'2024-05-12'", "'2024-05-13'",
         vb::Variant(vb::Date{45000}), vb::Variant(vb::Date{45001})},
        {"DateAsANumber", "DATETIME", "45000.25", "45000.5", vb::Variant(vb::Date{45000}),
         vb::Variant(vb::Date{45001})},
        // Forms that other tools write: the row is found by the form it holds.
        {"DateWithASeparatorT", "DATETIME", "'2024-05-12T10:00:00'", "'2024-05-12T10:00:01'",
         vb::Variant(vb::Date{45000}), vb::Variant(vb::Date{45001})},
        {"DateWithFractionsOfASecond", "DATETIME", "'2026-11-15 10:00:00.500'",
         "'2026-11-15 10:00:00.750'", vb::Variant(vb::Date{45000}), vb::Variant(vb::Date{45001})},
        {"DateInTheShortForm", "DATETIME", "'01/11/2026 08:00:00'", "'02/11/2026 08:00:00'",
         vb::Variant(vb::Date{45000}), vb::Variant(vb::Date{45001})},
        {"CurrencyBeyondItsRange", "CURRENCY", "1e300", "2e300",
         vb::Variant(vb::Currency::FromScaled(10000)), vb::Variant(vb::Currency::FromScaled(1))},
        {"Text", "TEXT(20)", "'GANTS'", "'Gants'", vb::Variant(std::string("BOTTES")),
         vb::Variant(std::string("bottes"))},
        {"TextHoldingBytes", "TEXT(20)", "X'4142'", "'AB'", vb::Variant(std::string("XY")),
         vb::Variant(std::string("CD"))},
        {"Null", "TEXT(20)", "NULL", "''", vb::Variant(std::string("X")), vb::Variant::Null()},
        {"Blob", "LONGBINARY", "X'01020003'", "X'01020004'", vb::Variant(bytes),
         vb::Variant(std::vector<uint8_t>{9})},
        {"BlobHoldingText", "LONGBINARY", "'abc'", "'abd'", vb::Variant(bytes),
         vb::Variant(std::vector<uint8_t>{})},
        // Read as text, kept as the blob it is: x'' and '' are two values.
        {"LongHoldingBytes", "LONG", "X'4142'", "X'4143'", vb::Variant(4), vb::Variant(5)},
        {"UntypedHoldingEmptyBytes", "", "X''", "''", vb::Variant(std::string("x")),
         vb::Variant(std::string("y"))},
    };
}

// Each case gets its own file. mine creates and fills T and holds the record set; other plays a
// second workstation that changes the row and reads it back through Stored.
class Conflict : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        mine = db.Open();
        other = db.Open();
        // W is a second column that the tests change on their own, to show that only the columns a
        // save writes are compared.
        Exec(mine, std::string("CREATE TABLE T (Id INTEGER PRIMARY KEY, V ") + GetParam().declared +
                       ", W TEXT(20))");
        Exec(mine, std::string("INSERT INTO T VALUES (1, ") + GetParam().stored + ", 'w')");
        // The optimistic lock is chosen before Open, and the record set opens last, so what it
        // reads is the row just inserted.
        rs.SetClientCursor(ado::adLockOptimistic);
        rs.Open("SELECT * FROM T", mine);
    }

    TempDatabase db;
    ado::Connection mine;
    ado::Connection other;
    ado::Recordset rs;
};

TEST_P(Conflict, AnUnchangedRowIsSavedAgainAndAgain)
{
    rs["V"] = GetParam().written;
    rs.Update();
    // The exact storage form after the first save, so the check below shows that the second save
    // reached the file.
    const std::string first = Stored(other);
    // Its second save, as read back after the first one: not refused for its own write.
    rs["V"] = GetParam().written2;
    rs.Update();
    EXPECT_NE(Stored(other), first);
    // A save of W alone after two saves of V, so the row must still count as unchanged while V
    // holds written2.
    rs["W"] = "x";
    rs.Update();
}

TEST_P(Conflict, AStaleWriteIsRefusedAndChangesNothing)
{
    // The other connection changes V before the record set saves, so the V it read is stale.
    Exec(other, std::string("UPDATE T SET V = ") + GetParam().other + " WHERE Id = 1");
    const std::string theirs = Stored(other);
    rs["V"] = GetParam().written;
    // Raised yields {0, ""} when nothing is thrown, so a save that goes through fails both
    // expectations below.
    const auto [number, description] = Raised([&] { rs.Update(); });
    EXPECT_EQ(number, ado::ErrRowChanged);
    EXPECT_NE(description, "");
    EXPECT_EQ(Stored(other), theirs);
    // The edit stays, to be cancelled or saved after a requery.
    EXPECT_EQ(rs.EditMode(), ado::adEditInProgress);
    // The pending edit is dropped before Requery. After it the record set holds the other
    // connection's value, and the same write is accepted.
    rs.CancelUpdate();
    rs.Requery();
    rs["V"] = GetParam().written;
    rs.Update();
    EXPECT_NE(Stored(other), theirs);
}

TEST_P(Conflict, AnotherColumnChangedMeanwhileDoesNotRefuse)
{
    // Only W changes behind the record set's back while it writes V. After the requery W still
    // holds the other text, so the save did not write back the 'w' it had read.
    Exec(other, "UPDATE T SET W = 'theirs' WHERE Id = 1");
    rs["V"] = GetParam().written;
    rs.Update();
    rs.Requery();
    EXPECT_EQ(vb::CStr(rs["W"].Value()), "theirs");
}

TEST_P(Conflict, AnUnchangedRowIsDeleted)
{
    // Delete takes effect at once, with no Update, as the count read through the other connection
    // shows.
    rs.Delete();
    EXPECT_EQ(Count(other, "SELECT count(*) FROM T"), 0);
}

TEST_P(Conflict, AStaleDeleteIsRefusedAndDeletesNothing)
{
    Exec(other, std::string("UPDATE T SET V = ") + GetParam().other + " WHERE Id = 1");
    const std::string theirs = Stored(other);
    // A stale delete raises the same number as a stale write, and the row keeps the other
    // connection's value.
    EXPECT_EQ(Raised([&] { rs.Delete(); }).first, ado::ErrRowChanged);
    EXPECT_EQ(Stored(other), theirs);
    // Read again, the row goes.
    rs.Requery();
    rs.Delete();
    EXPECT_EQ(Count(other, "SELECT count(*) FROM T"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryColumnKind, Conflict, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The record set opens on the bare table name. A row removed by the other connection is refused
// with the same number as a changed one.
TEST(ConflictRow, ARowRemovedMeanwhileIsRefused)
{
    TempDatabase db;
    ado::Connection mine = db.Open();
    ado::Connection other = db.Open();
    Exec(mine, "CREATE TABLE T (Id INTEGER PRIMARY KEY, V LONG)");
    Exec(mine, "INSERT INTO T VALUES (1, 5)");
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockOptimistic);
    rs.Open("T", mine);
    Exec(other, "DELETE FROM T");
    rs["V"] = 6;
    EXPECT_EQ(Raised([&] { rs.Update(); }).first, ado::ErrRowChanged);
}

TEST(ConflictRow, ARowReadAgainAfterAWriteKeepsTheBlobItHolds)
{
    // The trigger makes every save read the row back.
    TempDatabase db;
    ado::Connection mine = db.Open();
    Exec(mine, "CREATE TABLE T (Id INTEGER PRIMARY KEY, V LONG, W TEXT(20))");
    Exec(mine, "CREATE TRIGGER Relu AFTER UPDATE ON T BEGIN SELECT 1; END");
    Exec(mine, "INSERT INTO T VALUES (1, X'4142', 'w')");
    ado::Recordset rs;
    rs.SetClientCursor(ado::adLockOptimistic);
    rs.Open("T", mine);
    // The first save touches only W, and the trigger makes it read the row back. The second save,
    // of V, still goes through, so the reread kept V in the form the file holds.
    rs["W"] = "x";
    rs.Update();
    rs["V"] = 4;
    rs.Update();
    // The LONG column stores the written 4 as an integer.
    EXPECT_EQ(Stored(mine), "integer:4");
}

// A badge list standing on its last badge while another workstation changes the table.
class StaleDelete : public ::testing::Test
{
protected:
    // B has no declared key, so rows are told apart by rowid. The three badges take rowids 1 to 3,
    // and the record set opens on the bare table name.
    void SetUp() override
    {
        mine = db.Open();
        other = db.Open();
        Exec(mine, "CREATE TABLE B (NoBadge TEXT(50))");
        Exec(mine, "INSERT INTO B VALUES ('M1'), ('M2'), ('M3')");
        rs.SetClientCursor(ado::adLockOptimistic);
        rs.Open("B", mine);
    }

    std::string Badges()
    {
        ado::Recordset all;
        // group_concat over an ordered subquery, read through the other connection, gives one
        // stable text such as "M1,M2,M9".
        all.Open("SELECT group_concat(NoBadge, ',') FROM (SELECT NoBadge FROM B ORDER BY 1)",
                 other);
        return vb::CStr(all.Fields(0L).Value());
    }

    TempDatabase db;
    ado::Connection mine;
    ado::Connection other;
    ado::Recordset rs;
};

TEST_F(StaleDelete, ABadgeDeletedAndItsRowNumberReusedIsNotDeleted)
{
    // The record set stands on M3, whose rowid is 3. Once M3 is deleted the largest rowid is 2, so
    // SQLite gives the new M9 rowid 3.
    rs.MoveLast();
    Exec(other, "DELETE FROM B WHERE NoBadge = 'M3'");
    Exec(other, "INSERT INTO B VALUES ('M9')"); // takes M3's row number
    // Stops the case if the number is not reused, since the delete below would then not meet a
    // reused rowid.
    ASSERT_EQ(Count(other, "SELECT rowid FROM B WHERE NoBadge = 'M9'"), 3);
    // Same rowid, other badge: the delete is refused, so the check compares the row's values, not
    // its rowid alone.
    EXPECT_EQ(Raised([&] { rs.Delete(); }).first, ado::ErrRowChanged);
    EXPECT_EQ(Badges(), "M1,M2,M9");
}

TEST_F(StaleDelete, ARenamedBadgeIsNotDeleted)
{
    rs.MoveFirst();
    rs.MoveNext();
    Exec(other, "UPDATE B SET NoBadge = 'M2X' WHERE NoBadge = 'M2'");
    // The record set stood on M2; the rename makes what it read stale.
    EXPECT_EQ(Raised([&] { rs.Delete(); }).first, ado::ErrRowChanged);
    EXPECT_EQ(Badges(), "M1,M2X,M3");
    // Another badge the other workstation left alone is deleted.
    rs.MoveFirst();
    rs.Delete();
    EXPECT_EQ(Badges(), "M2X,M3");
}

} // namespace
