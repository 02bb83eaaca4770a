#pragma once
// The help file, licence text, the maker's web page and the about program, all beside the
// program or on the web, opened through the desktop.
class QWidget;
class QString;

namespace help {

inline constexpr char kHelpFileName[] = "Pocz.chm";
inline constexpr char kLicenceFileName[] = "licencja.txt";
inline constexpr char kAboutProgramName[] = "Aurelko";
inline constexpr char kWebPage[] = "http://www.example.org/";
inline constexpr char kAuthorMail[] = "autor@example.org";
inline constexpr char kMakerMail[] = "biuro@example.org";

// Opens the help file beside the program with the desktop's viewer; shows its message when it is
// missing. True when it was handed to the desktop.
bool openHelpFile(QWidget* owner);

// A document beside the program, opened (never run) when it is a file; false when it is not.
bool openProgramDocument(const QString& name, const QString& workingFolder);

}  // namespace help
