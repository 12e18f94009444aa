#include "platform/views/MenuController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::MenuController;
using platform::MenuItem;
using platform::View;

// A text view stand-in: can become first responder and performs the actions it lists.
class SelectableView : public View, public platform::MenuResponder {
public:
    using View::View;
    QStringList allowed;
    QStringList performed;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const QString& action, QObject*) override {
        return allowed.contains(action);
    }
    void performAction(const QString& action, QObject*) override { performed << action; }
};

class NoteController : public LoggingController, public platform::MenuResponder {
public:
    using LoggingController::LoggingController;
    QStringList performed;
    bool canPerformAction(const QString& action, QObject*) override {
        return action == QStringLiteral("note:");
    }
    void performAction(const QString& action, QObject*) override { performed << action; }
};

struct MenuFixture {
    NoteController* root = new NoteController(QStringLiteral("R"), nullptr);
    std::unique_ptr<platform::Window> window = showWindow(root);
    SelectableView* text = new SelectableView(QRectF(20, 200, 335, 300));
    QStringList notifications;

    MenuFixture() {
        root->view()->addSubview(text);
        text->allowed = {QStringLiteral("copy:"), QStringLiteral("highlight:")};
        for (const char* name :
             {MenuController::kWillShowMenuNotification, MenuController::kDidShowMenuNotification,
              MenuController::kWillHideMenuNotification,
              MenuController::kDidHideMenuNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromUtf8(name), nullptr,
                [this, name](const platform::Notification&) {
                    notifications << QString::fromUtf8(name);
                },
                root);
        }
        MenuController::sharedMenuController().setMenuItems(
            {{QStringLiteral("Copy"), QStringLiteral("copy:")},
             {QStringLiteral("Share"), QStringLiteral("share:")},
             {QStringLiteral("Note"), QStringLiteral("note:")},
             {QStringLiteral("Highlight"), QStringLiteral("highlight:")}});
    }
};

TEST(MenuControllerTest, ShowsWhatTheResponderChainCanDoAboveTheTarget) {
    MenuFixture f;
    ASSERT_TRUE(f.text->becomeFirstResponder());
    MenuController& menu = MenuController::sharedMenuController();
    menu.setTargetRect(QRectF(100, 50, 80, 20), f.text);
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    std::vector<QString> titles;
    for (const MenuItem& item : menu.visibleItems()) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Copy", "Note", "Highlight"}))
        << "Share has no responder; Note comes from the controller";
    const QRectF frame = menu.menuFrame();
    EXPECT_DOUBLE_EQ(frame.bottom(), 250 - MenuController::kArrowGap);
    EXPECT_NEAR(frame.center().x(), 160, 0.01);
    EXPECT_EQ(f.notifications, QStringList({MenuController::kWillShowMenuNotification,
                                            MenuController::kDidShowMenuNotification}));

    platform::EventInjector touches(f.window.get());
    platform::Button* note = menu.itemButtons()[1];
    touches.tap(note->convertRectToView(note->bounds(), nullptr).center());
    settle();
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(f.root->performed, QStringList({"note:"}));
    EXPECT_TRUE(f.text->performed.isEmpty());
    EXPECT_EQ(f.notifications.size(), 4);
}

TEST(MenuControllerTest, GoesBelowATargetAtTheTopAndNeedsAResponder) {
    MenuFixture f;
    MenuController& menu = MenuController::sharedMenuController();
    menu.setTargetRect(QRectF(10, 0, 50, 20), f.text);
    f.text->resignFirstResponder();
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible()) << "nothing can perform without a first responder";
    f.text->becomeFirstResponder();
    f.text->setFrame(QRectF(20, 30, 335, 300));
    menu.setMenuVisible(true);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_DOUBLE_EQ(menu.menuFrame().top(), 50 + MenuController::kArrowGap);
    f.text->allowed.clear();
    menu.update();
    EXPECT_EQ(menu.visibleItems().size(), 1u) << "only the controller's item is left";
    menu.setMenuVisible(false);
    EXPECT_FALSE(menu.isMenuVisible());
}

} // namespace
