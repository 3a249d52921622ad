// Answers a modal box of the thread that makes the watch: a thread of its
// own waits (a bounded time) for a dialog of that thread to be shown, reads
// it as the screen shows it, and answers it with a key or the Close box, as
// the keyboard and the mouse would.
#pragma once

#include "platform/system/win32/Windows.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

enum class TBoxAnswer { Enter, Escape, CloseBox, LetterN };

// What the watch saw of the box; Found false when none was shown in time.
struct TSeenBox {
    bool Found = false;
    HWND Owner = nullptr;
    std::string ClassName, Caption, Text;
    std::wstring WideText;
    DWORD Style = 0, ExStyle = 0, TextStyle = 0;
    RECT Box{}, TextRect{};
    bool HasIcon = false;
    // The buttons in their order: captions, places, and which carry the
    // default button's style.
    std::vector<std::string> Buttons;
    std::vector<RECT> ButtonRects;
    std::vector<bool> DefaultStyled;
    int DefaultId = 0; // DM_GETDEFID
    int FocusId = 0;   // the control with the keyboard focus
};

class TBoxWatch {
public:
    explicit TBoxWatch(TBoxAnswer Answer);
    ~TBoxWatch();
    TBoxWatch(const TBoxWatch&) = delete;
    TBoxWatch& operator=(const TBoxWatch&) = delete;
    // Ends the watch (a box not yet seen is not waited for) and returns what
    // it saw; called once the box has been answered.
    const TSeenBox& Seen();

private:
    void Watch(DWORD Thread, TBoxAnswer Answer);

    TSeenBox Box;
    std::atomic<bool> Stopped = false;
    std::thread Watcher;
};
