#include <QApplication>

#include "Frm_About.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("O autorze"));
  aurelko::TForm1 form;
  form.show();
  return app.exec();
}
