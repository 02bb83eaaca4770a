/*
 * Maps a 64-bit range onto a QProgressBar fixed at 0 to 10000 steps, recomputing the step in draw
 * after every range, position or busy change. Busy mode sets the bar's range to 0..0, Qt's
 * indeterminate form, and percent then reports 0. An accessibility factory, installed once by the
 * first gauge, gives screen readers the percentage and announces each change of whole percent.
 */
#include "Gauge.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {
// Steps of the bar; 100 steps make one percent.
constexpr int kSteps = 10000;

// A screen reader hears the gauge as a percentage, not as the bar's internal steps.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeAccessible(TGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                            : QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    // A busy gauge has no value text, since its progress is unknown.
    if (t == QAccessible::Value) return gauge()->busy() ? QString() : QString::number(gauge()->percent()) + QLatin1Char('%');
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return gauge()->percent(); }
  // Read-only for assistive tools: a set request is ignored.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  TGauge* gauge() const { return static_cast<TGauge*>(widget()); }
};

QAccessibleInterface* gaugeAccessible(const QString&, QObject* object) {
  if (auto* gauge = qobject_cast<TGauge*>(object)) return new GaugeAccessible(gauge);
  return nullptr;
}

}  // namespace

TGauge::TGauge(QWidget* parent) : QProgressBar(parent) {
  static const bool installed = (QAccessible::installFactory(gaugeAccessible), true);
  (void)installed;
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
  // With min 0, max 1000 and position 250, this gives 0.25 × 10000 = 2500 steps, 25 percent; an
  // empty span (max equal to min) gives 0.
  const int step = span <= 0 ? 0 : int(double(position_ - min_) / double(span) * kSteps);
  // Unchanged steps skip both the repaint and the accessibility event.
  if (value() == step) return;
  const int before = percent();
  // The bar would repaint at once at either end of its range (every small file twice); it is
  // painted with the next events instead, like any other control.
  const bool deferPaint = updatesEnabled();
  if (deferPaint) setUpdatesEnabled(false);
  setValue(step);
  if (deferPaint) setUpdatesEnabled(true);
  // Only a change in whole percent is announced; moving from 2500 to 2599 steps stays at 25 and
  // sends nothing.
  if (QAccessible::isActive() && percent() != before) {
    QAccessibleValueChangeEvent changed(this, percent());
    QAccessible::updateAccessibility(&changed);
  }
}

int TGauge::percent() const { return busy_ ? 0 : value() / (kSteps / 100); }
