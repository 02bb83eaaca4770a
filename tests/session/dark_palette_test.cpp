// Under a dark desktop palette every text of the windows still reads at 4.5:1 or better: where a
// window fixes a text colour it fixes the background under it too, and the desktop's own pairs
// stay together.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <optional>

#include "Colors.h"
#include "Controls.h"
#include "Progress.h"
#include "ResumeNotice.h"
#include "ShellFixture.h"

namespace {

// Active and Inactive get the same dark colours while Disabled keeps its defaults. The checks read
// only Active colours and skip disabled widgets.
QPalette darkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), text(220, 220, 220), base(35, 35, 35);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Button, window);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::ToolTipBase, QColor(60, 60, 60));
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::Light, QColor(90, 90, 90));
    p.setColor(g, QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(g, QPalette::Mid, QColor(40, 40, 40));
    p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
    p.setColor(g, QPalette::Shadow, Qt::black);
    p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  return p;
}

// What is painted under `w`: the window colour of the nearest widget that fills its background.
QColor paintedUnder(const QWidget* w) {
  // Walks from w up through its parents. The first one that fills its background, or is a window,
  // decides, since a widget without autofill shows whatever is painted beneath it.
  for (const QWidget* at = w; at; at = at->parentWidget())
    if (at->autoFillBackground() || at->isWindow()) return at->palette().color(QPalette::Active, QPalette::Window);
  return w->palette().color(QPalette::Active, QPalette::Window);
}

// A text colour and the colour it is drawn on, as handed to contrastRatio.
struct Pair {
  QColor text, background;
};

// The text colour of a visible, enabled control with a text, and what it stands on.
std::optional<Pair> textOn(QWidget* w) {
  // Polishes first so that style sheets have set the palette that is read below.
  w->ensurePolished();
  const QPalette pal = w->palette();
  const auto role = [&pal](QPalette::ColorRole r) { return pal.color(QPalette::Active, r); };
  // The order of the casts matters: check boxes, radio buttons and tool buttons are all
  // QAbstractButtons, so the general button case must come after them. Labels with blank text are
  // skipped.
  if (auto* l = qobject_cast<QLabel*>(w))
    return l->text().trimmed().isEmpty() ? std::nullopt : std::optional<Pair>({role(QPalette::WindowText), paintedUnder(w)});
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
    return Pair{role(QPalette::WindowText), paintedUnder(w)};
  // An auto-raised tool button draws no panel of its own at rest, so its text stands on what is
  // under it. Otherwise it stands on the Button colour.
  if (auto* b = qobject_cast<QToolButton*>(w))
    return b->text().isEmpty() ? std::nullopt
                               : std::optional<Pair>({role(QPalette::ButtonText), b->autoRaise() ? paintedUnder(w)
                                                                                                  : role(QPalette::Button)});
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    return b->text().isEmpty() ? std::nullopt : std::optional<Pair>({role(QPalette::ButtonText), role(QPalette::Button)});
  // Edits and item views draw their text on Base, not on the window colour.
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w))
    return Pair{role(QPalette::Text), role(QPalette::Base)};
  if (qobject_cast<TStatusBar*>(w)) return Pair{role(QPalette::WindowText), paintedUnder(w)};
  if (auto* p = qobject_cast<TPanel*>(w))
    return p->caption().isEmpty() ? std::nullopt : std::optional<Pair>({role(QPalette::WindowText), paintedUnder(w)});
  // Any other widget has no text to check.
  return std::nullopt;
}

// Checks every visible, enabled widget whose window is root. Widgets inside other top-level
// windows are left to the call for their own window.
void expectReadable(QWidget* root) {
  SCOPED_TRACE(root->objectName().toStdString());
  int checked = 0;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    if (!w->isVisible() || !w->isEnabled() || (w != root && w->window() != root)) continue;
    const std::optional<Pair> pair = textOn(w);
    if (!pair) continue;
    ++checked;
    EXPECT_GE(contrastRatio(pair->text, pair->background), 4.5)
        << w->metaObject()->className() << " " << w->objectName().toStdString() << ": " << pair->text.name().toStdString()
        << " on " << pair->background.name().toStdString();
  }
  // At least one pair must be checked, so a window with nothing visible cannot pass by default.
  EXPECT_GT(checked, 0);
}

class DarkPalette : public ShellTest {
 protected:
  // The dark palette goes in after the shell setup and the saved palette comes back before its
  // teardown, so later tests start with the palette they expect.
  void SetUp() override {
    ShellTest::SetUp();
    before_ = QApplication::palette();
    QApplication::setPalette(darkPalette());
  }
  void TearDown() override {
    QApplication::setPalette(before_);
    ShellTest::TearDown();
  }
  QPalette before_;
};

// Black on white is the top of the scale and equal colours its bottom. A navy text on the dark
// window colour falls far short of 4.5.
TEST_F(DarkPalette, ContrastRatioOfKnownPairs) {
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0, 0, 128), QColor(53, 53, 53)), 1.4, 0.1);
}

TEST_F(DarkPalette, MainProgressAndNoticeWindowsKeepTheirTextsReadable) {
  // Runs for both values of the language slot.
  for (bool polish : {true, false}) {
    auto s = polishSettings();
    s[4] = polish ? 1 : 0;
    writeSettings(s);
    auto form = makeForm();
    // A fixed size and show() let layout run, so the widgets count as visible for the check.
    form->resize(1056, 800);
    form->show();
    QCoreApplication::processEvents();
    expectReadable(form.get());

    // The progress window is shown as for a batch, with a long message in komunikat. The notice
    // window is shown plainly and hidden again afterwards.
    auto* progress = new TForm13(form.get());
    progress->ShowForBatch();
    progress->komunikat->setText(QStringLiteral("Ściąganie plików. Proszę Czekać..."));
    QCoreApplication::processEvents();
    expectReadable(progress);
    progress->Close();

    auto* notice = new TForm20(form.get());
    notice->show();
    QCoreApplication::processEvents();
    expectReadable(notice);
    notice->hide();
  }
}

// The settings' colours pair a system colour with one of their own: a desktop colour that would
// leave the fixed one unreadable gives way to the design's.
TEST_F(DarkPalette, SettingsColoursStayReadable) {
  QLineEdit edit;
  // The fixed black text goes with the design's info background. The pair must reach 4.5 and the
  // text must stay black.
  applyControlColours(&edit, kInfoBackgroundColour, kBlackColour);
  EXPECT_GE(contrastRatio(edit.palette().color(QPalette::Text), edit.palette().color(QPalette::Base)), 4.5);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
  // Two colours of their own stay as they are, readable or not.
  applyControlColours(&edit, 0, 0);
  // With 0 for both colours, Base and Text are both black; no readability adjustment is made.
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
}

}  // namespace
