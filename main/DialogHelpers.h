#pragma once
// Small pieces shared by the dialogs at the edge of the main window (start-up chooser, start
// password, about box, shortcut list, address book, URL / e-mail dialog).
#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <QCoreApplication>
#include <initializer_list>
#include <memory>

#include "App.h"
#include "Boxes.h"
#include "Colors.h"
#include "Messages.h"
#include "Named.h"

class QDialog;
int execModal(QDialog* dialog);  // AppDialogs.h

namespace dlg {

inline const QColor kNavy(0, 0, 128);
using orb::kBoxTitle;

using plat::named;

inline void setBold(QWidget* w, bool on = true) {
  QFont f = w->font();
  f.setBold(on);
  w->setFont(f);
}

inline void setTextColour(QWidget* w, const QColor& c) { fixLabelColour(w, c); }

inline QColor textColour(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::WindowText); }

// Messages follow the one rule (plat::polishMessages); the captions of these dialogs switch to
// English exactly when the language is 0, so they stay Polish for any other value and while no
// main window stands.
bool english();
template <std::size_t N>
QString caption(const plat::MessageText (&table)[N], const char* name) {
  return plat::messageText(table, name, !english());
}

// Colours of the settings on edits, lists and memos.
void applySettingsColours(std::initializer_list<QWidget*> widgets);

// A dialog's key handler: Esc runs `close` and goes no further; other keys are left ignored.
template <class Close>
void escapeCloses(QKeyEvent* e, Close&& close) {
  if (e->key() != Qt::Key_Escape) {
    e->ignore();
    return;
  }
  e->accept();
  close();
}

// Makes a dialog, shows it modally, releases it and processes pending window messages.
template <class Dialog>
void runDialogOnce(QWidget* owner) {
  {
    auto dialog = std::make_unique<Dialog>(owner);
    execModal(dialog.get());
  }
  if (plat::terminated()) return;
  QCoreApplication::processEvents();
}

}  // namespace dlg
