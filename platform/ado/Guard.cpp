/*
 * Sorts the exception being handled in a data-layer catch clause by type, and either lets it go on
 * unchanged or raises it again as a runtime error through Raise.
 */
#include "platform/ado/Guard.h"

#include "platform/ado/Session.h"
#include "platform/vb/Error.h"
#include "platform/win/End.h"

#include <exception>
#include <new>
#include <string>

namespace ado::detail {

void RaiseForStatement(std::string_view statement)
{
    try {
        // Rethrows the exception being handled so the clauses below can sort it; with no exception
        // in flight this ends the program through std::terminate.
        throw;
    } catch (const vb::Error&) {
        throw;
    } catch (const win::EndCalled&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Placed before std::exception, which bad_alloc derives from; otherwise an allocation
        // failure would be reported as a syntax error.
        Raise(vb::ErrOutOfMemory, "out of memory");
    } catch (const std::exception&) {
        Raise(vb::ErrDatabaseRefused,
              "Syntax error in query expression '" + std::string(statement) + "'.");
    }
}

} // namespace ado::detail
