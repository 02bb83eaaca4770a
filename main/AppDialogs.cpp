/*
 * Builds the splash window and the hidden load window, and shows every modal dialog through one
 * function. Each window's constructor points its global (Form3 or Form18) at itself, and its
 * destructor clears that global. execModal runs the test hook when one is set, or the dialog's own
 * loop otherwise. After the dialog returns, it calls the main window's activation handler, passing
 * along the dialog's kKeepsMainHeader property.
 */
#include "AppDialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "App.h"
#include "Form1.h"
#include "Version.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form3"));
  auto* box = new QVBoxLayout(this);
  auto* picture = new QLabel(QStringLiteral("Orbeline " ORBELINE_VERSION), this);
  picture->setObjectName(QStringLiteral("Image1"));
  QFont big = picture->font();
  // Doubles the label's current size, so a 9-point default font becomes 18 points, and makes it
  // bold.
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  picture->setFont(big);
  picture->setAlignment(Qt::AlignCenter);
  auto* loading = new QLabel(QStringLiteral("Ładowanie listy serwerów FTP i ustawień programu..."), this);
  loading->setObjectName(QStringLiteral("Label1"));
  auto* wait = new QLabel(QStringLiteral("Proszę czekać..."), this);
  wait->setObjectName(QStringLiteral("Label2"));
  auto* credits = new QLabel(QStringLiteral("Orbeline - Klient FTP"), this);
  credits->setObjectName(QStringLiteral("Label3"));
  for (QLabel* l : {loading, wait, credits}) l->setAlignment(Qt::AlignCenter);
  box->addWidget(picture);
  box->addWidget(loading);
  box->addWidget(wait);
  box->addWidget(credits);
  // The window is sized to its labels first, so the rect() used for centring below is the final
  // one.
  adjustSize();
  // Centres the splash on the primary screen's available area; with no primary screen it stays
  // where Qt put it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  Form3 = this;
}

TForm3::~TForm3() {
  // Clears the global only when it still points here, so destroying an older instance leaves a
  // newer one registered.
  if (Form3 == this) Form3 = nullptr;
}

TForm18* Form18 = nullptr;

TForm18::TForm18(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("Form18"));
  hide();
  Form18 = this;
}

TForm18::~TForm18() {
  if (Form18 == this) Form18 = nullptr;
}

namespace {
// A function-local static is built on first use, so setModalHook works even before any other code
// has run.
ModalHook& modalHook() {
  static ModalHook hook;
  return hook;
}
}  // namespace

void setModalHook(ModalHook hook) { modalHook() = std::move(hook); }

int execModal(QDialog* dialog) {
  if (!dialog) return QDialog::Rejected;
  // An empty std::function tests false, so the dialog's own exec() runs whenever no test hook is
  // set.
  const int result = modalHook() ? modalHook()(dialog) : dialog->exec();
  // A dialog that never set kKeepsMainHeader yields an invalid QVariant, which toBool() turns into
  // false.
  if (Form1 && Form1->isVisible() && !plat::terminated())
    Form1->FormActivate(dialog->property(kKeepsMainHeader).toBool());
  return result;
}
