#pragma once
// The end signal behind a seam: a sound file, or the system beep. Tests record the calls.
#include <QString>

namespace plat {

class ISound {
 public:
  virtual ~ISound() = default;
  // Starts playing a WAV file and returns at once; silent when there is no audio output.
  virtual void play(const QString& wavPath) = 0;
  virtual void beep() = 0;
};

ISound& sound();
void setSound(ISound* s);  // nullptr restores the real sound

}  // namespace plat
