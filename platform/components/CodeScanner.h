#pragma once
// The barcode and QR scanner stand-in: decodes a picture file the user chose (or a picture
// handed in) off the main thread and reports the first code found. A live camera would feed
// frames the same way; this build has no camera source (Qt Multimedia is not part of it).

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

    // Whether a live camera can feed the scanner; always false in this build.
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
    // Asks for the camera; reports NoCamera since this build has none.
    void startCameraScan();
    // Drops the running scan: its result is never reported.
    void stop();
    bool isScanning() const;

private:
    void start(std::function<CodeScanResult()> work);

    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
