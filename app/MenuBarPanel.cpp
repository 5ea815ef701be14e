#include "app/MenuBarPanel.hpp"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/MenuBarHeroCard.hpp"
#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CapsuleLabel.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/ElidedLabel.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/MenuBarSurfaceCard.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SightedRefresh.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/SessionStateTexts.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

const char* objectNameOf(SessionAction action) {
  switch (action) {
    case SessionAction::start:
      return "panelStart";
    case SessionAction::pause:
      return "panelPause";
    case SessionAction::resume:
      return "panelResume";
    case SessionAction::stop:
      return "panelStop";
  }
  return "panelSessionButton";
}

// The symbol on a 30-point rounded square of its tint at 0.14.
class SignalSymbol : public QWidget {
 public:
  explicit SignalSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(30, 30); }
  void setSymbol(const std::string& name, QColor tint) {
    Symbols::resourcePath(name);
    name_ = name;
    tint_ = tint;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), 10, withOpacity(tint_, 0.14));
    Symbols::paint(painter, QRectF(8, 8, 14, 14), name_, tint_);
  }

 private:
  std::string name_ = "globe"_symbol;
  QColor tint_;
};

}  // namespace

// A label and its value beside the signal's symbol; the value wraps and the row grows.
class MenuBarSignalRow : public QWidget {
 public:
  MenuBarSignalRow(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName("signal." + key);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    symbol_ = new SignalSymbol(this);
    symbol_->setObjectName("signalSymbol." + key);
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    label_ =
        makeLabel(QString(), Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, this);
    label_->setObjectName("signalLabel." + key);
    texts->addWidget(label_);
    value_ = makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::medium), NamedColor::primary,
                       this, true);
    value_->setObjectName("signalValue." + key);
    texts->addWidget(value_);
    layout->addLayout(texts, 1);
  }

  void setPresentation(const MenuBarSignalRowPresentation& row, Appearance appearance) {
    symbol_->setSymbol(row.systemImage, Palette::color(row.tint, appearance));
    label_->setText(QString::fromStdString(row.label));
    value_->setText(QString::fromStdString(row.value));
  }

 private:
  SignalSymbol* symbol_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* value_ = nullptr;
};

namespace {

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window,
                   Palette::appearance() == Appearance::dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26));
  line->setPalette(palette);
  return line;
}

}  // namespace

MenuBarPanel::MenuBarPanel(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                           Actions actions, QWidget* parent)
    : QWidget(parent),
      view_(std::move(view)),
      requests_(std::move(requests)),
      actions_(std::move(actions)),
      appearance_(Palette::appearance()) {
  setObjectName("menuBarPanel");
  auto* column = makeMenuBarColumn(*this);

  // Header.
  const MenuBarHeader header = addMenuBarHeader(*this, *column, "panelName");
  // One line, cut to the room left beside the tag.
  subtitle_ = new ElidedLabel(this);
  subtitle_->setTextFormat(Qt::PlainText);
  subtitle_->setFont(Typography::font(TextStyle::caption));
  setLabelColor(*subtitle_, Palette::color(NamedColor::secondary, appearance_));
  subtitle_->setObjectName("panelSubtitle");
  subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header.names->addWidget(subtitle_);
  CapsuleLabel::Look tagLook;
  tagLook.font = Typography::font(TextStyle::caption, FontWeight::semibold);
  tagLook.horizontalPadding = 10;
  tagLook.verticalPadding = 5;
  tag_ = new CapsuleLabel(tagLook, this);
  tag_->setObjectName("panelTag");
  header.row->addWidget(tag_);

  // Hero card; the classification is the coordinator's own operation.
  hero_ = new MenuBarHeroCard(
      [this](const RuleTarget& target, RuleClassification classification) {
        requests_->classifyTarget(target, classification);
        // The line that confirms it is drawn, not heard.
        accessibility::announce(*this, QString::fromStdString(view_->interface.warningBanner.get().value_or("")));
      },
      this);
  column->addWidget(hero_);

  // The coordinator's message above the actions: a failed Resume from the panel says why here,
  // not only in a main window that may be hidden. Closing it clears it everywhere.
  banner_ = new WarningBannerStrip([this] { requests_->dismissWarningBanner(); }, this);
  banner_->textLabel()->setWordWrap(true);
  column->addWidget(banner_);

  // Session controls.
  auto* controls = new MenuBarSurfaceCard(this);
  controls->setObjectName("panelSessionControls");
  controls->contentLayout()->setSpacing(12);
  buttonRow_ = new QHBoxLayout;
  buttonRow_->setSpacing(10);
  controls->contentLayout()->addLayout(buttonRow_);
  resumeHint_ = makeLabel(QString(), Typography::font(TextStyle::caption), NamedColor::secondary, controls, true);
  resumeHint_->setObjectName("panelResumeHint");
  controls->contentLayout()->addWidget(resumeHint_);
  column->addWidget(controls);

  // Live signals.
  auto* signalCard = new MenuBarSurfaceCard(this);
  signalCard->setObjectName("panelLiveSignals");
  signalCard->contentLayout()->setSpacing(14);
  auto* title = makeLabel("Live Signals", Typography::font(TextStyle::caption, FontWeight::semibold),
                          NamedColor::secondary, signalCard);
  title->setObjectName("panelLiveSignalsTitle");
  signalCard->contentLayout()->addWidget(title);
  for (const char* key : {"camera", "browser", "risk"}) {
    if (!signalRows_.empty()) signalCard->contentLayout()->addWidget(divider(signalCard));
    signalRows_.push_back(new MenuBarSignalRow(key, signalCard));
    signalCard->contentLayout()->addWidget(signalRows_.back());
  }
  column->addWidget(signalCard);

  // Open button, also Ctrl+O while the panel has the focus.
  BorderedButton::Look openLook;
  openLook.symbolName = "arrow.up.forward.app"_symbol;
  openLook.font = Typography::font(TextStyle::subheadline, FontWeight::semibold);
  openLook.verticalPadding = 11;
  open_ = new BorderedButton("Open Lanternmoss", openLook, this);
  open_->setObjectName("panelOpenMainWindow");
  connect(open_, &QAbstractButton::clicked, this, [this] {
    if (actions_.onRevealMainWindow) actions_.onRevealMainWindow();
  });
  column->addWidget(open_);
  openAction_ = new QAction("Open Lanternmoss", this);
  openAction_->setObjectName("panelOpenMainWindowAction");
  openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  openAction_->setShortcutContext(Qt::WindowShortcut);
  connect(openAction_, &QAction::triggered, open_, &QAbstractButton::click);
  addAction(openAction_);

  // The panel is closed most of the time: it catches up when it opens.
  sight_ = new SightedRefresh(
      *this, [this] { refresh(); }, [this] { return showSecond(); });
  CoordinatorObserver* observer = &sight_->changes();
  const SessionView& c = *view_;
  observer->observe(c.live.currentSession);
  observer->observe(c.live.currentSegments);
  observer->observe(c.inputs.liveBrowserDomain);
  observer->observe(c.inputs.liveBrowserPageTitle);
  observer->observe(c.inputs.liveFrontmostAppBundleID);
  observer->observe(c.inputs.liveFrontmostAppName);
  observer->observe(c.inputs.liveFrontmostWindowTitle);
  observer->observe(c.inputs.lastOtherFrontmostApp);
  observer->observe(c.inputs.cameraPermissionState);
  observer->observe(c.inputs.liveCameraHealth);
  observer->observe(c.inputs.liveCameraPersonPresent);
  observer->observe(c.inputs.lastCameraSampleAt);
  observer->observe(c.inputs.lastBrowserExtensionMessageAt);
  observer->observe(c.interface.warningBanner);
  observer->observe(c.history.rules);
  // The clock alone moves only the hero's timer, and whatever the time decides.
  sight_->observeClock(c.live.now);
  refresh();
}

MenuBarPanel::~MenuBarPanel() { sight_->stopObserving(); }

void MenuBarPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  sight_->shown();
}

bool MenuBarPanel::showSecond() {
  const SessionView& c = *view_;
  // Whether a session paused for the user's absence may resume follows how long ago the camera
  // last saw them: the time alone can turn Resume and its hint over.
  if (c.isResumeAllowed() != shownResumeAllowed_) return false;
  presentation_.hero.timerText = currentSessionElapsedText(c);
  hero_->showElapsed(presentation_.hero.timerText);
  return true;
}

void MenuBarPanel::refresh() {
  sight_->refreshed();
  shownResumeAllowed_ = view_->isResumeAllowed();
  const MenuBarPanelPresentation panel = MenuBarPanelPresentation::make(*view_);
  const bool tintChanged = !hasPresentation_ || panel.sessionTint != presentation_.sessionTint;
  presentation_ = panel;
  hasPresentation_ = true;

  subtitle_->setText(QString::fromStdString(panel.subtitle));
  subtitle_->setToolTip(QString::fromStdString(panel.subtitle));
  tag_->setVisible(panel.tag.has_value());
  if (panel.tag) {
    CapsuleLabel::Look look = tag_->look();
    look.text = QString::fromStdString(*panel.tag);
    look.foreground = Palette::color(panel.tint, appearance_);
    look.fill = Palette::color(panel.tint, appearance_, 0.16);
    tag_->setLook(look);
  }
  hero_->setPresentation(panel.hero);
  banner_->setMessage(panel.warningBanner, panel.warningBannerConfirms);
  showSessionButtons(panel.sessionButtons);
  resumeHint_->setVisible(panel.resumeHint.has_value());
  resumeHint_->setText(QString::fromStdString(panel.resumeHint.value_or("")));
  for (std::size_t i = 0; i < signalRows_.size() && i < panel.signalRows.size(); ++i)
    signalRows_[i]->setPresentation(panel.signalRows[i], appearance_);
  if (tintChanged) update();
  adjustSize();
  if (window() != this) window()->adjustSize();
}

void MenuBarPanel::showSessionButtons(const std::vector<MenuBarSessionButton>& wanted) {
  const bool same = buttons_.size() == wanted.size() &&
                    std::equal(buttons_.begin(), buttons_.end(), wanted.begin(), [](const auto* shown, const auto& b) {
                      return shown->objectName() == objectNameOf(b.action);
                    });
  if (!same) {
    // The keyboard on a session button stays at its place in the row: it moves to the new button
    // before the old one goes, so it never passes through the controls below.
    std::optional<std::size_t> keyboardAt;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i]->hasFocus()) keyboardAt = i;
    std::vector<BorderedButton*> old = std::move(buttons_);
    buttons_.clear();
    for (const MenuBarSessionButton& spec : wanted) {
      auto* button = new BorderedButton(QString::fromStdString(spec.title), {}, this);
      button->setObjectName(objectNameOf(spec.action));
      connect(button, &QAbstractButton::clicked, this, [this, action = spec.action] { perform(action); });
      // Equal stretch: the two buttons of a row share it.
      buttonRow_->addWidget(button, 1);
      buttons_.push_back(button);
    }
    const std::optional<std::size_t> place =
        keyboardAt
            ? keyboardPlaceAmongNew(*keyboardAt, buttons_.size(), [&](std::size_t i) { return wanted[i].enabled; })
            : std::nullopt;
    if (place) {
      buttons_[*place]->show();
      buttons_[*place]->setFocus(Qt::OtherFocusReason);
    }
    for (BorderedButton* button : old) {
      buttonRow_->removeWidget(button);
      button->hide();
      button->deleteLater();
    }
    // Made as the session changes, after the controls below them: Tab takes the panel's
    // controls top to bottom.
    followLayoutInTabOrder(*layout());
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const MenuBarSessionButton& spec = wanted[i];
    BorderedButton::Look look;
    look.prominent = spec.prominent;
    look.destructive = spec.destructive;
    look.tint = spec.tint;
    look.symbolName = spec.systemImage;
    look.font = Typography::font(TextStyle::body, FontWeight::medium);
    buttons_[i]->setLook(look);
    buttons_[i]->setText(QString::fromStdString(spec.title));
    accessibility::setName(*buttons_[i], QString::fromStdString(spec.accessibilityLabel));
    buttons_[i]->setEnabled(spec.enabled);
  }
}

void MenuBarPanel::perform(SessionAction action) const {
  const std::function<void()>* chosen = nullptr;
  switch (action) {
    case SessionAction::start:
      chosen = &actions_.onStartSession;
      break;
    case SessionAction::pause:
      chosen = &actions_.onPauseSession;
      break;
    case SessionAction::resume:
      chosen = &actions_.onResumeSession;
      break;
    case SessionAction::stop:
      chosen = &actions_.onStopSession;
      break;
  }
  if (chosen && *chosen) (*chosen)();
}

void MenuBarPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = roundedSurfaceShape(QRectF(rect()), kCornerRadius);
  painter.fillPath(shape, dark ? Palette::color(NamedColor::windowBackground, appearance_, 0.96)
                               : Palette::color(NamedColor::white, appearance_, 0.98));
  QLinearGradient wash(bounds.topLeft(), bounds.bottomRight());
  wash.setColorAt(0, Palette::color(presentation_.sessionTint, appearance_, dark ? 0.16 : 0.10));
  wash.setColorAt(1, Qt::transparent);
  painter.fillPath(shape, wash);
  paintCardStrokeOverlay(painter, QRectF(rect()), kCornerRadius, 0.09, appearance_);
}

}  // namespace lanternmoss
