#pragma once
// The language of what Qt and this layer supply on their own: the standard buttons (Yes, No,
// OK, Cancel), the titles of the message dialogs and the save, print and font dialogs. Polish
// comes from Qt's own translations (qtbase_pl from Qt's translations folder); English is Qt's
// built-in language.
namespace plat {

// Polish for true, English otherwise. False when the Polish translations are not installed (the
// standard dialogs then stay English).
bool setUiLanguagePolish(bool polish);
bool uiLanguagePolish();

}  // namespace plat
