#pragma once
// Fixture of the server-directory dialogs: raw category files in the program folder, the main
// window as the program shows it, and mouse clicks on its server list.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTreeWidget>

#include <sys/stat.h>

#include "ShellFixture.h"

class DirectoryTest : public ShellTest {
 protected:
  static QByteArray cp(const char* utf8) { return plat::toCp1250(QString::fromUtf8(utf8)); }
  void writeRaw(const QString& name, const QByteArray& bytes) {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  static QByteArray readPath(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  QByteArray readAll(const QString& name) const { return readPath(file(name)); }
  // A fixture of tests/fixtures/categories copied into the program folder under `name`.
  QByteArray install(const char* fixture, const QString& name) {
    const QByteArray bytes = readPath(QStringLiteral(ORBELINE_FIXTURES "/categories/") + QString::fromLatin1(fixture));
    writeRaw(name, bytes);
    return bytes;
  }
  static mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
  }
  // The main window started in `category`, shown.
  std::unique_ptr<TForm1> open(int category = 0, int language = 1) {
    auto s = polishSettings(category);
    s[4] = language;
    writeSettings(s);
    auto f = makeForm();
    f->resize(1000, 700);
    f->show();
    return f;
  }
  static QStringList captions(TForm1& f) {
    QStringList out;
    for (int i = 0; i < f.ftp_lista->topLevelItemCount(); ++i) out << f.ftp_lista->topLevelItem(i)->text(0);
    return out;
  }
  static void click(TForm1& f, int row) {
    QWidget* vp = f.ftp_lista->viewport();
    const QPoint at = f.ftp_lista->visualItemRect(f.ftp_lista->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &e);
    }
  }
};
