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

// Background and text colour of an edit, list or box.
void applyControlColours(QWidget* w, std::int32_t background, std::int32_t text);
