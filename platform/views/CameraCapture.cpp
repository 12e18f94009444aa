/*
 * Brings frames from one of two sources, the default Qt camera or an installed Feed, into a single
 * deliver(), which serves a waiting still first and then the running handler. start() picks the
 * source and keeps it in the private state, isRunning() is read from that state, and stop() clears
 * it. Feeds chain through one process-wide pointer, and captures enter and leave a feed's list
 * through start() and stop().
 */
#include "platform/views/CameraCapture.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

CameraCapture::Feed*& installedFeed() {
    static CameraCapture::Feed* feed = nullptr;
    return feed;
}

bool onMainThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

struct CameraCapture::Private {
    FrameHandler frameHandler;
    FrameHandler stillHandler;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<QMediaCaptureSession> session;
    // The stand-in camera this capture runs on, when it runs on one.
    CameraCapture::Feed* feed = nullptr;
};

CameraCapture::CameraCapture(QObject* parent)
    : QObject(parent)
    , d_(std::make_unique<Private>()) {}

// Leaves the feed while this object is still whole, so the feed's list keeps no entry for it.
CameraCapture::~CameraCapture() {
    stop();
}

bool CameraCapture::isAvailable() {
    return Feed::current() != nullptr || !QMediaDevices::videoInputs().isEmpty();
}

bool CameraCapture::isAccessGranted() {
    const Feed* feed = Feed::current();
    return !feed || feed->access() == Feed::Access::Granted;
}

void CameraCapture::setFrameHandler(FrameHandler handler) {
    d_->frameHandler = std::move(handler);
}

bool CameraCapture::start() {
    if (isRunning()) {
        return true;
    }
    // An installed feed takes precedence: if it refuses access, start() fails and does not fall
    // through to the real camera. Access is checked only here, so a later setAccess() leaves
    // running captures alone.
    if (Feed* feed = Feed::current()) {
        if (feed->access() != Feed::Access::Granted) {
            return false;
        }
        feed->join(this);
        d_->feed = feed;
        return true;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        return false;
    }
    // Held in locals until the start has worked, so that after a failure isRunning() stays false.
    auto camera = std::make_unique<QCamera>(device);
    auto sink = std::make_unique<QVideoSink>();
    auto session = std::make_unique<QMediaCaptureSession>();
    session->setCamera(camera.get());
    session->setVideoSink(sink.get());
    connect(sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { deliver(frame.toImage()); });
    camera->start();
    // Being inactive is no failure by itself: a camera that reports no error counts as started.
    if (!camera->isActive() && camera->error() != QCamera::NoError) {
        return false;
    }
    d_->camera = std::move(camera);
    d_->sink = std::move(sink);
    d_->session = std::move(session);
    return true;
}

void CameraCapture::stop() {
    if (Feed* feed = std::exchange(d_->feed, nullptr)) {
        feed->leave(this);
    }
    if (d_->camera) {
        d_->camera->stop();
    }
    // The session goes first because it refers to the sink and the camera. The frame handler stays
    // for a later start(), while a still not yet taken is dropped.
    d_->session.reset();
    d_->sink.reset();
    d_->camera.reset();
    d_->stillHandler = nullptr;
}

bool CameraCapture::isRunning() const {
    return d_->camera != nullptr || d_->feed != nullptr;
}

void CameraCapture::captureStill(FrameHandler handler) {
    // One still can wait at a time: a second call before a frame arrives replaces the first
    // handler, which is then not called.
    d_->stillHandler = std::move(handler);
}

void CameraCapture::deliver(const QImage& frame) {
    if (frame.isNull()) {
        return;
    }
    // Taken out before the call, so the handler may ask for another still, which then gets the
    // next frame.
    if (FrameHandler still = std::exchange(d_->stillHandler, nullptr)) {
        still(frame);
    }
    if (d_->frameHandler) {
        d_->frameHandler(frame);
    }
}

// ---- The stand-in camera ----

CameraCapture::Feed::Feed(Access access)
    : access_(access)
    , previous_(installedFeed()) {
    // previous_ already holds the feed this one covers, so nested feeds must be destroyed in the
    // reverse order of their creation.
    installedFeed() = this;
}

CameraCapture::Feed::~Feed() {
    // The camera goes away: the captures on it stop as a camera's would when unplugged.
    for (const QPointer<CameraCapture>& capture : std::exchange(captures_, {})) {
        if (capture) {
            // Cleared first so that stop() does not call leave() on the feed being destroyed.
            capture->d_->feed = nullptr;
            capture->stop();
        }
    }
    installedFeed() = previous_;
}

CameraCapture::Feed* CameraCapture::Feed::current() {
    return installedFeed();
}

int CameraCapture::Feed::feed(const QImage& frame) {
    const int running = runningCount();
    if (!onMainThread()) {
        // The captures are main-thread objects; a frame from elsewhere waits for its turn.
        std::vector<QPointer<CameraCapture>> captures = captures_;
        // Captures the list and not this, as the feed may be gone when the block runs.
        DispatchQueue::main()->async([captures = std::move(captures), frame] {
            for (const QPointer<CameraCapture>& capture : captures) {
                if (capture && capture->isRunning()) {
                    capture->deliver(frame);
                }
            }
        });
        return running;
    }
    // A handler may stop its capture (or others) while frames go out: walk a copy.
    const std::vector<QPointer<CameraCapture>> captures = captures_;
    for (const QPointer<CameraCapture>& capture : captures) {
        // Skips captures that an earlier handler in this walk deleted or stopped.
        if (capture && capture->d_->feed == this) {
            capture->deliver(frame);
        }
    }
    return running;
}

int CameraCapture::Feed::runningCount() const {
    return int(std::count_if(captures_.begin(), captures_.end(),
                             [](const QPointer<CameraCapture>& c) { return !c.isNull(); }));
}

void CameraCapture::Feed::join(CameraCapture* capture) {
    captures_.emplace_back(capture);
}

void CameraCapture::Feed::leave(CameraCapture* capture) {
    captures_.erase(std::remove_if(captures_.begin(), captures_.end(),
                                   [capture](const QPointer<CameraCapture>& c) {
                                       return c.isNull() || c == capture;
                                   }),
                    captures_.end());
}

} // namespace platform
