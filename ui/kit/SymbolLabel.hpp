#pragma once

// A label: a symbol and a text beside it, both in one colour, as one line.

#include <QWidget>
#include <string>

#include "ui/presenters/NamedColor.hpp"

class QLabel;

namespace lanternmoss {

class SymbolBadge;

class SymbolLabel : public QWidget {
  Q_OBJECT

 public:
  // `wraps`: the text may take more lines; `maximumLines`, when positive, caps them (the last
  // one cut with "…").
  SymbolLabel(const QString& text, const std::string& systemImage, const QFont& font, const QColor& color,
              QWidget* parent = nullptr, bool wraps = false, int maximumLines = 0);

  void setContent(const QString& text, const std::string& systemImage, const QColor& color);
  QLabel& textLabel() const { return *text_; }
  const std::string& symbolName() const;

 private:
  SymbolBadge* symbol_ = nullptr;
  QLabel* text_ = nullptr;
};

}  // namespace lanternmoss
