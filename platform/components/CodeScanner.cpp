#include "platform/components/CodeScanner.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QPointer>
#include <QtGui/QImageReader>

namespace platform {

struct CodeScanner::Private {
    CodeFormats formats = CodeReader::kAllFormats;
    ResultHandler handler;
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::global();
    // Each scan has its number; a result whose number is no longer current was stopped or
    // overtaken by a newer scan and is dropped.
    quint64 generation = 0;
    bool scanning = false;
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
    return false;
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
    start([] {
        CodeScanResult result;
        result.status = CodeScanResult::Status::NoCamera;
        return result;
    });
}

void CodeScanner::stop() {
    ++d_->generation;
    d_->scanning = false;
}

bool CodeScanner::isScanning() const {
    return d_->scanning;
}

void CodeScanner::start(std::function<CodeScanResult()> work) {
    const quint64 generation = ++d_->generation;
    d_->scanning = true;
    const QPointer<CodeScanner> self(this);
    d_->queue->async([self, generation, work = std::move(work)] {
        CodeScanResult result = work();
        DispatchQueue::main()->async([self, generation, result = std::move(result)] {
            if (!self || self->d_->generation != generation) {
                return;
            }
            self->d_->scanning = false;
            if (self->d_->handler) {
                self->d_->handler(result);
            }
        });
    });
}

} // namespace platform
