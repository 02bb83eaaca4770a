#include "StartDialogs.h"

#include "AdHocConnect.h"
#include "CaseDialog.h"
#include "CommandDialog.h"
#include "ExportImport.h"
#include "FolderPicker.h"
#include "Form1.h"
#include "ListingViewer.h"
#include "LocalProperties.h"
#include "Powiekszenie.h"
#include "Progress.h"
#include "QueueEditor.h"
#include "RemoteProperties.h"
#include "ResumeNotice.h"
#include "ServerEntryDialogs.h"
#include "SettingsDialog.h"
#include "UrlMailDialog.h"

void createStartDialogs(QWidget* owner) {
  new TForm4(owner);
  Powiekszenie = new TPowiekszenie(owner);
  QObject::connect(Powiekszenie, &QObject::destroyed, [] { Powiekszenie = nullptr; });
  if (Form1) {
    Powiekszenie->log = Form1->memo1;
    Powiekszenie->context = [] { return Form1 ? Form1->logViewerContext() : LogViewerContext{}; };
  }
  new TForm6(owner);
  new TUstawienia(owner);
  new TForm8(owner);
  new TForm9(owner);
  new TForm10(owner);
  new TForm11(owner);
  new TForm12(owner);
  new TForm13(owner);
  new TForm15(owner);
  new TForm16(owner);
  new TForm17(owner);
  new TForm20(owner);
  new TForm21(owner);
  new TFormy(owner);
}
