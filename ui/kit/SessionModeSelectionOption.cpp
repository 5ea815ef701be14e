#include "ui/kit/SessionModeSelectionOption.hpp"

#include <QAbstractButton>
#include <QPainter>
#include <cmath>

#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SessionStartSelectionCard.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

// The "?" on a small circle whose edge stands 3:1 from the card around it; its colours follow
// the card's selection.
class InfoButton : public QAbstractButton {
 public:
  explicit InfoButton(QWidget* parent) : QAbstractButton(parent), appearance_(Palette::appearance()) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(*this, FocusRing::kCapsule);
    setFixedSize(SessionModeSelectionOption::kInfoSide, SessionModeSelectionOption::kInfoSide);
  }

  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = appearance_ == Appearance::dark;
    const QColor symbol = selected_ ? Palette::color(NamedColor::accent, appearance_)
                                    : Palette::color(NamedColor::primary, appearance_, dark ? 0.78 : 0.62);
    const QColor border = selected_ ? Palette::color(NamedColor::accent, appearance_)
                                    : Palette::control(ControlPart::buttonBorder, appearance_);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(dark ? Palette::color(NamedColor::black, appearance_, 0.18)
                          : Palette::color(NamedColor::white, appearance_, 0.94));
    painter.drawEllipse(circle);
    const double side = 10;
    Symbols::paint(painter, QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side),
                   "questionmark"_symbol, symbol);
  }

 private:
  Appearance appearance_;
  bool selected_ = false;
};

}  // namespace

SessionModeSelectionOption::SessionModeSelectionOption(SessionModeCardPresentation card, std::function<void()> onSelect,
                                                       std::function<void()> onShowInfo, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(SessionStartSelectionCard::kHeight);
  card_ = new SessionStartSelectionCard(card, this);
  info_ = new InfoButton(this);
  setCard(card);
  connect(card_, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] { onSelect(); });
  connect(info_, &QAbstractButton::clicked, this, [onShowInfo = std::move(onShowInfo)] { onShowInfo(); });
}

int SessionModeSelectionOption::widthShowingTitle(const std::string& title) {
  using Card = SessionStartSelectionCard;
  return static_cast<int>(std::ceil(Card::kPadding + Card::kTileSide + Card::kSpacing +
                                    Card::titleWidth(QString::fromStdString(title)) + kInfoSide + kInfoInset));
}

FocusSessionMode SessionModeSelectionOption::mode() const { return card_->card().mode; }

void SessionModeSelectionOption::setCard(const SessionModeCardPresentation& card) {
  const QString raw = QString::fromStdString(std::string(rawValue(card.mode)));
  setObjectName("sessionMode." + raw);
  card_->setCard(card);
  info_->setObjectName("sessionModeInfo." + raw);
  info_->setAccessibleName(QString::fromStdString(card.infoLabel));
  info_->setToolTip(QString::fromStdString(card.infoLabel));
  static_cast<InfoButton*>(info_)->setSelected(card.isSelected);
}

void SessionModeSelectionOption::resizeEvent(QResizeEvent*) {
  card_->setGeometry(rect());
  info_->move(width() - kInfoInset - kInfoSide, kInfoInset);
  info_->raise();
}

}  // namespace lanternmoss
