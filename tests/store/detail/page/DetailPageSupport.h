#pragma once
// What the detail page's tests share: the store server on loopback (with its catalogue
// hooks), a reader signed in or not, the device (phone or tablet), and the page at the root of a
// navigation controller in a window, waited for until its detail arrived.

#include "src/app/NKNavigationController.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookDetailDao.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/BookSlideVC2.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include "tests/store/StoreTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <QtCore/QPointer>

#include <memory>

namespace detailpage {

using storetest::text;

// The account as the page sees it: a pin, logged in or not.
struct Reader : UserPinProvider {
    QString pin;
    bool loggedIn = false;
    qint64 id = 0;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return loggedIn; }
    qint64 currentUserID() const override { return id; }
};

// The device in use for the test.
class Device {
public:
    explicit Device(const QString& name)
        : override_(name) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

inline const char* phone() {
    return "phone";
}
inline const char* tablet() {
    return "tablet";
}

// Taps the middle of `view` in `window`.
inline void tap(platform::Window* window, const platform::View* view) {
    const QPointF centre = view->convertRectToView(view->bounds(), nullptr).center();
    platform::EventInjector(window).tap(centre, 1, 1, 300);
    testsupport::processEvents();
}

// The page in a window at the root of a navigation controller.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<BookSlideVC2> page;
    QPointer<NKNavigationController> navigation;
    explicit Shown(BookSlideVC2* made) {
        page = made;
        navigation = new NKNavigationController(made, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
};

class DetailPageTest : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        UserPinProvider::install(reader_);
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    void TearDown() override {
        shown_.reset();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // The reader `pin` is signed in from now on.
    void logIn(const QString& pin) {
        reader_->pin = pin;
        reader_->loggedIn = true;
        reader_->id = 77;
        signIn(pin);
    }
    // Sets the book's texts and terms on the server ("catalog", "author_info", "promotion",
    // "ad_words", "borrow_days", "special_price", "withdrawn"...).
    void setDetails(qint64 bookId, const testsupport::StoreServer::Fields& fields) {
        testsupport::StoreServer::Fields all{{QStringLiteral("book_id"), QString::number(bookId)}};
        all.append(fields);
        const auto reply = server_.hook("POST", QStringLiteral("/catalogue/detail"), all);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    void setPrice(qint64 bookId, const QString& price) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("price"), price}})
                        .ok());
    }
    // Shows `page` and waits for its detail (or its failure, when `expectFailure`).
    void show(BookSlideVC2* page, bool expectFailure = false) {
        shown_ = std::make_unique<Shown>(page);
        if (!expectFailure) {
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return this->page().bookModel() != nullptr; }, 15000));
        }
    }
    // Waits until every request of the page ended and lets the replies settle.
    void settle() {
        testsupport::waitUntil(
            [&]() -> bool {
                const auto idle = [](const auto& dao) { return !dao || !dao->loadingData(); };
                return !page().bookDao().loadingData() && idle(page().ebookCommentListDao()) &&
                       idle(page().paperBookCommentListDao()) &&
                       idle(page().searchAuthorBooksDao());
            },
            15000);
        testsupport::processEvents();
    }
    BookSlideVC2& page() { return *shown_->page; }
    platform::TableView* table() { return page().tableView(); }
    int rows(int section) { return page().numberOfRows(table(), section); }
    platform::TableViewCell* cell(int section, int row) {
        return page().cellForRow(table(), platform::IndexPath(section, row));
    }
    bool waitForRows(int section, int count) {
        return testsupport::waitUntil([&] { return rows(section) == count; }, 15000);
    }
    platform::ViewController* top() { return shown_->navigation->topViewController(); }

    std::shared_ptr<Reader> reader_ = std::make_shared<Reader>();
    std::unique_ptr<Shown> shown_;
};

} // namespace detailpage
