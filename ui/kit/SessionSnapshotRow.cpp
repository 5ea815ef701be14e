#include "ui/kit/SessionSnapshotRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

// A label of the row that lets clicks through to it.
QLabel* rowLabel(const QFont& font, NamedColor color, QWidget* parent, int maximumLines = 0) {
  QLabel* label = maximumLines > 1 ? makeLineLimitedLabel({}, font, color, maximumLines, parent)
                                   : makeLabel({}, font, color, parent, maximumLines != 1);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A button's children would draw in its button-text role, not in the colour given.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

}  // namespace

SessionSnapshotRow::SessionSnapshotRow(const SessionSnapshot& snapshot, bool isSelected, LocaleContext locale,
                                       QWidget* parent)
    : QAbstractButton(parent), locale_(std::move(locale)), appearance_(Palette::appearance()) {
  setObjectName("sessionSnapshotRow");
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, kCornerRadius);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(2);
  title_ = rowLabel(Typography::font(TextStyle::headline), NamedColor::primary, this, 2);
  title_->setObjectName("snapshotTitle");
  heading->addWidget(title_);
  date_ = rowLabel(Typography::font(TextStyle::caption), NamedColor::secondary, this, 1);
  date_->setObjectName("snapshotDate");
  heading->addWidget(date_);
  top->addLayout(heading, 1);
  rate_ = rowLabel(Typography::monospacedDigits(TextStyle::subheadline, FontWeight::regular), NamedColor::secondary,
                   this, 1);
  rate_->setObjectName("snapshotFocusRate");
  top->addWidget(rate_, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* state = new QHBoxLayout;
  state->setSpacing(10);
  pill_ = new StatePill(this);
  pill_->setObjectName("snapshotStatePill");
  pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
  state->addWidget(pill_, 0, Qt::AlignVCenter);
  duration_ =
      rowLabel(Typography::monospacedDigits(TextStyle::caption, FontWeight::regular), NamedColor::secondary, this, 1);
  duration_->setObjectName("snapshotDuration");
  state->addWidget(duration_, 0, Qt::AlignVCenter);
  state->addStretch(1);
  column->addLayout(state);

  source_ = rowLabel(Typography::font(TextStyle::caption), NamedColor::secondary, this, 2);
  source_->setObjectName("snapshotSource");
  column->addWidget(source_);

  apply(SessionSnapshotRowPresentation::make(snapshot, isSelected, locale_));
}

void SessionSnapshotRow::setSnapshot(const SessionSnapshot& snapshot, bool isSelected) {
  SessionSnapshotRowPresentation next = SessionSnapshotRowPresentation::make(snapshot, isSelected, locale_);
  if (next != row_) apply(next);
}

void SessionSnapshotRow::apply(const SessionSnapshotRowPresentation& row) {
  row_ = row;
  title_->setText(QString::fromStdString(row.title));
  date_->setText(QString::fromStdString(row.dateText));
  // A running session's rate and duration change as it goes. Sized as ticking texts are, to the
  // width of their shape, they lay the list out again only when that width changes; their texts
  // are set rather than drawn straight, since the whole row is repainted below.
  const auto setSized = [](QLabel& label, const std::string& text) {
    label.setText(QString::fromStdString(text));
    setTickingText(label, label.text());
  };
  setSized(*rate_, row.focusRateText);
  // Read on the row's own fill, which the accent washes while the row is selected.
  setLabelColor(*rate_,
                Palette::textOn(Palette::color(row.focusRateTint, appearance_), rowFill(row.isSelected), appearance_));
  pill_->setPresentation(row.pill);
  setSized(*duration_, row.durationText);
  source_->setText(QString::fromStdString(row.sourceText));
  setText(QString::fromStdString(row.title));
  accessibility::setName(*this, QString::fromStdString(row.title));
  accessibility::setDescription(*this, QString::fromStdString(row.focusRateText + ", " + row.pill.title() + ", " +
                                                              row.durationText + ", " + row.sourceText));
  update();
}

QColor SessionSnapshotRow::rowFill(bool selected) const {
  return selected ? Palette::color(NamedColor::accent, appearance_, 0.16)
                  : Palette::color(NamedColor::white, appearance_, 0.03);
}

void SessionSnapshotRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = row_.isSelected;
  const QColor fill = rowFill(selected);
  // The selected row's edge is the accent colour itself, which stands 3:1 from the list around it.
  const QColor border =
      selected ? Palette::color(NamedColor::accent, appearance_) : Palette::color(NamedColor::white, appearance_, 0.06);
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, fill, border);
}

}  // namespace lanternmoss
