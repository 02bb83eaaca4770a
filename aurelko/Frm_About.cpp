#include "Frm_About.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include "AccessibleNames.h"
#include "App.h"
#include "FocusFrame.h"
#include "Named.h"
#include "Shell.h"
#include "WindowDrag.h"

namespace aurelko {
namespace {

const QColor kAqua(0, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

using plat::named;

QFrame* panel(QWidget* parent, const char* name, const QRect& at, const QColor& colour) {
  auto* p = named(new QFrame(parent), name);
  p->setGeometry(at);
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, colour);
  p->setPalette(pal);
  p->setAutoFillBackground(true);
  return p;
}

void setColour(QLabel* l, const QColor& c) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, c);
  l->setPalette(pal);
}

// A line of the about text: plain, and no obstacle to a drag of the content panel.
QLabel* text(QWidget* parent, const QString& caption, int y, bool bold = false,
             Qt::Alignment align = Qt::AlignLeft) {
  auto* l = new QLabel(caption, parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(12, y, 444, 16);
  l->setAlignment(align | Qt::AlignVCenter);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

QLabel* link(QWidget* parent, const char* name, const QString& caption, const QString& hint, int y) {
  auto* l = named(new QLabel(caption, parent), name);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(10, y, 214, 16);
  QFont f = l->font();
  f.setUnderline(true);
  l->setFont(f);
  l->setCursor(Qt::PointingHandCursor);
  l->setToolTip(hint);
  l->setMouseTracking(true);
  setColour(l, kBlue);
  return l;
}

// What a screen reader calls the parts that show no text of their own.
const plat::AccessibleText kNames[] = {
    {"Zamknij", "Zamknij", "Zamknij"},
    {"Image1", "Linia ozdobna", "Linia ozdobna"},
};

// The borderless window is read as a window, not as an anonymous filler around its texts.
QAccessibleInterface* windowAccessible(const QString&, QObject* object) {
  if (auto* form = qobject_cast<TForm1*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("O autorze"));
  setFixedSize(485, 381);

  // In the window's order: the shadows first, the panels over them.
  Panel2_S = panel(this, "Panel2_S", QRect(448, 12, 30, 24), kAqua);
  Panel1_S = panel(this, "Panel1_S", QRect(11, 61, 470, 316), kAqua);
  Panel4_S = panel(this, "Panel4_S", QRect(13, 12, 428, 24), kAqua);
  Panel1 = panel(this, "Panel1", QRect(5, 55, 468, 314), Qt::white);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setMouseTracking(true);
  Panel4 = panel(this, "Panel4", QRect(1, 7, 432, 26), palette().color(QPalette::Window));
  Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2 = panel(this, "Panel2", QRect(446, 8, 25, 22), palette().color(QPalette::Window));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);

  Panel3 = named(new QLabel(QStringLiteral("O autorze"), Panel4), "Panel3");
  Panel3->setIndent(4);
  Panel3->setGeometry(2, 2, 428, 22);
  Panel3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  {
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    Panel3->setPalette(pal);
    Panel3->setAutoFillBackground(true);
    QFont f = Panel3->font();
    f.setBold(true);
    Panel3->setFont(f);
  }

  Zamknij = named(new QToolButton(Panel2), "Zamknij");
  Zamknij->setGeometry(2, 2, 21, 18);
  Zamknij->setText(QStringLiteral("X"));
  Zamknij->setToolTip(QStringLiteral("Zamknij"));
  Zamknij->setAutoRaise(true);
  {
    QFont f = Zamknij->font();
    f.setBold(true);
    Zamknij->setFont(f);
    QPalette pal = Zamknij->palette();
    pal.setColor(QPalette::ButtonText, kBlue);
    Zamknij->setPalette(pal);
  }

  PopupMenu1 = named(new QMenu(this), "PopupMenu1");
  Zamknij1 = PopupMenu1->addAction(QStringLiteral("Zamknij"));
  Zamknij1->setObjectName(QStringLiteral("Zamknij1"));
  Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Panel1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(Panel1->mapToGlobal(pos)); });

  // The about text (placeholders).
  text(Panel1, QStringLiteral("Przykładowy Autor"), 8, true);
  text(Panel1, QStringLiteral("Wykształcenie: informatyka, studia magisterskie"), 30);
  text(Panel1, QStringLiteral("Specjalność: systemy rozproszone i sieci komputerowe"), 46);
  text(Panel1, QStringLiteral("Dodatkowo: kursy programowania aplikacji okienkowych"), 62);
  Bevel1 = named(new QFrame(Panel1), "Bevel1");
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(12, 82, 444, 4);
  Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
  text(Panel1, QStringLiteral("Zajmuje się: programami sieciowymi i narzędziowymi"), 92);
  text(Panel1, QStringLiteral("Narzędzia: C++, biblioteki okienkowe, bazy danych"), 108);
  text(Panel1, QStringLiteral("Rodzaje programów: klienci FTP, programy użytkowe"), 124);
  text(Panel1, QStringLiteral("Miejsce zamieszkania: Przykładowo"), 144);
  text(Panel1, QStringLiteral("Adres: ul. Przykładowa 1, 00-000 Przykładowo"), 160);

  GroupBox2 = named(new QGroupBox(QStringLiteral("Telefon"), Panel1), "GroupBox2");
  GroupBox2->setGeometry(12, 182, 200, 48);
  GroupBox2->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* phone = new QLabel(QStringLiteral("+48 00 000 00 00"), GroupBox2);
  phone->setGeometry(10, 22, 180, 16);

  GroupBox1 = named(new QGroupBox(QStringLiteral("Adresy e-mail"), Panel1), "GroupBox1");
  GroupBox1->setGeometry(222, 182, 234, 78);
  GroupBox1->setMouseTracking(true);
  Label6 = link(GroupBox1, "Label6", QString::fromLatin1(kAuthorMail), QStringLiteral("Napisz do autora"), 18);
  Label7 = link(GroupBox1, "Label7", QString::fromLatin1(kSecondMail), QStringLiteral("Strona autora"), 36);
  Label14 = link(GroupBox1, "Label14", QStringLiteral("Odwiedź stronę WWW"), QStringLiteral("Strona autora"), 54);

  text(Panel1, QStringLiteral("Dziękuję za korzystanie z moich programów!"), 266, true, Qt::AlignHCenter);
  Image1 = named(new QLabel(Panel1), "Image1");
  {
    QPixmap pix(444, 20);
    QPainter p(&pix);
    QLinearGradient band(0, 0, pix.width(), 0);
    band.setColorAt(0, kAqua);
    band.setColorAt(1, QColor(0, 0, 128));
    p.fillRect(pix.rect(), band);
    p.end();
    Image1->setPixmap(pix);
    Image1->setScaledContents(true);
    Image1->setGeometry(12, 286, 444, 20);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  static const bool readAsWindow = (QAccessible::installFactory(windowAccessible), true);
  (void)readAsWindow;
  plat::setAccessibleNames(this, kNames, false);
  // The links take the focus by Tab, show it, and answer Enter and Space as a click.
  for (QLabel* l : {Label6, Label7, Label14}) {
    l->setFocusPolicy(Qt::StrongFocus);
    plat::showFocusFrame(l);
  }
  plat::showFocusFrame(Zamknij);
  setTabOrder(Label6, Label7);
  setTabOrder(Label7, Label14);
  setTabOrder(Label14, Zamknij);

  for (QObject* o : std::initializer_list<QObject*>{Panel3, Panel1, GroupBox1, Label6, Label7, Label14})
    o->installEventFilter(this);
  connect(Zamknij, &QToolButton::clicked, this, &TForm1::ZamknijClick);
  connect(Zamknij1, &QAction::triggered, this, &TForm1::Zamknij1Click);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QRegion TForm1::BuildWindowRegion() const {
  // The mask is given in client coordinates; for this borderless window they are the window's.
  const int b = (frameGeometry().width() - width()) / 2;
  const int t = frameGeometry().height() - height() - b;
  QRegion region;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(this)) continue;
    region += QRect(b + w->x(), t + w->y(), w->width(), w->height());
  }
  return region.translated(-b, -t);
}

void TForm1::FormActivate() {
  setMask(BuildWindowRegion());
  update();
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormActivate();
}

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

// ---- Dragging

void TForm1::dragWindow(Qt::MouseButton button, const QPoint& globalPos) {
  if (button == Qt::LeftButton) plat::startDrag(this, globalPos);
}

void TForm1::Panel3MouseDown(Qt::MouseButton button, const QPoint& globalPos) { dragWindow(button, globalPos); }

void TForm1::Panel1MouseDown(Qt::MouseButton button, const QPoint& globalPos) { dragWindow(button, globalPos); }

// ---- Links

void TForm1::highlight(QLabel* link) {
  for (QLabel* l : {Label6, Label7, Label14}) setColour(l, l == link ? kRed : kBlue);
}

void TForm1::Label6MouseMove() { highlight(Label6); }
void TForm1::Label7MouseMove() { highlight(Label7); }
void TForm1::Label14MouseMove() { highlight(Label14); }
void TForm1::Panel1MouseMove() { highlight(nullptr); }
void TForm1::GroupBox1MouseMove() { highlight(nullptr); }

void TForm1::Label6Click() {
  highlight(Label6);
  plat::shell().openDocument(QStringLiteral("mailto:") + QString::fromLatin1(kAuthorMail), QString());
}

void TForm1::Label7Click() {
  // Both the second address and the web link open the web page.
  plat::shell().openDocument(QString::fromLatin1(kWebPage), QString());
}

void TForm1::ZamknijClick() { plat::terminate(); }

void TForm1::Zamknij1Click() { plat::terminate(); }

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (type == QEvent::KeyPress && (watched == Label6 || watched == Label7 || watched == Label14)) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      if (watched == Label6) {
        Label6Click();
      } else {
        highlight(static_cast<QLabel*>(watched));
        Label7Click();
      }
      return true;
    }
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return QWidget::eventFilter(watched, e);
  auto* mouse = static_cast<QMouseEvent*>(e);
  const QPoint global = mouse->globalPosition().toPoint();

  if (watched == Label6 || watched == Label7 || watched == Label14) {
    auto* l = static_cast<QLabel*>(watched);
    if (type == QEvent::MouseMove) {
      if (l == Label6) Label6MouseMove();
      else if (l == Label7) Label7MouseMove();
      else Label14MouseMove();
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
               l->rect().contains(mouse->position().toPoint())) {
      if (l == Label6) {
        Label6Click();
      } else {
        highlight(l);
        Label7Click();
      }
    }
    return true;  // a link is no handle to drag by
  }
  if (watched == GroupBox1) {
    if (type == QEvent::MouseMove) GroupBox1MouseMove();
    return true;
  }

  // Title bar and content panel: a press drags.
  if (type == QEvent::MouseButtonPress) {
    if (watched == Panel3) Panel3MouseDown(mouse->button(), global);
    else if (watched == Panel1) Panel1MouseDown(mouse->button(), global);
  } else if (type == QEvent::MouseMove && watched == Panel1) {
    Panel1MouseMove();
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace aurelko
