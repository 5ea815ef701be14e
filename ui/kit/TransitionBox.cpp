#include "ui/kit/TransitionBox.hpp"

#include <QApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/kit/ItemListLayout.hpp"
#include "ui/kit/SpringAnimation.hpp"

namespace lanternmoss {

namespace {

double mix(double from, double to, double progress) { return from + (to - from) * progress; }

ContentTransition mix(const ContentTransition& from, const ContentTransition& to, double progress) {
  return {std::clamp(mix(from.opacity, to.opacity, progress), 0.0, 1.0), mix(from.scale, to.scale, progress),
          mix(from.raise, to.raise, progress)};
}

constexpr ContentTransition kAtRest{1, 1, 0};

// Draws a picture as a look says: faded, scaled about the top's middle, raised.
void paintWithLook(QPainter& painter, const ContentTransition& look, const QRectF& bounds, const QPixmap& pixmap,
                   const QPoint& at) {
  if (look.opacity <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * look.opacity);
  painter.translate(bounds.center().x(), bounds.top() - look.raise * bounds.height());
  painter.scale(look.scale, look.scale);
  painter.translate(-bounds.center().x(), -bounds.top());
  painter.drawPixmap(at, pixmap);
  painter.restore();
}

// The entering content, live, drawn in its look.
class TransitionEffect : public QGraphicsEffect {
 public:
  explicit TransitionEffect(QObject* parent) : QGraphicsEffect(parent) {}

  void setLook(const ContentTransition& look) {
    if (look == look_) return;
    look_ = look;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    paintWithLook(*painter, look_, sourceBoundingRect(Qt::LogicalCoordinates), pixmap, offset);
  }

 private:
  ContentTransition look_ = kAtRest;
};

// A content that is leaving: a picture of it as it was, so that it takes no input, says nothing to
// accessibility and goes on changing nothing while it fades.
class LeavingPicture : public QWidget {
 public:
  LeavingPicture(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
    setObjectName("leavingContent");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
  }

  void setLook(const ContentTransition& look) {
    if (look == look_) return;
    look_ = look;
    update();
  }
  QSize sizeHint() const override { return (QSizeF(picture_.size()) / picture_.devicePixelRatio()).toSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintWithLook(painter, look_, QRectF(QPointF(0, 0), QSizeF(sizeHint())), picture_, QPoint(0, 0));
  }

 private:
  QPixmap picture_;
  ContentTransition look_ = kAtRest;
};

void dropEffect(QWidget& widget) {
  if (dynamic_cast<TransitionEffect*>(widget.graphicsEffect())) widget.setGraphicsEffect(nullptr);
}

int heightAt(QLayoutItem& item, int width) {
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

}  // namespace

// The shown content at the box's full width and its own height, the pictures of the leaving ones
// at theirs; the box as tall as the way between the old height and the new one says.
class TransitionLayout : public ItemListLayout {
 public:
  struct Entry {
    // The shown content, or a picture of one that leaves.
    QPointer<QWidget> widget;
    // For a picture: the content it shows.
    QPointer<QWidget> source;
    // The look at the start of the running change and at its end.
    ContentTransition from = kAtRest;
    ContentTransition to = kAtRest;
    ContentTransition exit;
    TransitionBox::Departure departure = TransitionBox::Departure::hide;
    bool picture = false;

    bool isPicture() const { return picture; }
  };

  explicit TransitionLayout(TransitionBox* owner) : ItemListLayout(owner) {}

  // The pictures first, the shown content last.
  std::vector<Entry> entries;
  // The height where the running change started; -1 at rest.
  double fromHeight = -1;
  double progress = 1;

  QLayoutItem* shownItem() const {
    QWidget* shown = entries.empty() || entries.back().isPicture() ? nullptr : entries.back().widget.data();
    const int index = shown ? indexOf(shown) : -1;
    return index >= 0 ? itemAt(index) : nullptr;
  }

  int blend(int contentHeight) const {
    if (fromHeight < 0) return contentHeight;
    return std::max(0, static_cast<int>(std::lround(mix(fromHeight, contentHeight, progress))));
  }

  Qt::Orientations expandingDirections() const override {
    QLayoutItem* shown = shownItem();
    return shown ? shown->expandingDirections() : Qt::Orientations{};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    QLayoutItem* shown = shownItem();
    return blend(shown ? heightAt(*shown, width) : 0);
  }
  QSize sizeHint() const override {
    QLayoutItem* shown = shownItem();
    if (!shown) return {0, blend(0)};
    const int width = shown->sizeHint().width();
    return {width, heightForWidth(width)};
  }
  QSize minimumSize() const override {
    QLayoutItem* shown = shownItem();
    return {shown ? shown->minimumSize().width() : 0, 0};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    for (int i = 0; i < count(); ++i) {
      QLayoutItem* item = itemAt(i);
      item->setGeometry(QRect(rect.x(), rect.y(), rect.width(), heightAt(*item, rect.width())));
    }
  }
};

TransitionBox::TransitionBox(MainLoop& loop, const Clock& clock, QWidget* parent)
    : QWidget(parent), progress_(loop, clock, {1}, [this] { advance(); }) {
  layout_ = new TransitionLayout(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TransitionBox::~TransitionBox() = default;

QWidget* TransitionBox::content() const {
  const auto& entries = layout_->entries;
  return entries.empty() || entries.back().isPicture() ? nullptr : entries.back().widget.data();
}

int TransitionBox::leavingCount() const {
  return static_cast<int>(std::count_if(layout_->entries.begin(), layout_->entries.end(),
                                        [](const TransitionLayout::Entry& entry) { return entry.isPicture(); }));
}

ContentTransition TransitionBox::lookOf(const QWidget* content) const {
  if (!isChanging()) return kAtRest;
  for (const TransitionLayout::Entry& entry : layout_->entries)
    if (entry.widget == content || (entry.source && entry.source == content))
      return mix(entry.from, entry.to, progress_.scalar());
  return kAtRest;
}

void TransitionBox::show(QWidget* content, ContentTransition enter, ContentTransition exit, Motion motion,
                         Departure departure) {
  std::vector<TransitionLayout::Entry>& entries = layout_->entries;
  if (content && content == this->content()) return;
  const bool animated =
      !SpringAnimation::isMotionReduced() && !motion.isInstant() && !entries.empty() && isVisible() && width() > 0;
  const double progress = std::min(progress_.scalar(), 1.0);
  layout_->fromHeight = height();

  std::vector<TransitionLayout::Entry> kept;
  for (TransitionLayout::Entry& entry : entries) {
    // What is on screen now is where the change starts.
    const ContentTransition present = mix(entry.from, entry.to, progress);
    if (entry.isPicture()) {
      if (entry.source == content) {
        // A content called back while it was leaving comes back from where it is.
        enter = present;
        if (entry.widget) entry.widget->deleteLater();
        continue;
      }
      entry.from = present;
      entry.to = entry.exit;
      kept.push_back(entry);
      continue;
    }
    QWidget* leaving = entry.widget;
    if (!leaving) continue;
    if (animated) {
      dropEffect(*leaving);
      auto* picture = new LeavingPicture(leaving->grab(), this);
      TransitionLayout::Entry gone = entry;
      gone.widget = picture;
      gone.source = leaving;
      gone.picture = true;
      gone.from = present;
      gone.to = entry.exit;
      layout_->addWidget(picture);
      picture->show();
      picture->lower();
      kept.push_back(gone);
    }
    layout_->removeWidget(leaving);
    // The keyboard leaves with it rather than moving on to the next field.
    if (QWidget* focused = QApplication::focusWidget();
        focused && (focused == leaving || leaving->isAncestorOf(focused)))
      focused->clearFocus();
    leaving->hide();
    dropEffect(*leaving);
    if (entry.departure == Departure::destroy) {
      // Out of the tree at once; deleted later, as the change may come from one of its own
      // buttons.
      leaving->setParent(nullptr);
      leaving->deleteLater();
    }
  }
  entries = std::move(kept);

  if (content) {
    content->setParent(this);
    TransitionLayout::Entry shown;
    shown.widget = content;
    shown.from = enter;
    shown.to = kAtRest;
    shown.exit = exit;
    shown.departure = departure;
    entries.push_back(shown);
    layout_->addWidget(content);
    content->show();
  }
  if (!animated) {
    finish();
    return;
  }
  progress_.animate({0}, {1}, motion);
  advance();
}

void TransitionBox::finish() {
  progress_.jumpTo({1});
  advance();
}

void TransitionBox::advance() {
  std::vector<TransitionLayout::Entry>& entries = layout_->entries;
  const double progress = progress_.scalar();
  layout_->progress = progress;
  if (!progress_.isMoving()) {
    // At rest: the pictures go, the shown content is drawn as it is.
    for (const TransitionLayout::Entry& entry : entries) {
      if (!entry.isPicture() || !entry.widget) continue;
      layout_->removeWidget(entry.widget);
      entry.widget->hide();
      entry.widget->deleteLater();
    }
    std::erase_if(entries, [](const TransitionLayout::Entry& entry) { return entry.isPicture(); });
    if (!entries.empty()) {
      entries.back().from = entries.back().to = kAtRest;
      if (entries.back().widget) dropEffect(*entries.back().widget);
    }
    layout_->fromHeight = -1;
  } else {
    for (TransitionLayout::Entry& entry : entries) {
      if (!entry.widget) continue;
      const ContentTransition look = mix(entry.from, entry.to, progress);
      if (entry.isPicture()) {
        static_cast<LeavingPicture*>(entry.widget.data())->setLook(look);
        continue;
      }
      auto* effect = dynamic_cast<TransitionEffect*>(entry.widget->graphicsEffect());
      if (!effect) {
        effect = new TransitionEffect(entry.widget);
        entry.widget->setGraphicsEffect(effect);
      }
      effect->setLook(look);
    }
  }
  layout_->invalidate();
  updateGeometry();
}

}  // namespace lanternmoss
