/*
 * Exercises CameraCapture with frames supplied by a Feed, which takes the camera's place for as
 * long as it exists. A test creates a Feed, starts a capture and passes plain-coloured frames to
 * feed(), which returns how many captures were running. FramesSeen records what reached the frame
 * handler and on which thread. Lifetimes are part of what is tested: inner blocks end a Feed or a
 * capture early, and the checks after them look at what is left.
 */
#include "platform/views/CameraCapture.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <thread>

namespace cameracapturetest {

using platform::CameraCapture;
using Feed = platform::CameraCapture::Feed;

namespace {

// One colour throughout lets a single pixel identify the frame. Format_RGB32 reads back as opaque,
// so the pixel equals the matching qRgb() value.
QImage solidCameraFrame(QColor colour) {
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(colour);
    return frame;
}

// What a capture's handler saw: the frames' colours and whether each came on the main thread.
struct FramesSeen {
    std::vector<QRgb> colours;
    std::vector<bool> onMain;

    // The handler keeps a pointer to this object, so it must stay in place while frames can still
    // arrive. The vectors have no lock and rely on delivery in the main thread.
    CameraCapture::FrameHandler handler() {
        return [this](const QImage& frame) {
            colours.push_back(frame.pixel(0, 0));
            onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        };
    }
};

} // namespace

TEST(CameraCaptureFeed, StandsInForTheCameraWhileItLives) {
    // Read before the Feed exists, as the machine may or may not have a camera; the last check
    // compares with it.
    const bool systemCamera = CameraCapture::isAvailable();
    {
        Feed feed;
        EXPECT_TRUE(CameraCapture::isAvailable());
        EXPECT_TRUE(CameraCapture::isAccessGranted());

        CameraCapture capture;
        FramesSeen seen;
        capture.setFrameHandler(seen.handler());
        EXPECT_EQ(feed.feed(solidCameraFrame(Qt::red)), 0) << "nothing runs before start()";
        ASSERT_TRUE(capture.start());
        EXPECT_TRUE(capture.isRunning());
        EXPECT_EQ(feed.runningCount(), 1);

        QImage still;
        // Asked for once, before two frames: the still stays green after blue arrives, while the
        // handler sees both.
        capture.captureStill([&](const QImage& frame) { still = frame; });
        EXPECT_EQ(feed.feed(solidCameraFrame(Qt::green)), 1);
        EXPECT_EQ(feed.feed(solidCameraFrame(Qt::blue)), 1);
        EXPECT_EQ(seen.colours, (std::vector<QRgb>{qRgb(0, 255, 0), qRgb(0, 0, 255)}));
        EXPECT_EQ(still.pixel(0, 0), qRgb(0, 255, 0)) << "the shutter takes the next frame only";

        capture.stop();
        EXPECT_EQ(feed.runningCount(), 0);
        feed.feed(solidCameraFrame(Qt::red));
        EXPECT_EQ(seen.colours.size(), 2u) << "a stopped camera delivers nothing";
    }
    EXPECT_EQ(CameraCapture::isAvailable(), systemCamera) << "the system's camera is back";
}

TEST(CameraCaptureFeed, RefusedAccessKeepsTheCameraShut) {
    Feed feed(Feed::Access::Refused);
    EXPECT_TRUE(CameraCapture::isAvailable());
    EXPECT_FALSE(CameraCapture::isAccessGranted());
    CameraCapture capture;
    EXPECT_FALSE(capture.start());
    EXPECT_FALSE(capture.isRunning());

    // Access changes on the living feed, and the capture that was refused can then start.
    feed.setAccess(Feed::Access::Granted);
    EXPECT_TRUE(capture.start());
}

TEST(CameraCaptureFeed, TheCameraGoingStopsItsCaptures) {
    // Declared outside the block so that it outlives the feed it was started on.
    CameraCapture capture;
    {
        Feed feed;
        ASSERT_TRUE(capture.start());
    }
    EXPECT_FALSE(capture.isRunning());
    // A capture that goes first leaves the feed alone.
    Feed feed;
    {
        CameraCapture shortLived;
        ASSERT_TRUE(shortLived.start());
        EXPECT_EQ(feed.runningCount(), 1);
    }
    EXPECT_EQ(feed.runningCount(), 0);
    EXPECT_EQ(feed.feed(solidCameraFrame(Qt::red)), 0);
}

TEST(CameraCaptureFeed, AFeedInsideAnotherRestoresTheOuterOne) {
    // The two feeds have opposite access, so the answer tells which one is in force.
    Feed outer(Feed::Access::Refused);
    {
        Feed inner(Feed::Access::Granted);
        EXPECT_TRUE(CameraCapture::isAccessGranted());
    }
    EXPECT_FALSE(CameraCapture::isAccessGranted());
}

TEST(CameraCaptureFeed, FramesFromAnotherThreadArriveOnTheMainThread) {
    Feed feed;
    CameraCapture capture;
    FramesSeen seen;
    capture.setFrameHandler(seen.handler());
    ASSERT_TRUE(capture.start());
    // No count can be -1, so the 1 below proves that the worker's call returned. Joining first
    // makes the value ready to read.
    int running = -1;
    std::thread worker([&] { running = feed.feed(solidCameraFrame(Qt::red)); });
    worker.join();
    EXPECT_EQ(running, 1);
    EXPECT_TRUE(seen.colours.empty()) << "not before the main thread's next turn";
    // An assertion, since the thread check below means nothing if no frame came.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !seen.colours.empty(); }));
    EXPECT_EQ(seen.onMain, std::vector<bool>{true});
}

} // namespace cameracapturetest
