// Exception: the base of every error the platform raises. It carries the
// message shown to the user and the class name that the top-level handler
// names; both are 8-bit ANSI text.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string AMessage) : Message(std::move(AMessage)) {}

    const std::string& GetMessage() const { return Message; }
    virtual std::string GetClassName() const { return "Exception"; }
    const char* what() const noexcept override { return Message.c_str(); }

private:
    std::string Message;
};

// A file that was opened could not be read to its end: an I/O error, or fewer
// bytes than its size promised. Never taken for an absent value.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    std::string GetClassName() const override { return "EInOutError"; }
};

// The class name a top-level handler gives for E: GetClassName for an
// Exception, otherwise the C++ type's name as the source spells it
// ("std::runtime_error").
std::string ExceptionClassName(const std::exception& E);

// How a top-level handler reports an error it did not expect, in a box or on
// standard error: this heading line, then the message.
//   "Exception ERegistryException in module flprotocol."
std::string UnexpectedErrorHeading(const std::string& ClassName);

// A message as a box or standard error shows it: ended with a period when its
// last character sorts after '.' in ordinal order (a letter, a quote, a slash,
// a byte of 0x80 or more), as it is otherwise (an empty one too).
std::string WithFinalPeriod(const std::string& Message);
