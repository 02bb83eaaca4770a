/*
 * Builds the recurring widgets of the session dialogs. Each helper creates a widget or action,
 * sets the object name it is given so the piece can be found by name, and applies one fixed set of
 * properties. editPopup builds its four items through namedMenuItem and connects the editor's
 * custom context-menu signal to the menu. That signal is only emitted because viewerEditor sets
 * the custom context-menu policy.
 */
#include "WidgetBuilders.h"

#include <QMenu>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "Form1.h"

// With no main window yet this returns false, so captions are not English until Form1 exists.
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

QTextEdit* orb::viewerEditor(QWidget* owner, const char* name) {
  auto* e = new QTextEdit(owner);
  e->setObjectName(QLatin1String(name));
  e->setAcceptRichText(false);
  e->setLineWrapMode(QTextEdit::NoWrap);
  e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  e->setContextMenuPolicy(Qt::CustomContextMenu);
  return e;
}

QMenu* orb::editPopup(QWidget* owner, QTextEdit* edit, QAction*& Kopiuj1, QAction*& Wklej1, QAction*& Wytnij1,
                      QAction*& Zaznaczwszystko1) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("menu"));
  Kopiuj1 = namedMenuItem(menu, "Kopiuj1", QStringLiteral("Kopiuj"));
  Wklej1 = namedMenuItem(menu, "Wklej1", QStringLiteral("Wklej"));
  Wytnij1 = namedMenuItem(menu, "Wytnij1", QStringLiteral("Wytnij"));
  menu->addSeparator();
  Zaznaczwszystko1 = namedMenuItem(menu, "Zaznaczwszystko1", QStringLiteral("Zaznacz wszystko"));
  // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
  // viewport to place the menu under the click; the menu is the context object, so the connection
  // ends with it.
  QObject::connect(edit, &QWidget::customContextMenuRequested, menu,
                   [menu, edit](const QPoint& at) { menu->popup(edit->viewport()->mapToGlobal(at)); });
  return menu;
}
