#pragma once
// Progress gauge over a 64-bit range, drawn by a QProgressBar scaled to its int range.
#include <QProgressBar>
#include <cstdint>

class TGauge : public QProgressBar {
  Q_OBJECT
 public:
  explicit TGauge(QWidget* parent = nullptr);

  std::int64_t Min() const { return min_; }
  std::int64_t Max() const { return max_; }
  std::int64_t Position() const { return position_; }
  // A maximum below the minimum is refused (the gauge keeps its range).
  void setMax(std::int64_t max);
  // Kept within the range.
  void setPosition(std::int64_t position);
  // Busy: the bar shows that work goes on without telling how far; range and position are kept.
  void setBusy(bool on);
  bool busy() const { return busy_; }
  // How far the bar stands, 0 to 100.
  int percent() const;

 private:
  void draw();

  std::int64_t min_ = 0;
  std::int64_t max_ = 100;
  std::int64_t position_ = 0;
  bool busy_ = false;
};
