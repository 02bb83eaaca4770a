#pragma once
// Controls that hold a password or a stored line with one (hidden copies, raw entry lines) are
// kept off the accessibility bus: their accessible node has their name but no role, text, value,
// text or value interface or children, and their change events carry nothing.
#include <QLineEdit>
#include <QListWidget>

namespace plat {

// An edit and a list of that kind. Being classes of their own, they are asked for their
// accessible node before Qt's own edit and list nodes are considered.
class SecretLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit SecretLineEdit(QWidget* parent = nullptr);
};

class SecretListWidget : public QListWidget {
  Q_OBJECT
 public:
  explicit SecretListWidget(QWidget* parent = nullptr);
};

// For a control of another class: call right after it is made, before anything asks for its
// accessible node. A class Qt has a node of its own for (QLineEdit) needs a class like the above.
void keepSecretFromAccessibility(QWidget* widget);

}  // namespace plat
