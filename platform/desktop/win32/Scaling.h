// A design's pixels, at 96 dots per inch, on the screen in use.
#pragma once

// The design's resolution.
constexpr int DesignDpi = 96;

// The screen's dots per inch (LOGPIXELSY), which is the system's setting
// for a process that declares itself DPI-aware (the programs' manifests do);
// DesignDpi when it cannot be read.
int ScreenDpi();

// Pixels of the design, a coordinate, a size or a font height, scaled from
// DesignDpi to Dpi and rounded to the nearest pixel, halves away from zero,
// as MulDiv rounds.
int Scaled(int Pixels, int Dpi);
