#include "platform/components/CodeScanner.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/CameraCapture.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>
#include <QtGui/QImageReader>

#include <cmath>

namespace platform {

struct CodeScanner::Private {
    CodeFormats formats = CodeReader::kAllFormats;
    ResultHandler handler;
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::global();
    // Each scan has its number; a result whose number is no longer current was stopped or
    // overtaken by a newer scan and is dropped.
    quint64 generation = 0;
    bool scanning = false;
    // The camera of a running camera scan, and whether one of its frames is being decoded
    // (frames that arrive meanwhile are dropped).
    std::unique_ptr<CameraCapture> camera;
    bool decodingFrame = false;
    QRectF rectOfInterest = kWholeFrame;
    QPointer<ImageView> preview;

    static constexpr QRectF kWholeFrame = QRectF(0, 0, 1, 1);
};

namespace {

CodeScanResult decodeInto(CodeScanResult result, const QImage& image, CodeFormats formats) {
    if (image.isNull()) {
        result.status = CodeScanResult::Status::Unreadable;
        return result;
    }
    result.code = CodeReader::decode(image, formats);
    result.status = result.code ? CodeScanResult::Status::Found : CodeScanResult::Status::NoCode;
    return result;
}

} // namespace

CodeScanner::CodeScanner(QObject* parent)
    : QObject(parent)
    , d_(std::make_unique<Private>()) {}

CodeScanner::~CodeScanner() = default;

bool CodeScanner::isCameraAvailable() {
    return CameraCapture::isAvailable();
}

bool CodeScanner::canScanWithCamera(CodeFormats formats) {
    const bool known = formats && (formats & ~CodeReader::kAllFormats) == CodeFormats();
    return known && isCameraAvailable() && CameraCapture::isAccessGranted();
}

CodeFormats CodeScanner::formats() const {
    return d_->formats;
}

void CodeScanner::setFormats(CodeFormats formats) {
    d_->formats = formats;
}

void CodeScanner::setResultHandler(ResultHandler handler) {
    d_->handler = std::move(handler);
}

void CodeScanner::setWorkQueue(std::shared_ptr<DispatchQueue> queue) {
    d_->queue = queue ? std::move(queue) : DispatchQueue::global();
}

void CodeScanner::scanImageFile(const QString& path) {
    const CodeFormats formats = d_->formats;
    start([path, formats] {
        CodeScanResult result;
        result.sourcePath = path;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        return decodeInto(std::move(result), reader.read(), formats);
    });
}

void CodeScanner::scanImage(const QImage& image) {
    const CodeFormats formats = d_->formats;
    start([image, formats] { return decodeInto(CodeScanResult(), image, formats); });
}

void CodeScanner::startCameraScan() {
    stop();
    auto camera = std::make_unique<CameraCapture>();
    if (!isCameraAvailable() || !camera->start()) {
        start([] {
            CodeScanResult result;
            result.status = CodeScanResult::Status::NoCamera;
            return result;
        });
        return;
    }
    const quint64 generation = d_->generation;
    d_->scanning = true;
    camera->setFrameHandler([this, generation](const QImage& frame) {
        if (d_->preview) {
            d_->preview->setImage(Image(frame));
        }
        decodeCameraFrame(generation, frame);
    });
    d_->camera = std::move(camera);
}

void CodeScanner::decodeCameraFrame(quint64 generation, const QImage& frame) {
    if (d_->decodingFrame || generation != d_->generation) {
        return;
    }
    d_->decodingFrame = true;
    const CodeFormats formats = d_->formats;
    const QRect region = regionInFrame(d_->rectOfInterest, frame.size());
    const QPointer<CodeScanner> self(this);
    d_->queue->async([self, generation, formats, frame, region] {
        // Only the region is read: a code elsewhere in the picture is not the one aimed at.
        CodeScanResult result = decodeInto(CodeScanResult(), frame.copy(region), formats);
        if (result.code) {
            result.code->position.translate(region.topLeft());
        }
        DispatchQueue::main()->async([self, generation, result = std::move(result)] {
            if (!self) {
                return;
            }
            self->d_->decodingFrame = false;
            // A frame without a code is no answer: the camera keeps looking.
            if (result.status == CodeScanResult::Status::Found) {
                self->finish(generation, result);
            }
        });
    });
}

void CodeScanner::stop() {
    ++d_->generation;
    d_->scanning = false;
    d_->camera.reset();
}

bool CodeScanner::isScanning() const {
    return d_->scanning;
}

QRectF CodeScanner::rectOfInterest() const {
    return d_->rectOfInterest;
}

void CodeScanner::setRectOfInterest(const QRectF& rect) {
    const bool finite = std::isfinite(rect.x()) && std::isfinite(rect.y()) &&
                        std::isfinite(rect.width()) && std::isfinite(rect.height());
    const QRectF clipped = finite ? rect.normalized() & Private::kWholeFrame : QRectF();
    // Nothing left to look at (a view without size) means the whole frame, not no frame.
    d_->rectOfInterest = clipped.isEmpty() ? Private::kWholeFrame : clipped;
}

QRect CodeScanner::regionInFrame(const QRectF& rectOfInterest, const QSize& frameSize) {
    // The capture output lies on its side: its x is the upright frame's y and its y the x.
    const QRectF upright(rectOfInterest.y(), rectOfInterest.x(), rectOfInterest.height(),
                         rectOfInterest.width());
    const QRectF unit = upright & Private::kWholeFrame;
    const QRect frame(QPoint(0, 0), frameSize);
    if (unit.isEmpty()) {
        return frame;
    }
    // Pixels partly inside count; a product that misses a whole pixel by rounding does not.
    constexpr double kSlack = 1e-9;
    const int left = int(std::floor(unit.left() * frameSize.width() + kSlack));
    const int top = int(std::floor(unit.top() * frameSize.height() + kSlack));
    const int right = int(std::ceil(unit.right() * frameSize.width() - kSlack));
    const int bottom = int(std::ceil(unit.bottom() * frameSize.height() - kSlack));
    return QRect(left, top, right - left, bottom - top) & frame;
}

ImageView* CodeScanner::previewView() const {
    return d_->preview;
}

void CodeScanner::setPreviewView(ImageView* view) {
    d_->preview = view;
}

void CodeScanner::start(std::function<CodeScanResult()> work) {
    stop();
    const quint64 generation = d_->generation;
    d_->scanning = true;
    const QPointer<CodeScanner> self(this);
    d_->queue->async([self, generation, work = std::move(work)] {
        CodeScanResult result = work();
        DispatchQueue::main()->async([self, generation, result = std::move(result)] {
            if (self) {
                self->finish(generation, result);
            }
        });
    });
}

void CodeScanner::finish(quint64 generation, const CodeScanResult& result) {
    if (d_->generation != generation) {
        return;
    }
    d_->scanning = false;
    d_->camera.reset();
    if (d_->handler) {
        d_->handler(result);
    }
}

} // namespace platform
