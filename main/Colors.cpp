/*
 * Turns the settings' colour values into QColors and back, and applies colours to widgets so their
 * text stays readable. colourFromValue decodes either an RGB value or a system index, which it
 * maps through systemColourRole into the application's palette. applyControlColours decodes a
 * background and text pair. When exactly one of the two is a system colour and the pair reads
 * poorly, it takes that colour from the design's scheme instead. The other helpers write palette
 * roles directly, using contrastRatio to decide where the design's colours are needed.
 */
#include "Colors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Several indexes share one role. Index 25, and any index above 30, get the fallback.
QPalette::ColorRole systemColourRole(int index, QPalette::ColorRole fallback) {
  switch (index) {
    case 0: return QPalette::Button;            // scroll bar
    case 1: return QPalette::Window;            // desktop
    case 2: return QPalette::Highlight;         // active caption
    case 3: return QPalette::Mid;               // inactive caption
    case 4: return QPalette::Window;            // menu
    case 5: return QPalette::Base;              // window background
    case 6: return QPalette::Shadow;            // window frame
    case 7: return QPalette::WindowText;        // menu text
    case 8: return QPalette::Text;              // window text
    case 9: return QPalette::HighlightedText;   // caption text
    case 10: return QPalette::Window;           // active border
    case 11: return QPalette::Window;           // inactive border
    case 12: return QPalette::Mid;              // application workspace
    case 13: return QPalette::Highlight;        // highlight
    case 14: return QPalette::HighlightedText;  // highlight text
    case 15: return QPalette::Button;           // button face
    case 16: return QPalette::Dark;             // button shadow
    case 17: return QPalette::PlaceholderText;  // grey text
    case 18: return QPalette::ButtonText;       // button text
    case 19: return QPalette::WindowText;       // inactive caption text
    case 20: return QPalette::Light;            // button highlight
    case 21: return QPalette::Shadow;           // 3-D dark shadow
    case 22: return QPalette::Midlight;         // 3-D light
    case 23: return QPalette::ToolTipText;      // info text
    case 24: return QPalette::ToolTipBase;      // info background
    case 26: return QPalette::Link;             // hot-tracked item
    case 27: return QPalette::Highlight;        // gradient active caption
    case 28: return QPalette::Mid;              // gradient inactive caption
    case 29: return QPalette::Highlight;        // menu highlight
    case 30: return QPalette::Window;           // menu bar
    default: return fallback;
  }
}

QColor colourFromValue(std::int32_t value, QPalette::ColorRole fallback) {
  const std::uint32_t v = std::uint32_t(value);
  // With the top bit set, the low 24 bits are the index. kInfoBackgroundColour 0x80000018 gives
  // index 24, which maps to ToolTipBase.
  if (v & 0x80000000u) {
    const QPalette pal = QApplication::palette();
    return pal.color(QPalette::Active, systemColourRole(int(v & 0x00FFFFFFu), fallback));
  }
  // 0x00336699 gives red 0x99, green 0x66 and blue 0x33. Bits 24 to 30 are ignored.
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Never sets the top bit, so the result always reads back as an RGB colour.
std::int32_t valueFromColour(const QColor& c) {
  return std::int32_t(std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
                      (std::uint32_t(c.blue()) << 16));
}

namespace {

bool isSystemColour(std::int32_t value) { return (std::uint32_t(value) & 0x80000000u) != 0; }

// The design's value of a system colour, for the indexes the windows use.
QColor designSystemColour(std::int32_t value, const QColor& otherwise) {
  // An index not listed keeps the colour the caller passes in.
  switch (int(std::uint32_t(value) & 0x00FFFFFFu)) {
    case 5: return kDesignWindow;
    case 7:
    case 8:
    case 18:
    case 23: return kDesignText;
    case 13: return kDesignHighlight;
    case 14: return kDesignHighlightText;
    case 15: return kDesignFace;
    case 17: return kDesignGrayText;
    case 24: return kDesignInfoBackground;
    default: return otherwise;
  }
}

double luminance(const QColor& c) {
  // Each channel is converted from its gamma-encoded form to linear light, then the channels are
  // weighted by how bright the eye sees green, red and blue.
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ratio below which a text and background pair counts as unreadable.
constexpr double kReadableContrast = 4.5;

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // Black on white gives (1 + 0.05) / (0 + 0.05) = 21. Two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void applyControlColours(QWidget* w, std::int32_t background, std::int32_t text) {
  if (!w) return;
  QColor bg = colourFromValue(background, QPalette::Base);
  QColor fg = colourFromValue(text, QPalette::Text);
  // A colour of its own stays as it is; the desktop's half of the pair gives way to the design's.
  if (isSystemColour(background) != isSystemColour(text) && contrastRatio(bg, fg) < kReadableContrast) {
    if (isSystemColour(background))
      bg = designSystemColour(background, bg);
    else
      fg = designSystemColour(text, fg);
  }
  QPalette pal = w->palette();
  // The Disabled group is left as it is. The Button roles follow Base and Text, so boxes paint the
  // same pair.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::Base, bg);
    pal.setColor(g, QPalette::Text, fg);
    pal.setColor(g, QPalette::Button, bg);
    pal.setColor(g, QPalette::ButtonText, fg);
  }
  w->setPalette(pal);
  // An item view paints its viewport with Base only when it fills its background itself.
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->viewport()->setAutoFillBackground(true);
}

void fixTextAndBackground(QWidget* w, const QColor& text, const QColor& background) {
  if (!w) return;
  QPalette pal = w->palette();
  // Disabled text always takes the design's grey, whatever text is passed.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor fg = g == QPalette::Disabled ? kDesignGrayText : text;
    pal.setColor(g, QPalette::WindowText, fg);
    pal.setColor(g, QPalette::ButtonText, fg);
    pal.setColor(g, QPalette::Window, background);
    pal.setColor(g, QPalette::Button, background);
  }
  w->setPalette(pal);
}

void fixLabelColour(QWidget* label, const QColor& text) {
  if (!label) return;
  QPalette pal = label->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::WindowText, text);
    pal.setColor(g, QPalette::Text, text);
  }
  // Tests against the Window colour the label inherits. If that fails, the design's face is used
  // in every group without a second check, and autofill makes the label paint it.
  if (contrastRatio(text, pal.color(QPalette::Active, QPalette::Window)) < kReadableContrast) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      pal.setColor(g, QPalette::Window, kDesignFace);
    label->setAutoFillBackground(true);
  }
  label->setPalette(pal);
}

QColor readableBackground(const QColor& preferred, const QColor& text, const QColor& design) {
  return contrastRatio(preferred, text) >= kReadableContrast ? preferred : design;
}
