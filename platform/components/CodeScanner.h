#pragma once
// The barcode and QR scanner: decodes a picture file the user chose (or a picture handed in)
// off the main thread and reports the first code found; or runs the camera, decoding its
// frames one at a time until one holds a code, looking only inside the region of interest when
// one is set, and showing the frames in a preview view when one is given. Without a camera (or
// without access to it) a camera scan reports NoCamera.

#include "platform/components/CodeReader.h"

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class DispatchQueue;
class ImageView;

// How a scan ended.
struct CodeScanResult {
    enum class Status {
        Found,      // `code` holds the code
        NoCode,     // the picture holds no readable code of the wanted formats
        Unreadable, // the file is missing or is not a picture
        NoCamera,   // a camera scan was asked for and there is none
    };
    Status status = Status::NoCode;
    std::optional<CodeReadResult> code;
    QString sourcePath;
};

class CodeScanner : public QObject {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const CodeScanResult& result)>;

    explicit CodeScanner(QObject* parent = nullptr);
    ~CodeScanner() override;

    // Whether a live camera can feed the scanner.
    static bool isCameraAvailable();
    // Whether a camera scan can read codes of `formats` here: some formats, all of them ones the
    // reader knows, a camera, and access to it.
    static bool canScanWithCamera(CodeFormats formats);

    CodeFormats formats() const;
    void setFormats(CodeFormats formats);
    // Called on the main thread once per scan that is not stopped first.
    void setResultHandler(ResultHandler handler);

    // The queue that decodes; the default concurrent queue unless set (a serial queue keeps
    // scans in order).
    void setWorkQueue(std::shared_ptr<DispatchQueue> queue);

    // Reads and decodes the picture at `path` on the work queue.
    void scanImageFile(const QString& path);
    // Decodes a picture already in memory on the work queue.
    void scanImage(const QImage& image);
    // Runs the camera until a frame holds a code (reported as Found) or the scan is stopped;
    // reports NoCamera when there is no camera or it cannot start.
    void startCameraScan();
    // Drops the running scan (and stops the camera): its result is never reported.
    void stop();
    bool isScanning() const;

    // Where camera frames are looked at, normalised (0 to 1) in the capture output's rotated
    // coordinates as the mobile platform gives them: x runs down the upright frame's height
    // and y across its width, so a rectangle (top / H, left / W, height / H, width / W) of a
    // view of size W x H names that part of the view's upright picture. The unit rectangle
    // (the default) is the whole frame; a rectangle is clipped to it.
    QRectF rectOfInterest() const;
    void setRectOfInterest(const QRectF& rect);
    // The pixels of an upright frame of `frameSize` that `rectOfInterest` names.
    static QRect regionInFrame(const QRectF& rectOfInterest, const QSize& frameSize);

    // The view that shows the camera's frames while a camera scan runs (the caller owns it;
    // none by default). It keeps the last frame when the scan ends.
    ImageView* previewView() const;
    void setPreviewView(ImageView* view);

private:
    void start(std::function<CodeScanResult()> work);
    void decodeCameraFrame(quint64 generation, const QImage& frame);
    void finish(quint64 generation, const CodeScanResult& result);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
