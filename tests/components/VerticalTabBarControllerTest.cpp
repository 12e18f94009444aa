#include "platform/components/VerticalTabBarController.h"

#include "platform/components/VerticalTabBar.h"
#include "platform/views/EventInjector.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace verticaltabbarcontrollertest {

namespace {

using platform::EventInjector;
using platform::VerticalTabBar;
using platform::VerticalTabBarController;
using platform::ViewController;

struct Recorder : platform::VerticalTabBarControllerDelegate {
    std::optional<bool> answer;
    std::vector<ViewController*> asked;
    std::vector<ViewController*> selected;
    std::optional<bool> tabBarControllerShouldSelectViewController(VerticalTabBarController*,
                                                                   ViewController* c) override {
        asked.push_back(c);
        return answer;
    }
    void tabBarControllerDidSelectViewController(VerticalTabBarController*,
                                                 ViewController* c) override {
        selected.push_back(c);
    }
};

struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    std::unique_ptr<VerticalTabBarController> tabs = std::make_unique<VerticalTabBarController>();
    std::vector<ViewController*> controllers;
    Recorder recorder;

    Stage() {
        window->makeKeyAndVisible();
        const char* titles[] = {"书城", "书架", "社区", "消息"};
        for (const char* title : titles) {
            auto* controller = new ViewController();
            controller->setTitle(QString::fromUtf8(title));
            controllers.push_back(controller);
        }
        window->addSubview(tabs->view());
        tabs->setDelegate(&recorder);
        tabs->setViewControllers(controllers);
    }
    QPointF rowCentre(int row) const { return QPointF(32, row * 93 + 46); }
};

TEST(VerticalTabBarControllerTest, SettingTheTabsSelectsTheFirstBesideTheColumn) {
    Stage s;
    EXPECT_EQ(s.tabs->selectedIndex(), 0);
    EXPECT_EQ(s.recorder.selected, std::vector<ViewController*>{s.controllers[0]});
    EXPECT_TRUE(s.recorder.asked.empty()) << "selection from code asks nobody";
    const QRectF bounds = s.tabs->view()->bounds();
    EXPECT_EQ(s.controllers[0]->view()->frame(),
              QRectF(64, 0, bounds.width() - 64, bounds.height()));
    EXPECT_EQ(s.controllers[0]->view()->superview(), s.tabs->view());
    VerticalTabBar* bar = s.tabs->tabBar();
    EXPECT_DOUBLE_EQ(bar->frame().width(), 64);
    EXPECT_DOUBLE_EQ(bar->rowHeight(), 93);
    ASSERT_EQ(bar->items().size(), 4u);
    EXPECT_EQ(bar->items()[2], s.controllers[2]->tabBarItem());
    EXPECT_EQ(bar->selectedItem(), s.controllers[0]->tabBarItem());
}

TEST(VerticalTabBarControllerTest, ATapAsksTheDelegateAndSwapsTheContent) {
    struct Case {
        std::optional<bool> answer;
        int expected;
    };
    const Case cases[] = {{std::nullopt, 2}, {true, 2}, {false, 0}};
    for (const Case& c : cases) {
        Stage s;
        s.recorder.answer = c.answer;
        s.recorder.selected.clear();
        EventInjector touch(s.window.get());
        touch.tap(s.rowCentre(2));
        EXPECT_EQ(s.recorder.asked, std::vector<ViewController*>{s.controllers[2]});
        EXPECT_EQ(s.tabs->selectedIndex(), c.expected);
        EXPECT_EQ(s.tabs->tabBar()->selectedItem(),
                  s.controllers[static_cast<size_t>(c.expected)]->tabBarItem());
        EXPECT_EQ(s.controllers[2]->view()->superview() != nullptr, c.expected == 2);
        EXPECT_EQ(s.controllers[0]->view()->superview() != nullptr, c.expected == 0);
        EXPECT_EQ(s.recorder.selected.size(), c.expected == 2 ? 1u : 0u);
    }
}

TEST(VerticalTabBarControllerTest, SameUnknownAndOutOfRangeSelectionsChangeNothing) {
    Stage s;
    s.recorder.selected.clear();
    s.tabs->setSelectedIndex(0);
    s.tabs->setSelectedIndex(7);
    s.tabs->setSelectedIndex(-1);
    ViewController stranger;
    s.tabs->setSelectedViewController(&stranger);
    EXPECT_TRUE(s.recorder.selected.empty());
    EXPECT_EQ(s.tabs->selectedIndex(), 0);
    s.tabs->setSelectedViewController(s.controllers[3]);
    EXPECT_EQ(s.tabs->selectedIndex(), 3);
    EXPECT_EQ(s.controllers[0]->parentViewController(), s.tabs.get()) << "stays a child";
}

TEST(VerticalTabBarControllerTest, SubclassesTakeOverTheSelection) {
    struct Counting : VerticalTabBarController {
        std::vector<int> calls;
        void setSelectedIndex(int index) override {
            calls.push_back(index);
            VerticalTabBarController::setSelectedIndex(index);
        }
    };
    Counting tabs;
    std::vector<ViewController*> two{new ViewController(&tabs), new ViewController(&tabs)};
    tabs.setViewControllers(two);
    EXPECT_EQ(tabs.calls, std::vector<int>{0});
    tabs.setViewControllers({});
    EXPECT_EQ(tabs.selectedIndex(), VerticalTabBarController::kNoSelection);
    EXPECT_EQ(tabs.selectedViewController(), nullptr);
}

TEST(VerticalTabBarControllerTest, ASubclassMayBuildItsOwnViewAroundTheList) {
    struct Columned : VerticalTabBarController {
        platform::View* column = nullptr;
        void loadView() override {
            auto* root = new platform::View(QRectF(0, 0, 768, 1024));
            column = new platform::View(QRectF(0, 20, tabBarWidth(), 1004));
            tabBar()->setFrame(QRectF(0, 0, tabBarWidth(), 600));
            column->addSubview(tabBar());
            root->addSubview(column);
            setView(root);
        }
    };
    Columned tabs;
    std::vector<ViewController*> two{new ViewController(&tabs), new ViewController(&tabs)};
    tabs.setViewControllers(two);
    ASSERT_NE(tabs.view(), nullptr);
    EXPECT_EQ(tabs.tabBar()->superview(), tabs.column);
    EXPECT_EQ(tabs.tabBar()->items().size(), 2u);
    EXPECT_EQ(tabs.tabBar()->selectedItem(), two[0]->tabBarItem());
}

} // namespace

} // namespace verticaltabbarcontrollertest
