#include "platform/desktop/Classes.h"

#include "platform/system/SysUtils.h"

#include <cstdio>

namespace {

// Built on first use: the application object sets it while the program's
// globals are still being built.
TExceptionEvent& Hook() {
    static TExceptionEvent Handler;
    return Handler;
}

void HandOn(const std::exception& E) {
    if (Hook()) {
        Hook()(E);
        return;
    }
    std::fprintf(stderr, "%s\n", E.what());
    std::fflush(stderr);
}

} // namespace

void SetApplicationHandleException(TExceptionEvent Handler) {
    Hook() = std::move(Handler);
}

void HandOnCaught() {
    try {
        throw;
    } catch (const std::exception& E) {
        HandOn(E);
    } catch (...) {
        HandOn(Exception("Unknown exception"));
    }
}

void DispatchEvent(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (...) {
        HandOnCaught();
    }
}
