#pragma once
// What the store page tests share: the store server on loopback with its seeded store, a
// device profile, a window whose root is the store tab's navigation controller, frames made of
// the server's seeded modules, and waits that move the test clock while the app's requests
// are not on their way.

#include "src/store/BookStoreNaviController.h"
#include "src/store/BookStoreSegmentedViewController.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/views/Window.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace storepages {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Waits (moving the clock by 50 ms steps while no request is on its way) until `done`.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitUntilWithClock(
        done, [] { testsupport::testClock().advance(50); }, timeoutMs);
}

// A module entry of a frame: a seeded module's id and type.
inline QVariantMap module(qint64 id, qint64 type, qint64 status = 1) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("fid"), 1},
            {QStringLiteral("moduleType"), type},
            {QStringLiteral("showName"), QStringLiteral("m%1").arg(id)},
            {QStringLiteral("status"), status}};
}

inline QVariantMap top(qint64 id, const QString& name, const QVariantList& modules,
                       bool shown = true) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("showName"), name},
            {QStringLiteral("isShow"), shown},
            {QStringLiteral("modified"), QStringLiteral("2026-01-05")},
            {QStringLiteral("modules"), modules}};
}

inline QVariantMap frame(const QVariantList& tops) {
    return {{QStringLiteral("mainThemeList"), tops}};
}

// The device for one case, with the app's cached device type forgotten around it.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

class StorePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }
    void TearDown() override {
        window_.reset();
        settle(2000);
        // Reading a segment's date makes Asia/Shanghai the default time zone; later tests of
        // the program keep their own.
        platform::DateFormatter::setDefaultTimeZone(timeZone_);
    }

    // What "getMainThemeInfo" answers from now on.
    void setFrame(const QVariantMap& reply) {
        const QByteArray json = QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
        const auto answer = server_.hook("POST", QStringLiteral("/store/frame"),
                                         {{QStringLiteral("reply"), QString::fromUtf8(json)}});
        ASSERT_TRUE(answer.ok()) << answer.body.toStdString();
    }
    // What "getModuleChildInfo" answers for `id` from now on.
    void setModuleReply(qint64 id, const QVariantMap& reply) {
        const QByteArray json = QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
        const auto answer = server_.hook("POST", QStringLiteral("/store/module"),
                                         {{QStringLiteral("id"), QString::number(id)},
                                          {QStringLiteral("reply"), QString::fromUtf8(json)}});
        ASSERT_TRUE(answer.ok()) << answer.body.toStdString();
    }
    // The next `times` requests of `function` fail with a server code.
    void failNext(const char* function, int times = 1) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QStringLiteral("code")},
                                        {QStringLiteral("code"), QStringLiteral("5")},
                                        {QStringLiteral("times"), QString::number(times)}}));
    }
    // The gateway calls of `function` the server saw, their bodies in order.
    QVariantList calls(const char* function) const {
        QVariantList found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap call = entry.toMap();
            if (call.value(QStringLiteral("functionId")).toString() == QLatin1String(function)) {
                found << call.value(QStringLiteral("body")).toMap();
            }
        }
        return found;
    }

    // Shows the store tab's root in a window.
    BookStoreNaviController* showStore() {
        window_ = std::make_unique<platform::Window>();
        auto* navigation = new BookStoreNaviController();
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        navigation_ = navigation;
        settle();
        return navigation;
    }
    BookStoreSegmentedViewController* store() const {
        return navigation_ ? navigation_->normalBookStore() : nullptr;
    }
    std::size_t segmentCount() const { return store() ? store()->rootViewControllers().size() : 0; }
    bool waitForSegments(std::size_t count) {
        return waitFor([&] { return segmentCount() == count && !store()->frameDao(); });
    }

    testsupport::StoreServer server_;
    const QTimeZone timeZone_ = platform::DateFormatter::defaultTimeZone();
    std::unique_ptr<platform::Window> window_;
    QPointer<BookStoreNaviController> navigation_;
};

} // namespace storepages

#include "src/store/BSBasicModule.h"
#include "src/store/BSTopModule.h"
#include "src/store/BookStoreBaseVC.h"
#include "src/store/StoreModuleSections.h"

#include "platform/components/PullToRefresh.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/NavigationController.h"

namespace storepages {

// One store page alone at the root of a navigation controller in a window.
template <class Page>
class ShownPage {
public:
    explicit ShownPage(const QVariantMap& topModule) {
        page = new Page(BSTopModule::initWithDic(topModule));
        navigation = new platform::NavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~ShownPage() {
        window.reset();
        settle(1000);
    }
    platform::CollectionView* collection() const { return page->collectionView(); }
    // Every module loaded or failed and nothing more loading.
    bool loaded() const {
        for (const auto& module : page->topModule()->subModules()) {
            if (module->childDAO()) {
                return false;
            }
        }
        return page->sections().allModulesDone();
    }
    bool waitLoaded() {
        return waitFor([&] { return loaded(); });
    }
    int items(int section) const {
        collection()->layoutElements();
        return collection()->numberOfItems(section);
    }
    // The frame of the section's header or footer; nothing when it has none.
    std::optional<QRectF> supplementary(const char* kind, int section) const {
        auto attributes = collection()->layoutAttributesForSupplementaryElement(
            QString::fromLatin1(kind), platform::IndexPath::forItem(0, section));
        if (!attributes || attributes->frame().height() <= 0) {
            return std::nullopt;
        }
        return attributes->frame();
    }
    std::optional<QRectF> header(int section) const {
        return supplementary(platform::FlowLayout::kElementKindSectionHeader, section);
    }
    std::optional<QRectF> footer(int section) const {
        return supplementary(platform::FlowLayout::kElementKindSectionFooter, section);
    }
    // The page pushed over this one, or null.
    platform::ViewController* opened() const {
        settle(1000);
        const auto stack = navigation->viewControllers();
        return stack.size() > 1 ? stack.back() : nullptr;
    }
    // Covers the page with another one, or uncovers it.
    void cover() {
        navigation->pushViewController(new platform::ViewController(), false);
        settle();
    }
    void uncover() {
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
    bool pullAnimating() const {
        return platform::PullToRefresh::of(collection())->state() ==
               platform::PullToRefresh::State::Loading;
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::NavigationController> navigation;
    QPointer<Page> page;
};

} // namespace storepages
