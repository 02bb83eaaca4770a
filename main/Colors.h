#pragma once
// Colour values of the settings: a 32-bit signed integer holding an RGB colour with red in the
// lowest byte (0x00BBGGRR), or, with the top bit set, a system colour 0x80000000 + its index.
#include <QColor>
#include <QPalette>
#include <cstdint>

class QWidget;

inline constexpr std::int32_t kInfoBackgroundColour = -2147483624;  // 0x80000018: tooltip background
inline constexpr std::int32_t kBlackColour = 0;

// The palette role that stands for a system colour index; `fallback` for an unknown index.
QPalette::ColorRole systemColourRole(int index, QPalette::ColorRole fallback);
// The colour a value stands for, system colours taken from the application's palette.
QColor colourFromValue(std::int32_t value, QPalette::ColorRole fallback = QPalette::Base);
// Value of an RGB colour (alpha ignored).
std::int32_t valueFromColour(const QColor& colour);

// Background and text colour of an edit, list or box. A system colour paired with a colour of
// its own that the desktop's scheme would make unreadable is taken from the design's scheme.
void applyControlColours(QWidget* w, std::int32_t background, std::int32_t text);

// The design's scheme, the colours the windows were drawn with. Where a window fixes a text
// colour, it fixes the background under it from here too, so a dark desktop palette cannot
// put light text on light or dark on dark.
inline const QColor kDesignFace(240, 240, 240);       // button face: windows, buttons, bars
inline const QColor kDesignWindow(255, 255, 255);     // edits and lists; the button highlight
inline const QColor kDesignText(0, 0, 0);             // window and button text
inline const QColor kDesignGrayText(109, 109, 109);   // disabled text
inline const QColor kDesignInfoBackground(255, 255, 225);
inline const QColor kDesignLight3D(245, 245, 245);
inline const QColor kDesignHighlight(10, 36, 106);
inline const QColor kDesignHighlightText(255, 255, 255);

// Contrast ratio of two colours (1 to 21), from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);
// `w` draws `text` (window and button text; disabled text in the design's grey) on `background`
// (window and button roles), in every colour group.
void fixTextAndBackground(QWidget* w, const QColor& text, const QColor& background = kDesignFace);
// `preferred` when `text` reads on it at 4.5:1 or better, else `design`.
QColor readableBackground(const QColor& preferred, const QColor& text, const QColor& design);
// A label's own text colour; where the background it stands on would make it unreadable, the
// label paints the design's face under it.
void fixLabelColour(QWidget* label, const QColor& text);
