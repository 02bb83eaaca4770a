#pragma once
// Notes a press of the progress window's "Przerwij" for as long as it lives: an aborted
// retrieve ends without an error of the client, so the batch asks this whether it was stopped.
#include <QObject>
#include <QPushButton>

#include "Progress.h"

class AbortWatch {
 public:
  AbortWatch() {
    if (Form13) c_ = QObject::connect(Form13->anuluj, &QPushButton::clicked, [this] { pressed = true; });
  }
  ~AbortWatch() { QObject::disconnect(c_); }
  AbortWatch(const AbortWatch&) = delete;
  AbortWatch& operator=(const AbortWatch&) = delete;

  bool pressed = false;

 private:
  QMetaObject::Connection c_;
};
