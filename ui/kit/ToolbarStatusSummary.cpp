#include "ui/kit/ToolbarStatusSummary.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SessionControlButton.hpp"
#include "ui/kit/SessionTimerText.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/TabOrder.hpp"

namespace lanternmoss {

namespace {

const char* objectNameOf(SessionAction action) {
  switch (action) {
    case SessionAction::start:
      return "toolbarStart";
    case SessionAction::pause:
      return "toolbarPause";
    case SessionAction::resume:
      return "toolbarResume";
    case SessionAction::stop:
      return "toolbarStop";
  }
  return "toolbarControl";
}

}  // namespace

ToolbarStatusSummary::ToolbarStatusSummary(ActionHandler onAction, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)), appearance_(Palette::appearance()) {
  setObjectName("toolbarStatus");
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(14);
  controlBar_ = new QWidget(this);
  controlBar_->setObjectName("toolbarControls");
  controlLayout_ = new QHBoxLayout(controlBar_);
  controlLayout_->setContentsMargins(0, 0, 2, 0);
  controlLayout_->setSpacing(8);
  row->addWidget(controlBar_);
  pill_ = new StatePill(this);
  pill_->setObjectName("toolbarStatePill");
  row->addWidget(pill_, 0, Qt::AlignVCenter);
  timer_ = new SessionTimerText(this);
  timer_->setObjectName("toolbarTimer");
  timer_->setMinimumTextWidth(kTimerMinimumWidth);
  timer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(timer_);
  // As tall with the controls as without them (the home screen shows none), so the toolbar,
  // the sidebar and the screen stay where they are when the destination changes.
  const QMargins margins = row->contentsMargins();
  setMinimumSize(
      kMinimumSize.width(),
      std::max(kMinimumSize.height(), margins.top() + SessionControlButton::kMinimumSize.height() + margins.bottom()));
  // Its ideal size, as a toolbar item.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<SessionControlButton*> ToolbarStatusSummary::controls() const { return buttons_; }

void ToolbarStatusSummary::setPresentation(const ToolbarStatusPresentation& presentation) {
  if (hasPresentation_ && presentation == presentation_) return;
  const bool sameButtons =
      hasPresentation_ && presentation.controls.size() == presentation_.controls.size() &&
      std::equal(presentation.controls.begin(), presentation.controls.end(), presentation_.controls.begin(),
                 [](const auto& a, const auto& b) { return a.action == b.action; });
  const bool cornerChanged = !hasPresentation_ || presentation.cornerRadius != presentation_.cornerRadius;
  presentation_ = presentation;
  hasPresentation_ = true;
  std::optional<std::size_t> keyboardAt;
  std::vector<SessionControlButton*> old;
  if (!sameButtons) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->hasFocus()) keyboardAt = i;
    old = std::move(buttons_);
    buttons_.clear();
    for (const SessionControlButtonPresentation& control : presentation.controls) {
      auto* button = new SessionControlButton(presentation.cornerRadius, controlBar_);
      button->setObjectName(objectNameOf(control.action));
      connect(button, &QAbstractButton::clicked, this, [this, action = control.action] { onAction_(action); });
      controlLayout_->addWidget(button);
      buttons_.push_back(button);
    }
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setPresentation(presentation.controls[i]);
  // The keyboard on a session button stays at its place among the new ones, taken before the old
  // button goes so that it never passes through the controls after it.
  const std::optional<std::size_t> place =
      keyboardAt && presentation.showsSessionControls
          ? keyboardPlaceAmongNew(*keyboardAt, buttons_.size(), [&](std::size_t i) { return buttons_[i]->isEnabled(); })
          : std::nullopt;
  if (place) {
    controlBar_->show();
    buttons_[*place]->show();
    buttons_[*place]->setFocus(Qt::OtherFocusReason);
  }
  for (SessionControlButton* button : old) {
    controlLayout_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  controlBar_->setVisible(presentation.showsSessionControls && !buttons_.empty());
  pill_->setPresentation(presentation.pill());
  if (const QString title = QString::fromStdString(presentation.title); accessibleName() != title)
    setAccessibleName(title);
  adjustSize();
  // The children draw their own changes; the surface changes only with its corner.
  if (cornerChanged) update();
}

void ToolbarStatusSummary::showElapsed(const std::string& text) {
  // The item is sized anew only when the text's width changes.
  if (timer_->setTimerText(text)) adjustSize();
}

// The surface is drawn once per size and corner and laid down at each paint: the timer's new text
// repaints the surface beneath it every second, and a fill clipped to a rounded shape is a blend
// Qt up to 6.5 hands to its thread pool. Where the widget does not lie on whole pixels (a
// fractional scale) the picture would land shifted, and the surface is drawn directly.
void ToolbarStatusSummary::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::optional<qreal> ratio = wholePixelScale(painter, QRectF(rect()));
  if (!ratio) {
    paintSurface(painter);
    return;
  }
  const QSize pixels = (QSizeF(size()) * *ratio).toSize();
  if (surface_.size() != pixels || surface_.devicePixelRatio() != *ratio ||
      surfaceRadius_ != presentation_.cornerRadius) {
    surface_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    surface_.setDevicePixelRatio(*ratio);
    surface_.fill(Qt::transparent);
    surfaceRadius_ = presentation_.cornerRadius;
    QPainter drawing(&surface_);
    paintSurface(drawing);
  }
  painter.drawImage(QPointF(0, 0), surface_);
}

void ToolbarStatusSummary::paintSurface(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(presentation_.cornerRadius, bounds.height() / 2);
  QPainterPath shape;
  shape.addRoundedRect(bounds, radius, radius);
  painter.setClipPath(shape);
  painter.fillPath(shape, Palette::color(NamedColor::controlBackground, appearance_));
  painter.setPen(QPen(dark ? Palette::color(NamedColor::white, appearance_, 0.06)
                           : Palette::color(NamedColor::black, appearance_, 0.08),
                      1));
  painter.drawPath(shape);
}

}  // namespace lanternmoss
