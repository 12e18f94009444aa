// The tablet's tab column with foot tabs: one selection across both lists, the delegate's say
// over taps, and where the lists and the content go.

#include "src/app/FSVBottomTabBarViewController.h"

#include "src/ui/FlatUI.h"

#include "platform/components/VerticalTabBar.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/TabBarItem.h"

#include "tests/app/TabletTestSupport.h"

#include <gtest/gtest.h>

namespace tablettabstest {

namespace {

using platform::ViewController;
using tablettest::page;
using tablettest::settle;

// Writes down what it is asked and told; `answer` empty: it does not take part in taps.
class Listener : public platform::VerticalTabBarControllerDelegate {
public:
    std::optional<bool> answer;
    std::vector<ViewController*> asked;
    std::vector<ViewController*> told;

    std::optional<bool>
    tabBarControllerShouldSelectViewController(platform::VerticalTabBarController*,
                                               ViewController* controller) override {
        asked.push_back(controller);
        return answer;
    }
    void tabBarControllerDidSelectViewController(platform::VerticalTabBarController*,
                                                 ViewController* controller) override {
        told.push_back(controller);
    }
};

// Four column tabs and two foot tabs, shown in a tablet window.
struct Tabs {
    platform::DeviceProfile::Override device{QStringLiteral("tablet")};
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    FSVBottomTabBarViewController* tabs = new FSVBottomTabBarViewController(window.get());
    std::vector<ViewController*> column{page("A"), page("B"), page("C"), page("D")};
    std::vector<ViewController*> foot{page("E"), page("F")};
    Listener listener;

    Tabs() {
        // Tabs never shown go with the window.
        for (ViewController* tab : column) {
            tab->setParent(window.get());
        }
        for (ViewController* tab : foot) {
            tab->setParent(window.get());
        }
        tabs->setViewControllers(column);
        tabs->setBottomViewControllers(foot);
        tabs->setDelegate(&listener);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        settle();
    }
    ~Tabs() { tabs->setDelegate(nullptr); }

    // The centre of a row of a list, in the window.
    QPointF rowCentre(platform::VerticalTabBar* list, int row) const {
        const QRectF rect = list->rectForRow(platform::IndexPath::forRow(row, 0));
        return list->convertPointToView(rect.center(), nullptr);
    }
};

TEST(FSVBottomTabBarViewController, OneSelectionSpansTheColumnAndTheFoot) {
    Tabs t;
    EXPECT_EQ(t.tabs->selectedIndex(), 0) << "setViewControllers selects the first tab";
    ASSERT_EQ(t.tabs->totalViewControllers().size(), 6u);
    EXPECT_EQ(t.tabs->bottomTabBar()->items().size(), 2u);

    t.tabs->setSelectedIndex(5);
    EXPECT_EQ(t.tabs->selectedViewController(), t.foot[1]);
    EXPECT_EQ(t.tabs->bottomTabBar()->selectedItem(), t.foot[1]->tabBarItem());
    EXPECT_EQ(t.tabs->tabBar()->selectedItem(), nullptr);
    EXPECT_EQ(t.foot[1]->view()->superview(), t.tabs->view());
    EXPECT_EQ(t.column[0]->view()->superview(), nullptr);
    EXPECT_EQ(t.listener.told, std::vector<ViewController*>{t.foot[1]});
    EXPECT_EQ(t.column[0]->parentViewController(), t.tabs) << "a tab once shown stays a child";

    // Back to the column: its item is highlighted and the foot's cleared.
    t.tabs->setSelectedIndex(2);
    EXPECT_EQ(t.tabs->tabBar()->selectedItem(), t.column[2]->tabBarItem());
    EXPECT_EQ(t.tabs->bottomTabBar()->selectedItem(), nullptr);

    // The same index again, one out of range and a stranger change nothing.
    t.listener.told.clear();
    platform::View* shown = t.column[2]->view();
    t.tabs->setSelectedIndex(2);
    t.tabs->setSelectedIndex(6);
    t.tabs->setSelectedIndex(-1);
    ViewController* stranger = page("stranger");
    stranger->setParent(t.window.get());
    t.tabs->setSelectedViewController(stranger);
    EXPECT_EQ(t.tabs->selectedIndex(), 2);
    EXPECT_EQ(t.column[2]->view(), shown);
    EXPECT_TRUE(t.listener.told.empty());
    t.tabs->setSelectedViewController(t.foot[0]);
    EXPECT_EQ(t.tabs->selectedIndex(), 4);
}

TEST(FSVBottomTabBarViewController, TapsSelectOnlyWhenTheDelegateSaysYes) {
    struct Case {
        const char* name;
        std::optional<bool> answer;
        bool selects;
    };
    const Case cases[] = {
        {"a delegate without the question", std::nullopt, false},
        {"the answer no", false, false},
        {"the answer yes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tabs t;
        t.listener.answer = c.answer;
        platform::EventInjector touches(t.window.get());
        touches.tap(t.rowCentre(t.tabs->bottomTabBar(), 1));
        settle();
        EXPECT_EQ(t.listener.asked, std::vector<ViewController*>{t.foot[1]});
        EXPECT_EQ(t.tabs->selectedIndex(), c.selects ? 5 : 0);
        EXPECT_EQ(t.tabs->bottomTabBar()->selectedItem(),
                  c.selects ? t.foot[1]->tabBarItem() : nullptr);
        EXPECT_EQ(t.tabs->tabBar()->selectedItem(),
                  c.selects ? nullptr : t.column[0]->tabBarItem());

        // A column tap asks about the column's controller.
        touches.tap(t.rowCentre(t.tabs->tabBar(), 3));
        settle();
        EXPECT_EQ(t.listener.asked.back(), t.column[3]);
        EXPECT_EQ(t.tabs->selectedIndex(), c.selects ? 3 : 0);
        EXPECT_EQ(t.tabs->bottomTabBar()->indexPathForSelectedRow().isValid(), false);
    }
}

TEST(FSVBottomTabBarViewController, TheFootSitsAtTheColumnsFootAndTheContentBesideIt) {
    Tabs t;
    t.window->layoutIfNeeded();
    platform::VerticalTabBar* foot = t.tabs->bottomTabBar();
    platform::View* column = foot->superview();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column, t.tabs->tabBar()->superview());
    // The column leaves the status bar's 20 points above it and runs to the screen's foot.
    EXPECT_NEAR(column->frame().y(), 20, 0.5);
    EXPECT_DOUBLE_EQ(column->frame().bottom(), 1024);
    EXPECT_DOUBLE_EQ(column->frame().width(), 64);
    // The foot list holds both foot tabs and ends at least 12 points above the column's foot.
    EXPECT_EQ(foot->frame().size(), QSizeF(64, 2 * 93));
    EXPECT_DOUBLE_EQ(foot->frame().x(), 0);
    EXPECT_LE(foot->frame().bottom(), column->bounds().height() - 12);
    EXPECT_GT(foot->frame().y(), 4 * 93 + 12) << "below the column's tabs";
    EXPECT_DOUBLE_EQ(t.tabs->tabBar()->frame().y(), 12);
    EXPECT_EQ(t.column[0]->view()->frame(), QRectF(64, 20, 768 - 64, 1024 - 20));

    // The background goes behind both lists, once.
    const platform::Image black = FlatUI::resizableImageWithColor(QColor(0, 0, 0));
    t.tabs->setBackGroundImage(black);
    t.tabs->setBackGroundImage(black);
    const auto views = column->subviews();
    ASSERT_EQ(views.size(), 3u);
    auto* background = dynamic_cast<platform::ImageView*>(views.front());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->tag(), FSVBottomTabBarViewController::kBackgroundImageTag);
    EXPECT_EQ(background->frame(), column->bounds());
}

} // namespace

} // namespace tablettabstest
