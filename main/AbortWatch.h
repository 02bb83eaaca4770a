#pragma once
// Hands a press of the progress window's "Przerwij" to the running batch's engine for as long as
// it lives: an aborted retrieve ends without an error of the client, so the engine keeps the press.
#include <QObject>
#include <QPushButton>

#include "Progress.h"
#include "TransferEngine.h"

class AbortWatch {
 public:
  // With `deferBox` the press shows no box of its own meanwhile: the batch ends with the one box
  // that says so.
  explicit AbortWatch(orb::TransferEngine& engine, bool deferBox = false) : defer_(deferBox) {
    if (!Form13) return;
    c_ = QObject::connect(Form13->anuluj, &QPushButton::clicked, [&engine] { engine.requestAbort(); });
    if (defer_) Form13->DeferAbortBox(true);
  }
  ~AbortWatch() {
    QObject::disconnect(c_);
    if (defer_ && Form13) Form13->DeferAbortBox(false);
  }
  AbortWatch(const AbortWatch&) = delete;
  AbortWatch& operator=(const AbortWatch&) = delete;

 private:
  QMetaObject::Connection c_;
  bool defer_ = false;
};
