#pragma once
// Small pieces the session dialogs are built from.
#include <QString>

#include "Named.h"

class QAction;
class QMenu;
class QTextEdit;
class QWidget;
class QToolBar;
class QToolButton;

namespace orb {

// The widget with its objectName set.
using plat::named;

// Dialog captions are English exactly when the main window's language is 0.
bool dialogsInEnglish();

// A flat toolbar button with a hint, never taking the focus; added to `bar`.
QToolButton* toolBarButton(QToolBar* bar, const char* name, const QString& text, const QString& hint);
// A named item appended to `menu`.
QAction* namedMenuItem(QMenu* menu, const char* name, const QString& text);

// The plain-text editor of a viewer window: no wrapping, both scroll bars, pasted text stays plain.
QTextEdit* viewerEditor(QWidget* owner, const char* name);

// The editor's popup (its items into the four references): "Kopiuj", "Wklej", "Wytnij", a separator, "Zaznacz wszystko", shown where
// the editor asks for its context menu.
QMenu* editPopup(QWidget* owner, QTextEdit* edit, QAction*& Kopiuj1, QAction*& Wklej1, QAction*& Wytnij1,
                 QAction*& Zaznaczwszystko1);

}  // namespace orb
