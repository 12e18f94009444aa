#pragma once
// What the "me" tab and profile editor tests share: the screens the tab opens made as named
// empty pages, a recording split container, a navigation window, row lookup by tag, the shown
// HUD text and counters of app-wide events.

#include "src/account/AccountRequestServices.h"
#include "src/app/QVSplitViewControllerDelegate.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace metest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// A page standing for a screen of a subsystem not built yet, named after it.
inline std::unique_ptr<platform::ViewController> page(const char* name) {
    auto made = std::make_unique<platform::ViewController>();
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The real login requests; every screen the tab opens made as a named page; flags and counts
// settable.
class PageServices : public AccountRequestServices {
public:
    int followers = 0;
    int atMe = 0;
    int remote = 0;
    bool scoreUnread = false;
    bool cardUnread = false;
    bool goSee = false;
    bool goSeeOrder = false;
    int refreshes = 0;
    QVariantMap payRules;

    int followerNotifCount() const override { return followers; }
    int atMeNotifCount() const override { return atMe; }
    int commentNotifCount() const override { return 0; }
    int msgNotifCount() const override { return 0; }
    int generalNotifCount() const override { return 0; }
    int notReadRemoteCount() const override { return remote; }
    bool hasScoreUnreadMessage() const override { return scoreUnread; }
    bool hasReadCardUnreadMessage() const override { return cardUnread; }
    bool hasUserBuyBorrowUnreadMessage() const override { return false; }
    bool hasSendBookUnreadMessage() const override { return false; }
    bool isGoSee() const override { return goSee; }
    void setIsGoSee(bool on) override { goSee = on; }
    bool isGoSeeOrder() const override { return goSeeOrder; }
    void setIsGoSeeOrder(bool on) override { goSeeOrder = on; }
    void refreshTransactions() override { ++refreshes; }
    void handleRXPayRules(const QVariantMap& rules) override { payRules = rules; }

    using Made = std::unique_ptr<platform::ViewController>;
    Made makeRXFollowingUsersListVC(bool) override { return page("RXFollowingUsersListVC"); }
    Made makeRXFansUserListVC(bool) override { return page("RXFansUserListVC"); }
    Made makeReadExperienceVC() override { return page("ReadExperienceVC"); }
    Made makeAcountScoreVC() override { return page("AcountScoreVC"); }
    Made makeUserProfileSlideVC(const std::shared_ptr<RXUser>&) override {
        return page("UserProfileSlideVC");
    }
    Made makeBoughtEbooksVC() override { return page("BoughtEbooksVC"); }
    Made makeZestReadBooksVC() override { return page("ZestReadBooksVC"); }
    Made makeReadCardVCV2() override { return page("ReadCardVCV2"); }
    Made makeOrderVC() override { return page("OrderVC"); }
    Made makeOrderVCForIpad() override { return page("OrderVCForIpad"); }
    Made makeWalletVC() override { return page("WalletVC"); }
    Made makeTweetDraftsVC() override { return page("TweetDraftsVC"); }
    Made makeKKOdersViewController() override { return page("KKOdersViewController"); }
    Made makeFeedBackVC() override { return page("FeedBackVC"); }
    Made makeSettingVC() override { return page("SettingVC"); }
    Made makeMessageCenterVC() override { return page("MessageCenterVC"); }
};

// Stands for the tablet split container: records what the menu asks it to show.
class RecordingSplit : public QVSplitViewControllerDelegate {
public:
    struct Shown {
        QString name; // "" for none
        QString mustChange;
    };
    std::vector<Shown> shown;

    void changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                 const QString& mustChangeVC) override {
        shown.push_back({controller
                             ? (controller->objectName().isEmpty()
                                    ? QString::fromLatin1(controller->metaObject()->className())
                                    : controller->objectName())
                             : QString(),
                         mustChangeVC});
    }
    QString last() const { return shown.empty() ? QString() : shown.back().name; }
};

// A key window showing `root` in a navigation controller.
struct NavigationWindow {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::NavigationController> navigation;

    explicit NavigationWindow(platform::ViewController* root) {
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~NavigationWindow() {
        platform::ProgressHud::dismiss();
        advance(2000);
    }
    QString topName() const {
        platform::ViewController* top = navigation->topViewController();
        return top ? top->objectName() : QString();
    }
};

// The text of the shared HUD while it shows; "" otherwise.
inline QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// The tags of the rows in order, by section.
inline std::vector<int> rowTags(platform::TableView* table) {
    std::vector<int> tags;
    for (int section = 0; section < table->numberOfSections(); ++section) {
        for (int row = 0; row < table->numberOfRows(section); ++row) {
            tags.push_back(200 + 10 * section + row);
        }
    }
    return tags;
}

// The row's cell, scrolled into view first.
inline platform::TableViewCell* cellOf(platform::TableView* table, int tag) {
    const platform::IndexPath path(tag / 10 - 20, tag % 10);
    if (!table->cellForRow(path)) {
        table->scrollToRow(path, platform::TableView::ScrollPosition::None, false);
        table->layoutIfNeeded();
    }
    return table->cellForRow(path);
}

// Counts posts of one notification.
class Counter {
public:
    explicit Counter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [count = count_](const platform::Notification&) { ++*count; })) {}
    int count() const { return *count_; }

private:
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

} // namespace metest
