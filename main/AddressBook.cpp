/*
 * Reads and writes the e-mail address file, found case-insensitively in the program folder, as
 * rows of raw bytes. fill() shows each row decoded from CP1250 but stores its original bytes under
 * kRawRole, and rows() reads those bytes back. Rows therefore return to the file unchanged by a
 * round trip.
 */
#include "AddressBook.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include "App.h"
#include "TextFile.h"

namespace book {

// Ties the header's numeric role constant to Qt::UserRole.
static_assert(kRawRole == Qt::UserRole);

QString filePath() { return plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(kFileName)); }

bool exists() { return QFileInfo::exists(filePath()); }

std::optional<QList<QByteArray>> read(QString* error) {
  QString failure;
  std::optional<QList<QByteArray>> lines = plat::readLines(filePath(), &failure);
  if (lines) return lines;
  // A read that fails with no failure text means the file is missing.
  if (failure.isEmpty()) return QList<QByteArray>();  // missing: an empty address book
  if (error) *error = failure;
  return std::nullopt;
}

bool append(const QString& address, QString* error) {
  // Only typed text is encoded to CP1250 before it is appended.
  return plat::appendLine(filePath(), plat::toCp1250(address), error);
}

bool rewrite(const QList<QByteArray>& rows, QString* error) { return plat::writeLines(filePath(), rows, false, error); }

bool remove(QString* error) {
  QFile file(filePath());
  if (file.remove()) return true;
  // The message combines the path with Qt's own error text.
  if (error) *error = QStringLiteral("Cannot delete %1: %2").arg(file.fileName(), file.errorString());
  return false;
}

void fill(QListWidget* list, const QList<QByteArray>& rows) {
  list->clear();
  for (const QByteArray& row : rows) {
    auto* item = new QListWidgetItem(plat::fromCp1250(row));
    item->setData(kRawRole, row);
    list->addItem(item);
  }
}

void fill(QComboBox* box, const QList<QByteArray>& rows) {
  box->clear();
  for (const QByteArray& row : rows) box->addItem(plat::fromCp1250(row), row);
}

QList<QByteArray> rows(const QListWidget* list) {
  QList<QByteArray> out;
  out.reserve(list->count());
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(kRawRole).toByteArray();
  return out;
}

}  // namespace book
