#include "Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QPointer>
#include <QUrl>

namespace plat {
namespace {

class RealSound : public ISound {
 public:
  void play(const QString& wavPath) override {
    if (QMediaDevices::audioOutputs().isEmpty()) return;  // no device: stay silent
    // Owned by the application, so it goes before the audio backend does.
    if (!effect_) effect_ = new QSoundEffect(QCoreApplication::instance());
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(wavPath));
    effect_->play();
  }
  void beep() override { QApplication::beep(); }

 private:
  QPointer<QSoundEffect> effect_;
};

ISound*& installed() {
  static ISound* s = nullptr;
  return s;
}

}  // namespace

ISound& sound() {
  static RealSound real;
  return installed() ? *installed() : real;
}

void setSound(ISound* s) { installed() = s; }

}  // namespace plat
