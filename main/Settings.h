#pragma once
// The program's settings file (konf.dat: lines 1 to 10 integers, then the start folder) and the
// left-panel width file (roz.dat: one integer), both in the program folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace orb {

inline constexpr char kSettingsFileName[] = "konf.dat";
inline constexpr char kPanelWidthFileName[] = "roz.dat";
inline constexpr char kPasswordFileName[] = "pas.dat";
// Width of the left panel in the window's design; roz.dat is created with it.
inline constexpr int kDesignPanelWidth = 337;

// Settings indices (1 to 10, as the file's lines).
enum SettingIndex {
  start_maximized = 1,
  passive_mode,
  servers_only_layout,
  show_protocol_log,
  language,
  control_colour,
  text_colour,
  hide_password,
  current_category,
  resume_after_break,
};
using SettingsArray = std::array<int, 11>;  // index 0 unused

// A decimal integer as the settings files hold it: leading blanks allowed, an optional sign,
// digits, within 32 bits. Anything else is no integer.
std::optional<int> toInteger(const QString& text);

struct SettingsFileContents {
  SettingsArray values{};  // lines 1 to 10; lines the file lacks stay 0
  QString startFolder;     // the last of lines 11 and later; empty when there are none
};

enum class ReadResult { Ok, Missing, Failed };
// Reads the settings file at `path`. Failed: a line 1 to 10 is no integer (the conversion
// error text) or the file cannot be read; *out is then left unchanged.
ReadResult readSettingsFile(const QString& path, SettingsFileContents* out, QString* error);

// Lines of a settings file: the ten values in decimal, then the start folder (Windows-1250).
QList<QByteArray> settingsFileLines(const SettingsFileContents& contents);
// Rewrites (or creates) the settings file at `path` atomically; false and *error on failure,
// the old file then left as it was.
bool writeSettingsFile(const QString& path, const SettingsFileContents& contents, QString* error);
// konf.dat in the program folder, with the letter case found on disk.
QString settingsFilePath();

// The built-in values ("Zastosuj ustawienia wbudowane"), and the values written when the file
// was missing at Apply; both with `folder` as the start folder.
SettingsFileContents builtInSettings(const QString& folder);
SettingsFileContents firstApplySettings(const QString& folder);

}  // namespace orb
