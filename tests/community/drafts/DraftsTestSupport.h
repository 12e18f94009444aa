#pragma once
// What the drafts and compose-menu tests share: the device of a case and the clock moved with
// the events (those of the community list tests), drafts made and stored, and a screen at the
// root of a navigation controller in a window.

#include "src/app/NKNavigationController.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"

#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/community/lists/ListsTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <memory>

namespace draftstest {

using liststest::Device;
using liststest::settle;

inline std::shared_ptr<TweetDraftInfo> makeDraft(qint64 type, const QString& content) {
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(type);
    draft->setContent(content);
    return draft;
}

// Stores a new draft a second after the one before, so that save times differ.
inline std::shared_ptr<TweetDraftInfo> storeDraft(qint64 type, const QString& content) {
    auto draft = makeDraft(type, content);
    testsupport::testClock().advance(1000);
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    return draft;
}

// A screen at the root of a navigation controller in a key window.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<NKNavigationController> navigation;
    QPointer<platform::ViewController> root;
    explicit Shown(platform::ViewController* screen)
        : root(screen) {
        navigation = new NKNavigationController(screen, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~Shown() { settle(1000); }
    platform::EventInjector injector() const { return platform::EventInjector(window.get()); }
    platform::ViewController* top() const { return navigation->topViewController(); }
};

} // namespace draftstest
