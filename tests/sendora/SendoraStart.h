#pragma once
// The start of Sendora's window in its tests: a download hand-off to the scripted or real server
// on loopback, and the window shown until its start has run.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include "Handoff.h"
#include "SendoraForm.h"

namespace sendoratest {

// A passive download of `names` from `dir` into `localFolder`, as jan, from the server at `port`.
inline plat::SessionHandoff downloadHandoff(int port, const QByteArray& localFolder, const QList<QByteArray>& names,
                                            const QByteArray& dir = "/pub") {
  plat::SessionHandoff h;
  h.mode = plat::SessionHandoff::Download;
  h.host = "127.0.0.1";
  h.user = "jan";
  h.password = QStringLiteral("tajne");
  h.localFolder = localFolder;
  h.remoteDirectory = dir;
  h.port = QByteArray::number(port);
  h.passive = true;
  h.entries = names;
  return h;
}

// Shows the window and lets its start run, for at most 20 s.
inline void showUntilStarted(TForm1& form) {
  form.show();
  QElapsedTimer t;
  t.start();
  while (!form.activated() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace sendoratest
