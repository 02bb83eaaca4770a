#include "Gauge.h"

#include <algorithm>

namespace {
constexpr int kSteps = 10000;
}

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, kSteps);
  setTextVisible(false);
  draw();
}

void TGauge::setMax(std::int64_t max) {
  if (max < min_) return;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  draw();
}

void TGauge::setPosition(std::int64_t position) {
  position_ = std::clamp(position, min_, max_);
  draw();
}

void TGauge::setBusy(bool on) {
  if (busy_ == on) return;
  busy_ = on;
  setRange(0, on ? 0 : kSteps);
  draw();
}

void TGauge::draw() {
  if (busy_) return;
  const std::int64_t span = max_ - min_;
  const int step = span <= 0 ? 0 : int(double(position_ - min_) / double(span) * kSteps);
  if (value() != step) setValue(step);
}
