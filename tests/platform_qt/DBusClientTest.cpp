// The D-Bus clients' common ground on a private bus, with peers of the test's own that answer
// when the test says: answers read only with the signature the client expects, the owner of a
// name followed, answers to a former owner dropped, and steps that stop where they should.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSteps.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

const QString kPeerName = QStringLiteral("com.velmora.Lanternmoss.TestPeer");
const QString kPeerPath = QStringLiteral("/peer");
const QString kPeerInterface = QStringLiteral("com.velmora.Lanternmoss.TestPeer");

// A peer on a connection of its own that keeps every call for the test to answer.
class Peer final : public QDBusVirtualObject {
 public:
  Peer(const std::string& address, const QString& connectionName)
      : name_(connectionName), connection_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)) {
    connection_.registerVirtualObject(kPeerPath, this);
  }
  ~Peer() override {
    connection_.unregisterObject(kPeerPath);
    QDBusConnection::disconnectFromBus(name_);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    calls.push_back(message);
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

  bool own() { return connection_.registerService(kPeerName); }
  void disown() { connection_.unregisterService(kPeerName); }
  QString uniqueName() const { return connection_.baseService(); }

  void reply(std::size_t call, const QList<QVariant>& arguments) {
    ASSERT_TRUE(connection_.send(calls.at(call).createReply(arguments)));
  }
  void fail(std::size_t call, const QString& name, const QString& message) {
    ASSERT_TRUE(connection_.send(calls.at(call).createErrorReply(name, message)));
  }
  bool received(std::size_t count) {
    return test::processQtEventsUntil([&] { return calls.size() >= count; });
  }

  std::vector<QDBusMessage> calls;

 private:
  QString name_;
  QDBusConnection connection_;
};

// A client whose kit the test drives.
class Client final : public DBusClient {
 public:
  explicit Client(const std::string& address) : DBusClient(BusConnection::at(address, "kit-test")) {}

  using DBusClient::ask;
  using DBusClient::call;
  using DBusClient::followOwner;
  using DBusClient::owner;
  using DBusClient::startOver;

  DBusSteps steps() { return DBusSteps(*this); }

  static QDBusMessage message(const QString& destination, const char* member) {
    return QDBusMessage::createMethodCall(destination, kPeerPath, kPeerInterface, QString::fromLatin1(member));
  }
};

class KitOnPrivateBus : public ::testing::Test {
 protected:
  test::PrivateDBus bus;
  Peer peer{bus.address(), QStringLiteral("kit-peer")};
  Client client{bus.address()};
};

TEST_F(KitOnPrivateBus, AnAnswerIsReadOnlyAsTheTypesItCarries) {
  QVariantMap report;
  report.insert(QStringLiteral("title"), QStringLiteral("Inbox"));
  struct Case {
    const char* what;
    // Sends the call that expects its types, noting what was heard.
    std::function<void(Client&, const QDBusMessage&, std::string& heard)> ask;
    // How the peer answers the call.
    std::function<void(Peer&)> answer;
    std::string heard;
  };
  const auto refused = [](std::string& heard) {
    return [&heard](const DBusAnswer& answer) {
      heard = "refused: " + answer.described() + " / " + answer.described(DBusAnswer::Detail::errorMessage);
    };
  };
  const std::vector<Case> cases = {
      {"a number as a number",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<uint>(
             message, [&heard](uint number) { heard = "u " + std::to_string(number); }, refused(heard));
       },
       [](Peer& answerer) { answerer.reply(0, {QVariant::fromValue(7u)}); }, "u 7"},
      {"a number as text",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<uint>(
             message, [&heard](uint number) { heard = "u " + std::to_string(number); }, refused(heard));
       },
       [](Peer& answerer) { answerer.reply(0, {QStringLiteral("7")}); },
       "refused: an answer of signature 's' / an answer of signature 's'"},
      {"one argument more than read",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<uint>(
             message, [&heard](uint number) { heard = "u " + std::to_string(number); }, refused(heard));
       },
       [](Peer& answerer) {
         answerer.reply(0, {QVariant::fromValue(7u), QVariant::fromValue(8u)});
       },
       "refused: an answer of signature 'uu' / an answer of signature 'uu'"},
      {"an error",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<uint>(
             message, [&heard](uint number) { heard = "u " + std::to_string(number); }, refused(heard));
       },
       [](Peer& answerer) { answerer.fail(0, QStringLiteral("com.velmora.Error.Busy"), QStringLiteral("try later")); },
       "refused: com.velmora.Error.Busy / com.velmora.Error.Busy: try later"},
      {"several arguments, each of its type",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<QString, bool, QVariantMap>(
             message,
             [&heard](const QString& text, bool flag, const QVariantMap& fields) {
               heard = text.toStdString() + " " + (flag ? "yes" : "no") + " " +
                       fields.value(QStringLiteral("title")).toString().toStdString();
             },
             refused(heard));
       },
       [&](Peer& answerer) {
         answerer.reply(0, {QStringLiteral("window"), true, report});
       },
       "window yes Inbox"},
      {"a variant",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<QDBusVariant>(
             message, [&heard](const QDBusVariant& value) { heard = value.variant().toString().toStdString(); },
             refused(heard));
       },
       [](Peer& answerer) { answerer.reply(0, {QVariant::fromValue(QDBusVariant(QStringLiteral("45.2")))}); }, "45.2"},
      {"nothing, as nothing",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<>(
             message, [&heard] { heard = "nothing"; }, refused(heard));
       },
       [](Peer& answerer) { answerer.reply(0, {}); }, "nothing"},
      {"nothing, as a number",
       [&](Client& asker, const QDBusMessage& message, std::string& heard) {
         asker.ask<uint>(
             message, [&heard](uint number) { heard = "u " + std::to_string(number); }, refused(heard));
       },
       [](Peer& answerer) { answerer.reply(0, {}); }, "refused: an answer of signature '' / an answer of signature ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.calls.clear();
    std::string heard;
    c.ask(client, Client::message(peer.uniqueName(), "Ask"), heard);
    ASSERT_TRUE(peer.received(1));
    c.answer(peer);
    ASSERT_TRUE(test::processQtEventsUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, c.heard);
  }
}

// An answer the former owner of the followed name sends after the name has moved is not the new
// owner's: it is dropped where the client waits only until it starts over, and heard otherwise.
TEST_F(KitOnPrivateBus, AnAnswerFromBeforeTheOwnerChangedIsDroppedWhereTheClientStartsOver) {
  std::vector<BusNameOwner::Change> changes;
  ASSERT_TRUE(peer.own());
  client.followOwner(kPeerName, [&](const BusNameOwner::Change& change) { changes.push_back(change); });
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !changes.empty(); }));
  EXPECT_EQ(changes[0].owner, peer.uniqueName());
  EXPECT_TRUE(changes[0].first);
  EXPECT_EQ(client.owner(), peer.uniqueName());

  std::vector<std::string> heard;
  const auto note = [&](const char* which) {
    return [&heard, which](const DBusAnswer& answer) { heard.push_back(which + (" " + answer.described())); };
  };
  client.call(Client::message(client.owner(), "First"), note("until start over"), DBusClient::Until::startOver);
  client.call(Client::message(client.owner(), "Second"), note("while the client lives"));
  ASSERT_TRUE(peer.received(2));

  // Another connection takes the name while the calls travel.
  Peer successor(bus.address(), QStringLiteral("kit-successor"));
  peer.disown();
  ASSERT_TRUE(successor.own());
  ASSERT_TRUE(test::processQtEventsUntil([&] { return client.owner() == successor.uniqueName(); }));
  ASSERT_GE(changes.size(), 2u);
  EXPECT_FALSE(changes.back().first);
  EXPECT_EQ(changes.back().owner, successor.uniqueName());
  // Between the two owners the name may have had none for a moment.
  EXPECT_EQ(changes[1].former, peer.uniqueName());

  peer.reply(0, {});
  peer.reply(1, {});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return !heard.empty(); }));
  // The bus hands on the peer's replies in order: once the second is heard, the first was dropped.
  test::processQtEventsUntil([] { return false; }, 0.2);
  EXPECT_EQ(heard, (std::vector<std::string>{"while the client lives an answer of signature ''"}));

  // What is asked of the new owner after the change is heard.
  client.call(Client::message(client.owner(), "Third"), note("until start over"), DBusClient::Until::startOver);
  ASSERT_TRUE(successor.received(1));
  successor.reply(0, {});
  ASSERT_TRUE(test::processQtEventsUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], "until start over an answer of signature ''");
}

TEST_F(KitOnPrivateBus, StepsGoOnOnlyWhileEachSaysSoAndEndSilentlyWhenTheClientStartsOver) {
  struct Case {
    const char* what;
    // How the peer answers the first call, then the second.
    std::function<void(Peer&, std::size_t call)> answer;
    // What the client's own work between them says.
    DBusSteps::Verdict work;
    // Whether the client starts over after the first answer, before the work.
    bool startOver;
    // Whether the work ran, the calls the peer gets, and how the steps end.
    bool worked;
    std::size_t calls;
    std::string ended;
  };
  const auto answerWith = [](uint number) {
    return [number](Peer& answerer, std::size_t call) { answerer.reply(call, {QVariant::fromValue(number)}); };
  };
  const std::vector<Case> cases = {
      {"every step goes on", answerWith(1), std::nullopt, false, true, 2, "done"},
      {"a call whose answer is refused", answerWith(0), std::nullopt, false, false, 1, "failed: the peer refused"},
      {"an error",
       [](Peer& answerer, std::size_t call) {
         answerer.fail(call, QStringLiteral("com.velmora.Error.Gone"), QString());
       },
       std::nullopt, false, false, 1, "failed: com.velmora.Error.Gone"},
      {"the work between the calls fails", answerWith(1), std::string("no room for the file"), false, true, 1,
       "failed: no room for the file"},
      {"the client starts over meanwhile", answerWith(1), std::nullopt, true, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.calls.clear();
    std::string ended;
    bool worked = false;
    const auto judge = [](const DBusAnswer& answer) -> DBusSteps::Verdict {
      const auto number = answer.as<uint>();
      if (!number) return answer.described();
      if (std::get<0>(*number) == 0) return std::string("the peer refused");
      return std::nullopt;
    };
    client.steps()
        .call(Client::message(peer.uniqueName(), "First"), judge)
        .then([&]() -> DBusSteps::Verdict {
          worked = true;
          return c.work;
        })
        .call(Client::message(peer.uniqueName(), "Second"), judge)
        .run([&] { ended = "done"; }, [&](const std::string& why) { ended = "failed: " + why; });
    ASSERT_TRUE(peer.received(1));
    if (c.startOver) client.startOver();
    c.answer(peer, 0);
    if (c.calls == 2) {
      ASSERT_TRUE(peer.received(2));
      c.answer(peer, 1);
    }
    if (!c.ended.empty()) {
      ASSERT_TRUE(test::processQtEventsUntil([&] { return !ended.empty(); }));
    }
    test::processQtEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(peer.calls.size(), c.calls);
    EXPECT_EQ(worked, c.worked);
  }
}

}  // namespace
}  // namespace lanternmoss
