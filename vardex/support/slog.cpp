/*
 * Routes the process's log records to the logging libraries listed in the registry, and writes
 * records about the logging itself straight to the event log. LogManager sets itself up once, on
 * first use: it takes the level, source name and file filter from environment variables named
 * after the program (or publishes its own), registers the event source, loads each listed library
 * and keeps those whose Init accepts. LogEvent flattens up to ten texts into single lines and
 * hands them to each kept LoggingDll, which calls the library's Error and/or Error2 entry points.
 * Records that arrive while m_initializing is set go to EarlyRecord instead. The free functions
 * reach one manager per copy of this library and return defaults once it has been destroyed.
 */
#include "vardex/support/slog.h"

#include "platform/registry/Registry.h"
#include "vardex/support/registry.h"
#include "vardex/support/seventlog.h"
#include "vardex/support/sfilesys.h"
#include "vardex/support/sresmanager.h"
#include "vardex/support/sresstring.h"
#include "vardex/support/sstackdump.h"
#include "vardex/support/stime.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The messages of records about the logging itself.
constexpr DWORD kMsgNoLibrary = 34401;
constexpr DWORD kMsgErrorEntryFailed = 34402;
constexpr DWORD kMsgNoText = 34405;
constexpr DWORD kMsgTermFailed = 34406;
constexpr DWORD kMsgNoBinding = 34407;
constexpr DWORD kMsgLoadFailed = 34408;
constexpr DWORD kMsgMissingEntries = 34409;
constexpr DWORD kMsgEmptyPath = 34410;

// Used when setup runs before SetLogLevel was called, and by GetLogLevel once the manager is gone.
// With the usual event types (error 1, warning 2, information 4), level 4 lets all three through.
constexpr uint32_t kDefaultLevel = 4;
constexpr int kTraceMax = 512; // 511 characters and the zero

// Points at the manager whose LogEvent is handing out records on this thread. FormatFor uses it to
// report a missing message text through that same manager, and it is null outside LogEvent.
thread_local LogManager* t_formattingManager = nullptr;

// A record about the logging itself, straight to the event log.
void Direct(WORD eventType, DWORD messageId, const char* text = nullptr)
{
    // Goes through ReportEventDirect and not through any manager. The text count is 0 when no text
    // is given, even though the one-element array is still passed.
    const SString source = GetLogEventSourceName();
    const char* texts[] = {text};
    ReportEventDirect(nullptr, source.GetString(), eventType, texts, kLogCategoryLogging,
                      text ? 1 : 0, messageId);
}

// Line feeds and carriage returns become blanks.
SString OneLine(const char* text)
{
    // The text is copied in runs that end at each CR, LF or the terminator, and each CR or LF
    // becomes one blank. For example "a\r\nb" becomes "a  b", and a null text gives an empty line.
    SString line;
    const char* run = text ? text : "";
    for (const char* p = run;; ++p) {
        if (*p == '\n' || *p == '\r' || !*p) {
            line.Append(run, int32_t(p - run));
            if (!*p)
                return line;
            line += " ";
            run = p + 1;
        }
    }
}

// The assembled text of an assertion report for the diagnostics loggers.
SString AssertText(int32_t count, const char** texts)
{
    // The texts are file, line, expression, information and an optional stack dump. With fewer
    // than four texts the result is empty.
    if (count < 4)
        return SString();
    SString text("assert failure (");
    text += texts[0];
    text += texts[1];
    text += ").  (";
    text += texts[2];
    text += " : ";
    text += texts[3];
    text += ").  \nCall Stack Dump: ";
    text += count >= 5 ? texts[4] : "Not available";
    return text;
}

SString FormatFor(LogManager* manager, DWORD messageId, int32_t count, const char* const* texts,
                  bool firstTry)
{
    // The text comes from the strings library. A missing text, except for an assertion, is
    // replaced once by the kMsgNoText message built from the identifier and the count. The
    // recursive call passes firstTry false, so a second miss returns an empty string and ends the
    // recursion. The result is always flattened to one line and trimmed.
    SString text = SResFormat(messageId, texts, count);
    if (text.IsEmpty() && messageId != kMsgAssert) {
        if (firstTry) {
            // clang-format off
            SASSERT_INFO(false, "Cannot look up resource string in formatting logging messages");
            // clang-format on
            const SString id = SStringConv::ToString(uint32_t(messageId));
            const SString n = SStringConv::ToString(count);
            const char* args[] = {id.GetString(), n.GetString()};
            const SString second = FormatFor(manager, kMsgNoText, 2, args, false);
            if (!second.IsEmpty()) {
                text = second;
                // A caller with a manager reports through it. Otherwise the process-wide free
                // LogEvent is used.
                if (manager)
                    manager->LogEvent(EVENTLOG_ERROR_TYPE, kLogCategoryLogging, kMsgNoText, args,
                                      2);
                else
                    LogEvent(EVENTLOG_ERROR_TYPE, kLogCategoryLogging, kMsgNoText, args[0],
                             args[1]);
            }
        } else {
            // clang-format off
            SASSERT_INFO(false, "2nd time failure on looking resource string for the same logging message");
            // clang-format on
            return SString();
        }
    }
    text = OneLine(text.GetString());
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// A library named by a path is loaded only when no other user could have put it there.
HMODULE LoadTrustedLibrary(const SString& path)
{
    // A path containing '/' must pass registry::isTrusted. A bare name goes to LoadLibraryA
    // unchecked.
    if (std::strchr(path.GetString(), '/') && !registry::isTrusted(path.GetString()))
        return nullptr;
    return LoadLibraryA(path.GetString());
}

} // namespace

// ----- LoggingDll -----

LoggingDll::LoggingDll(const SString& path, const SString& sourceName)
    : m_sourceName(sourceName), m_path(path)
{
    // An empty path raises an assertion and then loads nothing, so the object stays unloaded.
    if (path.IsEmpty())
        LogAssert(__FILE__, SASSERT_STR(__LINE__), "(dllName.isEmpty()) != true",
                  "Logging: Serious problem, DLL name turns empty!");
    if (path.IsEmpty())
        return;
    m_module = LoadTrustedLibrary(path);
    // If the name as given fails, it is retried with the default extension added, but only when
    // that changes the name.
    if (!m_module) {
        const SString withExtension = SModuleNameWithDefaultExtension(path.GetString());
        if (!(withExtension == path))
            m_module = LoadTrustedLibrary(withExtension);
    }
    if (!m_module) {
        // The failure is recorded and no entry points are looked up. Setup then deletes this
        // object.
        Direct(EVENTLOG_WARNING_TYPE, kMsgLoadFailed, path.GetString());
        return;
    }
    pf_GetDLLVersion = reinterpret_cast<GetDLLVersionFn>(GetProcAddress(m_module, "GetDLLVersion"));
    pf_Init = reinterpret_cast<InitFn>(GetProcAddress(m_module, "Init"));
    pf_Error = reinterpret_cast<ErrorFn>(GetProcAddress(m_module, "Error"));
    pf_Error2 = reinterpret_cast<Error2Fn>(GetProcAddress(m_module, "Error2"));
    pf_Audit = GetProcAddress(m_module, "Audit");
    pf_Audit2 = GetProcAddress(m_module, "Audit2");
    pf_Term = reinterpret_cast<TermFn>(GetProcAddress(m_module, "Term"));
    // A library counts as loaded only with GetDLLVersion, Init and Term, plus at least one of the
    // four record entry points.
    m_loaded =
        pf_GetDLLVersion && pf_Init && pf_Term && (pf_Error || pf_Error2 || pf_Audit || pf_Audit2);
    if (!m_loaded)
        Direct(EVENTLOG_ERROR_TYPE, kMsgMissingEntries, path.GetString());
}

LoggingDll::~LoggingDll()
{
    if (m_module)
        FreeLibrary(m_module);
}

bool LoggingDll::CallInit(int32_t flag)
{
    // clang-format off
    SASSERT_INFO(pf_Init != NULL, "Init interface of logging DLL is NULL");
    // clang-format on
    if (!pf_Init)
        return false;
    bool accepted = false;
    // An exception thrown by the library's Init counts as a refusal, and a refusal is recorded
    // under kMsgLoadFailed.
    try {
        accepted = pf_Init(flag, m_sourceName.GetString(), 0) != 0;
    } catch (...) {
    }
    if (!accepted)
        Direct(EVENTLOG_WARNING_TYPE, kMsgLoadFailed, m_path.GetString());
    return accepted;
}

void LoggingDll::CallTerm()
{
    // clang-format off
    SASSERT_INFO(pf_Term != NULL, "Term interface of logging DLL is NULL");
    // clang-format on
    bool done = false;
    try {
        // A missing Term, a zero result or an exception are all recorded as a failed termination.
        done = pf_Term && pf_Term() != 0;
    } catch (...) {
    }
    if (!done)
        Direct(EVENTLOG_WARNING_TYPE, kMsgTermFailed, m_path.GetString());
}

bool LoggingDll::Hand(WORD eventType, WORD category, DWORD messageId, int32_t count,
                      const char** texts)
{
    // clang-format off
    SASSERT_INFO(pf_Error || pf_Error2, "Error interfaces of logging DLL is NULL");
    // clang-format on
    if (messageId == kMsgAssert || messageId == kMsgTrace) {
        // Assertion reports and trace lines go only to the diagnostics loggers.
        if (m_path.Find("vxlogger") < m_path.GetLength()) {
            if (pf_Error2) {
                const SString text =
                    messageId == kMsgAssert
                        ? AssertText(count, texts)
                        : FormatFor(t_formattingManager, messageId, count, texts, true);
                pf_Error2(eventType, category, messageId, text.GetString());
            }
        } else if (m_path.Find("vxdiagnostics") < m_path.GetLength()) {
            if (pf_Error) {
                if (messageId == kMsgAssert) {
                    const SString text = AssertText(count, texts);
                    const char* one[] = {text.GetString()};
                    // For vxdiagnostics an assertion is passed as one assembled text under
                    // kMsgAssertText.
                    pf_Error(eventType, category, kMsgAssertText, 1, one);
                } else {
                    pf_Error(eventType, category, messageId, count, count ? texts : nullptr);
                }
            }
        }
        return true;
    }
    bool accepted = true;
    // When both entry points exist, both are called. A zero result from either is recorded and
    // makes the result false. A count of 0 passes a null array to Error.
    if (pf_Error && pf_Error(eventType, category, messageId, count, count ? texts : nullptr) == 0) {
        Direct(EVENTLOG_WARNING_TYPE, kMsgErrorEntryFailed, m_path.GetString());
        accepted = false;
    }
    if (pf_Error2) {
        // Error2 takes one formatted line and not the separate texts.
        const SString text = FormatFor(t_formattingManager, messageId, count, texts, true);
        if (pf_Error2(eventType, category, messageId, text.GetString()) == 0) {
            Direct(EVENTLOG_WARNING_TYPE, kMsgErrorEntryFailed, m_path.GetString());
            accepted = false;
        }
    }
    return accepted;
}

// ----- LogManager -----

LogManager::LogManager() = default;

LogManager::~LogManager()
{
    // Each library gets Term before it is deleted. Exceptions are dropped so that the rest still
    // terminate.
    for (LoggingDll* library : m_libraries) {
        try {
            library->CallTerm();
        } catch (...) {
        }
        delete library;
    }
}

void LogManager::Setup(int32_t initFlag, const char* sourceName)
{
    // Set first so that records logged during setup go to EarlyRecord and not back into Setup.
    m_initializing = true;
    m_initFlag = initFlag;
    m_sourceName = sourceName;
    // A level given by SetLogLevel before setup is kept.
    if (!m_levelWasSet)
        m_level = kDefaultLevel;

    SString program;
    // The variable names use the program file name without directory or extension. A program
    // "vxserver" gives "vxserver_logLevel", "vxserver_logSourceName" and "vxserver_fileLogFilter".
    SSplitPath(GetModuleFileNameA(nullptr).c_str(), nullptr, nullptr, &program, nullptr);
    const SString levelName = program + "_logLevel";
    const SString sourceNameVariable = program + "_logSourceName";
    const SString filterName = program + "_fileLogFilter";
    const char* levelText = std::getenv(levelName.GetString());
    const char* sourceText = std::getenv(sourceNameVariable.GetString());
    SString filter;
    bool first = true;
    // When an earlier component has published both the level and the source name, this process
    // adopts them and the filter, and passes first as false to the registration.
    if (levelText && sourceText) {
        uint32_t level = 0;
        SStringConv::ToULong(levelText, level);
        m_level = level;
        m_sourceName = sourceText;
        const char* filterText = std::getenv(filterName.GetString());
        filter = filterText ? filterText : "";
        first = false;
    } else if (!m_sourceName.IsEmpty()) {
        // Published once for the components that start later; never unset.
        setenv(levelName.GetString(), SStringConv::ToString(uint32_t(m_level)).GetString(), 1);
        setenv(sourceNameVariable.GetString(), m_sourceName.GetString(), 1);
        setenv(filterName.GetString(), "", 1);
    } else {
        m_sourceName = program;
    }

    // The filter is a comma-separated list of file names, and empty pieces are skipped.
    // "a.cpp,,b.cpp" gives two entries.
    for (const char* p = filter.GetString(); *p;) {
        const char* comma = std::strchr(p, ',');
        const SString piece = comma ? SString(p, comma) : SString(p);
        if (!piece.IsEmpty())
            m_fileFilter.Insert(piece);
        p = comma ? comma + 1 : p + std::strlen(p);
    }

    SResInitializeProcess(nullptr);
    // Without the registered event source no library is loaded, and one plain-text record says so.
    if (!RegisterLogEventSource(m_sourceName.GetString(), first)) {
        ReportTextDirect(m_serverName.GetString(), GetLogEventSourceName().GetString(),
                         EVENTLOG_ERROR_TYPE, "Logging is not enabled.  Registry key is not found.",
                         kLogCategoryLogging);
    } else {
        LoggingRegistry logging;
        SIArray<SString> paths;
        for (Registry::KeyIterator keys = logging.Keys(); !keys.AtEnd(); keys.Next()) {
            const SString subkey = keys.Name();
            CompanyRegistry library(logging.SubkeyPath() + "\\" + subkey);
            SString path;
            // Only the DLLPath value of each subkey is used. If several match, the last one read
            // wins.
            for (Registry::ValueIterator values = library.Values(); !values.AtEnd(); values.Next())
                if (std::strcmp(values.Name().GetString(), "DLLPath") == 0)
                    path = values.Value();
            // A subkey without a path is recorded by name and skipped.
            if (!path.IsEmpty())
                paths.Add(path);
            else
                Direct(EVENTLOG_WARNING_TYPE, kMsgEmptyPath, subkey.GetString());
        }
        if (paths.GetSize() == 0)
            Direct(EVENTLOG_ERROR_TYPE, kMsgNoLibrary);
        for (const SString& path : paths) {
            LoggingDll* library = nullptr;
            try {
                // A constructor that throws is recorded as a failed binding. Libraries that are
                // not loaded, or whose Init refuses, are deleted, so m_libraries holds only
                // accepted ones.
                library = new LoggingDll(path, m_sourceName);
            } catch (...) {
                Direct(EVENTLOG_ERROR_TYPE, kMsgNoBinding);
                continue;
            }
            if (library->IsLoaded() && library->CallInit(m_initFlag))
                m_libraries.Add(library);
            else
                delete library;
        }
    }
    // Set even when the registration or every library failed, so setup is not repeated.
    m_initialized = true;
    m_initializing = false;
}

void LogManager::EarlyRecord(WORD eventType, WORD category, DWORD messageId,
                             const char* const* texts, int32_t count)
{
    // Trace lines are dropped during setup. Records other than assertions go straight to the event
    // log.
    if (messageId == kMsgTrace)
        return;
    if (messageId != kMsgAssert) {
        ReportEventDirect(m_serverName.GetString(), GetLogEventSourceName().GetString(), eventType,
                          texts, category, WORD(count), messageId);
        return;
    }
    // Texts that are missing or beyond count read as "unknown".
    auto text = [&](int32_t i) { return i < count && texts[i] ? texts[i] : "unknown"; };
    const SString time = SDateTime::Now().Format("H':'m':'s", STimeZone::System());
    char ids[96];
    std::snprintf(ids, sizeof ids, " (%d, %d), (%u, %u, %u),  Info: ", int(getpid()), int(gettid()),
                  unsigned(eventType), unsigned(category), unsigned(messageId));
    SString line =
        time + ids + text(3) + " Location: " + text(0) + "," + text(1) + " expr: " + text(2) + "\n";
    // Assertion lines are appended to logger_asserts.log in the current directory, one line per
    // record, with the process and thread ids and the event type, category and message.
    const SString path =
        SMakePath(nullptr, SGetCurrentDirectory().GetString(), "logger_asserts", "log");
    const int file = open(path.GetString(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file >= 0) {
        [[maybe_unused]] const ssize_t written =
            write(file, line.GetString(), std::size_t(line.GetLength()));
        close(file);
    }
}

bool LogManager::LogEvent(WORD eventType, WORD category, DWORD messageId, const char* const* texts,
                          int32_t count) noexcept
{
    try {
        {
            // The lock is held only for the m_initializing check. Setup, the filtering and the
            // hand-off run without it.
            std::lock_guard guard(m_mutex);
            if (m_initializing) {
                EarlyRecord(eventType, category, messageId, texts, count);
                return true;
            }
        }
        // Runs setup with flag 1 and an empty source name if none has run yet. With no bound
        // library the record is dropped and reported as success.
        Initialize(1, "");
        if (m_libraries.GetSize() == 0)
            return true;
        // Bit 8 raises an assertion and is then cleared, and the record still goes out.
        if (eventType & 8) {
            LogAssert(__FILE__, SASSERT_STR(__LINE__), "eventType & EVENTLOG_SHOW_DIALOG",
                      "Show Dialog is no longer supported in this version.");
            eventType = WORD(eventType & ~8);
        }
        // clang-format off
        SASSERT_INFO(((eventType == EVENTLOG_ERROR_TYPE) || (eventType == EVENTLOG_WARNING_TYPE) || (eventType == EVENTLOG_DEBUG_TYPE) || (eventType == EVENTLOG_INFORMATION_TYPE)) != 0, "Unknown event type in error reporting");
        // clang-format on
        if (eventType > m_level)
            return true;
        // At most ten texts are passed. Each is flattened into a local copy that lives until the
        // loop below ends.
        count = std::clamp(count, 0, 10);
        SString lines[10];
        const char* cleaned[10] = {};
        for (int32_t i = 0; i < count; ++i) {
            lines[i] = OneLine(texts[i]);
            cleaned[i] = lines[i].GetString();
        }
        bool result = true;
        // The previous value is saved and restored, so a nested LogEvent on this thread leaves the
        // outer manager in place.
        LogManager* previous = std::exchange(t_formattingManager, this);
        for (LoggingDll* library : m_libraries) {
            try {
                // An exception from one library is recorded and makes the result false, but the
                // other libraries still get the record. A false result from Hand alone does not
                // change the result.
                library->Hand(eventType, category, messageId, count, cleaned);
            } catch (...) {
                Direct(EVENTLOG_WARNING_TYPE, kMsgErrorEntryFailed, library->Path().GetString());
                result = false;
            }
        }
        t_formattingManager = previous;
        return result;
    } catch (...) {
        return false;
    }
}

void LogManager::Initialize(int32_t initFlag, const char* sourceName) noexcept
{
    try {
        std::lock_guard guard(m_mutex);
        // A call made while setup is running does nothing, so Setup is never re-entered.
        if (!m_initialized && !m_initializing)
            Setup(initFlag, sourceName ? sourceName : "");
    } catch (...) {
        // After a failed setup m_initialized stays false, so the next call tries again.
        m_initializing = false;
    }
}

uint32_t LogManager::GetLogLevel() noexcept
{
    Initialize(1, "");
    return m_level;
}

void LogManager::SetLogLevel(uint32_t level) noexcept
{
    std::lock_guard guard(m_mutex);
    m_level = level;
    m_levelWasSet = true;
}

bool LogManager::IsFileLogged(const char* file) noexcept
{
    try {
        SString name, extension;
        // Only the name and extension are compared, ignoring case. An empty filter logs every
        // file, and an exception counts as not logged.
        SSplitPath(file, nullptr, nullptr, &name, &extension);
        std::lock_guard guard(m_mutex);
        if (m_fileFilter.GetCount() == 0)
            return true;
        return m_fileFilter.Contains(SStringCaseInsensitive(name + extension));
    } catch (...) {
        return false;
    }
}

SString LogManager::GetSourceName()
{
    std::lock_guard guard(m_mutex);
    return m_sourceName;
}

int32_t LogManager::BoundLibraryCount()
{
    std::lock_guard guard(m_mutex);
    return m_libraries.GetSize();
}

// ----- the facility of this copy of the library -----

namespace {

// Cleared by the holder's destructor, so calls made after the manager is destroyed see no manager.
std::atomic<bool> g_managerAlive{false};

// Created on first use, destroyed (terminating the libraries) when the library unloads.
struct ManagerHolder
{
    ManagerHolder() { g_managerAlive = true; }
    ~ManagerHolder() { g_managerAlive = false; }
    LogManager manager;
};

LogManager* Manager()
{
    // Without a live manager, LogEvent returns true, GetLogLevel returns the default level,
    // IsFileLogged returns false and SetLogLevel does nothing.
    static ManagerHolder holder;
    return g_managerAlive ? &holder.manager : nullptr;
}

} // namespace

bool LogEvent(WORD eventType, WORD category, DWORD messageId, const char* t1, const char* t2,
              const char* t3, const char* t4, const char* t5, const char* t6, const char* t7,
              const char* t8, const char* t9, const char* t10) noexcept
{
    const char* all[] = {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10};
    int32_t count = 0;
    // Texts are counted up to the first null, so t1, t2, null, t4 gives a count of 2.
    while (count < 10 && all[count])
        ++count;
    LogManager* manager = Manager();
    return manager ? manager->LogEvent(eventType, category, messageId, all, count) : true;
}

void LogTrace(const char* format, ...) noexcept
{
    // The trace text is cut to 511 characters, and a null format gives an empty line.
    char text[kTraceMax];
    va_list arguments;
    va_start(arguments, format);
    if (format)
        std::vsnprintf(text, sizeof text, format, arguments);
    else
        text[0] = '\0';
    va_end(arguments);
    // Traces go out as debug records under the assertion category. Hand passes them only to the
    // diagnostics loggers.
    LogEvent(EVENTLOG_DEBUG_TYPE, kLogCategoryAssert, kMsgTrace, text);
}

uint32_t GetLogLevel() noexcept
{
    LogManager* manager = Manager();
    return manager ? manager->GetLogLevel() : kDefaultLevel;
}

void SetLogLevel(uint32_t level) noexcept
{
    if (LogManager* manager = Manager())
        manager->SetLogLevel(level);
}

bool IsFileLogged(const char* file) noexcept
{
    LogManager* manager = Manager();
    return manager && manager->IsFileLogged(file);
}

SString FormatLogMessage(DWORD messageId, int32_t count, const char* const* texts, bool firstTry)
{
    // With no manager given, a missing text is reported through the free LogEvent.
    return FormatFor(nullptr, messageId, count, texts, firstTry);
}

void LogAssertToLog(const char* file, const char* line, const char* expression,
                    const char* information) noexcept
{
    try {
        // Below level 8 only four texts are passed, so AssertText writes "Not available" for the
        // stack dump.
        if (GetLogLevel() < 8) {
            LogEvent(EVENTLOG_ERROR_TYPE, kLogCategoryAssert, kMsgAssert, file, line, expression,
                     information);
            return;
        }
        SStackDump holder;
        SString stack;
        holder.DumpCurrentStack(stack);
        LogEvent(EVENTLOG_ERROR_TYPE, kLogCategoryAssert, kMsgAssert, file, line, expression,
                 information, stack.GetString());
    } catch (...) {
    }
}
