#pragma once
// The device camera through Qt Multimedia: whether the system offers one, a live feed of its
// frames while it runs, and a still picture taken from the feed. Without a camera start()
// answers false and nothing is ever fed.
//
// A CameraCapture::Feed stands in for the system's camera while it lives (tests, the screenshot
// tool): the camera is there, access is granted or refused as the feed says, and the frames
// handed to the feed reach every running capture through the same road as the camera's.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CameraCapture : public QObject {
    Q_OBJECT

public:
    using FrameHandler = std::function<void(const QImage& frame)>;

    class Feed;

    explicit CameraCapture(QObject* parent = nullptr);
    ~CameraCapture() override;

    // Whether the system has a video input (or a feed stands in for one).
    static bool isAvailable();
    // Whether the app may use the camera: refused only where a feed says so; the system's own
    // refusal shows when start() fails.
    static bool isAccessGranted();

    // Called on the main thread with every frame while the camera runs.
    void setFrameHandler(FrameHandler handler);
    // Starts the system's default camera (or joins the feed); false when there is none, access
    // is refused or it cannot start.
    bool start();
    void stop();
    bool isRunning() const;
    // Hands the next frame to `handler` once, as a still picture (the shutter).
    void captureStill(FrameHandler handler);

private:
    friend class Feed;
    void deliver(const QImage& frame);

    struct Private;
    std::unique_ptr<Private> d_;
};

class CameraCapture::Feed {
public:
    enum class Access { Granted, Refused };

    explicit Feed(Access access = Access::Granted);
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    Access access() const { return access_; }
    void setAccess(Access access) { access_ = access; }

    // Hands `frame` to every running capture on the main thread, as the camera would: at once
    // when called there, else at the main thread's next turn. Answers how many captures run.
    int feed(const QImage& frame);
    // The captures that run on this feed now.
    int runningCount() const;

private:
    friend class CameraCapture;
    static Feed* current();
    void join(CameraCapture* capture);
    void leave(CameraCapture* capture);

    Access access_;
    Feed* previous_ = nullptr;
    std::vector<QPointer<CameraCapture>> captures_;
};

} // namespace platform
