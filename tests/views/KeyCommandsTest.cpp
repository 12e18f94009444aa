// Key commands: the most recent owner's command for a key runs, owners that go take their
// commands along, and key presses on the screen reach them unless a text editor has focus.

#include "platform/views/KeyCommand.h"
#include "platform/views/Screen.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

// `commands` is declared before the owners, so both owners are gone before it is. Each handled
// press writes one entry to `ran`, and a refused press writes none.
TEST(KeyCommandsTest, TheTopmostOwnerWithTheKeyRunsItsCommand) {
    KeyCommands commands;
    QStringList ran;
    QObject below;
    auto above = std::make_unique<QObject>();
    commands.setCommands(
        &below, {KeyCommand(Qt::Key_Left, Qt::NoModifier, [&] { ran << "below left"; }),
                 KeyCommand(Qt::Key_Space, Qt::NoModifier, [&] { ran << "below space"; })});
    commands.setCommands(above.get(),
                         {KeyCommand(Qt::Key_Left, Qt::NoModifier, [&] { ran << "above left"; })});

    EXPECT_TRUE(commands.handleKey(Qt::Key_Left, Qt::NoModifier));
    // `above` has no Space command, so the search goes on to `below`: an owner on top hides only
    // the keys it has itself.
    EXPECT_TRUE(commands.handleKey(Qt::Key_Space, Qt::KeypadModifier)) << "the keypad never counts";
    EXPECT_FALSE(commands.handleKey(Qt::Key_Left, Qt::ShiftModifier)) << "modifiers must match";
    EXPECT_FALSE(commands.handleKey(Qt::Key_Right, Qt::NoModifier));
    // The owner is destroyed without a call to `removeCommands`. The next Left press must reach
    // "below left" rather than a command whose owner is gone.
    above.reset();
    EXPECT_TRUE(commands.handleKey(Qt::Key_Left, Qt::NoModifier));
    commands.removeCommands(&below);
    EXPECT_FALSE(commands.handleKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(ran, (QStringList{"above left", "below space", "below left"}));
}

TEST(KeyCommandsTest, ACommandMayReplaceItsOwnersCommands) {
    KeyCommands commands;
    QObject owner;
    int runs = 0;
    // The running command replaces the list it was stored in, so `handleKey` can't rely on that
    // entry still being there once the action has begun. The second press finds an empty list, and
    // `runs` stays at 1.
    commands.setCommands(&owner, {KeyCommand(Qt::Key_PageDown, Qt::NoModifier, [&] {
        ++runs;
        commands.setCommands(&owner, {});
    })});
    EXPECT_TRUE(commands.handleKey(Qt::Key_PageDown, Qt::NoModifier));
    EXPECT_FALSE(commands.handleKey(Qt::Key_PageDown, Qt::NoModifier));
    EXPECT_EQ(runs, 1);
}

TEST(KeyCommandsTest, KeyPressesOnTheScreenRunTheCommands) {
    QObject owner;
    int turns = 0;
    // The shared registry outlasts this test while the command refers to the local `turns`, hence
    // the removal at the end.
    KeyCommands::shared().setCommands(
        &owner, {KeyCommand(Qt::Key_Right, Qt::NoModifier, [&] { ++turns; })});
    QGraphicsView* view = Screen::mainScreen().view();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so `turns` can be checked without running an event
    // loop.
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(turns, 1);
    KeyCommands::shared().removeCommands(&owner);
}

TEST(ScreenDimmingTest, SoftwareDimmingGoesBelowTheFloor) {
    Screen& screen = Screen::mainScreen();
    screen.setBrightness(0);
    EXPECT_DOUBLE_EQ(screen.dimmingOpacity(), 1 - Screen::kDarkestVisible);
    screen.setWantsSoftwareDimming(true);
    EXPECT_DOUBLE_EQ(screen.dimmingOpacity(), 1);
    screen.setBrightness(0.5);
    EXPECT_DOUBLE_EQ(screen.dimmingOpacity(), 0.5);
    screen.setWantsSoftwareDimming(false);
    // Without software dimming the range is squeezed to end at the floor: (1 - 0.5) times (1 -
    // kDarkestVisible). With it, the opacity is plainly 1 - brightness.
    EXPECT_DOUBLE_EQ(screen.dimmingOpacity(), 0.5 * (1 - Screen::kDarkestVisible));
    // The screen is shared with other tests, so full brightness is put back; the dimming flag was
    // already cleared above.
    screen.setBrightness(1);
}

} // namespace
} // namespace platform
