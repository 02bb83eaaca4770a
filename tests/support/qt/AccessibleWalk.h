#pragma once
// Everything an accessibility client can read from a window: every node of its accessible tree,
// hidden ones included, and the node of every widget under it (dialogs owned by it too). Each
// text comes as "objectName: text".
#include <QAccessible>
#include <QSet>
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

}  // namespace testsupport
