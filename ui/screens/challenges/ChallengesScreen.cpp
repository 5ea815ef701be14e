#include "ui/screens/challenges/ChallengesScreen.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "model/TextLimits.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/CoordinatorObserver.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/ScreenScrollArea.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WebAddress.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

BorderedButton* button(const QString& title, std::optional<std::string> symbol, bool prominent, const char* name,
                       QWidget* parent) {
  BorderedButton::Look look;
  look.prominent = prominent;
  look.symbolName = std::move(symbol);
  auto* shown = new BorderedButton(title, look, parent);
  shown->setObjectName(name);
  shown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return shown;
}

QHBoxLayout* row(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QLineEdit* field(const QString& placeholder, const char* name, QWidget* parent) {
  auto* edit = new TextField(parent);
  edit->setObjectName(name);
  edit->setHint(placeholder);
  edit->setAccessibleName(placeholder);
  edit->setClearButtonEnabled(false);
  // A name or a title; the link field takes more (below).
  edit->setMaxLength(static_cast<int>(TextLimit::title));
  return edit;
}

// A bound field shows the coordinator's value; every edit goes straight to the coordinator.
void bind(QLineEdit* edit, std::function<void(const std::string&)> set) {
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [set = std::move(set)](const QString& text) { set(text.toStdString()); });
}

void showValue(QLineEdit* edit, const std::string& value) {
  const QString text = qt(value);
  if (edit->text() != text) edit->setText(text);
}

DashboardCard* card(const char* title, const QString& subtitle, const char* name, QWidget* parent) {
  auto* shown = new DashboardCard({QString::fromUtf8(title), subtitle, std::nullopt, 0}, parent);
  shown->setObjectName(name);
  shown->contentLayout()->setSpacing(14);
  return shown;
}

// A participant: the status symbol on a faint circle, the name over the status, on a faint
// rounded plate.
class ParticipantRow : public QWidget {
 public:
  ParticipantRow(const ChallengeParticipantRow& participant, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("challengeParticipant." + qt(participant.participantID));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    const QColor tint = Palette::color(participant.tint);
    auto* badge = new SymbolBadge(participant.systemImage, tint, Palette::color(NamedColor::primary, 0.06), 26,
                                  Typography::pixelSize(TextStyle::subheadline), this);
    badge->setObjectName("challengeParticipantSymbol");
    badge->setAccessibleName(qt(participant.systemImage));
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = makeLabel(qt(participant.displayName), Typography::font(TextStyle::subheadline, FontWeight::semibold),
                           NamedColor::primary, this);
    name->setObjectName("challengeParticipantName");
    texts->addWidget(name);
    auto* status =
        makeLabel(qt(participant.statusText), Typography::font(TextStyle::caption), NamedColor::secondary, this);
    status->setObjectName("challengeParticipantStatus");
    texts->addWidget(status);
    layout->addLayout(texts, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(plate, Palette::color(NamedColor::primary, 0.04));
  }
};

}  // namespace

ChallengesScreen::ChallengesScreen(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                                   QWidget* parent)
    : QWidget(parent), view_(std::move(view)), requests_(std::move(requests)) {
  setObjectName("screen.challenges");
  scroll_ = makeScreenScrollArea(this, "challengesScroll");
  // This page shows its scroll indicators.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* page = new QWidget;
  page->setObjectName("challengesPage");
  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(page);
  column->setObjectName("challengesColumn");
  column->setMaximumWidth(ChallengesScreenPresentation::kMaximumWidth);
  pageLayout->addWidget(column, 1, Qt::AlignTop);
  pageLayout->addStretch(0);
  cards_ = new QVBoxLayout(column);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(20);
  cards_->addWidget(buildIntroduction(column));
  cards_->addWidget(buildCreate(column));
  cards_->addWidget(buildJoin(column));
  cards_->addWidget(buildProof(column));
  cards_->addStretch(1);
  setScreenPage(*scroll_, page);
  page->setAutoFillBackground(false);

  const ChallengeState& c = view_->challenges;
  observer_ = new CoordinatorObserver([this] { refresh(); }, this);
  observer_->observe(c.challengeDisplayName);
  observer_->observe(c.challengeDraftTitle);
  observer_->observe(c.challengeDraftDurationMinutes);
  observer_->observe(c.challengeDraftMode);
  observer_->observe(c.challengeJoinToken);
  observer_->observe(c.challengeStatusMessage);
  observer_->observe(c.isChallengeBusy);
  observer_->observe(c.activeChallengeRoom);
  observer_->observe(c.activeChallengeRoomIsStale);
  observer_->observe(c.activeChallengeParticipants);
  observer_->observe(c.latestSharedSessionProof);
  observer_->observe(view_->history.recentSessions);
  observer_->observe(view_->live.currentSession);
  refresh();
}

ChallengesScreen::~ChallengesScreen() { observer_->stopObserving(); }

std::vector<DashboardCard*> ChallengesScreen::cards() const {
  std::vector<DashboardCard*> shown;
  for (int i = 0; i < cards_->count(); ++i)
    if (auto* card = qobject_cast<DashboardCard*>(cards_->itemAt(i)->widget())) shown.push_back(card);
  return shown;
}

DashboardCard* ChallengesScreen::buildIntroduction(QWidget* parent) {
  DashboardCard* shown = card("Challenges",
                              QStringLiteral("Private study rooms and verified session links. No login, no public "
                                             "username, no self-reported results."),
                              "challengesIntroCard", parent);
  auto* intro = row(12);
  const QColor blue = Palette::color(NamedColor::blue);
  auto* badge = new SymbolBadge("person.2.wave.2.fill"_symbol, blue, withOpacity(blue, 0.14), 42,
                                Typography::pixelSize(TextStyle::title2), shown);
  intro->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(makeLabel(QStringLiteral("Challenge friends without making Lanternmoss a social network."),
                             Typography::font(TextStyle::headline), NamedColor::primary, shown, true));
  texts->addWidget(makeLabel(QStringLiteral("The private link is the room. Lanternmoss only shares display name, "
                                            "coarse status, and verified summary stats."),
                             Typography::font(TextStyle::subheadline), NamedColor::secondary, shown, true));
  intro->addLayout(texts, 1);
  shown->contentLayout()->addLayout(intro);

  auto* nameRow = row(10);
  name_ = field(QStringLiteral("Name shown to friends"), "challengeDisplayName", shown);
  bind(name_, [this](const std::string& name) { requests_->setChallengeDisplayName(name); });
  nameRow->addWidget(name_, 1, Qt::AlignVCenter);
  auto* save = button(QStringLiteral("Save"), std::nullopt, true, "challengeSaveName", shown);
  connect(save, &QAbstractButton::clicked, this, [this] { requests_->saveChallengeDisplayName(); });
  nameRow->addWidget(save, 0, Qt::AlignVCenter);
  shown->contentLayout()->addLayout(nameRow);

  status_ = makeLabel(QString(), Typography::font(TextStyle::footnote), NamedColor::secondary, shown, true);
  status_->setObjectName("challengeStatus");
  status_->setVisible(false);
  shown->contentLayout()->addWidget(status_);
  return shown;
}

DashboardCard* ChallengesScreen::buildCreate(QWidget* parent) {
  DashboardCard* shown =
      card("Create Room", QStringLiteral("Start with a private link for a 1v1 challenge or group sprint."),
           "challengesCreateCard", parent);
  auto* form = new QFormLayout;
  form->setContentsMargins(0, 0, 0, 0);
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(10);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  const auto label = [&](const QString& text) {
    return makeLabel(text, Typography::font(TextStyle::body), NamedColor::primary, shown);
  };
  mode_ = new SegmentedPicker(
      QStringLiteral("Mode"), "challengeMode",
      {{"challenge", qt(ChallengesScreenPresentation::modeLabel(ChallengeRoomMode::challenge))},
       {"group", qt(ChallengesScreenPresentation::modeLabel(ChallengeRoomMode::group))}},
      [this](int index) {
        requests_->setChallengeDraftMode(index == 1 ? ChallengeRoomMode::group : ChallengeRoomMode::challenge);
      },
      shown);
  form->addRow(label(QStringLiteral("Mode")), mode_);
  title_ = field(QString(), "challengeDraftTitle", shown);
  title_->setAccessibleName(QStringLiteral("Room title"));
  bind(title_, [this](const std::string& title) { requests_->setChallengeDraftTitle(title); });
  form->addRow(label(QStringLiteral("Room title")), title_);

  duration_ = label(QString());
  duration_->setObjectName("challengeDuration");
  auto* stepper = new QWidget(shown);
  auto* steps = new QHBoxLayout(stepper);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(4);
  for (const auto& [text, name, direction] :
       {std::tuple{"\u2212", "challengeDurationDown", -1}, std::tuple{"+", "challengeDurationUp", 1}}) {
    BorderedButton::Look look;
    look.controlSize = BorderedButton::ControlSize::small;
    auto* step = new BorderedButton(QString::fromUtf8(text), look, stepper);
    step->setObjectName(name);
    step->setAccessibleName(direction < 0 ? QStringLiteral("Decrement Duration")
                                          : QStringLiteral("Increment Duration"));
    step->setFixedWidth(30);
    connect(step, &QAbstractButton::clicked, this, [this, direction = direction] {
      requests_->setChallengeDraftDurationMinutes(ChallengesScreenPresentation::steppedDuration(
          view_->challenges.challengeDraftDurationMinutes.get(), direction));
    });
    steps->addWidget(step);
  }
  steps->addStretch(1);
  form->addRow(duration_, stepper);

  create_ =
      button(QStringLiteral("Create Private Room"), "link.badge.plus"_symbol, false, "challengeCreateRoom", shown);
  connect(create_, &QAbstractButton::clicked, this, [this] { requests_->createChallengeRoom(); });
  form->addRow(create_);
  shown->contentLayout()->addLayout(form);
  return shown;
}

DashboardCard* ChallengesScreen::buildJoin(QWidget* parent) {
  constexpr const char* kTitle = "Join Private Link";
  const QString subtitle = QStringLiteral("Paste a challenge URL or token from a friend.");
  DashboardCard* shown = card(kTitle, subtitle, "challengesJoinCard", parent);
  auto* joinRow = row(10);
  join_ = field(qt(ChallengesScreenPresentation::joinPlaceholder(view_->challengeServiceBaseURL())),
                "challengeJoinToken", shown);
  join_->setMaxLength(static_cast<int>(TextLimit::challengeLink));
  // Named by its card, which says what goes in; the placeholder is only an example link.
  join_->setAccessibleName(QString::fromUtf8(kTitle));
  join_->setAccessibleDescription(subtitle);
  bind(join_, [this](const std::string& token) { requests_->setChallengeJoinToken(token); });
  joinRow->addWidget(join_, 1, Qt::AlignVCenter);
  joinButton_ = button(QStringLiteral("Join"), "arrow.right.circle.fill"_symbol, true, "challengeJoin", shown);
  connect(joinButton_, &QAbstractButton::clicked, this, [this] { requests_->joinChallengeRoom(); });
  joinRow->addWidget(joinButton_, 0, Qt::AlignVCenter);
  shown->contentLayout()->addLayout(joinRow);
  return shown;
}

DashboardCard* ChallengesScreen::buildProof(QWidget* parent) {
  DashboardCard* shown =
      card("Share Completed Session",
           QStringLiteral("Create a private proof page for your latest completed Lanternmoss session."),
           "challengesProofCard", parent);
  shown->contentLayout()->setSpacing(12);
  auto* buttons = row(10);
  proof_ =
      button(QStringLiteral("Create Proof Link"), "checkmark.seal.fill"_symbol, true, "challengeCreateProof", shown);
  connect(proof_, &QAbstractButton::clicked, this, [this] { requests_->shareVerifiedSessionProof(); });
  buttons->addWidget(proof_);
  proofShare_ = new ShareMenuButton(QString(), QString::fromUtf8(ChallengesScreenPresentation::kProofShareSubject),
                                    std::nullopt, shown);
  proofShare_->setObjectName("challengeProofShare");
  proofShare_->setShareLook(ShareMenuButton::ShareLook::bordered);
  buttons->addWidget(proofShare_);
  proofOpen_ = button(QStringLiteral("Open Page"), "safari"_symbol, false, "challengeProofOpen", shown);
  connect(proofOpen_, &QAbstractButton::clicked, this, [this] {
    if (shown_.proofURL) openWebAddress(qt(*shown_.proofURL));
  });
  buttons->addWidget(proofOpen_);
  buttons->addStretch(1);
  shown->contentLayout()->addLayout(buttons);
  QFont mono = Typography::font(TextStyle::footnote);
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  proofLink_ = makeLabel(QString(), mono, NamedColor::secondary, shown, true);
  proofLink_->setObjectName("challengeProofLink");
  proofLink_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  shown->contentLayout()->addWidget(proofLink_);
  return shown;
}

DashboardCard* ChallengesScreen::buildRoom(const ChallengeRoomCardPresentation& room, QWidget* parent) {
  auto* shown = new DashboardCard(
      {QString::fromUtf8(ChallengeRoomCardPresentation::kTitle), qt(room.url), PresentedColor(NamedColor::blue), 0.08},
      parent);
  shown->setObjectName("challengesRoomCard");
  QVBoxLayout* content = shown->contentLayout();
  content->setSpacing(14);

  auto* roomRow = row(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title = makeLabel(qt(room.title), Typography::font(TextStyle::title3, FontWeight::semibold),
                          NamedColor::primary, shown, true);
  title->setObjectName("challengeRoomTitle");
  texts->addWidget(title);
  auto* mode = makeLabel(qt(room.modeLine), Typography::font(TextStyle::subheadline), NamedColor::secondary, shown);
  mode->setObjectName("challengeRoomMode");
  texts->addWidget(mode);
  roomRow->addLayout(texts, 1);
  auto* share = new ShareMenuButton(qt(room.url), qt(room.shareSubject), qt(room.url), shown);
  share->setObjectName("challengeRoomShare");
  share->setShareLook(ShareMenuButton::ShareLook::bordered);
  share->setText(QStringLiteral("Share Link"));
  share->setAccessibleName(QStringLiteral("Share Link"));
  roomRow->addWidget(share, 0, Qt::AlignTop);
  content->addLayout(roomRow);

  auto* buttons = row(10);
  QAbstractButton* start =
      button(QStringLiteral("Start Verified Session"), "play.fill"_symbol, true, "challengeStartSession", shown);
  start->setEnabled(room.startEnabled);
  connect(start, &QAbstractButton::clicked, this, [this] { requests_->startChallengeSession(); });
  buttons->addWidget(start);
  QAbstractButton* open = button(QStringLiteral("Open Page"), "safari"_symbol, false, "challengeRoomOpen", shown);
  connect(open, &QAbstractButton::clicked, this, [url = qt(room.url)] { openWebAddress(url); });
  buttons->addWidget(open);
  QAbstractButton* refreshRoom =
      button(QStringLiteral("Refresh"), "arrow.clockwise"_symbol, false, "challengeRoomRefresh", shown);
  connect(refreshRoom, &QAbstractButton::clicked, this, [this] { requests_->refreshChallengeRoomTaskEntry(); });
  buttons->addWidget(refreshRoom);
  buttons->addStretch(1);
  content->addLayout(buttons);

  if (room.showsSyncWarning) {
    auto* warning = new SymbolLabel(QString::fromUtf8(ChallengeRoomCardPresentation::kSyncWarning),
                                    "exclamationmark.triangle.fill"_symbol, Typography::font(TextStyle::caption),
                                    Palette::color(NamedColor::orange), shown, true);
    warning->setObjectName("challengeSyncWarning");
    content->addWidget(warning);
  }

  auto* participants = new QVBoxLayout;
  participants->setSpacing(8);
  participants->addWidget(makeLabel(QStringLiteral("Participants"),
                                    Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary,
                                    shown));
  if (room.participants.empty()) {
    auto* none = makeLabel(QString::fromUtf8(ChallengeRoomCardPresentation::kNoParticipants),
                           Typography::font(TextStyle::subheadline), NamedColor::secondary, shown);
    none->setObjectName("challengeNoParticipants");
    participants->addWidget(none);
  }
  for (const ChallengeParticipantRow& participant : room.participants)
    participants->addWidget(new ParticipantRow(participant, shown));
  content->addLayout(participants);
  content->addWidget(makeLabel(QString::fromUtf8(ChallengeRoomCardPresentation::kPrivacyNote),
                               Typography::font(TextStyle::caption), NamedColor::secondary, shown, true));
  return shown;
}

void ChallengesScreen::showRoom(const std::optional<ChallengeRoomCardPresentation>& room) {
  if (built_ && room == shownRoom_) return;
  shownRoom_ = room;
  if (roomCard_) {
    cards_->removeWidget(roomCard_);
    roomCard_->deleteLater();
    roomCard_ = nullptr;
  }
  if (!room) return;
  // Between "Create Room" and "Join Private Link".
  roomCard_ = buildRoom(*room, cards_->parentWidget());
  cards_->insertWidget(2, roomCard_);
}

void ChallengesScreen::refresh() {
  const SessionView& c = *view_;
  ChallengesScreenPresentation screen = ChallengesScreenPresentation::of(c);
  showValue(name_, c.challenges.challengeDisplayName.get());
  showValue(title_, c.challenges.challengeDraftTitle.get());
  showValue(join_, c.challenges.challengeJoinToken.get());
  mode_->setSelected(c.challenges.challengeDraftMode.get() == ChallengeRoomMode::group ? 1 : 0);
  duration_->setText(qt(screen.durationLabel));
  status_->setVisible(screen.statusText.has_value());
  status_->setText(qt(screen.statusText.value_or("")));
  create_->setEnabled(screen.createEnabled);
  joinButton_->setEnabled(screen.joinEnabled);
  proof_->setEnabled(screen.proofEnabled);
  const bool hasProof = screen.proofURL.has_value();
  proofShare_->setVisible(hasProof);
  proofOpen_->setVisible(hasProof);
  proofLink_->setVisible(hasProof);
  if (hasProof) {
    proofShare_->setShared(qt(*screen.proofURL), QString::fromUtf8(ChallengesScreenPresentation::kProofShareSubject),
                           qt(*screen.proofURL));
    proofLink_->setText(qt(*screen.proofURL));
  }
  showRoom(screen.room);
  built_ = true;
  shown_ = std::move(screen);
}

}  // namespace lanternmoss
