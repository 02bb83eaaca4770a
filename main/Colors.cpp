#include "Colors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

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
  if (v & 0x80000000u) {
    const QPalette pal = QApplication::palette();
    return pal.color(QPalette::Active, systemColourRole(int(v & 0x00FFFFFFu), fallback));
  }
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::int32_t valueFromColour(const QColor& c) {
  return std::int32_t(std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
                      (std::uint32_t(c.blue()) << 16));
}

void applyControlColours(QWidget* w, std::int32_t background, std::int32_t text) {
  if (!w) return;
  const QColor bg = colourFromValue(background, QPalette::Base);
  const QColor fg = colourFromValue(text, QPalette::Text);
  QPalette pal = w->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::Base, bg);
    pal.setColor(g, QPalette::Text, fg);
    pal.setColor(g, QPalette::Button, bg);
    pal.setColor(g, QPalette::ButtonText, fg);
  }
  w->setPalette(pal);
  if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->viewport()->setAutoFillBackground(true);
}
