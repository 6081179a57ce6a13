#pragma once
// Declared text sizes ("TEXT(100)") kept by every write of a connection.
//
// A record set refuses a longer text when it is set. Statements (Execute, commands, stored
// queries, INSERT ... SELECT) are held to the same sizes by TEMP triggers that call
// ado_TextLonger and ado_TextChangedLonger (Functions.h), one pair for each table of the file and
// each temporary table of the connection that has sized text columns, made before the
// connection's first write statement and again when either schema changes. They live in the
// connection's temporary schema only: the file's schema stays as it was, and a read-only file takes
// them as well as any other.
// The temporary tables, which only the connection itself writes, take theirs from the first
// statement that may write a text on the connection, or once the temporary schema has triggers of
// its own: until then only record sets, which check every text themselves, and deletes write
// them, and a record set adds a row to a temporary table without running a trigger for it.

#include <sqlite3.h>

#include <string_view>

namespace ado::detail {

// The start of the triggers' names. They only refuse a write, never change a row.
inline constexpr std::string_view GuardPrefix = "ado_size_";

// The message of the triggers' refusal, which RaiseSqlite turns into the record set's error.
inline constexpr std::string_view TextTooLong = "ado: text longer than its column's declared size";

// Makes the triggers again for the tables of the file, and for the temporary tables when asked,
// as they are now.
void GuardTextSizes(sqlite3* db, bool temporaryTables);
// Makes the triggers again for the temporary tables alone, without reading the file's schema.
void GuardTemporaryTables(sqlite3* db);
// Removes them: an ALTER TABLE that drops or changes a column they name would fail.
void DropTextSizeGuards(sqlite3* db);
// Whether the temporary schema holds triggers other than the guards (a delete may then write).
bool TemporaryTriggers(sqlite3* db);

} // namespace ado::detail
