/*
 * Tests the client-side recordset of the ado layer against a SQLite file: typed reads, moves,
 * Find, Sort, Filter, bookmarks, writes through AddNew, Update and Delete, views that join tables,
 * move and update notifications, and grid reads by position. The fixture gives each test a fresh
 * temporary database holding an Articles table of five rows, plus a helper that opens a
 * client-side dynamic recordset on any source. Tests build on that state, sometimes adding tables
 * or views. Results are checked through the recordset itself, through recordsets opened
 * afterwards, or through raw sqlite3 calls on the connection's handle. Refusals are compared by
 * the error number ErrorOf returns.
 */
#include "AdoFixture.h"
#include "platform/ado/Command.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using ado::testing::ErrorOf;
using ado::testing::TempDatabase;

// Each test gets its own instance, so every test starts from the same five Articles rows and no
// state passes between tests.
class RecordsetTest : public ::testing::Test
{
protected:
    // The columns cover each declared type the tests read back (LONG, TEXT, CURRENCY, DATETIME,
    // YESNO, SMALLINT), and the UNIQUE CodeBar gives the tests a constraint to break.
    void SetUp() override
    {
        c = db.Open();
        c.Execute("CREATE TABLE Articles (Reference LONG PRIMARY KEY, Designation TEXT(40), "
                  "Prix CURRENCY, DateCreation DATETIME, Actif YESNO, TypeMvt SMALLINT, "
                  "CodeBar TEXT(20) UNIQUE)");
        // References run 1000 to 1004. Row 1003 has a NULL date and a NULL CodeBar for the Null
        // cases. Actif stores -1 or 0, and -1 reads back as True. The doubled quote stores a
        // single one, so the designation is O'Brien.
        c.Execute("INSERT INTO Articles (Reference, Designation, Prix, DateCreation, Actif, "
                  "TypeMvt, CodeBar) VALUES "
                  "(1000, 'GANTS', 12.5, '2024-05-12 00:00:00', -1, 3, '301'), "
                  "(1001, 'écran', 0.1, '2024-05-13 08:30:00', 0, 1, '302'), "
                  "(1002, 'Chaussures', 45, '2024-04-01 00:00:00', -1, 3, '303'), "
                  "(1003, 'ECHARPE', 3.3333, NULL, 0, 2, NULL), "
                  "(1004, 'O''Brien', 1, '2024-06-01 00:00:00', -1, 3, '305')");
    }

    // The cursor location is set before Open so that the recordset is client-side. The optimistic
    // default lets tests write through it, and the recordset is returned by value.
    ado::Recordset Open(const std::string& source, long lock = ado::adLockOptimistic)
    {
        ado::Recordset rs;
        rs.SetCursorLocation(ado::adUseClient);
        rs.Open(source, c, ado::adOpenDynamic, lock);
        return rs;
    }

    // Reads the current row's Reference as a Long, so it raises like any field read when there is
    // no current row.
    static long Ref(const ado::Recordset& rs) { return vb::CLng(rs["Reference"].Value()); }

    // Declared before the connection, so the connection is destroyed first and closes before the
    // temporary database goes.
    TempDatabase db;
    // Left unopened until SetUp assigns it from the database.
    ado::Connection c;
};

TEST_F(RecordsetTest, ReadsValuesByDeclaredType)
{
    ado::Recordset rs = Open("Articles order by Reference");
    ASSERT_EQ(rs.RecordCount(), 5);
    // Fields are found by name regardless of case, and Name gives back the declared spelling;
    // index 1 is the second declared column.
    EXPECT_EQ(rs.Fields().Count(), 7); // the rowid the recordset reads is not a field
    EXPECT_EQ(rs.Fields("designation").Name(), "Designation");
    EXPECT_EQ(rs.Fields(1L).Name(), "Designation");
    EXPECT_EQ(rs["Designation"].DefinedSize(), 40);
    // An unknown field name raises 3265 instead of returning an empty field.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Absent"); }), 3265);

    // Pairs each column with the field type the recordset reports and the variant type its value
    // carries.
    struct Case
    {
        const char* field;
        ado::DataType type;
        vb::VarType varType;
    };
    // CodeBar is left out of the table of cases.
    const Case cases[] = {{"Reference", ado::adInteger, vb::VarType::Long},
                          {"Designation", ado::adVarWChar, vb::VarType::String},
                          {"Prix", ado::adCurrency, vb::VarType::Currency},
                          {"DateCreation", ado::adDate, vb::VarType::Date},
                          {"Actif", ado::adBoolean, vb::VarType::Boolean},
                          {"TypeMvt", ado::adSmallInt, vb::VarType::Integer}};
    for (const Case& k : cases) {
        EXPECT_EQ(rs[k.field].Type(), k.type) << k.field;
        EXPECT_EQ(rs[k.field].Value().Type(), k.varType) << k.field;
    }
    // Amounts are compared against Currency parsed from text, so no binary fraction enters the
    // comparison.
    EXPECT_EQ(rs["Prix"].Value().CurrencyValue(), vb::Currency::FromText("12.5"));
    EXPECT_EQ(rs["DateCreation"].Value().DateValue(), vb::Date::FromParts(2024, 5, 12));
    EXPECT_TRUE(rs["Actif"].Value().BooleanValue());
    // Move(3) from the first row (1000) lands on the fourth row, 1003, the one whose date is NULL.
    rs.Move(3);
    EXPECT_TRUE(rs["DateCreation"].Value().IsNull());
    EXPECT_EQ(rs["Prix"].Value().CurrencyValue(), vb::Currency::FromText("3.3333"));
}

// Stored numbers no amount or date can hold are read as the numbers they are.
TEST_F(RecordsetTest, NumbersOutsideAmountsAndDatesAreReadAsNumbers)
{
    // The largest 64-bit integer exceeds the Currency range, and 1e300 is no date, so both must
    // come back as Double without being clipped.
    c.Execute("UPDATE Articles SET Prix = 9223372036854775807, DateCreation = 1e300 "
              "WHERE Reference = 1000");
    // These fit: 922337203685477 is within Currency, and 2958465.5 is read as 31 December 9999 at
    // 12:00, the .5 being half a day.
    c.Execute("UPDATE Articles SET Prix = 922337203685477, DateCreation = 2958465.5 "
              "WHERE Reference = 1001");
    ado::Recordset rs = Open("Articles order by Reference");
    EXPECT_EQ(rs["Prix"].Value().Type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ(vb::CDbl(rs["Prix"].Value()), 9223372036854775807.0);
    EXPECT_EQ(rs["DateCreation"].Value().Type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ(vb::CDbl(rs["DateCreation"].Value()), 1e300);
    rs.MoveNext();
    EXPECT_EQ(rs["Prix"].Value().CurrencyValue(), vb::Currency::FromText("922337203685477"));
    EXPECT_EQ(rs["DateCreation"].Value().DateValue(), vb::Date::FromParts(9999, 12, 31, 12));
}

TEST_F(RecordsetTest, MovesPositionsAndNoCurrentRecord)
{
    ado::Recordset rs = Open("Articles order by Reference");
    EXPECT_FALSE(rs.Bof());
    // Positions count from 1, so the first row of a fresh open is 1.
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MoveLast();
    EXPECT_EQ(Ref(rs), 1004);
    // MoveNext past the last row sets Eof, and the position becomes adPosEOF instead of 6.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), ado::adPosEOF);
    EXPECT_EQ(ErrorOf([&] { rs["Reference"].Value(); }), vb::ErrNoCurrentRecord);
    // At Eof both reading a field and a further MoveNext raise the no-current-record error.
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), vb::ErrNoCurrentRecord);
    rs.MoveFirst();
    // MovePrevious from the first row reaches Bof, and the next MovePrevious raises.
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), ado::adPosBOF);
    EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), vb::ErrNoCurrentRecord);
    // Absolute position 3 is the third row, 1002; Move(-1) then steps back from there to 1001.
    rs.SetAbsolutePosition(3);
    EXPECT_EQ(Ref(rs), 1002);
    rs.Move(-1);
    EXPECT_EQ(Ref(rs), 1001);
    // With adBookmarkFirst the count starts at the first row, so 1000 plus two rows gives 1002,
    // whatever row was current.
    rs.Move(2, ado::adBookmarkFirst);
    EXPECT_EQ(Ref(rs), 1002);
    // A relative move past the end leaves the recordset at Eof without raising, unlike MoveNext at
    // Eof.
    rs.Move(10);
    EXPECT_TRUE(rs.Eof());

    // An empty result is at both Bof and Eof with an unknown position, and MoveFirst on it does
    // not raise.
    ado::Recordset empty = Open("Articles where Reference < 0");
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.AbsolutePosition(), ado::adPosUnknown);
    empty.MoveFirst();
    EXPECT_TRUE(empty.Eof());
    rs.Close();
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    // Once closed, a move raises 3704.
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 3704);
}

TEST_F(RecordsetTest, FindCriteria)
{
    ado::Recordset rs = Open("Articles order by Reference");
    struct Case
    {
        const char* criteria;
        // Rows skipped from the start row before testing begins; 1 skips the start row itself.
        long skip;
        long direction;
        long start;
        long expected; // Reference found, 0 for EOF, -1 for BOF
    };
    // Each case starts from its own start bookmark, so the cases do not depend on one another.
    const Case cases[] = {
        {"[Reference]=1002", 0, ado::adSearchForward, ado::adBookmarkFirst, 1002},
        {"Reference = 1000", 1, ado::adSearchForward, ado::adBookmarkFirst, 0},
        {"[Designation] like 'CH*'", 0, ado::adSearchForward, ado::adBookmarkFirst, 1002},
        {"[Designation]like 'ech%'", 0, ado::adSearchForward, ado::adBookmarkFirst, 1003},
        {"Designation = 'ÉCRAN'", 0, ado::adSearchForward, ado::adBookmarkFirst, 1001},
        {"Designation = 'ecran'", 0, ado::adSearchForward, ado::adBookmarkFirst, 0},
        {"Designation = 'O''Brien'", 0, ado::adSearchForward, ado::adBookmarkFirst, 1004},
        {"Prix > 10", 0, ado::adSearchForward, ado::adBookmarkFirst, 1000},
        {"Prix > 10", 1, ado::adSearchForward, ado::adBookmarkFirst, 1002},
        {"Prix <= 1", 0, ado::adSearchBackward, ado::adBookmarkLast, 1004},
        {"Prix < 1", 0, ado::adSearchBackward, ado::adBookmarkLast, 1001},
        {"Prix <> 12.5", 0, ado::adSearchForward, ado::adBookmarkFirst, 1001},
        {"DateCreation >= #5/13/2024#", 0, ado::adSearchForward, ado::adBookmarkFirst, 1001},
        {"(DateCreation)>=13/05/2024", 0, ado::adSearchForward, ado::adBookmarkFirst, 1001},
        {"DateCreation < #1/1/2000#", 0, ado::adSearchBackward, ado::adBookmarkLast, -1},
        {"CodeBar = Null", 0, ado::adSearchForward, ado::adBookmarkFirst, 1003},
        {"Actif = False", 0, ado::adSearchForward, ado::adBookmarkFirst, 1001},
        {"CodeBar like '30*'", 2, ado::adSearchForward, ado::adBookmarkFirst, 1002},
    };
    for (const Case& k : cases) {
        rs.Find(k.criteria, k.skip, k.direction, k.start);
        // Eof is tested before Bof, and Ref is only read when a row is current.
        const long found = rs.Eof() ? 0 : rs.Bof() ? -1 : Ref(rs);
        EXPECT_EQ(found, k.expected) << k.criteria;
    }
    // From the current row onwards only.
    rs.Find("Reference = 1003", 0, ado::adSearchForward, ado::adBookmarkFirst);
    // With the default arguments the search runs forward from the current row 1003, so 1001, which
    // lies behind it, is not found.
    rs.Find("Reference = 1001");
    EXPECT_TRUE(rs.Eof());
    // A start bookmark.
    rs.MoveFirst();
    // Captures the bookmark of the second row, 1001, then moves away from it.
    const ado::Bookmark second = [&] {
        rs.MoveNext();
        return rs.GetBookmark();
    }();
    rs.MoveLast();
    // Starting at 1001, the next active row is 1002; 1000 lies before the start and is not
    // considered.
    rs.Find("Actif = True", 0, ado::adSearchForward, second);
    EXPECT_EQ(Ref(rs), 1002);
    // A criterion with no operator, an unknown field, and text compared to an amount are refused,
    // each with the error number shown.
    EXPECT_EQ(ErrorOf([&] { rs.Find("Reference 1000"); }), 3001);
    EXPECT_EQ(ErrorOf([&] { rs.Find("Inconnu = 1"); }), 3265);
    EXPECT_EQ(ErrorOf([&] { rs.Find("Prix = 'abc'"); }), 3001);
}

TEST_F(RecordsetTest, SortInFrenchOrderStaysInForce)
{
    // Opened without an order, so the rows follow the table until a sort is set.
    ado::Recordset rs = Open("Articles");
    rs.SetSort("Designation");
    std::vector<std::string> names;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        names.push_back(vb::CStr(rs["Designation"].Value()));
    }
    // Case and accents are ignored when comparing letters: ECHARPE comes before écran because h
    // sorts before r.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Chaussures", "ECHARPE", "écran", "GANTS", "O'Brien"}));
    rs.MoveFirst();
    // Sorting on several keys with brackets and directions keeps the current row, Chaussures
    // (1002), current.
    rs.SetSort("Actif DESC, [Prix] ASC");
    EXPECT_EQ(Ref(rs), 1002); // the current row stays current
    rs.MoveFirst();
    // Among the two inactive rows, ascending Prix puts 1001 (0.1) before 1003 (3.3333).
    EXPECT_EQ(Ref(rs), 1001); // Yes is -1: No comes first in descending order
    // An update that changes the sorted field moves the row to its new place.
    rs.SetSort("Designation DESC");
    rs.MoveFirst();
    // In descending order the first row is O'Brien; renamed AAA it moves to the end, which is
    // position 5 of 5.
    rs["Designation"] = vb::Variant("AAA");
    rs.Update();
    EXPECT_EQ(vb::CStr(rs["Designation"].Value()), "AAA");
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    // Requery keeps the sort in force.
    rs.Requery();
    EXPECT_EQ(rs.Sort(), "Designation DESC");
    rs.MoveLast();
    EXPECT_EQ(vb::CStr(rs["Designation"].Value()), "AAA");
    // An empty sort returns to the source order, in which 1000 comes first.
    rs.SetSort("");
    rs.MoveFirst();
    EXPECT_EQ(Ref(rs), 1000);
}

TEST_F(RecordsetTest, FilterAndBookmarks)
{
    ado::Recordset rs = Open("Articles order by Reference");
    // Active rows are 1000, 1002 and 1004. Of these only 1002 costs over 20 and only GANTS (1000)
    // matches 'g*', so two rows remain.
    rs.SetFilter("Actif = True AND (Prix > 20 OR Designation like 'g*')");
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(Ref(rs), 1000);
    rs.MoveNext();
    EXPECT_EQ(Ref(rs), 1002);
    // A refused filter leaves the filter in force as it was.
    EXPECT_EQ(ErrorOf([&] { rs.SetFilter("Inconnu = 1"); }), 3265);
    EXPECT_EQ(rs.RecordCount(), 2); // the filter in force stays
    // Also when the rows refuse it: a number is no date.
    EXPECT_EQ(ErrorOf([&] { rs.SetFilter("DateCreation >= 1224"); }), 3001);
    EXPECT_EQ(rs.RecordCount(), 2);
    // A sort applies within the filter: Chaussures (1002) comes before GANTS.
    rs.SetSort("Designation");
    rs.MoveFirst();
    EXPECT_EQ(Ref(rs), 1002);
    rs.SetSort("");
    rs.SetFilter("");
    EXPECT_EQ(rs.RecordCount(), 5);

    // Without the filter, position 4 is 1003.
    rs.SetAbsolutePosition(4);
    const ado::Bookmark mark = rs.GetBookmark();
    // Another connection inserts a row before it; the bookmark still finds the same row.
    ado::Connection other = db.Open();
    // Reference 999 sorts before every other row, so after Requery it is first and 1003 moves from
    // position 4 to 5.
    other.Execute("INSERT INTO Articles (Reference, Designation) VALUES (999, 'AVANT')");
    rs.Requery();
    EXPECT_EQ(Ref(rs), 999);
    // The bookmark finds the same row, not the same position.
    rs.SetBookmark(mark);
    EXPECT_EQ(Ref(rs), 1003);
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    other.Execute("DELETE FROM Articles WHERE Reference = 1003");
    rs.Requery();
    // Once the row is gone, setting its bookmark raises 3001.
    EXPECT_EQ(ErrorOf([&] { rs.SetBookmark(mark); }), 3001);
}

TEST_F(RecordsetTest, AddNewUpdateDeleteWriteAtOnce)
{
    // NumVente is an autonumber, so added rows get 1, 2, 3 in order.
    c.Execute("CREATE TABLE Ventes (NumVente COUNTER, Utilisateur TEXT(20), LaDate DATETIME, "
              "TypeMouvement SMALLINT, Total CURRENCY)");
    // The recordset is opened through a command, whose text stays bound for later Requery calls.
    ado::Command command;
    command.SetActiveConnection(c);
    command.SetCommandText("Ventes order by NumVente");
    ado::Recordset rs;
    rs.SetCursorLocation(ado::adUseClient);
    rs.SetCursorType(ado::adOpenDynamic);
    rs.SetLockType(ado::adLockOptimistic);
    rs.Open(command);
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), ado::adEditAdd);
    rs["Utilisateur"] = vb::Variant("1000");
    rs["LaDate"] = vb::Variant("12/05/2024 14:30:00"); // text read day first
    rs["TypeMouvement"] = vb::Variant(int16_t(3));
    rs["Total"] = vb::Variant(vb::Currency::FromText("12.3456"));
    rs.Update();
    // The autonumber shows on the row at once.
    EXPECT_EQ(vb::CLng(rs["NumVente"].Value()), 1);
    EXPECT_EQ(rs["LaDate"].Value().DateValue(), vb::Date::FromParts(2024, 5, 12, 14, 30));
    // AddNew with names and values writes the row at once without Update; the Double 7.5 goes into
    // a currency column.
    rs.AddNew({"Utilisateur", "Total"}, {vb::Variant("1001"), vb::Variant(7.5)});
    EXPECT_EQ(vb::CLng(rs["NumVente"].Value()), 2);
    // Assigning one field to another copies its value.
    ado::Recordset copy = Open("Ventes order by NumVente");
    copy.AddNew();
    for (long i = 1; i < rs.Fields().Count(); ++i) {
        copy.Fields(rs.Fields(i).Name()) = rs.Fields(i);
    }
    copy.Update();
    EXPECT_EQ(vb::CLng(copy["NumVente"].Value()), 3);
    EXPECT_EQ(vb::CStr(copy["Utilisateur"].Value()), "1001");
    // The copied row is deleted again, so the table holds rows 1 and 2.
    copy.Delete();
    EXPECT_EQ(rs.RecordCount(), 2);

    // Stored forms: ISO text dates, exact currency.
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(c.Handle(),
                       "SELECT LaDate, typeof(Total), Total FROM Ventes WHERE NumVente = 1", -1,
                       &raw, nullptr);
    ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "2024-05-12 14:30:00");
    // The amount written as Currency 12.3456 reads back from the file as the same number.
    EXPECT_DOUBLE_EQ(sqlite3_column_double(raw, 2), 12.3456);
    sqlite3_finalize(raw);

    // An edit is saved when the row is left, and CancelUpdate drops one.
    rs.MoveFirst();
    rs["Utilisateur"] = vb::Variant("2000");
    // Assigning a field leaves the row marked modified until it is saved or dropped.
    EXPECT_EQ(rs.Status(), ado::adRecModified);
    // Leaving row 1 saves its pending edit, so '2000' is stored.
    rs.MoveNext();
    rs["Utilisateur"] = vb::Variant("3000");
    // Row 2's edit is dropped, and the field shows its stored '1001' again.
    rs.CancelUpdate();
    EXPECT_EQ(vb::CStr(rs["Utilisateur"].Value()), "1001");
    rs.AddNew();
    // Cancelling an AddNew adds nothing and returns to the row that was current before it,
    // NumVente 2.
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(vb::CLng(rs["NumVente"].Value()), 2);

    // A type that cannot be converted is refused at the assignment.
    EXPECT_EQ(ErrorOf([&] { rs["LaDate"] = vb::Variant("pas une date"); }),
              static_cast<int32_t>(0x80040E21));

    // A changed command text runs at the next Requery; another connection sees the rows.
    command.SetCommandText("Ventes where Utilisateur = '2000'");
    // The new text selects only row 1, whose Utilisateur was saved as '2000' when the row was
    // left.
    rs.Requery();
    ASSERT_EQ(rs.RecordCount(), 1);
    // The deleted row stays current with the deleted status; reading it raises, and MoveNext
    // leaves it for Eof.
    rs.Delete();
    EXPECT_EQ(rs.Status(), ado::adRecDeleted);
    EXPECT_EQ(ErrorOf([&] { rs["Utilisateur"].Value(); }), vb::ErrNoCurrentRecord);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    ado::Connection other = db.Open();
    ado::Recordset check;
    // Opened with no cursor or lock options, the recordset is read-only, as the refusals below
    // show; only row 2 ('1001') is left.
    check.Open("Ventes", other);
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(vb::CStr(check["Utilisateur"].Value()), "1001");
    // Read-only recordsets refuse writes.
    EXPECT_EQ(ErrorOf([&] { check["Utilisateur"] = vb::Variant("x"); }), 3251);
    EXPECT_EQ(ErrorOf([&] { check.AddNew(); }), 3251);
}

TEST_F(RecordsetTest, OpenClientBindsTheCommandAndKeepsTheLocking)
{
    ado::Command command;
    ado::Recordset rs;
    // OpenClient binds the command to the connection, sets a client-side dynamic cursor, and keeps
    // the lock it is given.
    rs.OpenClient(command, c, "Articles where Actif order by Reference", ado::adLockReadOnly);
    EXPECT_EQ(rs.CursorLocation(), ado::adUseClient);
    EXPECT_EQ(rs.CursorType(), ado::adOpenDynamic);
    EXPECT_EQ(rs.LockType(), ado::adLockReadOnly);
    // Three rows have Actif set: 1000, 1002 and 1004.
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(ErrorOf([&] { rs["Designation"] = vb::Variant("x"); }), 3251);
    // The command stays bound to the connection: a new text runs at the next Requery.
    ASSERT_TRUE(command.ActiveConnection());
    command.SetCommandText("Articles where not Actif");
    rs.Requery();
    // Inactive rows are 1001 and 1003.
    EXPECT_EQ(rs.RecordCount(), 2);

    ado::Recordset ecrit;
    ado::Command autre;
    // A pessimistic lock is writable, and the update is read back through a new recordset opened
    // on the same row.
    ecrit.OpenClient(autre, c, "Articles where Reference = 1003", ado::adLockPessimistic);
    EXPECT_EQ(ecrit.LockType(), ado::adLockPessimistic);
    ecrit["Designation"] = vb::Variant("CASQUE");
    ecrit.Update();
    EXPECT_EQ(vb::CStr(Open("Articles where Reference = 1003")["Designation"].Value()), "CASQUE");
}

TEST_F(RecordsetTest, RefusedUpdateKeepsTheEditPending)
{
    ado::Recordset rs = Open("Articles order by Reference");
    rs.MoveNext();
    // Row 1001 takes CodeBar '301', which 1000 already holds, so the UNIQUE column refuses the
    // save.
    rs["CodeBar"] = vb::Variant("301");
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vb::ErrDatabaseRefused);
    // After the refusal the edit is still pending, so CancelUpdate can restore '302'.
    EXPECT_EQ(rs.EditMode(), ado::adEditInProgress);
    rs.CancelUpdate();
    EXPECT_EQ(vb::CStr(rs["CodeBar"].Value()), "302");
    rs.AddNew();
    // Reference 1000 duplicates the primary key, so this add is refused as well.
    rs["Reference"] = vb::Variant(1000);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vb::ErrDatabaseRefused);
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 5);
    // Cancelling the refused add returns to 1001, the row current before AddNew, and the count
    // stays 5.
    EXPECT_EQ(Ref(rs), 1001);
    // The refused statements write the next rows with the same fields.
    rs.AddNew({"Reference"}, {vb::Variant(2000)});
    // The row AddNew has written is then edited and saved by Update, giving six rows.
    rs["CodeBar"] = vb::Variant("999");
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 6);
    ado::Recordset again = Open("Articles order by Reference");
    again.MoveLast();
    EXPECT_EQ(Ref(again), 2000);
    EXPECT_EQ(vb::CStr(again["CodeBar"].Value()), "999");
}

TEST_F(RecordsetTest, WritesThroughAViewThatJoinsTables)
{
    c.Execute("CREATE TABLE Sites (NoSite COUNTER, NomSite TEXT(50))");
    c.Execute("CREATE TABLE Utilisateurs (NoBadge TEXT(20) PRIMARY KEY, Nom TEXT(50), Site LONG "
              "REFERENCES Sites(NoSite), TailleMain LONG)");
    c.Execute("INSERT INTO Sites (NomSite) VALUES ('Lyon'), ('Paris')");
    c.Execute(
        "INSERT INTO Utilisateurs VALUES ('1000', 'DUPONT', 1, NULL), ('1001', 'MARTIN', 2, NULL)");
    // The view joins each user to a site; its columns keep their base tables, which BaseTable
    // reports.
    ado::DefineView(c, "GrUtilisateur",
                    "SELECT Utilisateurs.*, Sites.NoSite, Sites.NomSite FROM Utilisateurs LEFT "
                    "JOIN Sites ON Utilisateurs.Site = Sites.NoSite");
    ado::Recordset rs = Open("GrUtilisateur order by Nom");
    EXPECT_EQ(rs["Nom"].BaseTable(), "Utilisateurs");
    EXPECT_EQ(rs["NomSite"].BaseTable(), "Sites");
    rs.Find("[NoBadge] like '1001'", 0, ado::adSearchForward, ado::adBookmarkFirst);
    rs["Nom"] = vb::Variant("MARTINEZ");
    // Site 1 is Lyon, the first site inserted, as the read after Requery shows.
    rs["Site"] = vb::Variant(1);
    rs.Update();
    // A row added through the view is written to Utilisateurs; Site is left empty, and TailleMain
    // is written as Null.
    rs.AddNew();
    rs["NoBadge"] = vb::Variant("1002");
    rs["Nom"] = vb::Variant("ZOLA");
    rs["TailleMain"] = vb::Variant::Null();
    rs.Update();
    // The bookmark of the added row still finds it after Requery.
    const ado::Bookmark added = rs.GetBookmark();
    rs.Requery();
    rs.SetBookmark(added);
    EXPECT_EQ(vb::CStr(rs["Nom"].Value()), "ZOLA");
    rs.Find("NoBadge = '1001'", 0, ado::adSearchForward, ado::adBookmarkFirst);
    EXPECT_EQ(vb::CStr(rs["Nom"].Value()), "MARTINEZ");
    EXPECT_EQ(vb::CStr(rs["NomSite"].Value()), "Lyon");
    // A change to two tables that one of them refuses leaves both as they were.
    c.Execute("CREATE UNIQUE INDEX SitesNom ON Sites (NomSite)");
    rs["Nom"] = vb::Variant("X");
    rs["NomSite"] = vb::Variant("paris");
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vb::ErrDatabaseRefused);
    rs.CancelUpdate();
    rs.Requery();
    rs.Find("NoBadge = '1001'");
    EXPECT_EQ(vb::CStr(rs["Nom"].Value()), "MARTINEZ");
    EXPECT_EQ(vb::CStr(rs["NomSite"].Value()), "Lyon");
    // A computed column cannot be written.
    ado::DefineView(c, "Noms", "SELECT NoBadge, Nom & '!' AS Cri FROM Utilisateurs");
    ado::Recordset computed = Open("Noms");
    // A column computed by the view has no base column, and assigning it raises at once.
    EXPECT_EQ(ErrorOf([&] { computed["Cri"] = vb::Variant("x"); }),
              static_cast<int32_t>(0x80040E21));
    // A relation refuses a site that does not exist.
    rs["Site"] = vb::Variant(99);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), vb::ErrDatabaseRefused);
    rs.CancelUpdate();
}

// Rows written with a list of names, one name standing for another column from one row to the
// next: a plain name is always the first column of that name.
TEST_F(RecordsetTest, NamesOfAWriteFindTheirColumnsEachTime)
{
    c.Execute("CREATE TABLE Sites (NoSite LONG PRIMARY KEY, Nom TEXT(50))");
    c.Execute("CREATE TABLE Salaries (NoBadge TEXT(20) PRIMARY KEY, Nom TEXT(50), Site LONG)");
    c.Execute("INSERT INTO Sites VALUES (1, 'Lyon')");
    c.Execute("INSERT INTO Salaries VALUES ('1000', 'DUPONT', 1)");
    ado::Recordset rs = Open("SELECT Salaries.NoBadge, Salaries.Nom, Sites.NoSite, Sites.Nom "
                             "FROM Salaries INNER JOIN Sites ON Salaries.Site = Sites.NoSite");
    // Both tables have a Nom column. A qualified name picks the Sites one; a plain name in any
    // case picks the first column so named, Salaries.Nom.
    rs.Update({"Sites.Nom"}, {vb::Variant("Nantes")});
    rs.Update({"Nom"}, {vb::Variant("DURAND")});
    rs.Update({"nom"}, {vb::Variant("MARTIN")});
    rs.Update({"Nom", "Sites.Nom"}, {vb::Variant("ZOLA"), vb::Variant("Paris")});
    // The same names in the other order are resolved again, so the last update leaves HUGO and
    // Lille.
    rs.Update({"Sites.Nom", "Nom"}, {vb::Variant("Lille"), vb::Variant("HUGO")});
    ado::Recordset check = Open("SELECT Salaries.Nom AS Salarie, Sites.Nom AS Site FROM "
                                "Salaries, Sites");
    EXPECT_EQ(vb::CStr(check["Salarie"].Value()), "HUGO");
    EXPECT_EQ(vb::CStr(check["Site"].Value()), "Lille");
}

// A copy loop that gives its values up to each row it adds writes the rows one that lends them
// writes, and a text too long for its column is refused either way.
TEST_F(RecordsetTest, ValuesGivenUpOrLentWriteTheSameRows)
{
    c.Execute("CREATE TABLE Copie (Nom TEXT(20), Qte LONG, Jour DATETIME, Prix CURRENCY)");
    // The condition is never true, so the recordset opens empty but with the table's four fields.
    ado::Recordset rs = Open("Copie WHERE 1 = 0");
    const std::vector<std::string> names{"Nom", "Qte", "Jour", "Prix"};
    std::vector<vb::Variant> values(names.size());
    for (int i = 0; i < 6; ++i) {
        // Row i gets 14 + i copies of letter 'a' + i: for i = 5, nineteen f's, within TEXT(20).
        values[0] = vb::Variant(std::string(static_cast<size_t>(14 + i), char('a' + i)));
        // Qte is given as text when i is a multiple of 3 (0 and 3) and as a Long otherwise; both
        // must store the same way.
        values[1] = i % 3 ? vb::Variant(int32_t{i}) : vb::Variant(std::to_string(i));
        values[2] = vb::Variant(vb::Date{45000.5 + i});
        values[3] = vb::Variant(vb::Currency::FromText(std::to_string(i) + ".25"));
        // Odd rows lend the values, even rows give them up; each pass refills all four values
        // before use.
        if (i % 2) {
            rs.AddNew(names, values);
            EXPECT_EQ(values[0].StringValue().size(), static_cast<size_t>(14 + i)); // still lent
        } else {
            rs.AddNew(names, std::move(values));
        }
    }
    for (const bool givenUp : {false, true}) {
        // 21 characters exceed TEXT(20). The loop ended on i = 5, which lent, so the vector still
        // holds four values here.
        values[0] = vb::Variant(std::string(21, 'z'));
        EXPECT_EQ(ErrorOf([&] {
                      givenUp ? rs.AddNew(names, std::move(values)) : rs.AddNew(names, values);
                  }),
                  static_cast<int32_t>(0x80040E21));
        // The refused add is dropped so that the next attempt starts clean.
        rs.CancelUpdate();
    }
    ado::Recordset stored = Open("Copie");
    ASSERT_EQ(stored.RecordCount(), 6);
    ASSERT_EQ(rs.RecordCount(), 6);
    // Row r holds 13 + r copies of letter 'a' + r - 1: row 1 has 14 a's.
    for (long row = 1; row <= 6; ++row) {
        EXPECT_EQ(vb::CStr(stored.ValueAt(row, 0)),
                  std::string(static_cast<size_t>(13 + row), char('a' + row - 1)));
        for (long field = 0; field < 4; ++field) {
            // The values the writing recordset shows match, field by field, what a fresh read of
            // the table gives.
            EXPECT_EQ(rs.ValueAt(row, field), stored.ValueAt(row, field)) << row << field;
        }
    }
}

TEST_F(RecordsetTest, TablesWithoutKeyAreWrittenByRowAndByValues)
{
    c.Execute("CREATE TABLE ConfigMachines (NoMachine LONG, Etage LONG, Designation TEXT(50))");
    c.Execute("INSERT INTO ConfigMachines VALUES (1, 1, 'A'), (1, 2, 'B'), (2, 1, 'A')");
    // Opened by name: the row is found by its rowid.
    ado::Recordset byName = Open("ConfigMachines where NoMachine = 1 order by Etage");
    // The last row of machine 1 is (1, 2, 'B'), which becomes 'B2'.
    byName.MoveLast();
    byName["Designation"] = vb::Variant("B2");
    byName.Update();
    // Opened by a statement: the row is found by its values.
    ado::Recordset byStatement = Open("select * from ConfigMachines where [NoMachine]=2");
    // Nulling the Designation of (2, 1, 'A') and then deleting it checks that the row is still
    // found when one of its values is Null.
    byStatement["Designation"] = vb::Variant::Null();
    byStatement.Update();
    byStatement.Delete();
    ado::Recordset check = Open("select Designation from ConfigMachines order by NoMachine, Etage");
    std::vector<std::string> values;
    for (; !check.Eof(); check.MoveNext()) {
        values.push_back(vb::CStr(check["Designation"].Value()));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B2"}));
}

// Every value of every row, with its type, as the recordset shows it.
std::vector<std::string> Shown(ado::Recordset& rs)
{
    // Each value is shown as its variant type number and its text, or as Null, so type changes
    // show as well as value changes.
    std::vector<std::string> shown;
    // The loop leaves the recordset at Eof.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (long i = 0; i < rs.Fields().Count(); ++i) {
            const vb::Variant v = rs.Fields(i).Value();
            shown.push_back(v.IsNull()
                                ? "Null"
                                : std::to_string(static_cast<int>(v.Type())) + ":" + vb::CStr(v));
        }
    }
    return shown;
}

// Written rows show what the table stored, as a recordset opened afterwards reads them:
// autonumbers, defaults, what triggers and generated columns wrote, values the column's type
// changed; a trigger created between two writes shows at the next one.
TEST_F(RecordsetTest, WrittenRowsShowWhatTheTableStores)
{
    // The tables are created through the raw handle with SQLite's own AUTOINCREMENT and GENERATED
    // syntax.
    ASSERT_EQ(sqlite3_exec(c.Handle(),
                           "CREATE TABLE Lignes (No INTEGER PRIMARY KEY AUTOINCREMENT, Quantite "
                           "LONG DEFAULT 1, Note MEMO, Prix CURRENCY, LaDate DATETIME, Libelle "
                           "TEXT(20), Poids DOUBLE);"
                           "CREATE TABLE Calcul (No INTEGER PRIMARY KEY, A LONG, B LONG "
                           "GENERATED ALWAYS AS (A * 2))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ado::Recordset rs = Open("Lignes");
    // The new row shows its autonumber 1 and the default Quantite of 1 at once.
    rs.AddNew({"Libelle"}, {vb::Variant("a")});
    EXPECT_EQ(vb::CLng(rs["No"].Value()), 1);
    EXPECT_EQ(vb::CLng(rs["Quantite"].Value()), 1);
    // An explicit Null is written instead of the default.
    rs.AddNew({"Quantite", "Poids"}, {vb::Variant::Null(), vb::Variant(0.1)});
    EXPECT_TRUE(rs["Quantite"].Value().IsNull());
    rs.AddNew({"No", "Note"}, {vb::Variant(10), vb::Variant("1e3")});
    rs.AddNew({"LaDate", "Prix"}, {vb::Variant(vb::Date{45000.123456789}),
                                   vb::Variant(vb::Currency::FromText("123456789012345.6789"))});
    // Rows so far are 1, 2, 10 and 11, so a Null key gets 12.
    rs.AddNew({"No", "Prix"}, {vb::Variant::Null(), vb::Variant(vb::Currency::FromText("2.5"))});
    EXPECT_EQ(vb::CLng(rs["No"].Value()), 12);
    // Triggers created after the recordset was opened show in its next writes, so 'b' reads back
    // as 'B' and 'c' as 'C'.
    ASSERT_EQ(sqlite3_exec(c.Handle(),
                           "CREATE TRIGGER Majuscules AFTER INSERT ON Lignes BEGIN UPDATE Lignes "
                           "SET Libelle = upper(Libelle) WHERE No = new.No; END;"
                           "CREATE TRIGGER MajusculesMaj AFTER UPDATE OF Libelle ON Lignes BEGIN "
                           "UPDATE Lignes SET Libelle = upper(Libelle) WHERE No = new.No; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    rs.AddNew({"Libelle"}, {vb::Variant("b")});
    EXPECT_EQ(vb::CStr(rs["Libelle"].Value()), "B");
    rs.MoveFirst();
    rs.Update({"Libelle"}, {vb::Variant("c")});
    EXPECT_EQ(vb::CStr(rs["Libelle"].Value()), "C");
    // The row's key changed: it is still found for the next writes.
    rs.MoveNext();
    // The key of row 2 becomes 20, and the next update still finds the row under its new key.
    rs.Update({"No", "Poids"}, {vb::Variant(20), vb::Variant(2.0)});
    rs.Update({"Poids"}, {vb::Variant(3.0)});
    // The row after 20 is 10, which is deleted; the following MoveNext reaches 11, which is
    // deleted too, leaving 1, 12, 13 and 20.
    rs.MoveNext();
    rs.Delete();
    rs.MoveNext();
    rs.Delete();
    // Sorted by No, the rows match the order of the fresh read.
    rs.SetSort("No");
    ado::Recordset again = Open("Lignes order by No");
    EXPECT_EQ(Shown(rs), Shown(again));

    ado::Recordset calcul = Open("Calcul");
    // B is computed as A * 2, so 21 shows 42 and 5 shows 10.
    calcul.AddNew({"A"}, {vb::Variant(21)});
    EXPECT_EQ(vb::CLng(calcul["B"].Value()), 42);
    calcul.Update({"A"}, {vb::Variant(5)});
    EXPECT_EQ(vb::CLng(calcul["B"].Value()), 10);
    ado::Recordset calculAgain = Open("Calcul");
    EXPECT_EQ(Shown(calcul), Shown(calculAgain));
}

TEST_F(RecordsetTest, MoveNotificationsLetBoundControlsWriteFirst)
{
    ado::Recordset rs = Open("Articles order by Reference");
    std::vector<std::string> log;
    // On MoveNext the handler edits the current row before it is left, so the move saves '+'. The
    // test returns to 1000 to read 'GANTS+'.
    rs.OnWillMove([&](ado::EventReason reason) {
        log.push_back("will " + std::to_string(reason));
        if (reason == ado::adRsnMoveNext && !rs.Eof()) {
            rs["Designation"] = vb::Variant(vb::CStr(rs["Designation"].Value()) + "+");
        }
    });
    // The handle returned here is used to remove this handler alone.
    const int complete = rs.OnMoveComplete(
        [&](ado::EventReason reason) { log.push_back("done " + std::to_string(reason)); });
    rs.MoveNext();
    rs.Find("Reference = 1000", 0, ado::adSearchForward, ado::adBookmarkFirst);
    EXPECT_EQ(vb::CStr(rs["Designation"].Value()), "GANTS+");
    rs.RemoveHandler(complete);
    // With the completion handler removed, Requery logs only its 'will' entry, the last of the
    // five expected.
    rs.Requery();
    EXPECT_EQ(log,
              (std::vector<std::string>{"will 13", "done 13", "will 10", "done 10", "will 7"}));

    // Update asks the bound controls for their edits before it saves.
    rs.OnWillUpdate([&](ado::EventReason) { rs["Designation"] = vb::Variant("SAISI"); });
    rs.Update();
    ado::Recordset check = Open("Articles where Reference = 1000");
    EXPECT_EQ(vb::CStr(check["Designation"].Value()), "SAISI");
}

TEST_F(RecordsetTest, GridsReadRowsWithoutMoving)
{
    ado::Recordset rs = Open("Articles order by Reference");
    int moves = 0;
    // Counts completed moves, to show below that reading by position moves nothing.
    rs.OnMoveComplete([&](ado::EventReason) { ++moves; });
    rs.SetSort("Designation");
    rs.MoveFirst();
    rs["Designation"] = vb::Variant("AAA");
    // Index 1 is Designation, as the field checks of the first test show.
    const long designation = 1;
    // Rows are numbered in sort order from 1: row 1 is the current row (Chaussures), whose pending
    // edit ValueAt shows.
    EXPECT_EQ(vb::CStr(rs.ValueAt(1, designation)), "AAA"); // the edit in progress
    EXPECT_EQ(vb::CStr(rs.ValueAt(2, designation)), "ECHARPE");
    EXPECT_EQ(vb::CStr(rs.ValueAt(5, designation)), "O'Brien");
    // There are five rows, so row 6 raises, and field 42 raises like an unknown field.
    EXPECT_EQ(ErrorOf([&] { rs.ValueAt(6, designation); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.ValueAt(1, 42); }), 3265);
    // The count covers only moves made before the reads, and the position stays 1, so the ValueAt
    // calls moved nothing.
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
}

} // namespace
