// The desktop's wish for less motion: the XDG desktop portal's settings answered by a portal on a
// private bus (both of its versions, a portal that comes later, a change while the program
// runs), and KDE's kdeglobals as Plasma writes it, replaced while it is watched.

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/DesktopMotionSetting.hpp"
#include "support/harness/PrivateDBus.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeDesktopPortal.hpp"
#include "tests/support/QtTestApplication.hpp"

namespace lanternmoss {
namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kReducedMotion = QStringLiteral("reduced-motion");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");

TEST(DesktopMotionSetting, KdeGlobalsTurnAnimationsOffOnlyWithAZeroFactorInTheKdeGroup) {
  struct Case {
    const char* name;
    const char* text;
    bool reduced;
  };
  for (const Case& c : std::vector<Case>{
           {"instant", "[General]\nColorScheme=BreezeDark\n\n[KDE]\nAnimationDurationFactor=0\n", true},
           {"written as a decimal, with spaces", "[KDE]\n  AnimationDurationFactor = 0.0\n", true},
           {"a locked key", "[KDE]\nAnimationDurationFactor[$i]=0\n", true},
           {"slower", "[KDE]\nAnimationDurationFactor=2\n", false},
           {"faster but moving", "[KDE]\nAnimationDurationFactor=0.25\n", false},
           {"another group's key", "[KDE Action Restrictions]\nAnimationDurationFactor=0\n", false},
           {"the last value counts", "[KDE]\nAnimationDurationFactor=0\n[KDE]\nAnimationDurationFactor=1\n", false},
           {"not a number", "[KDE]\nAnimationDurationFactor=\n", false},
           {"a commented line", "[KDE]\n# AnimationDurationFactor=0\n", false},
           {"no file", "", false},
       }) {
    EXPECT_EQ(DesktopMotionSetting::kdeGlobalsReduceMotion(c.text), c.reduced) << c.name;
  }
}

class MotionSettingOnPrivateBus : public ::testing::Test {
 protected:
  std::unique_ptr<DesktopMotionSetting> start(std::optional<std::filesystem::path> kdeGlobals = std::nullopt) {
    return std::make_unique<DesktopMotionSetting>([this](bool reduced) { heard.push_back(reduced); },
                                                  log.logger("Motion"),
                                                  DesktopMotionSetting::Options{bus.address(), std::move(kdeGlobals)});
  }
  bool heardCount(std::size_t count) {
    return test::processQtEventsUntil([&] { return heard.size() >= count; });
  }

  test::PrivateDBus bus;
  test::CapturedLog log;
  std::vector<bool> heard;
};

TEST_F(MotionSettingOnPrivateBus, EitherPortalKeyReducesMotionInBothVersionsAndAChangeIsFollowed) {
  struct Case {
    const char* name;
    int version;
    QString space;
    QString key;
    QVariant reduce;
    QVariant allow;
  };
  for (const Case& c : std::vector<Case>{
           {"the portal's own setting, version 2", 2, kAppearance, kReducedMotion, QVariant(1u), QVariant(0u)},
           {"GNOME's animations, version 2", 2, kGnomeInterface, kEnableAnimations, QVariant(false), QVariant(true)},
           {"GNOME's animations, version 1 (Read only)", 1, kGnomeInterface, kEnableAnimations, QVariant(false),
            QVariant(true)},
       }) {
    SCOPED_TRACE(c.name);
    heard.clear();
    test::FakeDesktopPortal portal(bus.address(), c.version);
    portal.set(c.space, c.key, c.reduce);
    portal.own();
    const auto setting = start();
    ASSERT_TRUE(heardCount(1));
    EXPECT_TRUE(setting->reduced());
    portal.set(c.space, c.key, c.allow);
    ASSERT_TRUE(heardCount(2));
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(setting->reduced());
  }
}

TEST_F(MotionSettingOnPrivateBus, APortalIsAskedOnlyOnceItRunsAndOneWithoutTheKeysLeavesMotionOn) {
  test::FakeDesktopPortal portal(bus.address());
  const auto setting = start();
  // Nothing owns the name yet: nothing is asked, so nothing would be started.
  EXPECT_FALSE(test::processQtEventsUntil([&] { return portal.questions() > 0; }, 0.5));
  // A portal that holds neither key.
  portal.own();
  ASSERT_TRUE(test::processQtEventsUntil([&] { return portal.questions() >= 2; }));
  EXPECT_FALSE(setting->reduced());
  EXPECT_TRUE(heard.empty());
  // The desktop turns its animations off later.
  portal.set(kGnomeInterface, kEnableAnimations, false);
  ASSERT_TRUE(heardCount(1));
  EXPECT_TRUE(setting->reduced());
  // Another key of the same namespace, or a value of the wrong type, changes nothing.
  portal.set(kGnomeInterface, QStringLiteral("color-scheme"), QStringLiteral("prefer-dark"));
  portal.set(kAppearance, kReducedMotion, QStringLiteral("yes"));
  portal.set(kGnomeInterface, kEnableAnimations, true);
  ASSERT_TRUE(heardCount(2));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(MotionSettingOnPrivateBus, KdeGlobalsAreReadAtTheStartAndFollowedWhenPlasmaReplacesThem) {
  test::TemporaryFolder config;
  const std::filesystem::path globals = config.path() / "kdeglobals";
  // Plasma saves the file whole under another name and moves it into place.
  const auto save = [&](const std::string& text) {
    test::writeFileBytes(config.path() / "kdeglobals.new", text);
    std::filesystem::rename(config.path() / "kdeglobals.new", globals);
  };
  save("[KDE]\nAnimationDurationFactor=0\n");
  const auto setting = start(globals);
  ASSERT_TRUE(heardCount(1));
  EXPECT_TRUE(setting->reduced());
  save("[KDE]\nAnimationDurationFactor=1\n");
  ASSERT_TRUE(heardCount(2));
  // Gone, and back again: the folder is watched meanwhile.
  std::filesystem::remove(globals);
  save("[KDE]\nAnimationDurationFactor=0\n");
  ASSERT_TRUE(heardCount(3));
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace lanternmoss
