#include "Startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <exception>
#include <memory>

#include "App.h"
#include "Dialogs.h"
#include "AppDialogs.h"
#include "Form1.h"
#include "StarPasswordStyle.h"
#include "StartDialogs.h"
#include "Version.h"

StartResult startOrbeline() {
  plat::installIdleHook();
  plat::installStarPasswordStyle();
  auto splash = std::make_unique<TForm3>();
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();
  try {
    QCoreApplication::setApplicationName(QStringLiteral("Orbeline " ORBELINE_VERSION));
    new TForm1;
    if (plat::terminated()) return StartResult::Ended;
    createStartDialogs(Form1);
  } catch (const std::exception& e) {
    splash.reset();
    plat::dialogs().showError(nullptr, QString::fromLocal8Bit(e.what()));
    return StartResult::Failed;
  }
  splash.reset();
  if (plat::terminated()) return StartResult::Ended;
  Form1->placeOnScreen();
  Form1->show();
  return plat::terminated() ? StartResult::Ended : StartResult::Run;
}

void endOrbeline() {
  delete Form1;  // the dialogs go with it
}

int runOrbeline(QApplication& app) {
  const StartResult started = startOrbeline();
  int rc = started == StartResult::Failed ? 1 : 0;
  if (started == StartResult::Run) rc = app.exec();
  endOrbeline();
  return rc;
}
