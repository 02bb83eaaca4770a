// Sendora: carries out one batch handed over by Orbeline, then ends.
#include <QApplication>

#include "App.h"
#include "SendoraForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
  plat::installIdleHook();
  TForm1 form;
  form.show();
  if (plat::terminated()) return 0;
  return app.exec();
}
