/*
 * Turns a caught exception into text by rethrowing it, since an exception_ptr gives no other
 * access to its message, and writes that text to the console as an error line.
 */
#include "Platform/Core/Guard.h"

#include "Platform/Core/Console.h"

namespace Platform {

std::string DescribeException(const std::exception_ptr& error)
{
    if (!error)
        return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown error";
    }
}

void LogFailure(std::string_view where, const std::exception_ptr& error)
{
    std::string line(where);
    line += " failed: ";
    line += DescribeException(error);
    Console::Error(line);
}

} // namespace Platform
