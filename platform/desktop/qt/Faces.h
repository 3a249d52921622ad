// The faces asked of Qt: a design's, and that of everything without one.
#pragma once

#include "platform/desktop/Design.h"

#include <QStringList>
#include <string>

class QWidget;

// Applies a design's font. A face missing here is stood in for by an
// installed face of close metrics ("MS Sans Serif" by "Liberation Sans"), and
// failing that by the system's sans face through fontconfig.
void ApplyFont(QWidget* Widget, const TFontDesign& Font);

// The families to ask Qt for a design's face Name (FamiliesToAsk, with the
// faces installed here as QFontDatabase lists them, taken once per process
// and matched without regard to case, as fontconfig matches them). Called
// once Qt's application object exists.
QStringList Families(const std::string& Name);

// The face of everything that has no design of its own (the message boxes,
// the chooser): the one that stands in for the windows' design face, so
// that one face is seen throughout. Called once Qt's application object
// exists; keeps the size the platform chose.
void UseDesignFaceThroughout();
