#pragma once
// Controls are made named: the objectName is the control's own name, by which tests and the
// caption tables find it.
#include <QString>

namespace plat {

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace plat
