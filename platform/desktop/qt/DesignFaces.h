// The faces that designs name, and what stands in for those a Linux desktop
// lacks.
#pragma once

#include <string>
#include <vector>

// The face that the windows' designs name.
extern const char DesignFace[];

// The families to ask for, in order, for a design's face Name, given whether
// a face of that name is installed here. An installed face is asked for by
// its name, followed by its stand-in. A face that is missing and has a
// stand-in of close metrics ("Liberation Sans" for "MS Sans Serif") is asked
// for by the stand-in alone: asking Qt for a missing face first makes it sort
// every installed face as a fallback, which costs a visible part of the
// window's start. Asked for before fontconfig's generic sans, which is much
// wider, so that the design's texts fit their controls.
std::vector<std::string> FamiliesToAsk(const std::string& Name, bool Installed);
