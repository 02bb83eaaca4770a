#pragma once
// File-type descriptions of the remote and the local properties, by a name's last four
// characters (ASCII letters in lower case; a shorter name is compared whole).
#include <QString>

namespace orb {

// The two properties dialogs know slightly different sets of types.
enum class FileTypeList { Remote, Local };

// The description, or "Brak danych" / "No data" when no type of that list matches.
QString fileTypeText(const QString& name, bool polish, FileTypeList list);

}  // namespace orb
