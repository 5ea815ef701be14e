#include "ui/kit/FormPicker.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

constexpr int kTextInset = 10;
constexpr int kChevronSide = 10;
constexpr int kChevronInset = 10;

void tellExpanded(QWidget& picker) {
  QAccessible::State changed;
  changed.expanded = true;
  QAccessibleStateChangeEvent event(&picker, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

FormPicker::FormPicker(QWidget* parent) : QComboBox(parent) {
  accessibility::install();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  connect(this, &QComboBox::currentTextChanged, this, [this] { announceText(); });
  // The list's window comes and goes by a choice, a click beside it or Escape alike.
  view()->window()->installEventFilter(this);
}

bool FormPicker::isListShown() const { return view()->window()->isVisible(); }

bool FormPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->window() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    tellExpanded(*this);
  return QComboBox::eventFilter(watched, event);
}

QColor FormPicker::edgeColor() const {
  const Appearance appearance = Palette::appearance();
  return hasFocus() ? Palette::color(NamedColor::accent, appearance)
                    : Palette::control(ControlPart::fieldBorder, appearance);
}

QSize FormPicker::sizeHint() const {
  QSize hint = QComboBox::sizeHint();
  hint.setHeight(std::max(hint.height(), fontMetrics().height() + 12));
  return hint;
}

QSize FormPicker::minimumSizeHint() const {
  QSize hint = QComboBox::minimumSizeHint();
  hint.setHeight(sizeHint().height());
  return hint;
}

void FormPicker::announceText() {
  // The text a reader holds for the picker is replaced by the new option's title.
  const QString now = currentText();
  if (now == announced_) return;
  if (!announced_.isEmpty()) {
    QAccessibleTextRemoveEvent removed(this, 0, announced_);
    QAccessible::updateAccessibility(&removed);
  }
  announced_ = now;
  if (!now.isEmpty()) {
    QAccessibleTextInsertEvent inserted(this, 0, now);
    QAccessible::updateAccessibility(&inserted);
  }
}

void FormPicker::paintEvent(QPaintEvent*) {
  const Appearance appearance = Palette::appearance();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.46);
  const double width = hasFocus() ? 2 : 1;
  const double inset = width / 2;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, Palette::control(ControlPart::fieldBackground, appearance));
  painter.setPen(QPen(edgeColor(), width));
  painter.drawPath(shape);
  const QRectF chevron(this->width() - kChevronInset - kChevronSide, (height() - kChevronSide) / 2.0, kChevronSide,
                       kChevronSide);
  Symbols::paint(painter, chevron, "chevron.down"_symbol, Palette::color(NamedColor::secondary, appearance));
  painter.setPen(Palette::color(NamedColor::primary, appearance));
  painter.setFont(font());
  const QRect text(kTextInset, 0, static_cast<int>(chevron.left()) - kTextInset - 6, height());
  painter.drawText(text, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                   fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));
}

}  // namespace lanternmoss
