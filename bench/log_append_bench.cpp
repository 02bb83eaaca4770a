// Prints how long 100,000 appends to the log list take (with its emptying rule), and how long
// the viewer takes to fill from a full list.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "LogList.h"
#include "Powiekszenie.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TLogList list;
  list.resize(800, 200);
  list.show();
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < 100000; ++i) {
    list.addLineSelected(QStringLiteral("Recv: 226 Transfer complete, line %1<EOL>").arg(i));
    if (i % 100 == 0) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  const double appendMs = double(t.nsecsElapsed()) / 1e6;
  std::printf("log list: 100000 appends in %.1f ms (%.2f us each), %d lines left\n", appendMs,
              appendMs * 1000.0 / 100000, list.count());

  while (list.count() <= TLogList::LineLimit) list.addLine(QStringLiteral("Sent: NOOP<EOL>"));
  TPowiekszenie viewer;
  viewer.log = &list;
  t.restart();
  viewer.FormActivate();
  std::printf("viewer: filled %d lines in %.1f ms\n", list.count(), double(t.nsecsElapsed()) / 1e6);
  return 0;
}
