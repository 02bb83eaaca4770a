#pragma once
// How the real boxes are made up: buttons, icon, title, default and escape answers. Kept apart
// from showing them so that tests can check the make-up without a modal loop.
#include <QInputDialog>
#include <QMessageBox>
#include <QString>
#include <memory>

#include "Dialogs.h"

namespace plat {

// Title of a message dialog of the given type ("Warning", "Error", ...); a custom one bears
// the application's name.
QString dlgTitle(DlgType type);

// A message box for MB_* flags. Each button carries the MbResult it returns.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text,
                                            const QString& title, int flags);
// A message dialog for a DlgButtons set. Each button carries the ModalResult it returns.
std::unique_ptr<QMessageBox> makeMessageDlg(QWidget* owner, const QString& text, DlgType type,
                                            int buttons);
// A one-line input box whose width leaves its whole title to the title bar.
std::unique_ptr<QInputDialog> makeInputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                           const QString& value);
// The answer of a made-up box after it closed: the clicked button's, else the escape button's.
int boxResult(const QMessageBox& box);

}  // namespace plat
