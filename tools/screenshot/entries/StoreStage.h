#pragma once
// What the store page entries share: the store server next to the tool with its seeded store,
// the public store shown as the root of the store's navigation in a window, and waits for its
// replies and pictures.

#include "app/NKNavigationController.h"
#include "store/BSBasicModule.h"
#include "store/BSTopModule.h"
#include "store/BookStoreBaseVC.h"
#include "store/BookStoreSegmentedViewController.h"
#include "store/StoreModuleSections.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "platform/components/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>

namespace screenshot {

class StoreStage {
public:
    static constexpr int kReplyTimeoutMs = 20000;
    static constexpr int kPicturesMs = 400;

    StoreStage() {
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    ~StoreStage() {
        window.reset();
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    static void processEventsFor(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    static void processEventsUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(kReplyTimeoutMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Until no picture is on its way, then a little more for the drawing.
    static void waitForPictures() {
        const platform::ImageLoader& loader = platform::ImageLoader::sharedLoader();
        processEventsUntil([&] { return loader.runningCount() == 0 && loader.queuedCount() == 0; });
        processEventsFor(kPicturesMs);
    }
    // Every module of the page loaded or failed.
    static bool loaded(const BookStoreBaseVC& page) {
        for (const auto& module : page.topModule()->subModules()) {
            if (module->childDAO()) {
                return false;
            }
        }
        return page.sections().allModulesDone();
    }

    // The public store at the root of the store's navigation.
    BookStoreSegmentedViewController* showStore() {
        window = std::make_unique<platform::Window>();
        auto* shown = new BookStoreSegmentedViewController({});
        window->setRootViewController(new NKNavigationController(shown));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
        store = shown;
        return shown;
    }
    // Shows segment `index` once the frame came, and waits for its modules and pictures.
    BookStoreBaseVC* showSegment(int index) {
        processEventsUntil(
            [&] { return store && int(store->rootViewControllers().size()) > index; });
        if (!store || int(store->rootViewControllers().size()) <= index) {
            return nullptr;
        }
        store->setCurrentPage(index, false);
        auto* page = dynamic_cast<BookStoreBaseVC*>(store->rootViewControllers()[size_t(index)]);
        if (page) {
            processEventsUntil([&] { return loaded(*page); });
            waitForPictures();
        }
        return page;
    }
    // Shows `page` pushed over an empty root of a navigation controller in a new window.
    void showPushed(platform::ViewController* page) {
        platform::Screen::mainScreen().show();
        window = std::make_unique<platform::Window>();
        auto* navigation = new NKNavigationController(new platform::ViewController());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    QImage snapshot() { return screenshot::snapshot(*window); }

    LoopbackStoreServer server;
    StillFrame still;
    std::unique_ptr<platform::Window> window;
    QPointer<BookStoreSegmentedViewController> store;
};

} // namespace screenshot
