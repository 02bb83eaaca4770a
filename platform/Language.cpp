/*
 * Switches Qt's own strings between English and Polish by installing or removing one translator
 * loaded from Qt's translations folder. It remembers the choice for this layer's dialog titles.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace plat {
namespace {

std::unique_ptr<QTranslator>& translator() {
  static std::unique_ptr<QTranslator> t;
  return t;
}
bool polishNow = false;

}  // namespace

bool setUiLanguagePolish(bool polish) {
  // Recorded even when loading fails, so the titles turn Polish while the standard buttons stay
  // English.
  polishNow = polish;
  std::unique_ptr<QTranslator>& t = translator();
  if (!polish) {
    if (t) QCoreApplication::removeTranslator(t.get());
    t.reset();
    return true;
  }
  if (t) return true;
  auto loaded = std::make_unique<QTranslator>();
  if (!loaded->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(loaded.get());
  t = std::move(loaded);
  return true;
}

bool uiLanguagePolish() { return polishNow; }

}  // namespace plat
