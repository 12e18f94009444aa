#pragma once
// What the reading-screen entries share: a scratch app home, a generated book (the pagination
// benchmark's) written and imported as `zozuru BOOK.epub` imports it, and the real reading
// screen presented over a root controller in a window, waited for until its pages are filled,
// themed and their page backgrounds read. The settings hub is set by the entry before it opens
// the book, as a reader's stored settings are.

#include "app/EpubFileOpener.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "data/BookModel.h"
#include "tools/render-page/BookPagination.h"
#include "tools/render-page/GeneratedBook.h"
#include "tools/screenshot/StillFrame.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QTimeZone>

#include <functional>
#include <memory>

namespace readershots {

// Pumps events and keeps the manual clock with real time until `done` answers true or
// `timeoutMs` have gone; whether it did.
inline bool settleUntil(const std::function<bool()>& done, qint64 timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    qint64 advanced = 0;
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 now = timer.elapsed();
        platform::EventInjector::advance(now - advanced);
        advanced = now;
    }
    QCoreApplication::processEvents();
    return true;
}

// A second of frames on the clock moved by hand, events handled between them: what moves
// (bars, status bar, zooms) comes to rest.
inline void restOnClock(platform::ManualClock& clock) {
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.advance(16);
    }
}

class ReaderScreenStage {
public:
    static constexpr qreal kBatteryLevel = 0.76;

    ReaderScreenStage()
        : clock_(std::make_shared<platform::ManualClock>(
              QDateTime(QDate(2026, 12, 14), QTime(9, 41), QTimeZone::systemTimeZone()))) {
        // Turns and fades run on a clock moved by hand, so a finger's drag has a real speed and
        // a picture is taken where the screen comes to rest.
        platform::Clock::install(clock_);
        // The page's gauge shows a battery of its own, not the machine's.
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.setBatteryLevel(kBatteryLevel);
        platform::DeviceProfile::setCurrent(profile);
        window_.makeKeyAndVisible();
        window_.setRootViewController(&root_);
        root_.view()->setFrame(window_.bounds());
        window_.addSubview(root_.view());
    }
    ~ReaderScreenStage() {
        if (ReadBookViewController* screen = opener_.screen()) {
            screen->cancelPageCalculations();
        }
        window_.setRootViewController(nullptr);
        platform::Clock::install(nullptr);
    }
    ReaderScreenStage(const ReaderScreenStage&) = delete;
    ReaderScreenStage& operator=(const ReaderScreenStage&) = delete;

    // Writes the generated book with `options`, opens it and waits for the first page and the
    // book's page count; the screen, or null with the reason on stderr.
    ReadBookViewController* open(const generatedbook::Options& options) {
        const QString path =
            folder_.filePath(options.chinese ? QStringLiteral("generated-zh.epub")
                                             : QStringLiteral("generated-en.epub"));
        qint64 chars = 0;
        if (!generatedbook::writeGeneratedBook(path, options, &chars)) {
            return fail(QStringLiteral("cannot write the generated book"));
        }
        QString error;
        const std::shared_ptr<BookModel> book = EpubFileOpener::importEpubFile(path, &error);
        if (!book) {
            return fail(error);
        }
        ReadBookViewController* screen = opener_.presentBook(book, &root_);
        if (!settleUntil([screen] { return screen->hasFinishedSetup(); })) {
            return fail(QStringLiteral("the first page did not come"));
        }
        // The page numbers show once the whole book is counted, in the background.
        settleUntil([screen] { return !screen->arePageLblsHidden(); }, 60000);
        settlePages();
        return screen;
    }

    // Waits until the three page views are filled and themed and their backgrounds read.
    void settlePages() {
        ReadBookViewController* screen = opener_.screen();
        settleUntil([screen] {
            if (!screen || screen->onLoadCalcQueue()->operationCount() != 0) {
                return false;
            }
            for (int i = 0; i < 3; ++i) {
                const RXAttribtedTextView* page = screen->pageView(i);
                if (page && page->isLoadingBackground()) {
                    return false;
                }
            }
            const RXAttribtedTextView* shown = screen->pageView(1);
            return shown && (shown->isContentReady() || screen->isDisplayingErr());
        });
        // Off-screen theming hands its copies back on later turns of the event loop.
        restOnClock(*clock_);
    }

    platform::Window& window() { return window_; }
    platform::ManualClock& clock() { return *clock_; }

    QImage snapshot() { return screenshot::snapshot(window_); }

private:
    static ReadBookViewController* fail(const QString& why) {
        QTextStream(stderr) << "reader screen: " << why << '\n';
        return nullptr;
    }

    std::shared_ptr<platform::ManualClock> clock_;
    const bookpagination::ScratchHome home_;
    QTemporaryDir folder_;
    platform::Window window_;
    platform::ViewController root_;
    EpubFileOpener opener_;
};

} // namespace readershots
