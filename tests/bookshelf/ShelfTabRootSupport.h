#pragma once
// What the shelf tab root tests share: the root in its navigation controller on a window of
// the chosen device, appeared and loaded, with helpers that read its bar and menu.

#include "tests/bookshelf/ShelfEditSupport.h"
#include "tests/bookshelf/ShelfTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/BookShelfMenuCell.h"
#include "src/controller/bookshelf/BookShelfMenuVC.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/ui/NaviBarItem.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <gtest/gtest.h>

#include <optional>

namespace shelftest {

// The shelf tab root of a logged-in reader (with the book TabRootTest shelves), shown on a window
// of `device`, its shelf loaded as its appearance loads it. (The shelf's background work is over
// before the case ends: an empty shelf would look for documents on a global queue that nobody waits
// for.)
struct ShownRoot {
    explicit ShownRoot(const char* device = "phone")
        : profile(QString::fromLatin1(device)) {
        window.makeKeyAndVisible();
        root = new BookShelfVC2();
        navigation = new platform::NavigationController(root);
        window.setRootViewController(navigation);
        settle(500);
        LocalBooksVC* shelf = root->localBooksVC();
        EXPECT_TRUE(testsupport::waitUntil([shelf] {
            testsupport::processEvents();
            return shelf->hasSetupBooksData() && !shelf->allItems().empty() &&
                   shelf->allItems().front()->book() != nullptr;
        }));
        settle(300);
    }
    ~ShownRoot() {
        window.setRootViewController(nullptr);
        delete navigation;
    }
    static void settle(qint64 ms = 0) { ShownShelf::settle(ms); }

    platform::NavigationItem& bar() const { return *root->navigationItem(); }
    BookShelfMenuVC* menu() const { return root->menuVC(); }
    // The phone's menu is open: shown, at full opacity once its fade has run.
    bool menuShown() const {
        return menu() && menu()->isViewLoaded() && !menu()->view()->isHidden();
    }
    // The titles of the menu's rows as the table shows them.
    QStringList shownRows() const {
        QStringList titles;
        platform::TableView* table = menu()->tableView();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            titles << rowCell(row)->textLabel()->text();
        }
        return titles;
    }
    BookShelfMenuCell* rowCell(int row) const {
        platform::TableView* table = menu()->tableView();
        table->layoutIfNeeded();
        return qobject_cast<BookShelfMenuCell*>(table->cellForRow(platform::IndexPath(0, row)));
    }
    // Taps the menu's row titled `title`.
    void tapRow(const QString& title) {
        const int row = int(menu()->optionsArray().indexOf(title));
        ASSERT_GE(row, 0) << title.toStdString();
        BookShelfMenuCell* cell = rowCell(row);
        ASSERT_NE(cell, nullptr);
        platform::EventInjector(&window).tapView(cell);
        settle(300);
    }
    void tapItem(NaviBarItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->view(), nullptr) << "the item is not in the bar";
        platform::EventInjector(&window).tapView(item->view());
        settle(300);
    }

    const platform::DeviceProfile::Override profile;
    platform::Window window;
    BookShelfVC2* root = nullptr;
    platform::NavigationController* navigation = nullptr;
};

// Resets what a case installs: the factories, the shell managers, the edition and the events.
class TabRootTest : public ::testing::Test {
protected:
    static constexpr qint64 kBookID = 901;

    void SetUp() override {
        logIn();
        const QString pin = QString::fromLatin1(kReader);
        shelfedit::addBook(kBookID, pin);
        shelfedit::addEntry(BookshelfItem::TypeBook, kBookID, 1, 0, QVariant(), pin);
        platform::AnalyticsClient::eventsAndPages().clearRecords();
        platform::AnalyticsClient::pageViews().clearRecords();
    }
    void TearDown() override {
        ScreenFactory::install(nullptr);
        ShellManagers::install(nullptr);
        AppManager::resetSharedManager();
    }
    // The labels of the "书架_子模块" events reported so far.
    static QStringList menuEvents() {
        QStringList labels;
        for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
            if (record.name == text(BookShelfMenuVC::kSelectEvent)) {
                labels << record.label;
            }
        }
        return labels;
    }
};

} // namespace shelftest
