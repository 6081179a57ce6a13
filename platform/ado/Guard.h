#pragma once
// The data layer's entry points that run a statement end in
//     catch (...) { detail::RaiseForStatement(statement); }
// so that no exception other than the runtime's error leaves the layer: the caller's own
// handler (a window's) then reports it, where a standard exception would pass every handler
// and end the program.

#include <string_view>

namespace ado::detail {

// Called inside a catch clause: the runtime's error goes on as it is; a standard exception met
// while the statement was read or run (a text the translator could not take) becomes the
// database's syntax error naming the statement, a failed allocation the runtime's out of memory.
// Any other exception (the test end handler's too) goes on as it is.
[[noreturn]] void RaiseForStatement(std::string_view statement);

} // namespace ado::detail
