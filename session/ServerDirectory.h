#pragma once
// The server directory on disk: eight category files in the program folder, one server entry
// line per line. No widgets here; the main window shows what this gives.
//
// An entry line holds seven fields, each followed by "*":
//   name * anonymous flag * user * host * password ("^" = not saved) * port * category digit *
// Lines are kept as the raw bytes read (Windows-1250) and written back unchanged.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace orb {

// Categories 0..7 have a file; 8 is the all-servers view; 9 (ask at start) is a setting only.
inline constexpr int kCategoryCount = 8;
inline constexpr int kAllServers = 8;
inline constexpr int kAskAtStart = 9;

QString categoryName(int index);      // "FIRMY" ... "WSZYSTKIE SERWERY", "PYTAJ?"; empty outside 0..9
QString categoryFileName(int index);  // "p.dat" ... "S_list.dat"; empty outside 0..7
// Path of the category's file in `folder`, with the letter case found on disk.
QString categoryFilePath(const QString& folder, int index);

// Status texts (the same in both languages).
QString openedCategoryText(int index);    // "Otwarta kategoria: X", 0..8; empty otherwise
QString selectedCategoryText(int index);  // "Wybrany serwer z Kategorii: X", 0..7; empty otherwise
inline constexpr char kNoSelectedCategoryText[] = "Wybrany serwer z Kategorii: BRAK";
inline constexpr char kNoSelectedInAllServersText[] = "Wybrany z Kat: BRAK";

// Read failures, as the boxes show them (two lines); Polish exactly when language is 1.
QString categoryReadErrorText(int language);
QString allServersReadErrorText(int language);
// The conversion error of a text that is no integer: "'%s' is not a valid integer value".
QString notValidIntegerText(const QString& text);

// Fields of a line: every "*" ends one; bytes after the last "*" belong to none.
QList<QByteArray> scanFields(const QByteArray& line);
// A line without "*" holds no entry (kept in its file all the same).
bool isEntryLine(const QByteArray& line);

// One row of the server list. Fields the line lacks are empty, except the password ("^") and
// the port ("21"); `fieldCount` tells how many the line really had.
struct ServerEntry {
  QByteArray raw;  // the line exactly as read
  int fieldCount = 0;
  QString name;
  QByteArray anonymousFlag;  // "1" anonymous
  QString user;
  QString host;
  QByteArray storedPassword;  // "^", a protected value or an old plain one
  QString port;
  QString categoryChar;   // second-to-last character of the line; empty when it has none
  int sourceCategory = -1;  // category whose file holds the line
  int lineIndex = -1;       // index of the line in that file as last read or written

  bool anonymous() const { return anonymousFlag == "1"; }
  bool passwordSaved() const { return storedPassword != "^"; }
};

// Parses one entry line; source and index are left unset.
ServerEntry parseEntryLine(const QByteArray& line);

// List column texts: "Anonimowy"/"Anonymous" or "Użytkownik"/"User"; "TAK"/"YES" or "NIE"/"NO".
QString loginTypeText(const ServerEntry& entry, int language);
QString passwordSavedText(const ServerEntry& entry, int language);

enum class PasswordState {
  None,           // "^" or no password field: empty, the user types one
  Decrypted,      // saved and opened under this user's key
  Undecryptable,  // saved (shows as saved) but not openable here: empty, the user types one
  Plain,          // an old plain value, used unchanged
};

// What selecting an entry puts into the connection edits and the category state.
struct EntryFields {
  QString name;
  bool anonymous = false;
  QString user;
  QString host;
  QString port;
  QString password;
  PasswordState passwordState = PasswordState::None;
  bool passwordEditable = true;  // false when a saved password was taken
  int category = -1;             // the line's category digit; -1 with categoryError set
  QString categoryError;
};
EntryFields decode(const ServerEntry& entry);
// The category digit of the line, or the conversion error.
std::optional<int> entryCategory(const ServerEntry& entry, QString* error = nullptr);

// A category file as read: every raw line, and the entries with the line each came from.
struct CategoryFile {
  int index = -1;
  QString path;  // on-disk name
  bool exists = false;
  QList<QByteArray> lines;
  QList<ServerEntry> entries;
};
// A missing file reads as an empty category. A file that cannot be read gives false and the
// read error text of `language`.
bool readCategoryFile(const QString& folder, int index, CategoryFile* out, QString* error = nullptr,
                      int language = 1);

QList<ServerEntry> loadCategory(const QString& folder, int index, QString* error = nullptr,
                                int language = 1);
// Every category, 0 to 7, each in file order. Categories 0-3 and 5-7 are checked first; a read
// failure there ends the load (empty list and the all-servers error). A failing read of
// category 4 gives its own error and the load goes on.
QList<ServerEntry> loadAll(const QString& folder, QString* error = nullptr, int language = 1);

// Index of the entry's own line among the lines of its file: the line it was read from when that
// still holds its bytes, else the equal line nearest to it; -1 when there is none.
qsizetype findEntryLine(const QList<QByteArray>& lines, const ServerEntry& entry);

// Removes the entry's line from the file it came from (never any other file), writing every
// other line back as read and dropping empty lines; atomic, keeps the on-disk name. A missing
// file is left missing. `written` receives the lines now in the file (unchanged when nothing
// was written).
bool deleteEntry(const QString& folder, const ServerEntry& entry, QString* error = nullptr,
                 QList<QByteArray>* written = nullptr);
// Empties an existing category file to 0 bytes; a missing one stays missing.
bool deleteAllOfCategory(const QString& folder, int index, QString* error = nullptr);
// Empties every existing category file, 0 to 7. Stops at the first failure.
bool deleteAllCategories(const QString& folder, QString* error = nullptr);

// The server list as the main window holds it: the view, its rows (each bound to its source
// file and line) and sorted mode.
class ServerList {
 public:
  explicit ServerList(const QString& folder = {}) : folder_(folder) {}
  void setFolder(const QString& folder) { folder_ = folder; }
  const QString& folder() const { return folder_; }
  void setLanguage(int language) { language_ = language; }

  // Single-category view of 0..7. Rows are replaced; on a read error they stay empty.
  bool openCategory(int index, QString* error = nullptr);
  bool openAllServers(QString* error = nullptr);
  bool reload(QString* error = nullptr);  // what is open

  bool allServersView() const { return allServers_; }
  // The category the rows show: 0..7, or kAllServers; -1 before anything was opened.
  int shownCategory() const { return allServers_ ? kAllServers : shown_; }

  const QList<ServerEntry>& rows() const { return rows_; }
  int count() const { return int(rows_.size()); }

  // Sorted mode: rows by name (case-insensitive, stable); loads keep it while on.
  bool sorted() const { return sorted_; }
  // A header click: off -> sorted; on -> off and reloaded in file order.
  bool toggleSorted(QString* error = nullptr);

  // Deletes row `row` from its own file and from the rows.
  bool removeRow(int row, QString* error = nullptr);
  // Empties the file of the category a single-category view shows; in the all-servers view it
  // does nothing and returns false.
  bool emptyShownCategory(QString* error = nullptr);
  // Empties every category file and clears the rows.
  bool emptyAll(QString* error = nullptr);
  // Drops the rows; the view stays open, so a reload reads it again.
  void clearRows() { rows_.clear(); }
  // Drops the rows and the view: nothing is open, a reload reads nothing. Sorted mode stays.
  void close() {
    rows_.clear();
    allServers_ = false;
    shown_ = -1;
  }

 private:
  void sortRows();
  void rebind(int source, const QList<QByteArray>& lines);

  QString folder_;
  int language_ = 1;
  bool allServers_ = false;
  int shown_ = -1;
  bool sorted_ = false;
  QList<ServerEntry> rows_;
};

}  // namespace orb
