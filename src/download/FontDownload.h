#pragma once
// One batch of font package downloads: every named package ("<name>.jps" on the font storage
// host) is fetched at once into the font temporary folder, and the delegate hears the sizes,
// the bytes and, when all are done, which packages arrived and which failed. Only an answer
// of 200 with the whole body counts as arrived; a name that is not a plain file name fails
// without a request. Releasing the batch cancels it; a cancelled batch reports nothing.
// Main thread only.

#include "platform/views/WeakDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <vector>

class FontDownloadDelegate;

namespace platform {
class FileDownload;
}

class FontDownload : public QObject {
public:
    // The package address below the font storage host, the name escaped in place of "%1".
    static constexpr char kPackagePathFormat[] = "/font/%1.jps";
    static constexpr char kPackageExtension[] = ".jps";

    explicit FontDownload(QStringList fonts);
    ~FontDownload() override;
    FontDownload(const FontDownload&) = delete;
    FontDownload& operator=(const FontDownload&) = delete;

    void startDownload();
    // Stops every request; nothing is reported afterwards.
    void cancelDownload();

    FontDownloadDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(FontDownloadDelegate* delegate) { delegate_.reset(delegate); }

    const QStringList& fonts() const { return fonts_; }
    // The names that arrived / failed so far, in the order they ended.
    const QStringList& succeeFonts() const { return succeeFonts_; }
    const QStringList& failFonts() const { return failFonts_; }

    // Whether `name` may become a file: letters, digits and ". _ + -" only.
    static bool isPackageName(const QString& name);
    // The package's address on the font storage host.
    static QUrl packageAddress(const QString& name);
    // Where the package of `name` is kept until it is unpacked.
    static QString packagePath(const QString& name);
    // The folder packages are downloaded to ("fonttemp" in the storage root).
    static QString temporaryDirectory();

private:
    // One package's request and what it has told of its size so far.
    struct Request {
        QString font;
        std::unique_ptr<platform::FileDownload> download;
        qint64 announced = 0;
        qint64 received = 0;
    };
    using Requests = std::vector<std::unique_ptr<Request>>;

    void requestFinished(Request& request);
    void requestFailed(Request& request);
    void queueFinished();
    void requestIncrementDownloadSizeBy(Request& request, qint64 size);
    void requestDidReceiveBytes(Request& request, qint64 bytes);
    // Reads a progress report of the request as the two callbacks above.
    void requestProgress(Request& request, qint64 received, qint64 total);
    // Counts a request as done; the last one ends the batch after this turn of the loop.
    void requestEnded();

    platform::WeakDelegate<FontDownloadDelegate> delegate_;
    const QStringList fonts_;
    QStringList succeeFonts_;
    QStringList failFonts_;
    Requests networkQueue_;
    int running_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
};
