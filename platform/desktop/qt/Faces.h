// The faces that designs name, and what stands in for those a Linux desktop
// lacks.
#pragma once

#include <QStringList>
#include <string>

// Name, followed by the installed face whose metrics come closest where
// Linux desktops lack it ("Liberation Sans" for "MS Sans Serif"), so that
// the design's texts fit their controls. Asked for by name before
// fontconfig's generic sans, which is much wider.
QStringList Families(const std::string& Name);

// The face of everything that has no design of its own (the message boxes,
// the chooser): the one that stands in for the windows' design face, so
// that one face is seen throughout. Called once Qt's application object
// exists; keeps the size the platform chose.
void UseDesignFaceThroughout();
