/*
 * A process-wide depth counts nested WaitCursor objects: only the outermost sets the wait cursor
 * and removes it, and only when a QGuiApplication exists.
 */
#include "WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace plat {
namespace {

int waitDepth = 0;

}  // namespace

WaitCursor::WaitCursor() {
  if (waitDepth++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
  if (--waitDepth == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QGuiApplication::overrideCursor())
    QGuiApplication::restoreOverrideCursor();
}

int WaitCursor::depth() { return waitDepth; }

// Pops every override cursor but leaves the depth unchanged, so later WaitCursor destructors find
// no override and restore nothing.
void restoreDefaultCursor() {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace plat
