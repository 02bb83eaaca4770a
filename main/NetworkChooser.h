#pragma once
// The network folder chooser: a tree of the network neighbourhood (the root "Sieć", one node
// per mounted share in UNC form, subfolders read when a node opens) whose chosen share folder
// becomes the shown folder of the local panel. Its texts are Polish in both languages.
#include <QDialog>
#include <QList>

#include "Shares.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrm_siec : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrm_siec(QWidget* owner = nullptr);

  QLabel* Label3;
  QLabel* Label2;
  QTreeWidget* cmb_siec;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* OK;
  QPushButton* Anuluj;

  void FormActivate();
  // The selected node's path into Edit1 (empty with none selected).
  void cmb_siecClick();
  void OKClick();
  void AnulujClick();
  void FormKeyDown(QKeyEvent* e);

  // The path a node stands for.
  static QString nodePath(const QTreeWidgetItem* item);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void readSubfolders(QTreeWidgetItem* item);

  QList<plat::NetworkShare> shares_;
};
