#pragma once
// What the tests of the settings sheet's sections share: a fixture that puts the reader
// settings hub's theme and layout levels back when a case ends, a count of the hub's
// notifications (from any thread), a key window to show sections in, and taps on buttons.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace sectiontest {

// Counts the posts of one notification for as long as it lives.
class PostCounter {
public:
    explicit PostCounter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [count = count_](const platform::Notification&) { ++*count; })) {}

    int count() const { return count_->load(); }

private:
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReaderManager& hub = ReaderManager::sharedManager();
        fontSizeType_ = hub.fontSizeType();
        restore();
        window_ = std::make_unique<platform::Window>();
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        window_.reset();
        restore();
        ReaderManager::sharedManager().setFontSizeType(fontSizeType_);
    }

    platform::Window& window() { return *window_; }
    // Adds `view` to the window at the top and lays it out.
    template <class V>
    V* show(V* view) {
        window_->addSubview(view);
        window_->layoutIfNeeded();
        return view;
    }
    // One tap in the middle of `view`, as a finger gives it.
    void tap(const platform::View* view) {
        platform::EventInjector touches(window_.get());
        touches.tapView(view);
        testsupport::processEvents();
    }

private:
    static void restore() {
        ReaderManager& hub = ReaderManager::sharedManager();
        hub.setIsReadingEpub(false);
        hub.setReaderTheme(1);
        hub.setLineHeightLv(0);
        hub.setParaMarginLv(0);
        hub.setTextBlockType(0);
    }

    qint64 fontSizeType_ = 0;
    std::unique_ptr<platform::Window> window_;
};

} // namespace sectiontest
