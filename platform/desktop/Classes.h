// The framework's base unit: TObject, the event type, and the hook through
// which a control hands on an exception that escaped one of its event
// handlers. The controls know nothing of the application object; the
// application object sets the hook to its own handling when it is built.
#pragma once

#include <exception>
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

// An event handler; Sender is the object whose event it is.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// What becomes of an exception that escaped an event handler.
using TExceptionEvent = std::function<void(const std::exception& E)>;

// Sets the hook that DispatchEvent hands exceptions to, replacing the one
// set before; an empty Handler clears it.
void SetApplicationHandleException(TExceptionEvent Handler);

// Runs Handler, an event handler, and lets no exception out of it, so that
// none crosses the backend's event loop (nor, on Windows, a window
// procedure's frames): a std::exception that escapes goes to the hook as it
// is, anything else as Exception("Unknown exception"). With no hook set the
// message is written to standard error instead. What the hook itself raises
// is not caught.
void DispatchEvent(const std::function<void()>& Handler);

// For a catch (...) block: hands the exception being handled on as
// DispatchEvent does, the one route for an exception that escaped a
// handler. What the hook raises is not caught.
void HandOnCaught();
