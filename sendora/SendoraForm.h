#pragma once
// Sendora's window: carries out the one batch that Orbeline handed over in ftp_n_s.dat, on a
// connection of its own, then ends the program.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "IdFTP.h"
#include "IdLogDebug.h"
#include "WorkMeter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TGauge;

class TForm1 : public QWidget, private orb::WorkDisplay {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QLabel* komunikat;
  TGauge* pasek;
  QLabel* licznik;
  QLabel* komunikat2;
  QLabel* lbl_ilosc;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button1;
  // Hidden: what the hand-off file said.
  QLineEdit* server;
  QLineEdit* haslo;
  QLineEdit* konto;
  QLineEdit* port2;
  QLineEdit* katalog;
  QLineEdit* katalog_ftp;
  QCheckBox* pasywny;
  QListWidget* ListBox1;

  std::unique_ptr<TIdLogDebug> IdLogDebug1;  // never activated: Sendora keeps no trace
  std::unique_ptr<TIdFTP> FTP2;

  // ---- Fields
  int SessionMode = 0;  // 0 download, 1 upload; any other value transfers nothing
  QByteArray RemoteDirectory;
  std::int64_t ExpectedSize = 0;
  std::int64_t TransferStart = 0;  // monotonic milliseconds (plat::clock)
  std::int64_t CopiedSoFarKB = 0;
  // Labels and gauge follow the work events at most this often.
  static constexpr std::int64_t kRefreshMs = orb::WorkMeter::kRefreshMs;

  void FormCreate();
  // The start: runs once, posted from the first show.
  void FormActivate();
  // Reads the claimed hand-off file into the controls; false (after the standard error box)
  // when it cannot be read.
  bool Odczyt_danych(const QString& path);
  void Filtruj(const QByteArray& spec);
  void Button1Click();
  void ChageDir(const QByteArray& dir);
  void Button2Click();
  void Button3Click();
  void FTP2WorkBegin(TIdComponent* sender, TWorkMode mode, std::int64_t workCountMax);
  void FTP2Work(TIdComponent* sender, TWorkMode mode, std::int64_t workCount);
  void FTP2WorkEnd(TIdComponent* sender, TWorkMode mode);
  void FormCloseQuery(bool& CanClose);
  void FormClose();

  // The entries as the file gave them (local paths or server names), in file order.
  const QList<QByteArray>& entries() const { return entries_; }
  bool started() const { return started_; }
  // The start has run to its end (connected, or failed and said so).
  bool activated() const { return activated_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void endProgram();
  void connectionFailed();
  void downloadBatch();
  void uploadBatch();
  // The figures of the running transfer.
  void showSpeed(TWorkMode mode, double kbPerSecond) override;
  void pump(std::int64_t now, bool mayPump) override;
  void showCount(TWorkMode mode, std::int64_t workCount) override;
  void removeClaimedFile();

  QString claimed_;  // this process's copy of the hand-off file
  QByteArray host_;
  QByteArray user_;
  QByteArray katalog_;     // bytes of katalog: upload the remote directory, download the local folder
  QByteArray katalogFtp_;  // bytes of katalog_ftp: download the remote directory ending in "/"
  QList<QByteArray> entries_;
  bool passwordOpened_ = true;
  bool localFolderAbsolute_ = false;
  bool started_ = false;
  bool activated_ = false;
  bool connecting_ = false;
  bool batchRunning_ = false;
  bool closing_ = false;  // the window was closed during the batch: it stops, then the program ends
  orb::WorkMeter meter_;
};
