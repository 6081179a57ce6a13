#pragma once
// Connection to a database file, in the manner of an ADO connection.
//
// The file is an SQLite database under the system's file name. Open takes the
// connection string the windows build
//   Provider=...;Data Source=<path>;Jet OLEDB:Database Password=<password>
// opens only an existing file and checks the password recorded in it; "Mode=Read"
// opens it for reading only, as does a file or folder that cannot be written. Every
// commit is written into the file itself (a rollback journal exists beside it only
// while a write is in progress), so that the file alone holds every committed
// change whenever nothing writes. Every statement sent through Execute (and
// through commands and recordsets) goes through TranslateSql first.
//
// Connection, Command and Recordset are handles: a copy refers to the same
// object, as a second reference does in the original program.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace ado {

// ObjectStateEnum
enum ObjectState : long { adStateClosed = 0, adStateOpen = 1 };

namespace detail {
struct Session;
}

// What Open raises when the file is there but its folder cannot be written or the disk is full.
inline constexpr int ErrCannotWriteBeside = 3051;

// What a statement whose wait for another connection's lock ran out raises (as 0x80004005).
inline constexpr const char* OtherWorkstationWriting =
    "Un autre poste est en train d'écrire dans la base de données : rien n'a été enregistré. "
    "Recommencez dans un moment.";

class Connection
{
public:
    Connection();

    // Raises vb::Error 0x80004005 when the file is missing, unreadable, locked,
    // not a database, or the password does not match; ErrCannotWriteBeside when
    // the folder or the disk cannot take what opening it writes.
    void Open(std::string_view connectionString, std::string_view userId = {},
              std::string_view password = {});
    void Close();
    long State() const;
    const std::string& ConnectionString() const;
    // The path of the file found on disk (its name matched without regard to case).
    std::string DataSource() const;

    // Runs one statement (Access dialect, or "EXEC name args"); returns the
    // number of rows it changed.
    long Execute(std::string_view commandText);

    // Begins a transaction that takes the file's write lock at once (nested: a savepoint).
    void BeginTrans();
    // Begins a transaction that writes only the connection's temporary tables: it takes no lock
    // on the file (not even a read lock while its statements do not read the file), so that the
    // other workstations write on; the changed pages go to the temporary file instead of staying
    // in memory. The text size guards are made current before it begins. Nested: a savepoint.
    void BeginTemporaryTrans();
    void CommitTrans();
    void RollbackTrans();

    // The underlying SQLite handle; null while closed.
    sqlite3* Handle() const;

    bool operator==(const Connection& other) const { return session_ == other.session_; }

    // Shared state, used by commands and recordsets.
    const std::shared_ptr<detail::Session>& Session() const { return session_; }

private:
    std::shared_ptr<detail::Session> session_;
};

// How long a statement waits for another connection's lock before it fails, saying that another
// workstation is writing and that nothing was recorded (OtherWorkstationWriting); the longest write
// or read of the program at a large company's size fits in it. Settable for the process (tests
// shorten it); connections opened later take it.
inline constexpr std::chrono::milliseconds DefaultBusyTimeout{60000};
void SetBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds BusyTimeout();

// Runs on the waiting thread when a statement starts waiting for another connection's lock (once
// per wait), so that the program can show that it waits. Installed by the windows' library; none
// by default.
void SetBusyWaitHook(std::function<void()> hook);

// Runs on a thread that waits, a few times a second: between the tries of a wait for another
// connection's lock, and inside the statements of a long piece of work (LongWork), so that the
// program keeps its windows drawn. It runs inside a statement of the thread: no statement may run
// from it (one raises 3219), and what it throws is dropped. Installed by the windows' library; none
// by default.
void SetWaitPump(std::function<void()> pump);

// While one lives on a thread, the statements of that thread run the wait pump as they go.
class LongWork
{
public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
};

// While one lives on a thread, a statement of that thread that finds another connection's lock
// fails at once, saying that another workstation is writing, instead of waiting for it.
class NoLockWait
{
public:
    NoLockWait();
    ~NoLockWait();
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;
};

// Closes every open connection of the process, each file's journal written back into it, so
// that the database files hold every change on their own. The program's end runs it.
void CloseAllConnections();

} // namespace ado
