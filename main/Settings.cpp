/*
 * Reads and writes two small files in the program folder: the settings file, which holds ten
 * integer lines and then a start-folder line in Windows-1250, and the panel-width file, whose
 * first line is one integer. toInteger checks each number. readSettingsFile fills a
 * SettingsFileContents only when all the integer lines parse, and settingsFileLines with
 * writeSettingsFile produce the same layout back. TForm1::Odczyt_danych applies the file to the
 * main form's settings, window, panels, language and folder, while rozmiary_odczyt and
 * rozmiary_zapis restore and store the left-panel width.
 */
#include "Settings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>

#include <limits>

#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "AppDialogs.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "Messages.h"
#include "ServerDirectory.h"
#include "TextFile.h"

namespace {

const plat::MessageText kMessages[] = {
    {"noStartFolder", "Brak na dysku katalogu domyślnego", "Not found default directory"},
};

}  // namespace

namespace orb {

// Only spaces may come before the sign, and nothing may follow the digits: "  42" gives 42, while
// "42 ", "" and a lone "-" give nothing. The loop stops once the magnitude passes 2147483648, so
// the 64-bit accumulator never overflows. That one extra lets "-2147483648" reach the final range
// test, which still rejects "2147483648".
std::optional<int> toInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i >= text.size()) return std::nullopt;
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    if (value > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return int(value);
}

ReadResult readSettingsFile(const QString& path, SettingsFileContents* out, QString* error) {
  if (!QFileInfo::exists(path)) return ReadResult::Missing;
  const auto lines = plat::readLines(path);
  if (!lines) {
    if (error) *error = QStringLiteral("Cannot read %1").arg(path);
    return ReadResult::Failed;
  }
  SettingsFileContents read = *out;
  for (qsizetype n = 0; n < lines->size(); ++n) {
    const QString text = plat::fromCp1250((*lines)[n]);
    if (n < 10) {
      const std::optional<int> v = toInteger(text);
      if (!v) {
        if (error) *error = notValidIntegerText(text);
        return ReadResult::Failed;
      }
      read.values[n + 1] = *v;
    } else {
      read.startFolder = text;
    }
  }
  *out = read;
  return ReadResult::Ok;
}

// Always eleven lines, in the order readSettingsFile reads them back.
QList<QByteArray> settingsFileLines(const SettingsFileContents& contents) {
  QList<QByteArray> lines;
  for (int i = 1; i <= 10; ++i) lines << QByteArray::number(contents.values[i]);
  lines << plat::toCp1250(contents.startFolder);
  return lines;
}

bool writeSettingsFile(const QString& path, const SettingsFileContents& contents, QString* error) {
  return plat::writeLines(path, settingsFileLines(contents), false, error);
}

QString settingsFilePath() {
  return plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(kSettingsFileName));
}

namespace {
// Index 0 stays 0; the ten numbers go to indices 1 to 10.
SettingsFileContents settingsOf(const std::array<int, 10>& v, const QString& folder) {
  SettingsFileContents c;
  for (int i = 0; i < 10; ++i) c.values[i + 1] = v[i];
  c.startFolder = folder;
  return c;
}
}  // namespace

SettingsFileContents builtInSettings(const QString& folder) {
  // Differs from firstApplySettings only in the first value, start_maximized: 1 here, 0 there.
  return settingsOf({1, 0, 1, 1, 1, -2147483624, 0, 1, 7, 0}, folder);
}

SettingsFileContents firstApplySettings(const QString& folder) {
  return settingsOf({0, 0, 0, 1, 1, -2147483624, 0, 1, 7, 0}, folder);
}

}  // namespace orb

namespace {

QString settingsPath() { return orb::settingsFilePath(); }

QString panelWidthPath() {
  return plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(orb::kPanelWidthFileName));
}

}  // namespace

void TForm1::Odczyt_danych() {
  orb::SettingsFileContents file;
  file.values = settings;
  QString error;
  // file.values starts as the current settings, so lines the file lacks leave those settings as
  // they are.
  switch (orb::readSettingsFile(settingsPath(), &file, &error)) {
    case orb::ReadResult::Missing:
      for (const char* line : {
               "   BRAK PLIKU KONFIGURACYJNEGO NA TWOIM DYSKU",
               "   W oknie USTAWIENIA w zakładce INNE wciśnij przycisk: ZASTOSUJ USTAWIENIA WBUDOWANE.",
               "   I uruchom program ponownie",
               "   **** ENGLISH****",
               "   I CANNOT FIND CONFIG FILE ON YOUR DISK",
               "   Enter Button: LOAD BUILDED OPTIONS in The Page OTHER from window OPTIONS.",
               "   And run program again",
           })
        memo1->addLine(QString::fromUtf8(line));
      // The layout of the values held (servers above remote files), as a read file would give.
      if (settings[orb::servers_only_layout] == 1)
        listy_serwerow();
      else
        listy_serwerow2();
      return;
    case orb::ReadResult::Failed:
      // Nothing of a file with a bad line is taken.
      plat::dialogs().showError(this, error);
      return;
    case orb::ReadResult::Ok:
      break;
  }
  // Only a file whose integer lines all parsed reaches this point.
  settings = file.values;
  colours_given = true;

  setWindowState(settings[orb::start_maximized] == 1 ? Qt::WindowMaximized : Qt::WindowNoState);
  pasywny->setChecked(settings[orb::passive_mode] == 1);
  if (settings[orb::servers_only_layout] == 1)
    listy_serwerow();
  else
    listy_serwerow2();
  if (settings[orb::show_protocol_log] == 1) {
    trasa->setChecked(true);
    setPanel3Align(TAlign::alBottom);
  } else {
    trasa->setChecked(false);
    setPanel3Align(TAlign::alClient);
  }
  if (polish())
    jezyk_pol();
  else
    jezyk_ang();
  // An empty folder line keeps the current directory. A folder that cannot be opened is reported
  // and replaced by the root, unless the program ended while the message was up.
  if (!file.startFolder.isEmpty() && !katalog->setDirectory(file.startFolder)) {
    plat::dialogs().messageBox(this, plat::messageText(kMessages, "noStartFolder"), orb::kBoxTitle,
                               plat::MB_OK | plat::MB_ICONEXCLAMATION);
    if (plat::terminated()) return;
    katalog->setDirectory(QStringLiteral("/"));
  }
  Colory();
}

void TForm1::rozmiary_odczyt() {
  const QString path = panelWidthPath();
  if (!QFileInfo::exists(path)) return;
  const auto lines = plat::readLines(path);
  if (!lines) {
    plat::dialogs().showError(this, QStringLiteral("Cannot read %1").arg(path));
    return;
  }
  // Only the first line counts. An empty file gives an empty line, which toInteger rejects, so an
  // error is shown and the width stays as it was.
  const QString first = lines->isEmpty() ? QString() : plat::fromCp1250(lines->first());
  const std::optional<int> w = orb::toInteger(first);
  if (!w) {
    plat::dialogs().showError(this, orb::notValidIntegerText(first));
    return;
  }
  saved_panel_width = *w;
  setLeftPanelWidth(*w);
}

bool TForm1::rozmiary_zapis() {
  QString path = panelWidthPath();
  // No width was ever taken (the file could not be read): the design width, never a vanished panel.
  QByteArray line = QByteArray::number(saved_panel_width > 0 ? saved_panel_width : orb::kDesignPanelWidth);
  // A missing file is created in the program folder with kDesignPanelWidth, whatever
  // saved_panel_width holds; the width written never comes from the panel itself.
  if (!QFileInfo::exists(path)) {
    path = plat::programFile(QString::fromLatin1(orb::kPanelWidthFileName));
    line = QByteArray::number(orb::kDesignPanelWidth);
  }
  QString error;
  // False only after the write error has been shown.
  if (plat::writeLines(path, {line}, false, &error)) return true;
  plat::dialogs().showError(this, error);
  return false;
}
