/*
 * Holds every language-bound text of the main window in one table, each row naming a control by
 * objectName and saying what to set on it. applyTexts walks the table and hands each row to
 * setText. setText looks up the control under the window and sets its title, caption, column
 * header, tooltip, accessible name or menu-item text. A control that cannot be found, or whose
 * type does not fit the row, is skipped without error. The hint switch is a single
 * application-wide event filter, created on first use, that drops tooltip events while it is off.
 */
#include "Texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QWidget>

#include <cstring>

#include "Controls.h"
#include "Version.h"

namespace {

using T = TextEntry;

// Each row gives, in order: objectName, target kind, parent menu (for menu items only), column
// index (for columns only), whether a separator precedes the item, the design text or nullptr, the
// Polish text and the English text. One name may appear in several rows that differ by kind or
// column. For example, "ftp_lista" has columns 0, 1 and 2 and a Name row. Menu rows are grouped
// per menu and listed in menu order, because callers build the popups by walking the table. A
// submenu's items follow the row that opens it, with `parent` set to that row's name, such as
// "Adresy1" or "kat1".
const std::vector<TextEntry> kTexts = {
    {"Form1", T::Window, nullptr, 0, false, nullptr, "Orbeline " ORBELINE_VERSION " - Klient FTP", "Orbeline " ORBELINE_VERSION " - FTP Client"},
    {"pol2", T::Caption, nullptr, 0, false, nullptr, "Połącz", "Connect"},
    {"roz2", T::Caption, nullptr, 0, false, nullptr, "Rozłącz", "Disconnect"},
    {"Ustawienia2", T::Caption, nullptr, 0, false, nullptr, "Ustawienia", "Options"},
    {"opcje", T::Caption, nullptr, 0, false, nullptr, "Serwery FTP", "FTP servers"},
    {"pomoc", T::Caption, nullptr, 0, false, nullptr, "Pomoc", "Help"},
    {"zamknij", T::Caption, nullptr, 0, false, nullptr, "Zamknij", "Close"},
    {"Label3", T::Caption, nullptr, 0, false, nullptr, "Nazwa serwera FTP:", "FTP server name:"},
    {"Label2", T::Caption, nullptr, 0, false, nullptr, "Użytkownik/Konto:", "User/Accont:"},
    {"Label1", T::Caption, nullptr, 0, false, nullptr, "Jesteś w katalogu:", "You are in directory::"},
    {"lbl_haslo", T::Caption, nullptr, 0, false, nullptr, "Hasło:", "Password:"},
    {"Panel8", T::Caption, nullptr, 0, false, nullptr, " Lokalny komputer", " Local host"},
    {"Panel5", T::Caption, nullptr, 0, false, nullptr, " Lista serwerów FTP", " FTP server list"},
    {"SpeedButton1", T::Caption, nullptr, 0, false, nullptr, "Szukaj", "Search"},
    {"szukaj_cale", T::Caption, nullptr, 0, false, nullptr, "Szukaj wg całych nazw", "Search by All words"},
    {"ftp_lista", T::Column, nullptr, 0, false, nullptr, "Nazwa serwera", "Host name"},
    {"ftp_lista", T::Column, nullptr, 1, false, nullptr, "Typ logowania", "Login type"},
    {"ftp_lista", T::Column, nullptr, 2, false, nullptr, "Hasło zapisane", "Save password"},
    {"l3", T::Column, nullptr, 0, false, nullptr, "Zasoby serwera FTP", "FTP directory list"},
    {"l3", T::Column, nullptr, 1, false, nullptr, "Atrybuty", "Attribute"},
    // What a screen reader calls the controls that have no label of their own.
    {"katalog", T::Name, nullptr, 0, false, nullptr, "Katalogi lokalne", "Local directories"},
    {"dysk", T::Name, nullptr, 0, false, nullptr, "Dysk", "Drive"},
    {"pliki", T::Name, nullptr, 0, false, nullptr, "Pliki lokalne", "Local files"},
    {"szukaj", T::Name, nullptr, 0, false, nullptr, "Szukaj serwera", "Search server"},
    {"ftp_lista", T::Name, nullptr, 0, false, nullptr, "Lista serwerów FTP", "FTP server list"},
    {"l3", T::Name, nullptr, 0, false, nullptr, "Zasoby serwera FTP", "FTP directory list"},
    {"memo1", T::Name, nullptr, 0, false, nullptr, "Lista logów", "Logs list"},
    {"CButton", T::Name, nullptr, 0, false, nullptr, "Ukryj w zasobniku", "Hide in tray"},
    {"statystyka", T::Hint, nullptr, 0, false, nullptr, "Otwórz stronę WWW / Wyślij e-mail", "Open WWW page / Sent e-mail"},
    // menu_servery
    {"Polacz1", T::MenuItem, "menu_servery", 0, false, "Połącz do serwera FTP", "Połącz do serwera FTP  [F5]", "Connect to FTP server  [F5]"},
    {"nowy2", T::MenuItem, "menu_servery", 0, false, nullptr, "Nowy serwer FTP  [F2]", "New FTP server  [F2]"},
    {"Edycjadanychserwera1", T::MenuItem, "menu_servery", 0, false, "Edycja danych serwera  [F4]", "Edycja danych serwera  [F3]", "Edit server  [F3]"},
    {"Usun1", T::MenuItem, "menu_servery", 0, false, "Usuń dane srwera FTP", "Usuń dane serwera FTP", "Delete FTP server"},
    {"usun_all", T::MenuItem, "menu_servery", 0, false, "Usuń wszystkie serwery z tej karegorii", "Usuń wszystkie serwery z tej kategorii", "Delete All servers on this category"},
    {"usun_all2", T::MenuItem, "menu_servery", 0, false, nullptr, "Usuń wszystkie serwery", "Delete All servers"},
    {"ftp_drukuj", T::MenuItem, "menu_servery", 0, false, "Drukuj", "Drukuj załadowaną listę serwerów", "Print loaded servers list"},
    {"Adresy1", T::MenuItem, "menu_servery", 0, false, nullptr, "Adresy e-mail", "E-mail addresses"},
    {"Adresy_nowy1", T::MenuItem, "Adresy1", 0, false, "Nowy adres e-mail", "Nowy adres", "New address"},
    {"Adresy_edytuj1", T::MenuItem, "Adresy1", 0, false, "Edytuj/Usuń e-mail", "Edytuj/Usuń adres", "Edit/Remove address"},
    {"exp", T::MenuItem, "menu_servery", 0, false, "Eksport/Import danych FTP", "Eksportuj/Importuj dane FTP", "Export/Import FTP data"},
    {"kat1", T::MenuItem, "menu_servery", 0, false, "Kategorie serwerów", "Kategorie", "Caterory"},
    {"Panstwa", T::MenuItem, "kat1", 0, false, nullptr, "Firmy", "Company"},
    {"Miasta", T::MenuItem, "kat1", 0, false, nullptr, "Miasta", "City"},
    {"szkoly", T::MenuItem, "kat1", 0, false, "Szkoly - Uczelnie", "Szkoły - Uczelnie", "Schools - College"},
    {"Programy", T::MenuItem, "kat1", 0, false, nullptr, "Programy", "Programs"},
    {"Muzyka", T::MenuItem, "kat1", 0, false, nullptr, "Muzyka", "Music"},
    {"Ulubione", T::MenuItem, "kat1", 0, false, nullptr, "Ulubione", "Favorite"},
    {"Prywatne", T::MenuItem, "kat1", 0, false, nullptr, "Prywatne", "Private"},
    {"wszystkie_s", T::MenuItem, "kat1", 0, false, nullptr, "Inne", "Other"},
    {"pokaz_wszystkie", T::MenuItem, "kat1", 0, true, nullptr, "Wszystkie serwery", "All servers"},
    // menu_help
    {"pomoc1", T::MenuItem, "menu_help", 0, false, nullptr, "Pomoc  [F1]", "Help  [F1]"},
    {"Licencja", T::MenuItem, "menu_help", 0, false, nullptr, "Licencja", "Licence"},
    {"klawisze", T::MenuItem, "menu_help", 0, false, nullptr, "Skróty klawiszowe", "ShortCut"},
    {"OdwiedstronWWW1", T::MenuItem, "menu_help", 0, false, "Odwiedź stronę WWW ", "Odwiedź stonę WWW", "Go to WWW page"},
    {"Oprogramie1", T::MenuItem, "menu_help", 0, false, "O programie", "O programie...", "About..."},
    // menu_ftp
    {"sciagnij_pl", T::MenuItem, "menu_ftp", 0, false, nullptr, "Ściągnij plik(i)  [F7]", "Dowland file(s)"},
    {"sciagnij_n_s", T::MenuItem, "menu_ftp", 0, false, "Ściągnij plik(i) - Ososbna sesja", "Ściągnij plik(i) - Osobna sesia", "Dowland file(s) - New session"},
    {"usun_pl1", T::MenuItem, "menu_ftp", 0, false, nullptr, "Usuń  [Del]", "Delete  [Del]"},
    {"otworz_katalog", T::MenuItem, "menu_ftp", 0, false, nullptr, "Otwórz katalog", "Open directory"},
    {"nowy_kat1", T::MenuItem, "menu_ftp", 0, false, nullptr, "Nowy katalog  [F9]", "New directory  [F9]"},
    {"Wicej1", T::MenuItem, "menu_ftp", 0, false, nullptr, "Więcej o katalogach", "More about directories"},
    {"otworz_plik_ftp", T::MenuItem, "menu_ftp", 0, false, "Otwórz zaznaczony plik", "Otwórz/Uruchom zaznaczony plik", "Open/Run selected file"},
    {"ftp_wszystkie", T::MenuItem, "menu_ftp", 0, false, nullptr, "Zaznacz wszystkie...", "Select All..."},
    {"ftp_nic", T::MenuItem, "menu_ftp", 0, false, nullptr, "Odznacz wszystkie...", "Unselect All.."},
    {"Bufor", T::MenuItem, "menu_ftp", 0, false, nullptr, "Buforowanie plików", "Buffor files"},
    {"wlacz_bufor", T::MenuItem, "Bufor", 0, false, nullptr, "Włącz buforowanie", "Enabled buffor"},
    {"edycja_bufor", T::MenuItem, "Bufor", 0, false, nullptr, "Edycja buforowanych plików", "Edit buffered files"},
    {"bufor_zaznacz_all", T::MenuItem, "Bufor", 0, false, nullptr, "Dodaj wszystkie pliki do bufora", "Add All files to buffor"},
    {"usun_bufor", T::MenuItem, "Bufor", 0, false, "Usuń zapis buforów", "Czyść listę buforów", "Clear buffor list"},
    {"Odwie1", T::MenuItem, "menu_ftp", 0, false, nullptr, "Odśwież", "Refresh..."},
    {"wlasciwosci", T::MenuItem, "menu_ftp", 0, false, nullptr, "Właściwości pliku", "File properties"},
    // menu_ftp_2
    {"MenuItem1", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Ściągnij plik(i)  [F7]", "Dowland file(s)  [F7]"},
    {"MenuItem2", T::MenuItem, "menu_ftp_2", 0, false, "Ściągnij plik(i) - Ososbna sesja", "Ściągnij lik(i) - Osobna sesja", "Dowland file(s) - New session"},
    {"MenuItem4", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Usuń...", "Delete  [Del]"},
    {"MenuItem6", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Otwórz katalog", "Open directory"},
    {"MenuItem7", T::MenuItem, "menu_ftp_2", 0, false, "Nowy katalog", "Nowy katalog  [F9]", "New directory  [F9]"},
    {"MenuItem8", T::MenuItem, "menu_ftp_2", 0, false, "Więcej o katalogach", "Wiecej o katalogach", "More about directories"},
    {"MenuItem10", T::MenuItem, "menu_ftp_2", 0, false, "Otwórz zaznaczony plik", "Otwórz/Uruchom zaznaczony plik", "Open/Run selected file"},
    {"MenuItem12", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Zaznacz wszystkie...", "Select All..."},
    {"MenuItem13", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Odznacz wszystkie...", "Unselect All..."},
    {"MenuItem15", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Buforowanie plików", "Buffor files"},
    {"MenuItem16", T::MenuItem, "MenuItem15", 0, false, "Włącz buforowanie", "Włącz buforowanie plików", "Enabled buffor files"},
    {"MenuItem17", T::MenuItem, "MenuItem15", 0, false, "Edycja buforowanych plików", "Edycja zabuforowanych plików", "Edit bufforing files"},
    {"MenuItem19", T::MenuItem, "MenuItem15", 0, false, nullptr, "Dodaj wszystkie pliki do bufora", "Add All files to buffor"},
    {"MenuItem21", T::MenuItem, "MenuItem15", 0, false, nullptr, "Usuń zapis buforów", "Remove buffored files"},
    {"MenuItem23", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Odśwież", "Refresh"},
    {"MenuItem25", T::MenuItem, "menu_ftp_2", 0, false, nullptr, "Właściwości pliku", "File properties"},
    // menu_pliki
    {"wyslij_pl", T::MenuItem, "menu_pliki", 0, false, nullptr, "Wyślij na serwer FTP  [F6]", "Sent to FTP  [F6]"},
    {"wyslij_n_sesja", T::MenuItem, "menu_pliki", 0, false, nullptr, "Wyślij na serwer FTP - Osobna sesja", "Sent on The FTP server - New session"},
    {"Usuplik1", T::MenuItem, "menu_pliki", 0, false, nullptr, "Usuń  [Del]", "Delete  [Del]"},
    {"zaznacz1", T::MenuItem, "menu_pliki", 0, false, nullptr, "Zaznacz wszystkie", "Select All files"},
    {"odznacz", T::MenuItem, "menu_pliki", 0, false, nullptr, "Odznacz wszystkie", "Unselect All files"},
    {"odswiez", T::MenuItem, "menu_pliki", 0, false, "Odswież...", "Odśwież", "Refresh..."},
    {"Szukaj_pliku", T::MenuItem, "menu_pliki", 0, false, nullptr, "Szukaj pliku...", "Find file..."},
    {"ran", T::MenuItem, "menu_pliki", 0, false, "Uruchom/Otwórz plik  [F3]", "Otwórz/Uruchom plik  [F4]", "Open/Run file  [F4]"},
    {"pokazuj_pliki", T::MenuItem, "menu_pliki", 0, false, "Pokazuj pliki", "Pokazuj pliki (Atrybuty)", "Show files (Attribute)"},
    {"Pl_normalne", T::MenuItem, "pokazuj_pliki", 0, false, nullptr, "Normalne", "Normal"},
    {"pl_archiwalne", T::MenuItem, "pokazuj_pliki", 0, false, nullptr, "Archiwalne", "Archive"},
    {"pl_system", T::MenuItem, "pokazuj_pliki", 0, false, nullptr, "Systemowe", "System"},
    {"pl_ukryte", T::MenuItem, "pokazuj_pliki", 0, false, nullptr, "Ukryte", "Hidden"},
    {"pl_read", T::MenuItem, "pokazuj_pliki", 0, false, nullptr, "Tylko do odczytu", "Read Only"},
    {"pl_wszystkie", T::MenuItem, "pokazuj_pliki", 0, true, nullptr, "Wszystkie pliki", "All files"},
    {"wlasciwosci2", T::MenuItem, "menu_pliki", 0, false, nullptr, "Właściwości pliku", "File properties"},
    // menu_katalog
    {"kat_wyslij", T::MenuItem, "menu_katalog", 0, false, nullptr, "Wyślij katalog na serwer FTP", "Sent directory on the FTP server"},
    {"kat_usun", T::MenuItem, "menu_katalog", 0, false, nullptr, "Usuń katalog", "Delete directory"},
    {"kat_otworz", T::MenuItem, "menu_katalog", 0, false, nullptr, "Otwórz katalog", "Open directory"},
    {"nowy_kat_lokal", T::MenuItem, "menu_katalog", 0, false, nullptr, "Nowy katalog  [F8]", "New directory  [F8]"},
    {"zmien_katalog", T::MenuItem, "menu_katalog", 0, false, nullptr, "Zmień nazwę katalogu", "Rename directory"},
    {"Odswiez1", T::MenuItem, "menu_katalog", 0, false, nullptr, "Odśwież", "Refresh"},
    {"kat_szukaj", T::MenuItem, "menu_katalog", 0, false, "Szukaj katalogu...", "Szukaj katalogu", "Find directory"},
    // menu_logi
    {"powiekszenie1", T::MenuItem, "menu_logi", 0, false, nullptr, "Pokaż listę logów", "Show logs list"},
    {"logi", T::MenuItem, "menu_logi", 0, false, "Czyść listę logów", "Czyść logi", "Clear logs"},
    // Menu_tray
    {"pokaz_okno", T::MenuItem, "Menu_tray", 0, false, nullptr, "Pokaż główne okno", "Show head window"},
    {"Oprogramie2", T::MenuItem, "Menu_tray", 0, true, nullptr, "O programie", "About..."},
    {"Pomoc2", T::MenuItem, "Menu_tray", 0, false, nullptr, "Pomoc", "Help  [F1]"},
    {"mail_www", T::MenuItem, "Menu_tray", 0, true, "Otwórz WWW / Wyślij e-mail", "Otwórz stronę WWW / Wyślij e-mail", "Open WWW page / Sent e-mail"},
    {"Tray_zamknij", T::MenuItem, "Menu_tray", 0, true, nullptr, "Zamknij program", "Close program"},
};

// These names are the `parent` values of the top-level menu rows, in the order the popups are
// created. A menu missing from this list gets no popup, even though its rows stay in the table.
const std::vector<const char*> kMenus = {"menu_servery", "menu_help", "menu_ftp", "menu_ftp_2",
                                         "menu_pliki", "menu_katalog", "menu_logi", "Menu_tray"};

// Looks up the control anew on each call through findChild, which searches all descendants. Window
// rows ignore the name and retitle `window` itself.
void setText(QWidget* window, const TextEntry& e, const QString& text) {
  const QString name = QString::fromLatin1(e.name);
  switch (e.target) {
    case T::Window:
      window->setWindowTitle(text);
      return;
    case T::MenuItem:
      // Menu items are QActions, so they are searched separately from widgets. An action found
      // anywhere under the window, including inside a popup parented to it, gets the text.
      if (auto* a = window->findChild<QAction*>(name)) a->setText(text);
      return;
    case T::Column:
      // A QTreeWidget is tried first because it has a header item. Any other QTreeView takes the
      // column title through its model's horizontal header data instead.
      if (auto* tree = window->findChild<QTreeWidget*>(name)) {
        // For "ftp_lista", the rows with columns 0, 1 and 2 set the three header sections one by
        // one, each with the index taken from e.column.
        if (QTreeWidgetItem* header = tree->headerItem()) header->setText(e.column, text);
      } else if (auto* view = window->findChild<QTreeView*>(name)) {
        view->model()->setHeaderData(e.column, Qt::Horizontal, text, Qt::DisplayRole);
      }
      return;
    case T::Hint:
      if (auto* w = window->findChild<QWidget*>(name)) w->setToolTip(text);
      return;
    case T::Name:
      if (auto* w = window->findChild<QWidget*>(name)) w->setAccessibleName(text);
      return;
    // Captions fall out of the switch and are resolved by widget type below.
    case T::Caption:
      break;
  }
  // qobject_cast returns nullptr for a null pointer, so a missing name falls through all three
  // branches and changes nothing. Any widget that is not a button, a label or a TPanel is left
  // unchanged as well.
  QWidget* w = window->findChild<QWidget*>(name);
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(text);
  else if (auto* p = qobject_cast<TPanel*>(w))
    p->setCaption(text);
}

// Swallows every tooltip while the hint switch is off.
class HintFilter : public QObject {
 public:
  bool on = true;
  // The watched object is ignored, so once installed on the application, the filter drops the
  // tooltip of every widget while `on` is false. Returning false lets every other event, and every
  // tooltip while `on` is true, go on as usual.
  bool eventFilter(QObject*, QEvent* e) override { return !on && e->type() == QEvent::ToolTip; }
};

// The filter is made once, on the first call, by a function-local static. It is parented to and
// installed on the application only if a QApplication exists at that moment. So the first call
// must come after the application is created for the switch to have any effect.
HintFilter* hintFilter() {
  static HintFilter* filter = [] {
    auto* f = new HintFilter;
    if (qApp) {
      f->setParent(qApp);
      qApp->installEventFilter(f);
    }
    return f;
  }();
  return filter;
}

}  // namespace

// The strings hold Polish letters as UTF-8 literals, so they are decoded with fromUtf8. A row
// without a design text shows its Polish text in the design set. For example, "nowy2" gives "Nowy
// serwer FTP  [F2]", while "Polacz1" gives its own design caption, "Połącz do serwera FTP",
// without the key hint.
QString TextEntry::text(TextSet set) const {
  switch (set) {
    case TextSet::Design: return QString::fromUtf8(design ? design : polish);
    case TextSet::Polish: return QString::fromUtf8(polish);
    case TextSet::English: break;
  }
  return QString::fromUtf8(english);
}

// The table itself is returned by reference. It is built once at static initialization and never
// changes.
const std::vector<TextEntry>& mainWindowTexts() { return kTexts; }

const std::vector<const char*>& mainWindowMenus() { return kMenus; }

// A linear search by exact name and column, where the first matching row wins.
// findText("ftp_lista") returns the column-0 header row, because it comes before the Name row of
// the same name and column. `name` must not be null, since strcmp is called on it.
const TextEntry* findText(const char* name, int column) {
  for (const TextEntry& e : kTexts)
    if (std::strcmp(e.name, name) == 0 && e.column == column) return &e;
  return nullptr;
}

// Rows are applied in table order. A row whose control does not exist in `window` costs one failed
// lookup and is otherwise ignored.
void applyTexts(QWidget* window, TextSet set) {
  for (const TextEntry& e : kTexts) setText(window, e, e.text(set));
}

// The design set returns a fixed text without a date. The other sets read today's date at each
// call, formatted by the system locale's short format. So the panel shows the day of the last
// call, not the current day, unless it is called again.
QString datePanelText(TextSet set) {
  if (set == TextSet::Design) return QStringLiteral("Data:");
  const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  return (set == TextSet::Polish ? QStringLiteral("Data: [") : QStringLiteral("Date: [")) + date +
         QStringLiteral("]");
}

// Only the flag changes. The filter stays installed, and the first call also creates and installs
// it as described above.
void setShowHints(bool on) { hintFilter()->on = on; }

bool showHints() { return hintFilter()->on; }
