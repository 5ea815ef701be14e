#include "ui/kit/SymbolLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/SymbolBadge.hpp"

namespace lanternmoss {

SymbolLabel::SymbolLabel(const QString& text, const std::string& systemImage, const QFont& font, const QColor& color,
                         QWidget* parent, bool wraps, int maximumLines)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const double side = QFontMetricsF(font).ascent() + 2;
  symbol_ = new SymbolBadge(systemImage, color, Qt::transparent, side, side, this);
  row->addWidget(symbol_, 0, Qt::AlignTop);
  text_ = maximumLines > 0 ? makeLineLimitedLabel(text, font, NamedColor::primary, maximumLines, this)
                           : makeLabel(text, font, NamedColor::primary, this, wraps);
  setLabelColor(*text_, color);
  row->addWidget(text_, 1);
  setAccessibleName(text);
}

void SymbolLabel::setContent(const QString& text, const std::string& systemImage, const QColor& color) {
  symbol_->setSymbol(systemImage, color, Qt::transparent);
  text_->setText(text);
  setLabelColor(*text_, color);
  accessibility::setName(*this, text);
}

const std::string& SymbolLabel::symbolName() const { return symbol_->symbolName(); }

}  // namespace lanternmoss
