/*
 * Names an exception for a top-level handler and shapes the heading and the message it reports.
 */
#include "platform/system/SysUtils.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string ExceptionClassName(const std::exception& E) {
    if (const auto* Known = dynamic_cast<const Exception*>(&E))
        return Known->GetClassName();
    const char* Mangled = typeid(E).name();
    int Status = 0;
    // __cxa_demangle returns memory from malloc, so std::free releases it; when Status is nonzero
    // or the pointer is null, the mangled name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> Name(
        abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
    return Status == 0 && Name ? std::string(Name.get()) : std::string(Mangled);
}

std::string UnexpectedErrorHeading(const std::string& ClassName) {
    return "Exception " + ClassName + " in module flprotocol.";
}

std::string WithFinalPeriod(const std::string& Message) {
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        return Message + ".";
    return Message;
}
