// The screen's busy state while the program works without its message loop
// (a file written slowly, on a busy disk or a network share).
#pragma once

// While one exists: the busy cursor shows over the program's windows, and
// the mouse and keyboard input that comes meanwhile is dropped, so that a
// second press cannot start the work again. Building one shows the cursor
// at once and draws again what a box that just closed uncovered; destroying
// it drops the input that came and restores the cursor.
// Raises nothing.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
