// The remote command buttons of the remote panel's title bar and the hidden folder-upload
// button.
#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

#include "Form1.h"

void TForm1::createRemoteCommandButtons(QHBoxLayout* title) {
  // Builds one title-bar button parented to Panel5. Its object name is the given name, and a click
  // calls the given member function on this window.
  const auto button = [this](const char* name, const QString& text, const QString& hint, void (TForm1::*handler)()) {
    auto* b = new TToolButton(Panel5);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
  };
  // Placed after Cofnij and filtr2, in this order.
  sciagnij_ftp = button("sciagnij_ftp", QStringLiteral("<"), QStringLiteral("Ściągnij plik(i) z FTP [F7]"), &TForm1::s_plikClick);
  run_ftp = button("run_ftp", QStringLiteral("R"), QStringLiteral("Otwórz plik/Uruchom program na FTP"), &TForm1::run_ftpClick);
  n_dir = button("n_dir", QStringLiteral("+"), QStringLiteral("Nowy katalog na FTP [F9]"), &TForm1::n_katalogClick);
  usun_ftp = button("usun_ftp", QStringLiteral("x"), QStringLiteral("Usuń plik(i) na FTP [Del]"), &TForm1::usun_katClick);
  n_serwer = button("n_serwer", QStringLiteral("N"), QStringLiteral("Zmień nazwę pliku/katalogu"), &TForm1::n_serwerClick);
  komenda = button("komenda", QStringLiteral(">_"), QStringLiteral("Wywołaj niestandardową komendę"), &TForm1::komendaClick);
  zamien = button("zamien", QStringLiteral("Aa"), QStringLiteral("Zmień wielkość liter w plikach"), &TForm1::zamienClick);
  // When filtr2 is not in the layout, indexOf gives -1 and the buttons start at the front. at++
  // keeps them in the order of the list.
  int at = title->indexOf(filtr2) + 1;
  for (TToolButton* b : {sciagnij_ftp, run_ftp, n_dir, usun_ftp, n_serwer, komenda, zamien}) title->insertWidget(at++, b);

  // Button2 is never shown; kat_wyslijClick calls Button2Click directly to start the folder
  // upload.
  Button2 = new QPushButton(Panel5);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->hide();
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

  // Each pair of menu entries shares one handler. A name that menuItem cannot find is skipped and
  // gets no connection.
  for (const char* name : {"sciagnij_pl", "MenuItem1"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::s_plikClick);
  for (const char* name : {"ftp_nic", "MenuItem13"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::ftp_nicClick);
  // Runs last, after every button above exists.
  bindRemoteCommands();
}
