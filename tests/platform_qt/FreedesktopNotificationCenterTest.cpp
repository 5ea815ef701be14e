#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/FreedesktopNotificationCenter.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/DunstServer.hpp"
#include "tests/support/FakeNotificationService.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "tests/support/XvfbDisplay.hpp"

namespace lanternmoss {
namespace {

const UserNotificationCategory kCategory{"LIVE_DISTRACTING_CLASSIFICATION",
                                         {{"mark_productive", "Mark Productive"}, {"mark_neutral", "Mark Neutral"}}};

UserNotificationRequest distractingNotice(std::string identifier = "s1:distracting:7") {
  UserNotificationRequest request;
  request.identifier = std::move(identifier);
  request.content.title = "Distracting app or site";
  request.content.subtitle = "Tom & <Jerry>";
  request.content.body = "Switch back \"now\".";
  request.content.playsDefaultSound = true;
  request.content.categoryIdentifier = kCategory.identifier;
  request.content.userInfo = {{"rule_target_kind", "domain"}, {"rule_target_match_value", "tomandjerry.example"}};
  return request;
}

// Posts and waits for the center's answer: none, or the failure's description.
std::optional<std::string> post(UserNotificationCenter& center, const UserNotificationRequest& request) {
  bool answered = false;
  std::optional<std::string> error;
  center.add(request, [&](const std::optional<std::string>& failure) {
    answered = true;
    error = failure;
  });
  EXPECT_TRUE(test::processQtEventsUntil([&] { return answered; }));
  return error;
}

UserNotificationAuthorizationStatus statusOf(UserNotificationCenter& center) {
  std::optional<UserNotificationAuthorizationStatus> status;
  center.authorizationStatus([&](UserNotificationAuthorizationStatus answer) { status = answer; });
  EXPECT_TRUE(test::processQtEventsUntil([&] { return status.has_value(); }));
  return status.value_or(UserNotificationAuthorizationStatus::notDetermined);
}

class NotificationServiceOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    center.setCategories({kCategory});
    responseObserver =
        center.observeResponses([&](const UserNotificationResponse& response) { responses.push_back(response); });
    closedObserver = center.observeClosed([&](const std::string& identifier) { closed.push_back(identifier); });
  }

  // Emits the service's signal and waits until the center has had the chance to take it,
  // by a closing that it must report, sent after it.
  void tellAndSettle(const std::string& command) {
    service.tell(command);
    const std::size_t before = closed.size();
    ASSERT_EQ(post(center, distractingNotice("settle")), std::nullopt);
    const auto settle = service.nextNotify();
    ASSERT_TRUE(settle);
    service.tell("closed " + std::to_string(settle->at("id").get<unsigned>()) + " 1");
    ASSERT_TRUE(test::processQtEventsUntil([&] { return closed.size() > before; }));
    ASSERT_EQ(closed.back(), "settle");
    closed.pop_back();
  }

  test::PrivateDBus bus;
  test::FakeNotificationService service{bus.address()};
  test::CapturedLog log;
  FreedesktopNotificationCenter center{bus.address(), log.logger("Notifications")};
  std::vector<UserNotificationResponse> responses;
  std::vector<std::string> closed;
  Subscription responseObserver;
  Subscription closedObserver;
};

TEST(FreedesktopNotificationContent, TitleSubtitleBodyActionsAndSoundFollowTheServicesCapabilities) {
  struct Case {
    const char* capabilities;
    const char* summary;
    const char* body;
    std::vector<std::string> actions;
    Json hints;
  };
  const std::vector<std::string> buttons{"mark_productive", "Mark Productive", "mark_neutral", "Mark Neutral"};
  const std::vector<Case> cases{
      {"actions,body,body-markup,sound",
       "Distracting app or site",
       "Tom &amp; &lt;Jerry&gt;\nSwitch back &quot;now&quot;.",
       buttons,
       {{"sound-name", "message-new-instant"}}},
      {"actions,body", "Distracting app or site", "Tom & <Jerry>\nSwitch back \"now\".", buttons, Json::object()},
      {"body,sound",
       "Distracting app or site",
       "Tom & <Jerry>\nSwitch back \"now\".",
       {},
       {{"sound-name", "message-new-instant"}}},
      // Without a body the subtitle, which names the app or site, stays with the title.
      {"-", "Distracting app or site — Tom & <Jerry>", "", {}, Json::object()},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.capabilities);
    test::PrivateDBus bus;
    test::FakeNotificationService service(bus.address(), row.capabilities);
    FreedesktopNotificationCenter center(bus.address());
    center.setCategories({kCategory});
    ASSERT_EQ(post(center, distractingNotice()), std::nullopt);
    const auto call = service.nextNotify();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->at("app"), "Lanternmoss");
    EXPECT_EQ(call->at("summary"), row.summary);
    EXPECT_EQ(call->at("body"), row.body);
    EXPECT_EQ(call->at("actions").get<std::vector<std::string>>(), row.actions);
    EXPECT_EQ(call->at("hints"), row.hints);
    EXPECT_EQ(call->at("timeout"), -1);
  }
}

TEST_F(NotificationServiceOnPrivateBus, ANoticeWithoutSubtitleOrKnownCategoryHasOnlyItsBodyAndNoButtons) {
  UserNotificationRequest request = distractingNotice();
  request.content.subtitle.reset();
  request.content.categoryIdentifier = "NOT_REGISTERED";
  ASSERT_EQ(post(center, request), std::nullopt);
  const auto call = service.nextNotify();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->at("body"), "Switch back &quot;now&quot;.");
  EXPECT_EQ(call->at("actions"), Json::array());
}

TEST_F(NotificationServiceOnPrivateBus, AnActionOnOurNotificationIsTheResponseAndAClosingForgetsIt) {
  ASSERT_EQ(post(center, distractingNotice()), std::nullopt);
  const auto call = service.nextNotify();
  ASSERT_TRUE(call);
  const unsigned id = call->at("id").get<unsigned>();

  service.tell("invoke " + std::to_string(id) + " mark_neutral");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !responses.empty(); }));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].actionIdentifier, "mark_neutral");
  EXPECT_EQ(responses[0].notificationIdentifier, "s1:distracting:7");
  EXPECT_EQ(responses[0].userInfo, distractingNotice().content.userInfo);

  service.tell("closed " + std::to_string(id) + " 2");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !closed.empty(); }));
  EXPECT_EQ(closed, std::vector<std::string>{"s1:distracting:7"});
  // Forgotten: the service may give the id to another application now.
  tellAndSettle("invoke " + std::to_string(id) + " mark_productive");
  EXPECT_EQ(responses.size(), 1u);
}

TEST_F(NotificationServiceOnPrivateBus, SignalsForOtherIdsFromStrangersOrOfAnotherSignatureAreIgnored) {
  ASSERT_EQ(post(center, distractingNotice()), std::nullopt);
  const unsigned id = service.nextNotify().value().at("id").get<unsigned>();

  // Another application's notification, on the same service.
  tellAndSettle("invoke 999 mark_neutral");
  // Anyone else on the bus sending the service's signal for our id.
  QDBusConnection stranger = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "stranger");
  QDBusMessage forged =
      QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
  forged.setArguments({id, QStringLiteral("mark_productive")});
  ASSERT_TRUE(stranger.send(forged));
  tellAndSettle("bad-invoke " + std::to_string(id));
  EXPECT_TRUE(responses.empty());
  EXPECT_TRUE(closed.empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u) << log.text();
  EXPECT_NE(lines[0].find("ActionInvoked with arguments of signature 'ss'"), std::string::npos) << lines[0];
  QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(NotificationServiceOnPrivateBus, RepostingAnIdentifierReplacesItsNotificationAndRemovingClosesIt) {
  ASSERT_EQ(post(center, distractingNotice("a")), std::nullopt);
  const unsigned first = service.nextNotify().value().at("id").get<unsigned>();
  ASSERT_EQ(post(center, distractingNotice("a")), std::nullopt);
  EXPECT_EQ(service.nextNotify().value().at("replaces").get<unsigned>(), first);
  ASSERT_EQ(post(center, distractingNotice("b")), std::nullopt);
  const auto other = service.nextNotify();
  EXPECT_EQ(other.value().at("replaces").get<unsigned>(), 0u);

  center.remove("b");
  center.remove("never-shown");
  EXPECT_EQ(service.nextClose(), other->at("id").get<unsigned>());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !closed.empty(); }));
  EXPECT_EQ(closed, std::vector<std::string>{"b"});
}

TEST(FreedesktopNotificationRestart, AServiceStartedAnewReusesIdsThatMeanNothingToUs) {
  test::PrivateDBus bus;
  FreedesktopNotificationCenter center(bus.address());
  std::vector<UserNotificationResponse> responses;
  const Subscription observer =
      center.observeResponses([&](const UserNotificationResponse& response) { responses.push_back(response); });
  auto first = std::make_unique<test::FakeNotificationService>(bus.address());
  ASSERT_EQ(post(center, distractingNotice("old")), std::nullopt);
  ASSERT_EQ(first->nextNotify().value().at("id"), 1);
  first.reset();

  test::FakeNotificationService second(bus.address());
  second.tell("invoke 1 mark_neutral");
  // Our own notification on the new service gets its id 1 afresh, not as a replacement.
  ASSERT_EQ(post(center, distractingNotice("new")), std::nullopt);
  const auto call = second.nextNotify();
  EXPECT_EQ(call.value().at("id"), 1);
  EXPECT_EQ(call.value().at("replaces"), 0);
  second.tell("invoke 1 mark_productive");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !responses.empty(); }));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].notificationIdentifier, "new");
  EXPECT_EQ(responses[0].actionIdentifier, "mark_productive");
}

TEST(FreedesktopNotificationPermission, AuthorizedWhileTheServiceIsOwnedOrActivatableElseUnavailable) {
  {
    SCOPED_TRACE("owned");
    test::PrivateDBus bus;
    test::FakeNotificationService service(bus.address(), "-");
    FreedesktopNotificationCenter center(bus.address());
    EXPECT_EQ(statusOf(center), UserNotificationAuthorizationStatus::authorized);
  }
  {
    SCOPED_TRACE("activatable");
    test::PrivateDBus bus({FreedesktopNotificationCenter::kServiceName});
    FreedesktopNotificationCenter center(bus.address());
    EXPECT_EQ(statusOf(center), UserNotificationAuthorizationStatus::authorized);
  }
  {
    SCOPED_TRACE("neither");
    test::PrivateDBus bus({"org.example.SomethingElse"});
    FreedesktopNotificationCenter center(bus.address());
    EXPECT_EQ(statusOf(center), UserNotificationAuthorizationStatus::unavailable);
    // A request asks nobody, and so cannot fail.
    bool answered = false;
    center.requestAuthorization([&](const std::optional<std::string>& error) {
      EXPECT_EQ(error, std::nullopt);
      answered = true;
    });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(test::processQtEventsUntil([&] { return answered; }));
  }
}

TEST(FreedesktopNotificationMissing, WithoutAServiceAPostFailsWithAReasonAndNoCapabilitiesAreKnown) {
  test::PrivateDBus bus;
  FreedesktopNotificationCenter center(bus.address());
  const std::optional<std::string> error = post(center, distractingNotice());
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("The notification service did not answer"), std::string::npos) << *error;
  EXPECT_NE(error->find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos) << *error;

  bool answered = false;
  center.capabilities([&](const std::optional<UserNotificationCapabilities>& capabilities) {
    EXPECT_EQ(capabilities, std::nullopt);
    answered = true;
  });
  EXPECT_TRUE(test::processQtEventsUntil([&] { return answered; }));

  test::FakeNotificationService service(bus.address(), "actions,body");
  answered = false;
  center.capabilities([&](const std::optional<UserNotificationCapabilities>& capabilities) {
    EXPECT_EQ(capabilities, (UserNotificationCapabilities{true, true, false, false}));
    answered = true;
  });
  EXPECT_TRUE(test::processQtEventsUntil([&] { return answered; }));
}

// The desktop's real notification server, Debian's dunst, on a display and bus of the test's
// own: it reads no markup and plays no sound, so the notice goes as plain text without a sound;
// its menu offers the category's two actions, the one picked comes back as the response, and a
// removal closes the notice, which dunst keeps in its history.
TEST(FreedesktopNotificationsOnDunst, ANoticeIsShownItsMenuActionComesBackAndItsRemovalIsKeptInTheHistory) {
  test::XvfbDisplay display;
  test::PrivateDBus bus;
  test::DunstServer dunst(bus.address(), display.name());
  EXPECT_EQ(dunst.serverInformation().at(0), "dunst");
  test::CapturedLog log;
  FreedesktopNotificationCenter center(bus.address(), log.logger("Notifications"));
  center.setCategories({kCategory});
  std::vector<UserNotificationResponse> responses;
  std::vector<std::string> closed;
  const Subscription responseObserver =
      center.observeResponses([&](const UserNotificationResponse& response) { responses.push_back(response); });
  const Subscription closedObserver = center.observeClosed([&](const std::string& id) { closed.push_back(id); });
  EXPECT_EQ(statusOf(center), UserNotificationAuthorizationStatus::authorized);

  ASSERT_EQ(post(center, distractingNotice()), std::nullopt);
  const std::vector<test::DunstServer::Shown> shown = dunst.waitForShown(1);
  ASSERT_EQ(shown.size(), 1u);
  const unsigned id = shown[0].id;
  // Sent as plain text, which dunst escapes for its own markup renderer (what it hands its
  // scripts), so the user reads it as it was written.
  EXPECT_EQ(shown[0], (test::DunstServer::Shown{id, "Lanternmoss", "Distracting app or site",
                                                "Tom &amp; &lt;Jerry&gt;\nSwitch back &quot;now&quot;."}));

  const std::string idText = std::to_string(id);
  EXPECT_EQ(dunst.chooseAction(id, "Mark Productive"),
            (std::vector<std::string>{"#Mark Productive (Distracting app or site) [" + idText + ",mark_productive]",
                                      "#Mark Neutral (Distracting app or site) [" + idText + ",mark_neutral]"}));
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !responses.empty(); }));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].actionIdentifier, "mark_productive");
  EXPECT_EQ(responses[0].notificationIdentifier, "s1:distracting:7");
  EXPECT_EQ(responses[0].userInfo, distractingNotice().content.userInfo);

  center.remove("s1:distracting:7");
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !closed.empty(); }));
  EXPECT_EQ(closed, std::vector<std::string>{"s1:distracting:7"});
  const Json history = dunst.history();
  ASSERT_EQ(history.at("data").size(), 1u) << writeJson(history);
  ASSERT_EQ(history["data"][0].size(), 1u) << writeJson(history);
  const Json& kept = history["data"][0][0];
  EXPECT_EQ(kept["id"]["data"], id);
  EXPECT_EQ(kept["appname"]["data"], "Lanternmoss");
  EXPECT_EQ(kept["summary"]["data"], "Distracting app or site");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace lanternmoss
