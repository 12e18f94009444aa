/*
 * Checks the relay that turns the six download events of the notification center into calls on a
 * delegate. Each test posts events by name to the default center, which the relay listens to from
 * its construction to its destruction, and a delegate notes what it hears. The center is shared by
 * the whole process and delivers during the post, so the tests read results right away and compare
 * observer counts with those taken beforehand. One table pairs each event with the operation
 * expected for it.
 */
#include "src/download/DownloadMessageHandler.h"

#include "src/download/DownloadEvents.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace downloadmessagehandlertest {

namespace {

using namespace DownloadEvents;

platform::NotificationCenter& center() {
    return platform::NotificationCenter::defaultCenter();
}

void post(const char* name, const QVariantMap& userInfo, const void* object = nullptr) {
    center().post(QString::fromLatin1(name), platform::NotificationObject(object), userInfo);
}

// Records "<operation> <bookID>" for every operation it hears, checking the relay passed.
class Screen : public QObject, public DownloadMessageHandlerDelegate {
public:
    QStringList heard;
    // Has to be set before the first event, since note compares each caller with it.
    const DownloadMessageHandler* relay = nullptr;

    void downloadMessageHandlerDownloadStarted(DownloadMessageHandler* h,
                                               const QVariantMap& info) override {
        note("started", h, info);
    }
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* h,
                                              const QVariantMap& info) override {
        note("waiting", h, info);
    }
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* h,
                                                const QVariantMap& info) override {
        note("progress", h, info);
    }
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* h,
                                                const QVariantMap& info) override {
        note("finished", h, info);
    }
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* h,
                                              const QVariantMap& info) override {
        note("failed", h, info);
    }
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* h,
                                              const QVariantMap& info) override {
        note("paused", h, info);
    }

private:
    void note(const char* operation, const DownloadMessageHandler* h, const QVariantMap& info) {
        EXPECT_EQ(h, relay);
        // One line of text per call, such as "started 1001", holds the operation, the id and, by
        // its place in the list, the order.
        heard << QString::fromLatin1(operation) + u' ' + info.value(kBookIDKey).toString();
    }
};

// Answers only the finished event.
class FinishedOnly : public DownloadMessageHandlerDelegate {
public:
    int finished = 0;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                const QVariantMap&) override {
        ++finished;
    }
};

struct Event {
    const char* name;
    const char* operation;
};
const std::vector<Event> kEvents{
    {kQVMsgDownloadBookStart, "started"},     {kQVMsgDownloadBookWaiting, "waiting"},
    {kQVMsgDownloadBookProgress, "progress"}, {kQVMsgDownlaodBookFinished, "finished"},
    {kQVMsgDownloadBookFailed, "failed"},     {kQVMsgDownloadBookPaused, "paused"},
};

TEST(DownloadMessageHandlerTest, EachEventReachesItsOperation) {
    Screen screen;
    DownloadMessageHandler relay;
    screen.relay = &relay;
    relay.setDelegate(&screen);
    EXPECT_EQ(relay.delegate(), &screen);

    QStringList expected;
    qint64 bookID = 1000;
    int poster = 0;
    for (const Event& event : kEvents) {
        // Counting up before each post gives every event its own id, 1001 for the start to 1006
        // for the pause, so user info that reached the wrong operation would show. The address of
        // poster serves only as a sender the relay was not told about.
        ++bookID;
        // Any poster's events count.
        post(event.name, {{kBookIDKey, bookID}, {kMessageKey, QString()}}, &poster);
        expected << QString::fromLatin1(event.operation) + u' ' + QString::number(bookID);
    }
    EXPECT_EQ(screen.heard, expected);
}

TEST(DownloadMessageHandlerTest, OperationsADelegateLacksGetNothing) {
    FinishedOnly screen;
    DownloadMessageHandler relay;
    relay.setDelegate(&screen);
    for (const Event& event : kEvents) {
        post(event.name, {{kBookIDKey, 1}});
    }
    // All six events are posted, but this delegate overrides one operation; the other five must
    // pass without effect.
    EXPECT_EQ(screen.finished, 1);
}

TEST(DownloadMessageHandlerTest, ARelayWhoseDelegateIsGoneIgnoresEvents) {
    DownloadMessageHandler relay;
    {
        auto screen = std::make_unique<Screen>();
        screen->relay = &relay;
        relay.setDelegate(screen.get());
        post(kQVMsgDownloadBookStart, {{kBookIDKey, 1}});
        EXPECT_EQ(screen->heard.size(), 1);
    }
    // The delegate was destroyed without being taken off the relay first. The relay has to notice
    // by itself, or the posts that follow would call into a deleted object.
    EXPECT_EQ(relay.delegate(), nullptr);
    for (const Event& event : kEvents) {
        post(event.name, {{kBookIDKey, 2}});
    }
    // Without any delegate at all, too.
    DownloadMessageHandler bare;
    post(kQVMsgDownloadBookFailed, {{kBookIDKey, 3}});
}

TEST(DownloadMessageHandlerTest, AReleasedRelayStopsListening) {
    Screen screen;
    const int before = center().observerCount();
    std::vector<int> each;
    for (const Event& event : kEvents) {
        each.push_back(center().observerCount(QString::fromLatin1(event.name)));
    }
    {
        DownloadMessageHandler relay;
        relay.setDelegate(&screen);
        for (size_t i = 0; i < kEvents.size(); ++i) {
            // Exactly one more observer per event name: with two, each event would reach the
            // delegate twice.
            EXPECT_EQ(center().observerCount(QString::fromLatin1(kEvents[i].name)), each[i] + 1)
                << kEvents[i].name;
        }
    }
    EXPECT_EQ(center().observerCount(), before);
    // The screen outlives the relay, so an observer left behind would still have something to
    // call, and it would show in heard.
    post(kQVMsgDownloadBookStart, {{kBookIDKey, 1}});
    EXPECT_TRUE(screen.heard.isEmpty());
}

} // namespace

} // namespace downloadmessagehandlertest
