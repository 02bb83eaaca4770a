/*
 * Builds named toolbar buttons and menu items for the session dialogs, and says whether their
 * captions should be English.
 */
#include "DialogParts.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "Form1.h"

// Returns false while no main window exists, so captions are then not English.
bool orb::dialogsInEnglish() { return Form1 && Form1->settings[orb::language] == 0; }

QToolButton* orb::toolBarButton(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(b);
  return b;
}

QAction* orb::namedMenuItem(QMenu* menu, const char* name, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QLatin1String(name));
  return a;
}
