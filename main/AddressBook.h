#pragma once
// The e-mail address book Adresy.dat: one address a line, in the order entered. Rows read from
// the file keep their bytes; only a typed address is encoded.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QListWidget;

namespace book {

inline constexpr char kFileName[] = "Adresy.dat";
// Item data role that carries a row's raw bytes in the lists and the recipient box.
inline constexpr int kRawRole = 0x0100;  // Qt::UserRole

// The file's path, its letter case as found on disk.
QString filePath();
bool exists();
// Every row; an empty list when the file is missing, std::nullopt (with *error) when it cannot
// be read.
std::optional<QList<QByteArray>> read(QString* error);
// Appends a typed address (the file is created when missing).
bool append(const QString& address, QString* error);
// Rewrites the file with these rows, atomically.
bool rewrite(const QList<QByteArray>& rows, QString* error);
// Deletes the file.
bool remove(QString* error);

// Fills a list or the recipient box with rows: shown decoded, each carrying its bytes.
void fill(QListWidget* list, const QList<QByteArray>& rows);
void fill(QComboBox* box, const QList<QByteArray>& rows);
// The rows of a list, in list order.
QList<QByteArray> rows(const QListWidget* list);

}  // namespace book
