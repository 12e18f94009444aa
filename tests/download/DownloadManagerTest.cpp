// The download manager against the store server: the network and Wi-Fi rules, first starts,
// waiting items, cancels with and without a task, and adding an item twice.

#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/download/DownloadTestSupport.h"

namespace downloadmanagertest {

namespace {

using namespace downloadtest;
using Reach = platform::Reachability::Status;

// Adds a visible key window to the download fixture, because the Wi-Fi question is a view placed
// in a window and the tests find and press it there.
class DownloadManagerTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        window_ = std::make_unique<platform::Window>();
        window_->setRootViewController(new platform::ViewController);
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        // The base goes first, while the window still exists for whatever its teardown touches;
        // the events left over are run after the window is gone.
        DownloadTest::TearDown();
        window_.reset();
        testsupport::processEvents();
    }

    // Looks at the window's direct subviews only and gives the last toast found, or null if no
    // question is showing.
    QVOptionalToastView* shownQuestion() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    // Moves the test clock on in steps of 50 ms, ten for the default, and runs the events after
    // each. One jump of 500 ms would give a timer started along the way no time to fire.
    static void settle(qint64 ms = 500) {
        for (qint64 step = 0; step < ms; step += 50) {
            testsupport::testClock().advance(50);
            testsupport::processEvents();
        }
    }

    std::unique_ptr<platform::Window> window_;
};

TEST_F(DownloadManagerTest, OffWiFiOnlyItemsAboveThreeMegabytesAsk) {
    struct Case {
        const char* name;
        std::shared_ptr<BookModel> item;
        bool asks;
    };
    // The limit itself does not ask, only sizes above it do. Books give their size in megabytes
    // and documents in bytes, where 3 MB is 3 * 1024 * 1024 = 3145728, so one more byte is enough
    // to ask.
    const Case cases[] = {
        {"a book of exactly 3 MB", storeBook(4101, BookModel::SourceBought, 3.0), false},
        {"a book of 3.01 MB", storeBook(4102, BookModel::SourceBought, 3.01), true},
        {"a document of 3,145,728 bytes", cloudDocument(4103, 3145728), false},
        {"a document of 3,145,729 bytes", cloudDocument(4104, 3145729), true},
    };
    // Just the two items that don't ask get a file on the server. It has 1000 bytes, far below the
    // limit, so the decision has to come from the size held by the item.
    setBookFile(4101, 1000);
    setDocumentFile(4103, 1000);
    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    ZODOdevDownloadManager& manager = ZODOdevDownloadManager::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecorder events;
        manager.addDownloadTask(c.item);
        settle();
        QVOptionalToastView* question = shownQuestion();
        if (!c.asks) {
            EXPECT_EQ(question, nullptr);
            ASSERT_TRUE(drain());
            EXPECT_EQ(c.item->downloadState(), DownloadAssistant::StateFinished);
            continue;
        }
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->cancelButton()->currentTitle(), text("否"));
        EXPECT_EQ(question->doneButton()->currentTitle(), text("是"));
        // Asking must leave no trace: no event, no task in the queue, and after 否 (no) the state
        // is still none, as if the item had not been added.
        EXPECT_TRUE(events.events.empty()) << "nothing is queued before the answer";
        EXPECT_EQ(manager.queue().operationCount(), 0);
        question->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle();
        EXPECT_TRUE(events.events.empty()) << "否 drops the request";
        EXPECT_EQ(c.item->downloadState(), DownloadAssistant::StateNone);
    }
}

TEST_F(DownloadManagerTest, YesQueuesTheItemThatAsked) {
    setBookFile(4111, 1000);
    platform::Reachability::shared().setOverride(Reach::ReachableViaWWAN);
    // 5 MB is above the limit, so the question shows; once 是 (yes) is pressed the item has to run
    // through to the end without being added again.
    const auto book = storeBook(4111, BookModel::SourceBought, 5);
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    settle();
    QVOptionalToastView* question = shownQuestion();
    ASSERT_NE(question, nullptr);
    question->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    ASSERT_TRUE(drain());
    EXPECT_EQ(events.outline(), (QStringList{DownloadEvents::kQVMsgDownloadBookStart,
                                             DownloadEvents::kQVMsgDownlaodBookFinished}));
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
}

TEST_F(DownloadManagerTest, WithoutANetworkOnlyTheMessageShows) {
    platform::Reachability::shared().setOverride(Reach::NotReachable);
    EventRecorder events;
    const auto book = storeBook(4121, BookModel::SourceBought, 10);
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    settle();
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              text("您的网络未连接，请连通网络后再试。"));
    // At 10 MB this book would ask off Wi-Fi, so the absence of a question shows that the missing
    // network is handled first.
    EXPECT_EQ(shownQuestion(), nullptr) << "the Wi-Fi rule does not apply";
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(ZODOdevDownloadManager::sharedInstance().queue().operationCount(), 0);
    EXPECT_TRUE(server_.requestLog().isEmpty());
}

TEST_F(DownloadManagerTest, AnItemThatRanBeforePostsNoStartEvent) {
    setBookFile(4131, 1000);
    const auto book = storeBook(4131);
    // A stored step marks the item as one that has run before; the start event is for items
    // without one, so the outline holds just the finish.
    DownloadAssistant::setDownloadStep(DownloadAssistant::StepContent, *book);
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(events.outline(), QStringList{DownloadEvents::kQVMsgDownlaodBookFinished});
}

TEST_F(DownloadManagerTest, ASecondItemStartsAndThenWaits) {
    setBookFile(4141, 1000);
    setBookFile(4142, 1000);
    // The first one stays on its length probe until released.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("book_id"), QStringLiteral("4141")},
                    {QStringLiteral("probe"), QStringLiteral("1")}});
    const auto first = storeBook(4141);
    const auto second = storeBook(4142);
    ZODOdevDownloadManager& manager = ZODOdevDownloadManager::sharedInstance();
    manager.addDownloadTask(first);
    // Once the probe is in the log, the first task is running and held there, so the second has to
    // queue behind it. The recorder is created after this and hears nothing of the first start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 1; }));
    EventRecorder events;
    manager.addDownloadTask(second);
    // No events are processed in between, so start and waiting must both be posted, in this order,
    // before addDownloadTask returns.
    EXPECT_EQ(events.outline(), (QStringList{DownloadEvents::kQVMsgDownloadBookStart,
                                             DownloadEvents::kQVMsgDownloadBookWaiting}));
    EXPECT_EQ(second->downloadState(), DownloadAssistant::StateWaiting);
    EXPECT_EQ(events.events.at(1).userInfo.value(QStringLiteral("bookID")).toLongLong(), 4142);
    server_.releaseHeld();
    ASSERT_TRUE(drain());
    EXPECT_EQ(first->downloadState(), DownloadAssistant::StateFinished);
    EXPECT_EQ(second->downloadState(), DownloadAssistant::StateFinished);
}

TEST_F(DownloadManagerTest, CancellingWithoutATaskSetsPausedSilently) {
    const auto book = storeBook(4151);
    // Starts from failed so that the change to paused can be seen; with no task in the manager,
    // only the state changes and no paused event goes out.
    book->setDownloadState(DownloadAssistant::StateFailed);
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(book);
    testsupport::processEvents();
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StatePaused);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(DownloadManagerTest, AddingTwicePausesTheFirstTask) {
    setBookFile(4161, 1000);
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("book_id"), QStringLiteral("4161")},
                    {QStringLiteral("probe"), QStringLiteral("1")}});
    const auto book = storeBook(4161);
    ZODOdevDownloadManager& manager = ZODOdevDownloadManager::sharedInstance();
    EventRecorder events;
    manager.addDownloadTask(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 1; }));
    // Tasks are found by the book id as text. The shared pointer keeps the first task alive for
    // the check below, even after the manager has replaced it.
    const std::shared_ptr<ZODOdevDownloadTask> firstTask =
        manager.taskForIdentifier(QStringLiteral("4161"));
    ASSERT_NE(firstTask, nullptr);
    manager.addDownloadTask(book);
    EXPECT_TRUE(firstTask->isCancelled());
    const std::shared_ptr<ZODOdevDownloadTask> secondTask =
        manager.taskForIdentifier(QStringLiteral("4161"));
    EXPECT_NE(secondTask, firstTask);
    ASSERT_TRUE(drain());
    // The cancelled task may still be leaving the queue when the new one joins it, so the
    // new one may be told to wait.
    QStringList outline = events.outline();
    outline.removeAll(DownloadEvents::kQVMsgDownloadBookWaiting);
    // One start for two tasks: the second finds an item that has already run. The pause comes from
    // the first task, and its end by cancelling must not be reported as a failure.
    EXPECT_EQ(outline, (QStringList{DownloadEvents::kQVMsgDownloadBookStart,
                                    DownloadEvents::kQVMsgDownloadBookPaused,
                                    DownloadEvents::kQVMsgDownlaodBookFinished}));
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    EXPECT_TRUE(events.named(DownloadEvents::kQVMsgDownloadBookFailed).empty());
}

TEST_F(DownloadManagerTest, CancelAllStopsTheRunningAndTheQueuedTasks) {
    setBookFile(4171, 1000);
    setBookFile(4172, 1000);
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("book_id"), QStringLiteral("4171")},
                    {QStringLiteral("probe"), QStringLiteral("1")}});
    const auto first = storeBook(4171);
    const auto second = storeBook(4172);
    ZODOdevDownloadManager& manager = ZODOdevDownloadManager::sharedInstance();
    manager.addDownloadTask(first);
    manager.addDownloadTask(second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 1; }));
    // Created after both adds, so the recorder hears only what follows the cancel: one paused
    // event for the held task and one for the task still in the queue.
    EventRecorder events;
    manager.cancelAllDownloadTasks();
    ASSERT_TRUE(drain());
    EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownloadBookPaused).size(), 2u);
    EXPECT_TRUE(events.named(DownloadEvents::kQVMsgDownloadBookFailed).empty());
    EXPECT_EQ(first->downloadState(), DownloadAssistant::StatePaused);
    EXPECT_EQ(second->downloadState(), DownloadAssistant::StatePaused);
    // The single request is the first book's probe.
    EXPECT_EQ(fileRequests().size(), 1) << "the queued one never ran";
}

} // namespace

} // namespace downloadmanagertest
