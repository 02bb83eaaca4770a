/*
 * Looks up a Polish or English file-type description by a name's last four characters, lowered in
 * ASCII only. Each table row also says which properties list it serves: both, only the remote one
 * or only the local one. A lookup skips rows reserved for the other list and returns the first
 * matching row, so row order decides between rows that share an extension.
 */
#include "FileTypes.h"

#include <initializer_list>

namespace orb {
namespace {

// Which properties list a row serves.
enum In { Both, RemoteOnly, LocalOnly };

struct FileType {
  std::initializer_list<const char*> extensions;
  const char* polish;
  const char* english;
  In in;
};

const FileType kTypes[] = {
    {{".jpg", ".gif", ".img", ".bmp"}, "Plik graficzny", "Graphic file", Both},
    {{".htm"}, "Plik strony HTML", "HTML file", Both},
    {{".zip", ".rar"}, "Plik skompresowany", "Archive file (compression)", Both},
    {{".exe"}, "Plik wykonywalny", "Executable file", Both},
    {{".com"}, "Plik wykonywalny", "Executable file", LocalOnly},
    {{".xml"}, "Skrypt XML", "XML file script", Both},
    {{".php"}, "Skrypt PHP", "PHP file script", Both},
    {{".txt"}, "Plik tekstowy", "Text file", Both},
    {{".msg"}, "Plik wiadomości", "Message file", Both},
    {{".eml"}, "Plik poczty e-mail", "e-mail file", Both},
    {{".pdf"}, "Plik Acrobat rider", "Acrobat rider file", RemoteOnly},
    {{".pdf"}, "Plik Acrobat rider", "Acrobat Rider file", LocalOnly},
    {{".avi", ".mpg"}, "Plik filmowy", "Films file", Both},
    {{".dwg", ".dxf"}, "Plik AutoCAD", "AutoCAD file", Both},
    {{".max"}, "Plik 3D Studio MAX", "3D Studio MAX file", Both},
    {{".swf", ".fla"}, "Plik banerów WWW Macromedia Flash", "Macromedia Flash banner WWW file", Both},
    {{".tar", ".bz2", ".tgz"}, "Plik systemu operacyjnego Unix lub Linux", "Unix or Linux file", Both},
    {{".rpm"}, "Skompresowany plik systemu Unix/Linux", "Archive file Unix/Linux (compression)", RemoteOnly},
    {{".rpm"}, "Skompresowany plik systemu Unix lub Linux", "Archive file Unix or Linux (compression)", LocalOnly},
    {{".doc", ".rtf"}, "Plik MS Word", "MS Word file", Both},
    {{".xls"}, "Plik MS Excel", "MS Excel file", Both},
    {{".dll", ".ocx"}, "Plik biblioteki", "Library file", Both},
    {{".dat"}, "Plik danych", "Data file", Both},
    {{".pas", ".dfm", ".dcu"}, "Plik środowiska programistycznego", "Development environment file", LocalOnly},
    {{".pps", ".ppt"}, "Plik MS PowerPoint", "MS PowerPoint file", LocalOnly},
    {{".ods"}, "Plik Pelmoro [Quintel]", "[Quintel] Pelmoro file", LocalOnly},
    {{".ico"}, "Plik ikony", "Icon file", LocalOnly},
    {{".bat"}, "Plik wasadowy", "Bath file", LocalOnly},
    {{".bak", ".old"}, "Plik kopii", "Backup file", LocalOnly},
    {{".log"}, "Plik logów", "Log file", LocalOnly},
    {{".cab"}, "Skompresowany plik Microsoft", "Microsoft compress file", LocalOnly},
};

// Only A to Z are lowered, so ".JPG" becomes ".jpg", while letters outside ASCII keep their case.
QString asciiLower(QString s) {
  for (QChar& c : s)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return s;
}

}  // namespace

QString fileTypeText(const QString& name, bool polish, FileTypeList list) {
  // For the Remote list, LocalOnly rows are skipped, so "x.com" gives "No data" there but
  // "Executable file" in the Local list.
  const In other = list == FileTypeList::Remote ? LocalOnly : RemoteOnly;
  // right(4) returns the whole name when it is shorter, so "a.c" is compared whole and matches no
  // row.
  const QString ext = asciiLower(name.right(4));
  for (const FileType& t : kTypes)
    if (t.in != other)
      for (const char* e : t.extensions)
        if (ext == QLatin1String(e)) return QString::fromUtf8(polish ? t.polish : t.english);
  return polish ? QStringLiteral("Brak danych") : QStringLiteral("No data");
}

}  // namespace orb
