#pragma once
// What an accessibility client can read from a window. accessibleTexts: every node of its
// accessible tree, hidden ones included, and the node of every widget under it (dialogs owned by
// it too), each text as "objectName: text". unnamedControls: what a screen reader finds without a
// name (every shown control that takes the focus, and every edit, spin box, list, tree, table,
// combo box and picture). tabChain: the keyboard focus chain of a window.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline void readAccessibleNode(QAccessibleInterface* node, QStringList& out, QSet<QAccessibleInterface*>& seen,
                               int depth = 0) {
  if (!node || !node->isValid() || seen.contains(node) || depth > 64) return;
  seen.insert(node);
  // Each text is told with the object it came from.
  const QString from = (node->object() ? node->object()->objectName() : QString()) + QStringLiteral(": ");
  const auto add = [&](const QString& text) {
    if (!text.isEmpty()) out << from + text;
  };
  for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
                              QAccessible::Accelerator, QAccessible::UserText})
    add(node->text(t));
  if (QAccessibleTextInterface* text = node->textInterface()) add(text->text(0, text->characterCount()));
  if (QAccessibleValueInterface* value = node->valueInterface()) add(value->currentValue().toString());
  if (QAccessibleTableInterface* table = node->tableInterface()) {
    for (int r = 0; r < table->rowCount(); ++r)
      for (int c = 0; c < table->columnCount(); ++c)
        readAccessibleNode(table->cellAt(r, c), out, seen, depth + 1);
  }
  for (int i = 0; i < node->childCount(); ++i) readAccessibleNode(node->child(i), out, seen, depth + 1);
}

inline QStringList accessibleTexts(QWidget* window) {
  QStringList out;
  QSet<QAccessibleInterface*> seen;
  readAccessibleNode(QAccessible::queryAccessibleInterface(window), out, seen);
  for (QWidget* w : window->findChildren<QWidget*>())
    readAccessibleNode(QAccessible::queryAccessibleInterface(w), out, seen);
  return out;
}

// The texts that hold any of `secrets`.
inline QStringList textsHolding(const QStringList& texts, const QStringList& secrets) {
  QStringList found;
  for (const QString& t : texts)
    for (const QString& s : secrets)
      if (!s.isEmpty() && t.contains(s)) found << t;
  return found;
}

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
