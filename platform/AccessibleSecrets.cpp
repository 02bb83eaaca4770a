/*
 * Marks widgets with a dynamic property and installs, once, an accessibility factory that answers
 * for marked widgets with a node exposing only their accessible name. As the header requires,
 * keepSecretFromAccessibility must run before Qt first builds a node for the widget. The two
 * subclasses do this in their constructors.
 */
#include "AccessibleSecrets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace plat {
namespace {

constexpr char kSecretProperty[] = "_orbeline_secret";

class SecretNode : public QAccessibleWidget {
 public:
  explicit SecretNode(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}

  QString text(QAccessible::Text t) const override {
    // Only a name given on purpose; never the text, a tooltip or a description taken from it.
    return t == QAccessible::Name ? widget()->accessibleName() : QString();
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

// Returning nullptr for anything unmarked lets Qt fall through to other factories and its own
// nodes.
QAccessibleInterface* secretFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType() || !object->property(kSecretProperty).toBool()) return nullptr;
  return new SecretNode(static_cast<QWidget*>(object));
}

}  // namespace

void keepSecretFromAccessibility(QWidget* widget) {
  // The function-local static installs the factory once per process, when the first widget is
  // marked.
  static const bool installed = (QAccessible::installFactory(secretFactory), true);
  (void)installed;
  widget->setProperty(kSecretProperty, true);
}

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent) { keepSecretFromAccessibility(this); }

SecretListWidget::SecretListWidget(QWidget* parent) : QListWidget(parent) { keepSecretFromAccessibility(this); }

}  // namespace plat
