#pragma once
// A reading screen in its container, presented from the root of a window, as a person meets
// it; the book loads and renders with open().

#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "data/BookModel.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <memory>

template <class Screen>
struct PresentedScreen {
    explicit PresentedScreen(const std::shared_ptr<BookModel>& book,
                             OpenBookDelegate* shelf = nullptr) {
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
        screen = new Screen(book);
        screen->setDelegate(shelf);
        container = new ReadBookVCContainer(screen, &root);
        root.presentViewController(container, false);
        testsupport::processEvents();
    }
    ~PresentedScreen() {
        root.dismissViewControllerAnimated(false);
        testsupport::processEvents();
        window.setRootViewController(nullptr);
    }
    // Loads and renders the book; false when it did not come up.
    bool open() {
        screen->startToLoad();
        if (!testsupport::waitUntil([&] { return screen->hasFinishedSetup(); }, 20000)) {
            return false;
        }
        testsupport::processEvents();
        return screen->pageView(1) != nullptr;
    }
    // Lets a turn's animation run out.
    static void settle() {
        testsupport::processEvents();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    platform::Window window;
    platform::ViewController root;
    QPointer<Screen> screen;
    QPointer<ReadBookVCContainer> container;
};
