/*
 * Reads, parses and rewrites the category files of the server directory, and keeps the rows of a
 * ServerList tied to the file lines they came from. readCategoryFile keeps every raw line and
 * turns each line containing "*" into a ServerEntry tagged with its category and line index;
 * loadCategory and loadAll build row lists from it. deleteEntry finds a row's line again, rewrites
 * the file without it and hands back the written lines, and ServerList::rebind uses them to
 * refresh the remaining rows' indexes. ServerList records the open view before loading, so reload
 * repeats whichever view was last opened.
 */
#include "ServerDirectory.h"

#include "Messages.h"
#include "Protect.h"
#include "TextFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace orb {

namespace {

// Shown name and on-disk file name. A row's position in kCategories is its category number.
struct CategoryInfo {
  const char* name;  // UTF-8
  const char* file;
};

// Exactly kCategoryCount rows, so indexes 0 to 7 are valid here and hasFile depends on that.
constexpr CategoryInfo kCategories[] = {
    {"FIRMY", "p.dat"},   {"MIASTA", "m.dat"},     {"SZKOŁY - UCZELNIE", "s.dat"},
    {"PROGRAMY", "pr.dat"}, {"MUZYKA", "mu.dat"},  {"ULUBIONE", "u.dat"},
    {"PRYWATNE", "priw.dat"}, {"INNE", "S_list.dat"},
};

// True for 0 to 7 only. Indexes 8 and 9 have names but no file.
bool hasFile(int index) { return index >= 0 && index < kCategoryCount; }

// Lets every function treat its error pointer as optional.
void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// In the interface language given: Polish exactly for language 1.
const plat::MessageText kMessages[] = {
    {"categoryReadError",
     "Brak katalogu źródłowego na dysku lokalnym.\nZmień domyślną ścieżkę lokalną uruchamiania programu (Menu: "
     "Ustawienia)",
     "Error: Not found directory on the local disk.\nChange default local path (Menu: Options)"},
    {"allServersReadError",
     "Brak na dysku domyślnego katalogu skąd mam ładować program\nUstaw inną domyślną ścieżkę uruchamiania programu",
     "Not find on the disk default directory\nSelect other default path of running program"},
    {"anonymous", "Anonimowy", "Anonymous"},
    {"user", "Użytkownik", "User"},
    {"yes", "TAK", "YES"},
    {"no", "NIE", "NO"},
};

// A language of 1 selects Polish; every other value gives English.
QString message(const char* name, int language) { return plat::messageText(kMessages, name, language == 1); }

}  // namespace

QString categoryName(int index) {
  if (hasFile(index)) return QString::fromUtf8(kCategories[index].name);
  if (index == kAllServers) return QStringLiteral("WSZYSTKIE SERWERY");
  if (index == kAskAtStart) return QStringLiteral("PYTAJ?");
  return {};
}

QString categoryFileName(int index) {
  return hasFile(index) ? QString::fromLatin1(kCategories[index].file) : QString();
}

QString categoryFilePath(const QString& folder, int index) {
  if (!hasFile(index)) return {};
  return plat::findFileNoCase(folder, categoryFileName(index));
}

QString openedCategoryText(int index) {
  // Unlike selectedCategoryText, this also accepts the all-servers view (8).
  if (!hasFile(index) && index != kAllServers) return {};
  return QStringLiteral("Otwarta kategoria: ") + categoryName(index);
}

QString selectedCategoryText(int index) {
  if (!hasFile(index)) return {};
  return QStringLiteral("Wybrany serwer z Kategorii: ") + categoryName(index);
}

QString categoryReadErrorText(int language) { return message("categoryReadError", language); }

QString allServersReadErrorText(int language) { return message("allServersReadError", language); }

QString notValidIntegerText(const QString& text) {
  return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Each "*" closes one field and the bytes after the last "*" are dropped. For example, "a*b*c"
// gives ["a","b"], "**" gives two empty fields, and a line with no "*" gives an empty list.
QList<QByteArray> scanFields(const QByteArray& line) {
  QList<QByteArray> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == '*') {
      fields.append(line.mid(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

bool isEntryLine(const QByteArray& line) { return line.contains('*'); }

ServerEntry parseEntryLine(const QByteArray& line) {
  ServerEntry e;
  e.raw = line;
  const QList<QByteArray> f = scanFields(line);
  e.fieldCount = int(f.size());
  // The index n is 1-based. A field past the end of the line reads as empty.
  auto field = [&](int n) { return n <= f.size() ? f[n - 1] : QByteArray(); };
  e.name = plat::fromCp1250(field(1));
  e.anonymousFlag = field(2);
  e.user = plat::fromCp1250(field(3));
  e.host = plat::fromCp1250(field(4));
  // A missing password field becomes "^", so passwordSaved() is false for it. A missing port
  // becomes "21".
  e.storedPassword = f.size() >= 5 ? f[4] : QByteArray("^");
  e.port = f.size() >= 6 ? plat::fromCp1250(f[5]) : QStringLiteral("21");
  // The category is taken from the raw line, not from the fields. For "n*1*u*h*^*21*3*" the
  // character before the final "*" is '3'. If bytes follow the last "*", a different character is
  // taken.
  if (line.size() >= 2) e.categoryChar = plat::fromCp1250(line.mid(line.size() - 2, 1));
  return e;
}

QString loginTypeText(const ServerEntry& entry, int language) {
  return message(entry.anonymous() ? "anonymous" : "user", language);
}

QString passwordSavedText(const ServerEntry& entry, int language) {
  return message(entry.passwordSaved() ? "yes" : "no", language);
}

std::optional<int> entryCategory(const ServerEntry& entry, QString* error) {
  const QString& c = entry.categoryChar;
  // Only a single ASCII digit is accepted, so "3" gives 3. Digits 8 and 9 pass even though they
  // have no file.
  if (c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9'))
    return c[0].unicode() - '0';
  // An empty or non-digit value produces an error text such as "'x' is not a valid integer value".
  setError(error, notValidIntegerText(c));
  return std::nullopt;
}

EntryFields decode(const ServerEntry& entry) {
  EntryFields d;
  d.name = entry.name;
  d.anonymous = entry.anonymous();
  d.user = entry.user;
  d.host = entry.host;
  d.port = entry.port;
  if (!entry.passwordSaved()) {
    d.passwordState = PasswordState::None;
  } else {
    const plat::UnprotectResult r = plat::unprotectPassword(entry.storedPassword);
    switch (r.state) {
      case plat::UnprotectResult::State::Plain:
        d.passwordState = PasswordState::Plain;
        d.password = r.password;
        // A password that was taken, plain or decrypted, is locked in the edit. A failed decrypt
        // leaves the password empty and editable.
        d.passwordEditable = false;
        break;
      case plat::UnprotectResult::State::Decrypted:
        d.passwordState = PasswordState::Decrypted;
        d.password = r.password;
        d.passwordEditable = false;
        break;
      case plat::UnprotectResult::State::Failed:
        d.passwordState = PasswordState::Undecryptable;
        break;
    }
  }
  // On a bad digit, category stays -1 and the error text is stored in categoryError.
  if (const std::optional<int> c = entryCategory(entry, &d.categoryError)) d.category = *c;
  return d;
}

bool readCategoryFile(const QString& folder, int index, CategoryFile* out, QString* error,
                      int language) {
  CategoryFile file;
  file.index = index;
  // For an invalid index this path is empty, and `out` still receives the index and that empty
  // path.
  file.path = categoryFilePath(folder, index);
  if (!hasFile(index)) {
    setError(error, QStringLiteral("No category %1").arg(index));
    if (out) *out = file;
    return false;
  }
  const QFileInfo info(file.path);
  // A symlink counts as present even when its target is missing, so it goes on to readLines
  // instead of reading as an empty category.
  file.exists = info.exists() || info.isSymLink();
  if (file.exists) {
    std::optional<QList<QByteArray>> lines = plat::readLines(file.path);
    if (!lines) {
      setError(error, categoryReadErrorText(language));
      if (out) *out = file;
      return false;
    }
    file.lines = std::move(*lines);
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
      // Lines without "*" stay in file.lines but give no entry. lineIndex counts every line,
      // including those.
      if (!isEntryLine(file.lines[i])) continue;
      ServerEntry e = parseEntryLine(file.lines[i]);
      e.sourceCategory = index;
      e.lineIndex = int(i);
      file.entries.append(std::move(e));
    }
  }
  // A missing file still returns true, with exists false and no entries.
  if (out) *out = std::move(file);
  return true;
}

QList<ServerEntry> loadCategory(const QString& folder, int index, QString* error, int language) {
  CategoryFile file;
  // The result is ignored. On failure, `file` keeps its empty entries and the error text is passed
  // through.
  readCategoryFile(folder, index, &file, error, language);
  return file.entries;
}

QList<ServerEntry> loadAll(const QString& folder, QString* error, int language) {
  CategoryFile files[kCategoryCount];
  // Category 4 is left out here. These reads pass nullptr, so a per-file error is replaced by the
  // all-servers text.
  for (int index : {0, 1, 2, 3, 5, 6, 7}) {
    if (!readCategoryFile(folder, index, &files[index], nullptr, language)) {
      setError(error, allServersReadErrorText(language));
      return {};
    }
  }
  // Category 4's failure sets its own error, but its entries stay empty and the load goes on.
  readCategoryFile(folder, 4, &files[4], error, language);
  QList<ServerEntry> all;
  // Files are joined in index order, so category 4's rows sit between categories 3 and 5 even
  // though it was read last.
  for (const CategoryFile& file : files) all += file.entries;
  return all;
}

qsizetype findEntryLine(const QList<QByteArray>& lines, const ServerEntry& entry) {
  // The line the row was read from; when the file changed meanwhile, the equal line nearest to it.
  if (entry.lineIndex >= 0 && entry.lineIndex < lines.size() && lines[entry.lineIndex] == entry.raw)
    return entry.lineIndex;
  qsizetype at = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i] != entry.raw) continue;
    if (at < 0 || std::abs(i - entry.lineIndex) < std::abs(at - entry.lineIndex)) at = i;
  }
  return at;
}

bool deleteEntry(const QString& folder, const ServerEntry& entry, QString* error,
                 QList<QByteArray>* written) {
  if (!hasFile(entry.sourceCategory)) {
    setError(error, QStringLiteral("The entry belongs to no category file"));
    return false;
  }
  const QString path = categoryFilePath(folder, entry.sourceCategory);
  const QFileInfo info(path);
  // `written` is left untouched here; removeRow does its own existence check to decide whether to
  // rebind.
  if (!info.exists() && !info.isSymLink()) return true;  // nothing on disk to remove
  QString readError;
  std::optional<QList<QByteArray>> lines = plat::readLines(path, &readError);
  if (!lines) {
    setError(error, readError.isEmpty() ? QStringLiteral("Cannot read %1").arg(path) : readError);
    return false;
  }
  const qsizetype at = findEntryLine(*lines, entry);
  if (at < 0) {
    // The file's current lines are still returned, so rebind can refresh the indexes of the other
    // rows.
    if (written) *written = *lines;
    return true;  // the line is no longer there
  }
  QList<QByteArray> out;
  out.reserve(lines->size());
  for (qsizetype i = 0; i < lines->size(); ++i)
    if (i != at && !(*lines)[i].isEmpty()) out.append((*lines)[i]);
  if (!plat::writeLines(path, out, true, error)) return false;
  if (written) *written = std::move(out);
  return true;
}

bool deleteAllOfCategory(const QString& folder, int index, QString* error) {
  if (!hasFile(index)) {
    setError(error, QStringLiteral("No category %1").arg(index));
    return false;
  }
  const QString path = categoryFilePath(folder, index);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  return plat::writeLines(path, {}, true, error);
}

bool deleteAllCategories(const QString& folder, QString* error) {
  // Categories emptied before a failure stay empty.
  for (int index = 0; index < kCategoryCount; ++index)
    if (!deleteAllOfCategory(folder, index, error)) return false;
  return true;
}

bool ServerList::openCategory(int index, QString* error) {
  if (!hasFile(index)) {
    setError(error, QStringLiteral("No category %1").arg(index));
    return false;
  }
  // The view is recorded before loading, so reload retries this category even after a failed read.
  allServers_ = false;
  shown_ = index;
  rows_.clear();
  QString err;
  rows_ = loadCategory(folder_, index, &err, language_);
  if (sorted_) sortRows();
  // Success is judged by the error text, not by the load's result.
  setError(error, err);
  return err.isEmpty();
}

bool ServerList::openAllServers(QString* error) {
  allServers_ = true;
  rows_.clear();
  QString err;
  rows_ = loadAll(folder_, &err, language_);
  if (sorted_) sortRows();
  setError(error, err);
  return err.isEmpty();
}

bool ServerList::reload(QString* error) {
  if (allServers_) return openAllServers(error);
  // Before anything has been opened, shown_ is -1 and the rows are only cleared.
  if (hasFile(shown_)) return openCategory(shown_, error);
  rows_.clear();
  return true;
}

bool ServerList::toggleSorted(QString* error) {
  // Turning sorting on reorders the current rows without reading the files. Turning it off has to
  // reread, because file order is lost once the rows are sorted.
  if (!sorted_) {
    sorted_ = true;
    sortRows();
    return true;
  }
  sorted_ = false;
  return reload(error);
}

void ServerList::sortRows() {
  // The sort is stable, so equal names keep their file order, and in the all-servers view their
  // category order too.
  std::stable_sort(rows_.begin(), rows_.end(), [](const ServerEntry& a, const ServerEntry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
}

// After a rewrite, the remaining rows of `source` find their lines again, in file order.
void ServerList::rebind(int source, const QList<QByteArray>& lines) {
  QList<ServerEntry*> bound;
  for (ServerEntry& e : rows_)
    if (e.sourceCategory == source) bound.append(&e);
  std::stable_sort(bound.begin(), bound.end(),
                   [](const ServerEntry* a, const ServerEntry* b) { return a->lineIndex < b->lineIndex; });
  qsizetype next = 0;
  for (ServerEntry* e : bound) {
    qsizetype i = next;
    while (i < lines.size() && lines[i] != e->raw) ++i;
    if (i < lines.size()) {
      e->lineIndex = int(i);
      next = i + 1;
    } else {
      e->lineIndex = -1;  // deleteEntry then looks for it by its bytes
    }
  }
}

bool ServerList::removeRow(int row, QString* error) {
  if (row < 0 || row >= rows_.size()) {
    setError(error, QStringLiteral("No row %1").arg(row));
    return false;
  }
  // Taken as a copy because rows_ is changed before the entry's fields are used again.
  const ServerEntry entry = rows_[row];
  QList<QByteArray> written;
  // Existence is checked before the delete, so rebind runs only when there was a file and
  // `written` holds its lines.
  bool wrote = false;
  {
    const QFileInfo info(categoryFilePath(folder_, entry.sourceCategory));
    wrote = info.exists() || info.isSymLink();
  }
  if (!deleteEntry(folder_, entry, error, &written)) return false;
  // The row is removed only after the file write has succeeded, so a failed write leaves the rows
  // and the file matching.
  rows_.removeAt(row);
  if (wrote) rebind(entry.sourceCategory, written);
  return true;
}

bool ServerList::emptyShownCategory(QString* error) {
  // In these cases it returns false without setting any error text.
  if (allServers_ || !hasFile(shown_)) return false;
  if (!deleteAllOfCategory(folder_, shown_, error)) return false;
  rows_.clear();
  return true;
}

bool ServerList::emptyAll(QString* error) {
  if (deleteAllCategories(folder_, error)) {
    rows_.clear();
    return true;
  }
  // Some files may already have been emptied, so the rows are reread from disk. Passing nullptr
  // keeps the delete's error text.
  reload(nullptr);  // show what the files hold after the failure
  return false;
}

}  // namespace orb
