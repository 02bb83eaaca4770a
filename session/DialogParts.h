#pragma once
// Small pieces the session dialogs are built from.
#include <QString>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace orb {

// The widget with its objectName set.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Dialog captions are English exactly when the main window's language is 0.
bool dialogsInEnglish();

// A flat toolbar button with a hint, never taking the focus; added to `bar`.
QToolButton* toolBarButton(QToolBar* bar, const char* name, const QString& text, const QString& hint);
// A named item appended to `menu`.
QAction* namedMenuItem(QMenu* menu, const char* name, const QString& text);

}  // namespace orb
