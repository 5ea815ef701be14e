#pragma once

// Three fixed cards, each a DashboardCard with a title and nothing else of the card's own,
// around a small content stack whose texts all come from the caller: the empty state of a
// list or chart, one permission or setup item, and one live signal.

#include <QString>
#include <string>

#include "ui/kit/DashboardCard.hpp"
#include "ui/presenters/NamedColor.hpp"

class QLabel;

namespace lanternmoss {

class SymbolLabel;

// The message in the secondary colour, centred in at least 120 points of height.
class EmptyStateCard : public DashboardCard {
  Q_OBJECT

 public:
  static constexpr int kMinimumMessageHeight = 120;

  EmptyStateCard(const QString& title, const QString& message, QWidget* parent = nullptr);

  QLabel& message() const { return *message_; }

 private:
  QLabel* message_ = nullptr;
};

// The status beside its symbol in the headline style, the detail under it wrapping without
// limit, both at the top of whatever height the card is given.
class PermissionStatusCard : public DashboardCard {
  Q_OBJECT

 public:
  PermissionStatusCard(const QString& title, const QString& status, const QString& detail,
                       const std::string& systemImage, QWidget* parent = nullptr);

  SymbolLabel& status() const { return *status_; }
  QLabel& detail() const { return *detail_; }

 private:
  SymbolLabel* status_ = nullptr;
  QLabel* detail_ = nullptr;
};

// The value beside its symbol in the headline style and the tint, the detail under it in the
// subheadline style cut after three lines, both at the top.
class QuickSignalCard : public DashboardCard {
  Q_OBJECT

 public:
  static constexpr int kDetailLineLimit = 3;

  QuickSignalCard(const QString& title, const QString& value, const QString& detail, NamedColor tint,
                  const std::string& systemImage, QWidget* parent = nullptr);

  // New texts, tint and symbol for a card that stays.
  void setContent(const QString& value, const QString& detail, NamedColor tint, const std::string& systemImage);
  SymbolLabel& value() const { return *value_; }
  QLabel& detail() const { return *detail_; }
  NamedColor tint() const { return tint_; }

 private:
  SymbolLabel* value_ = nullptr;
  QLabel* detail_ = nullptr;
  NamedColor tint_;
};

}  // namespace lanternmoss
