/*
 * Creates SQLite database files and keeps two catalogue tables inside them: SysPassword, which
 * gets a password row only when one is given, and SysQueries, which holds named queries with their
 * parameter list and Access-style body. DefineQuery and DefineView write into the file.
 * DatabasePassword and FindStoredQuery read back and answer empty when the tables are absent.
 * ProcedureCommand turns a stored query into an "EXEC [name]" command carrying its parameters.
 * Failures surface as vb errors through Raise or RaiseForStatement.
 */
#include "platform/ado/Catalogue.h"

#include "platform/ado/Guard.h"
#include "platform/ado/Session.h"
#include "platform/ado/Translate.h"
#include "platform/vb/Error.h"
#include "platform/win/FileSearch.h"

#include <filesystem>

namespace ado {
namespace {

using detail::BindText;
using detail::Raise;
using detail::Statement;

} // namespace

void CreateDatabaseFile(const std::string& path, std::string_view password)
{
    const std::string file = win::NormalizePath(path);
    std::error_code ec;
    // An existing file is refused rather than overwritten. With the error_code overload, a path
    // that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::exists(file, ec)) {
        Raise(vb::ErrUnspecified, "The file '" + path + "' already exists.");
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can still hand back a handle that carries the message and must be closed.
        // A null handle means SQLite could not allocate one.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        Raise(vb::ErrUnspecified, "Cannot create the file '" + path + "': " + message);
    }
    try {
        Statement(db, "CREATE TABLE SysPassword(Password TEXT NOT NULL)").Step();
        Statement(db, "CREATE TABLE SysQueries(Name TEXT PRIMARY KEY COLLATE NOCASE, "
                      "Parameters TEXT NOT NULL, Body TEXT NOT NULL)")
            .Step();
        // An empty password writes no row, and DatabasePassword reads that back as an empty
        // password.
        if (!password.empty()) {
            Statement insert(db, "INSERT INTO SysPassword(Password) VALUES (?1)");
            BindText(insert.get(), 1, password);
            insert.Step();
        }
    } catch (...) {
        sqlite3_close_v2(db);
        std::filesystem::remove(file, ec);
        throw;
    }
    sqlite3_close_v2(db);
}

void DefineQuery(Connection& connection, std::string_view name, std::string_view parameters,
                 std::string_view body)
try {
    sqlite3* db = connection.Session()->Handle();
    {
        // The body must translate and prepare, with every parameter standing for Null.
        std::vector<Parameter> nulls;
        std::string_view list = parameters;
        // Splits the list on commas and strips spaces and brackets at both ends. "[DateDébut],
        // [Badge]" gives DateDébut and Badge; a piece of only spaces or brackets is skipped.
        while (!list.empty()) {
            const size_t comma = list.find(',');
            std::string part(list.substr(0, comma));
            const size_t b = part.find_first_not_of(" []");
            const size_t e = part.find_last_not_of(" []");
            if (b != std::string::npos) {
                nulls.push_back({part.substr(b, e - b + 1), "Null"});
            }
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
        // Constructing the statement prepares it but never steps it. A body that fails to
        // translate or prepare therefore throws before SysQueries is written.
        Statement check(db, TranslateSql(body, nulls));
    }
    // The name key compares without case, so "Ventes" replaces a stored "VENTES" along with its
    // parameters and body.
    Statement s(db,
                "INSERT OR REPLACE INTO SysQueries(Name, Parameters, Body) VALUES (?1, ?2, ?3)");
    BindText(s.get(), 1, name);
    BindText(s.get(), 2, parameters);
    BindText(s.get(), 3, body);
    s.Step();
} catch (...) {
    // Every failure, including one from the preparation check, is reported through
    // RaiseForStatement with the body text.
    detail::RaiseForStatement(body);
}

void DefineView(Connection& connection, std::string_view name, std::string_view accessSql)
try {
    detail::Session& session = *connection.Session();
    const std::string view = detail::QuoteIdentifier(name);
    // Dropping first lets DefineView redefine a name that already holds a view.
    session.Run("DROP VIEW IF EXISTS " + view);
    session.Run("CREATE VIEW " + view + " AS " + TranslateSql(accessSql));
} catch (...) {
    detail::RaiseForStatement(accessSql);
}

std::string DatabasePassword(Connection& connection)
{
    detail::Session& session = *connection.Session();
    // A file without the table, or whose first row is missing or Null, answers an empty string.
    if (!session.Table("SysPassword").exists) {
        return {};
    }
    Statement s(session.Handle(), "SELECT Password FROM SysPassword LIMIT 1");
    if (s.Step() != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL) {
        return {};
    }
    return reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
}

std::optional<StoredQuery> FindStoredQuery(Connection& connection, std::string_view name)
{
    return detail::FindStoredQuery(*connection.Session(), name);
}

Command ProcedureCommand(Connection& connection, std::string_view name)
{
    const std::optional<StoredQuery> query = FindStoredQuery(connection, name);
    if (!query) {
        detail::Raise(detail::ErrUnknownTable,
                      "Cannot find the input table or query '" + std::string(name) + "'.");
    }
    Command command;
    command.SetActiveConnection(connection);
    // The command names the query as stored, whatever case the caller used, and takes its
    // parameter list from the stored text.
    command.SetCommandText("EXEC [" + query->name + "]");
    command.Parameters() = detail::QueryParameters(*query);
    return command;
}

std::optional<StoredQuery> detail::FindStoredQuery(Session& session, std::string_view name)
{
    if (!session.Table("SysQueries").exists) {
        return std::nullopt;
    }
    Statement s(session.Handle(),
                "SELECT Name, Parameters, Body FROM SysQueries WHERE Name = ?1 COLLATE NOCASE");
    BindText(s.get(), 1, name);
    if (s.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    // A Null column reads as an empty string.
    auto column = [&](int i) {
        const auto* p = sqlite3_column_text(s.get(), i);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    return StoredQuery{column(0), column(1), column(2)};
}

} // namespace ado
