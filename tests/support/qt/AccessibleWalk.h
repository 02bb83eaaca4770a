#pragma once
// Walks a window's accessibility tree as a screen reader does and lists what it could not name:
// every shown control that takes the focus, and every edit, spin box, list, tree, table, combo
// box and picture, without an accessible name. Also gives the keyboard focus chain of a window.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline bool needsName(QAccessibleInterface* a) {
  switch (a->role()) {
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ComboBox:
    case QAccessible::ProgressBar:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::Graphic:
    case QAccessible::Dialog:
    case QAccessible::Window:
      return true;
    default:
      return a->state().focusable;
  }
}

inline QString describe(QAccessibleInterface* a) {
  QObject* o = a->object();
  QString what = o ? o->objectName() : QString();
  if (what.isEmpty() && o) what = QString::fromLatin1(o->metaObject()->className());
  return what + QStringLiteral(" (role ") + QString::number(int(a->role())) + QLatin1Char(')');
}

inline void walkUnnamed(QAccessibleInterface* a, QStringList& out, int depth) {
  if (!a || depth > 40) return;
  if (a->state().invisible) return;
  if (needsName(a) && a->text(QAccessible::Name).trimmed().isEmpty()) out << describe(a);
  // Rows and cells of item views are named by their own texts.
  switch (a->role()) {
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
      return;
    default:
      break;
  }
  for (int i = 0; i < a->childCount(); ++i) walkUnnamed(a->child(i), out, depth + 1);
}

// Controls of the shown window `w` that a screen reader finds without a name.
inline QStringList unnamedControls(QWidget* w) {
  QStringList out;
  walkUnnamed(QAccessible::queryAccessibleInterface(w), out, 0);
  return out;
}

// The accessible interface of the first node (depth first) whose object has this name.
inline QAccessibleInterface* findAccessible(QAccessibleInterface* a, const QString& name, int depth = 0) {
  if (!a || depth > 40) return nullptr;
  if (a->object() && a->object()->objectName() == name) return a;
  for (int i = 0; i < a->childCount(); ++i)
    if (QAccessibleInterface* f = findAccessible(a->child(i), name, depth + 1)) return f;
  return nullptr;
}

inline QString accessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// Object names of the focus chain of `window`, from `first`, one round, shown and enabled
// controls that take Tab focus only.
inline QStringList tabChain(QWidget* window, QWidget* first) {
  QStringList out;
  QWidget* w = first;
  for (int guard = 0; w && guard < 500; ++guard) {
    if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window &&
        !w->focusProxy())
      out << w->objectName();
    w = w->nextInFocusChain();
    if (w == first) break;
  }
  return out;
}

}  // namespace testsupport
