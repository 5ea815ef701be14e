// The challenges screen over a real coordinator, offscreen: its cards in order with and
// without a room, the fields written straight into the drafts, the stepper's bounds, the
// buttons a running request disables, the room card's states, names and titles that hold
// markup drawn as plain text, and the proof link's controls.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "model/TextLimits.hpp"
#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/WebAddress.hpp"
#include "ui/screens/challenges/ChallengesScreen.hpp"

namespace lanternmoss::test {
namespace {

void settleChallenges() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

class ChallengesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    screen = std::make_unique<ChallengesScreen>(coordinator().shared_from_this(), coordinator().shared_from_this());
    screen->resize(1400, 1600);
    screen->show();
    settleChallenges();
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }
  ChallengeState& challenges() { return coordinator().challenges; }
  template <class T = QWidget>
  T* child(const char* name) {
    for (T* found : screen->findChildren<T*>(name))
      if (found->isVisible()) return found;
    return nullptr;
  }
  std::vector<std::string> cardTitles() {
    std::vector<std::string> titles;
    for (DashboardCard* card : screen->cards()) titles.push_back(card->titleLabel()->text().toStdString());
    return titles;
  }
  LocalChallengeRoom room() {
    LocalChallengeRoom local;
    local.room.title = "<b>Duel</b> &amp; co";
    local.room.mode = ChallengeRoomMode::challenge;
    local.room.durationMinutes = 45;
    local.room.url = "https://challenges.example/c/room-1";
    return local;
  }

  CoordinatorHarness harness;
  std::unique_ptr<ChallengesScreen> screen;
};

TEST_F(ChallengesScreenTest, FourCardsWithoutARoomAndTheRoomBetweenCreateAndJoin) {
  EXPECT_EQ(cardTitles(),
            (std::vector<std::string>{"Challenges", "Create Room", "Join Private Link", "Share Completed Session"}));
  EXPECT_LE(screen->findChild<QWidget*>("challengesColumn")->width(), 980);
  EXPECT_EQ(child<QLabel>("challengeStatus"), nullptr);
  EXPECT_EQ(child<TextField>("challengeJoinToken")->hint(), "https://challenges.lanternmoss.invalid/c/...");

  challenges().activeChallengeRoom.set(room());
  settleChallenges();
  EXPECT_EQ(cardTitles(), (std::vector<std::string>{"Challenges", "Create Room", "Active Room", "Join Private Link",
                                                    "Share Completed Session"}));
  DashboardCard* card = screen->roomCard();
  EXPECT_EQ(card->subtitleLabel()->text(), "https://challenges.example/c/room-1");
  EXPECT_TRUE(card->isAccented());
  // The service's words are text, never markup.
  auto* title = child<QLabel>("challengeRoomTitle");
  EXPECT_EQ(title->text(), "<b>Duel</b> &amp; co");
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(child<QLabel>("challengeRoomMode")->text(), "1v1 Challenge \u00b7 45 minutes");
  EXPECT_EQ(child<QLabel>("challengeNoParticipants")->text(), "No participant updates loaded yet.");
  auto* share = child<ShareMenuButton>("challengeRoomShare");
  EXPECT_EQ(share->text(), "Share Link");
  EXPECT_EQ(share->subject(), "Lanternmoss challenge: <b>Duel</b> &amp; co");
  EXPECT_EQ(share->sharedText(), "https://challenges.example/c/room-1");
  // An address: offered to the browser too.
  EXPECT_EQ(share->address(), "https://challenges.example/c/room-1");
  // Bordered, as the room's other buttons: their fill, height and label, with the share symbol.
  auto* open = child<BorderedButton>("challengeRoomOpen");
  EXPECT_EQ(share->shareLook(), ShareMenuButton::ShareLook::bordered);
  EXPECT_EQ(share->look().symbolName, "square.and.arrow.up");
  EXPECT_EQ(share->fillColor(), open->fillColor());
  EXPECT_EQ(share->labelColor(), open->labelColor());
  EXPECT_EQ(share->font(), open->font());
  EXPECT_EQ(share->height(), open->height());

  ChallengeParticipant guest;
  guest.participantID = "p2";
  guest.displayName = "<img src=x>Grace";
  guest.state = ChallengeParticipantState::inSession;
  challenges().activeChallengeParticipants.set({guest});
  challenges().activeChallengeRoomIsStale.set(true);
  settleChallenges();
  auto* name = child<QLabel>("challengeParticipantName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "<img src=x>Grace");
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_EQ(child<QLabel>("challengeParticipantStatus")->text(), "In session");
  EXPECT_NE(child("challengeSyncWarning"), nullptr);
  EXPECT_FALSE(child<QAbstractButton>("challengeStartSession")->isEnabled());
  EXPECT_TRUE(child<QAbstractButton>("challengeRoomRefresh")->isEnabled());

  challenges().activeChallengeRoom.set(std::nullopt);
  settleChallenges();
  EXPECT_EQ(screen->roomCard(), nullptr);
  EXPECT_EQ(cardTitles().size(), 4u);
}

TEST_F(ChallengesScreenTest, FieldsWriteTheDraftsAndTheStepperKeepsItsBounds) {
  for (const auto& [name, text] : {std::pair{"challengeDisplayName", "Ada"}, std::pair{"challengeDraftTitle", "Duel"},
                                   std::pair{"challengeJoinToken", "https://x.example/c/abc"}}) {
    QLineEdit* edit = child<QLineEdit>(name);
    edit->clear();
    edit->insert(QString::fromUtf8(text));
  }
  EXPECT_EQ(challenges().challengeDisplayName.get(), "Ada");
  EXPECT_EQ(challenges().challengeDraftTitle.get(), "Duel");
  EXPECT_EQ(challenges().challengeJoinToken.get(), "https://x.example/c/abc");
  // A token the coordinator writes (a link opened from outside) fills the field.
  challenges().challengeJoinToken.set("from-a-link");
  settleChallenges();
  EXPECT_EQ(child<QLineEdit>("challengeJoinToken")->text(), "from-a-link");

  auto* mode = child<SegmentedPicker>("challengeMode");
  EXPECT_EQ(mode->segment(0)->text(), "1v1 Challenge");
  EXPECT_EQ(mode->segment(1)->text(), "Group Sprint");
  mode->segment(1)->click();
  EXPECT_EQ(challenges().challengeDraftMode.get(), ChallengeRoomMode::group);

  auto* up = child<QAbstractButton>("challengeDurationUp");
  auto* down = child<QAbstractButton>("challengeDurationDown");
  EXPECT_EQ(child<QLabel>("challengeDuration")->text(), "Duration: 45 min");
  up->click();
  settleChallenges();
  EXPECT_EQ(child<QLabel>("challengeDuration")->text(), "Duration: 50 min");
  challenges().challengeDraftDurationMinutes.set(180);
  up->click();
  EXPECT_EQ(challenges().challengeDraftDurationMinutes.get(), 180);
  challenges().challengeDraftDurationMinutes.set(5);
  down->click();
  EXPECT_EQ(challenges().challengeDraftDurationMinutes.get(), 5);
}

// A pasted text of any length stops at the field's limit, in the field and in the draft.
TEST_F(ChallengesScreenTest, EachFieldStopsAtItsLimit) {
  const QString endless(100'000, 'x');
  const struct {
    const char* name;
    Property<std::string>& draft;
    std::size_t limit;
  } fields[] = {{"challengeDisplayName", challenges().challengeDisplayName, TextLimit::title},
                {"challengeDraftTitle", challenges().challengeDraftTitle, TextLimit::title},
                {"challengeJoinToken", challenges().challengeJoinToken, TextLimit::challengeLink}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    QLineEdit* edit = child<QLineEdit>(field.name);
    edit->clear();
    edit->insert(endless);
    EXPECT_EQ(static_cast<std::size_t>(edit->text().size()), field.limit);
    EXPECT_EQ(field.draft.get(), std::string(field.limit, 'x'));
  }
}

TEST_F(ChallengesScreenTest, ABusyRequestDisablesCreateJoinAndProofButNotSaveAndTheStatusShowsWhatTheCoordinatorSaid) {
  SessionSnapshot stopped;
  stopped.session.id = "S";
  stopped.session.status = SessionStatus::stopped;
  coordinator().history.recentSessions.set({stopped});
  settleChallenges();
  EXPECT_TRUE(child<QAbstractButton>("challengeCreateProof")->isEnabled());
  challenges().isChallengeBusy.set(true);
  settleChallenges();
  for (const char* name : {"challengeCreateRoom", "challengeJoin", "challengeCreateProof"})
    EXPECT_FALSE(child<QAbstractButton>(name)->isEnabled()) << name;
  EXPECT_TRUE(child<QAbstractButton>("challengeSaveName")->isEnabled());
  child<QLineEdit>("challengeDisplayName")->clear();
  child<QLineEdit>("challengeDisplayName")->insert("  <b>Ada</b>  ");
  child<QAbstractButton>("challengeSaveName")->click();
  settleChallenges();
  EXPECT_EQ(child<QLabel>("challengeStatus")->text(), "Display name saved.");
  EXPECT_EQ(child<QLineEdit>("challengeDisplayName")->text(), "<b>Ada</b>");

  // No proof yet: the card holds only its button; then the link's controls and the link.
  EXPECT_EQ(child("challengeProofShare"), nullptr);
  EXPECT_EQ(child("challengeProofLink"), nullptr);
  SharedSessionProof proof;
  proof.url = "https://challenges.example/s/proof-1";
  challenges().latestSharedSessionProof.set(proof);
  settleChallenges();
  EXPECT_EQ(child<ShareMenuButton>("challengeProofShare")->subject(), "Lanternmoss verified session");
  EXPECT_EQ(child<ShareMenuButton>("challengeProofShare")->address(), "https://challenges.example/s/proof-1");
  EXPECT_EQ(child<ShareMenuButton>("challengeProofShare")->shareLook(), ShareMenuButton::ShareLook::bordered);
  EXPECT_EQ(child<ShareMenuButton>("challengeProofShare")->height(), child<QWidget>("challengeProofOpen")->height());
  EXPECT_NE(child("challengeProofOpen"), nullptr);
  EXPECT_EQ(child<QLabel>("challengeProofLink")->text(), "https://challenges.example/s/proof-1");
  EXPECT_TRUE(child<QLabel>("challengeProofLink")->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(WebAddress, OnlyAWebAddressIsOpened) {
  for (const char* address : {"file:///etc/passwd", "lanternmoss://challenge?token=x", "javascript:alert(1)", "", " "})
    EXPECT_FALSE(openWebAddress(address)) << address;
}

}  // namespace
}  // namespace lanternmoss::test
