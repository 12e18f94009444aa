#pragma once
// The device camera through Qt Multimedia: whether the system offers one, a live feed of its
// frames while it runs, and a still picture taken from the feed. Without a camera start()
// answers false and nothing is ever fed.

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace platform {

class CameraCapture : public QObject {
    Q_OBJECT

public:
    using FrameHandler = std::function<void(const QImage& frame)>;

    explicit CameraCapture(QObject* parent = nullptr);
    ~CameraCapture() override;

    // Whether the system has a video input.
    static bool isAvailable();

    // Called on the main thread with every frame while the camera runs.
    void setFrameHandler(FrameHandler handler);
    // Starts the system's default camera; false when there is none or it cannot start.
    bool start();
    void stop();
    bool isRunning() const;
    // Hands the next frame to `handler` once, as a still picture (the shutter).
    void captureStill(FrameHandler handler);

private:
    void deliver(const QImage& frame);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
