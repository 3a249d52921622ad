// The protocol switch window's design, kept as data apart from its behaviour.
#pragma once

#include "platform/desktop/Design.h"

struct TFormChangeProtocolDesign {
    TFormDesign Form;
    TControlDesign Button1;
    TControlDesign Edit1;
    TControlDesign Edit2;
};

extern const TFormChangeProtocolDesign FormChangeProtocolDesign;
