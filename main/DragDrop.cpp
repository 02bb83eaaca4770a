// Drag and drop between the local lists and the remote list: local files dropped on the remote
// list are uploaded, a local folder dropped there is uploaded with its files, remote files
// dropped on the local file list are downloaded. Every other drop is refused.
#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

#include "App.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "RemoteListView.h"
#include "WaitCursor.h"

namespace {

// Sends the viewport's mouse and drag events of one list to the window's handlers.
class PanelDragFilter : public QObject {
 public:
  PanelDragFilter(TForm1* form, QAbstractItemView* view) : QObject(view), form_(form), view_(view) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent*>(e));
        return false;
      case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(e));
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (accepts(form_->panelDragSource(d->mimeData()))) d->acceptProposedAction();
        else d->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        QObject* source = form_->panelDragSource(d->mimeData());
        if (!accepts(source)) {
          d->ignore();
          return true;
        }
        d->acceptProposedAction();
        // The batch runs once the drag has ended, not inside the drop.
        const QPointer<QObject> from(source);
        TForm1* form = form_;
        QAbstractItemView* view = view_;
        QMetaObject::invokeMethod(
            form,
            [form, view, from] {
              if (!from) return;
              if (view == form->l3) form->l3DragDrop(from);
              else if (view == form->pliki) form->plikiDragDrop(from);
            },
            Qt::QueuedConnection);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  bool accepts(QObject* source) const {
    if (!source) return false;
    if (view_ == form_->l3) return form_->l3DragOver(source);
    if (view_ == form_->pliki) return form_->plikiDragOver(source);
    if (view_ == form_->ftp_lista) return form_->ftp_listaDragOver(source);
    return false;  // the folder list takes no drop
  }
  void press(QMouseEvent* e) {
    if (view_ == form_->pliki) form_->plikiMouseDown(e->button());
    else if (view_ == form_->katalog) form_->katalogMouseDown(e->button());
    else if (view_ == form_->l3) form_->l3MouseDown(e->button());
    else return;
    press_ = e->position().toPoint();
  }
  void move(QMouseEvent* e) {
    if (view_ == form_->l3) form_->l3MouseMove();
    if (!(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - press_).manhattanLength() < QApplication::startDragDistance()) return;
    form_->startPanelDragFrom(view_);
  }

  TForm1* form_;
  QAbstractItemView* view_;
  QPoint press_;
};

}  // namespace

void TForm1::hookPanelDrag(QAbstractItemView* view) {
  view->setDragEnabled(false);  // our own drag, started by the filter
  view->setAcceptDrops(view != katalog);
  view->viewport()->setAcceptDrops(view != katalog);
  if (view == l3) view->viewport()->setMouseTracking(true);
  view->viewport()->installEventFilter(new PanelDragFilter(this, view));
}

QObject* TForm1::panelDragSource(const QMimeData* data) const {
  if (!data || !data->hasFormat(QLatin1String(kPanelDragFormat))) return nullptr;
  const QByteArray name = data->data(QLatin1String(kPanelDragFormat));
  for (QWidget* w : std::initializer_list<QWidget*>{pliki, katalog, l3})
    if (w && w->objectName().toLatin1() == name) return w;
  return nullptr;
}

void TForm1::startPanelDragFrom(QWidget* source) {
  if (!source || drag_armed_ != source) return;
  drag_armed_ = nullptr;
  auto* drag = new QDrag(source);
  auto* data = new QMimeData;
  data->setData(QLatin1String(kPanelDragFormat), source->objectName().toLatin1());
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

// ---- Presses and moves

void TForm1::plikiMouseDown(Qt::MouseButton button) {
  drag_armed_ = nullptr;
  if (button != Qt::LeftButton) return;
  drag_allowed = true;
  drag_armed_ = pliki;
}

void TForm1::katalogMouseDown(Qt::MouseButton button) {
  drag_armed_ = nullptr;
  if (button == Qt::LeftButton && FTP->Connected()) drag_armed_ = katalog;
}

void TForm1::l3MouseDown(Qt::MouseButton button) {
  drag_armed_ = nullptr;
  if (button == Qt::LeftButton && drag_allowed) {
    drag_armed_ = l3;
    return;
  }
  plat::restoreDefaultCursor();
  l3->setCursor(Qt::ArrowCursor);
}

void TForm1::l3MouseMove() { drag_allowed = true; }

// ---- Drops

bool TForm1::l3DragOver(QObject* source) {
  if (source == pliki) return true;
  if (source == katalog) return drag_allowed;
  return false;
}

void TForm1::l3DragDrop(QObject* source) {
  if (source == pliki) {
    if (drag_allowed) w_plikClick();
  } else if (source == katalog) {
    if (drag_allowed) Button2Click();
  }
}

bool TForm1::plikiDragOver(QObject* source) { return source == l3; }

void TForm1::plikiDragDrop(QObject* source) {
  if (source != l3) return;
  // Only a focused file row starts the download; a focused directory does nothing.
  if (ImageIndex(l3->currentRow()) == 1) s_plikClick();
}

bool TForm1::ftp_listaDragOver(QObject*) { return false; }
