#pragma once
// What jetcopie and the programs that start it agree on: the memory it may take and the ends it
// reports besides success and an unreadable file.

namespace jet {

// The address space jetcopie may take. A damaged catalogue can make the Access-file reader
// allocate without end; a real one needs far less: the copy of a 3 MB supplier file runs within
// 24 MB of address space (13 MB resident), growing with the file's size by the new file's pages,
// which stay in memory until the copy's single commit. The limit leaves room for files of
// several hundred megabytes.
inline constexpr long long CopyMemoryLimit = 1LL << 30;

// The sanitizers reserve far more address space than that limit: there it is not set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool CopyMemoryLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool CopyMemoryLimited = false;
#else
inline constexpr bool CopyMemoryLimited = true;
#endif
#else
inline constexpr bool CopyMemoryLimited = true;
#endif

// jetcopie's exit when the reading needed more memory than the limit.
inline constexpr int ExitOutOfMemory = 3;
// jetcopie's exit when the file holds a value this system cannot keep; the reason, in French,
// is the last line of its standard output.
inline constexpr int ExitRefusedValue = 4;

} // namespace jet
