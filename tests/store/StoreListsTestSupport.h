#pragma once
// What the more-books list and printed-book page tests share: the store server with its seeded
// lists, the network reported reachable (or not) as a case needs, the screen under test pushed
// over a plain root in a window, and the page a tap opened.

#include "tests/store/StoreRootTestSupport.h"

#include "src/app/NKNavigationController.h"

#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"

namespace storelists {

using storepages::settle;
using storepages::text;
using storepages::waitFor;

// The seeded module list of 59 books whose hint asks for discounts.
constexpr qint64 kDiscountList = 3012;
constexpr qint64 kDiscountListBooks = 59;

inline QVariantMap listParams(qint64 listId) {
    return {{QStringLiteral("fid"), listId}};
}

class StoreListsTest : public storepages::StorePagesTest {
protected:
    void SetUp() override {
        storepages::StorePagesTest::SetUp();
        setReachable(true);
    }
    void TearDown() override {
        storepages::StorePagesTest::TearDown();
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    static void setReachable(bool reachable) {
        using Status = platform::Reachability::Status;
        platform::Reachability::shared().setOverride(reachable ? Status::ReachableViaWiFi
                                                               : Status::NotReachable);
    }

    // Shows `page` pushed over a plain root in the app's navigation controller (whose opaque bar
    // the pages sit below); the window owns both.
    platform::NavigationController* push(platform::ViewController* page) {
        window_ = std::make_unique<platform::Window>();
        auto* navigation = new NKNavigationController(new platform::ViewController());
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        navigation->pushViewController(page, false);
        window_->layoutIfNeeded();
        settle();
        pushed_ = navigation;
        return navigation;
    }
    platform::NavigationController* navigation() const { return pushed_; }
    // The page on top of the stack once the pushes settled.
    platform::ViewController* top() const {
        settle(1000);
        return pushed_ ? pushed_->topViewController() : nullptr;
    }
    void tap(const platform::View* view) {
        platform::EventInjector injector(window_.get());
        injector.tapView(view);
        settle();
    }
    // What "topPaperBookList" or another list answers once: `count` books from id `first` on
    // (printed editions when `printed`), announcing `totalPage`.
    void answerListOnce(const char* function, int count, qint64 totalPage, qint64 first = 5,
                        bool printed = false) {
        QVariantList books;
        for (qint64 id = first; id < first + count; ++id) {
            books << QVariantMap{{QStringLiteral("ebookId"), id},
                                 {QStringLiteral("name"), QStringLiteral("书 %1").arg(id)},
                                 {QStringLiteral("author"), QStringLiteral("作者")},
                                 {QStringLiteral("isEBook"), !printed},
                                 {QStringLiteral("paperBookId"), printed ? id + 200000 : 0}};
        }
        const QVariantMap reply{{QStringLiteral("code"), QStringLiteral("0")},
                                {QStringLiteral("resultList"), books},
                                {QStringLiteral("totalPage"), totalPage}};
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("function"), QString::fromLatin1(function)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(
                                          QJsonDocument::Compact))}}));
    }

    QPointer<platform::NavigationController> pushed_;
};

} // namespace storelists
