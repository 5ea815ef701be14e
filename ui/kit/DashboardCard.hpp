#pragma once

// The card of every screen and sheet: an optional heading and the caller's content on a
// rounded, softly layered surface for the light or dark scheme, with an optional accent of
// variable strength.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/kit/CardShadow.hpp"
#include "ui/kit/Palette.hpp"

class QLabel;
class QPainter;
class QRegion;
class QVBoxLayout;

namespace lanternmoss {

class DashboardCard : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<PresentedColor> accentTint;
    double accentStrength = 0;
  };

  static constexpr double kCornerRadius = 24;
  static constexpr int kPadding = 20;
  static constexpr int kHeadingSpacing = 16;

  explicit DashboardCard(Options options, QWidget* parent = nullptr);
  ~DashboardCard() override;

  // The content goes here (margins 0); the card owns what is added.
  QVBoxLayout* contentLayout() const { return contentLayout_; }
  // None when the card has no such line.
  QLabel* titleLabel() const { return options_.title ? titleLine_ : nullptr; }
  QLabel* subtitleLabel() const { return options_.subtitle ? subtitleLine_ : nullptr; }
  // New heading lines and accent for a card whose content stays.
  void setOptions(Options options);
  bool isAccented() const;
  const Options& options() const { return options_; }
  // Draws the accent in this colour and strength, a point on the way between two accents while
  // the owner animates them; the next setOptions() draws the options' own again.
  void drawAccent(QColor tint, double strength);
  QColor drawnAccentTint() const { return accentColor_; }
  double drawnAccentStrength() const { return accentStrength_; }
  // Its shadow or glow, lying beneath it in its parent; none in the light scheme unaccented.
  CardShadow* shadow() const { return shadow_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Options options_;
  Appearance appearance_;
  QColor accentColor_;
  double accentStrength_ = 0;
  void applyOptions();
  void applyShadow();
  // The rounded surface, its accent wash and its outline, beneath the children.
  void paintSurface(QPainter& painter) const;
  // Whether the area lies wholly where the surface is one plain colour.
  bool insideOutline(const QRegion& region) const;

  QLabel* titleLine_ = nullptr;
  QLabel* subtitleLine_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  QPointer<CardShadow> shadow_;
};

}  // namespace lanternmoss
