/*
 * Gives each control named in a table its accessible name in one language, looking the controls up
 * under a root widget.
 */
#include "AccessibleNames.h"

#include <QString>
#include <QWidget>

namespace plat {

void setAccessibleNames(QWidget* root, const AccessibleText* table, std::size_t count, bool english) {
  for (std::size_t i = 0; i < count; ++i) {
    const QString name = QString::fromLatin1(table[i].name);
    // findChild searches only the descendants, so the root itself is matched first; a row that
    // matches no widget is skipped.
    QWidget* w = root->objectName() == name ? root : root->findChild<QWidget*>(name);
    if (w) w->setAccessibleName(QString::fromUtf8(english ? table[i].english : table[i].polish));
  }
}

}  // namespace plat
