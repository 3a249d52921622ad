// A program that shows the desktop's confirmation box and nothing else, so
// that the end-to-end harness can be tried on a box of the layer's own:
//   flprotocol-box-demo [CAPTION TEXT]
// The exit code is the button's result: 6 for Yes, 7 for No.
#include "platform/desktop/win32/DialogBox.h"

#include <cstdio>
#include <exception>

int main(int Count, char** Arguments) {
    TDialogBoxContent Content = {"Confirm",
                                 "Are you sure to change to use http?",
                                 TDialogBoxIcon::Question,
                                 {{"&Yes", 6}, {"&No", 7}},
                                 0,
                                 1};
    if (Count == 3) {
        Content.Caption = Arguments[1];
        Content.Text = Arguments[2];
    }
    try {
        return ShowDialogBox(nullptr, Content);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "flprotocol-box-demo: %s\n", Error.what());
        return 1;
    }
}
