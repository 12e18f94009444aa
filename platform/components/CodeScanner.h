#pragma once
// The barcode and QR scanner: decodes a picture file the user chose (or a picture handed in)
// off the main thread and reports the first code found; or runs the camera, decoding its
// frames one at a time until one holds a code. Without a camera a camera scan reports
// NoCamera.

#include "platform/components/CodeReader.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class DispatchQueue;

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

private:
    void start(std::function<CodeScanResult()> work);
    void decodeCameraFrame(quint64 generation, const QImage& frame);
    void finish(quint64 generation, const CodeScanResult& result);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
