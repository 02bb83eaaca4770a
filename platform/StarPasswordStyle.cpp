/*
 * Wraps the application style in a QProxyStyle that changes only the password-character hint,
 * which becomes '*'.
 */
#include "StarPasswordStyle.h"

#include <QApplication>
#include <QProxyStyle>

namespace plat {
namespace {

class StarPasswordStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void installStarPasswordStyle() {
  // Nothing happens outside a widget application. When the current style is already this proxy, it
  // is left alone, so repeated calls never stack proxies.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (dynamic_cast<StarPasswordStyle*>(QApplication::style())) return;
  QApplication::setStyle(new StarPasswordStyle);
}

}  // namespace plat
