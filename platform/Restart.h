#pragma once
// Starting a new instance of the running program (the restart after new settings). The real
// one starts the program's own executable by its absolute path, without arguments, and does
// not wait for it; tests install a double that records the call.
#include <QString>

namespace plat {

class IRestart {
 public:
  virtual ~IRestart() = default;
  // True when the new process really started; otherwise false and *error says why.
  virtual bool startNewInstance(QString* error) = 0;
};

IRestart& restart();
void setRestart(IRestart* r);  // nullptr restores the real one

}  // namespace plat
