#include "platform/views/CameraCapture.h"

#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

#include <utility>

namespace platform {

struct CameraCapture::Private {
    FrameHandler frameHandler;
    FrameHandler stillHandler;
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<QMediaCaptureSession> session;
};

CameraCapture::CameraCapture(QObject* parent)
    : QObject(parent)
    , d_(std::make_unique<Private>()) {}

CameraCapture::~CameraCapture() {
    stop();
}

bool CameraCapture::isAvailable() {
    return !QMediaDevices::videoInputs().isEmpty();
}

void CameraCapture::setFrameHandler(FrameHandler handler) {
    d_->frameHandler = std::move(handler);
}

bool CameraCapture::start() {
    if (isRunning()) {
        return true;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        return false;
    }
    auto camera = std::make_unique<QCamera>(device);
    auto sink = std::make_unique<QVideoSink>();
    auto session = std::make_unique<QMediaCaptureSession>();
    session->setCamera(camera.get());
    session->setVideoSink(sink.get());
    connect(sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { deliver(frame.toImage()); });
    camera->start();
    if (!camera->isActive() && camera->error() != QCamera::NoError) {
        return false;
    }
    d_->camera = std::move(camera);
    d_->sink = std::move(sink);
    d_->session = std::move(session);
    return true;
}

void CameraCapture::stop() {
    if (d_->camera) {
        d_->camera->stop();
    }
    d_->session.reset();
    d_->sink.reset();
    d_->camera.reset();
    d_->stillHandler = nullptr;
}

bool CameraCapture::isRunning() const {
    return d_->camera != nullptr;
}

void CameraCapture::captureStill(FrameHandler handler) {
    d_->stillHandler = std::move(handler);
}

void CameraCapture::deliver(const QImage& frame) {
    if (frame.isNull()) {
        return;
    }
    if (FrameHandler still = std::exchange(d_->stillHandler, nullptr)) {
        still(frame);
    }
    if (d_->frameHandler) {
        d_->frameHandler(frame);
    }
}

} // namespace platform
