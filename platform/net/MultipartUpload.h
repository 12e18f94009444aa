#pragma once
// One multipart/form-data POST whose file parts are streamed from disk while it is sent (a
// file is never read whole), with upload progress and a time-out of its own: the upload fails
// as timed out when neither a byte goes out nor a byte comes back for that long, so a large
// file on a slow line is never cut while it moves. It goes through HttpClient's network
// manager (cookies, user agent, certificate checks). Main thread.

#include "platform/net/HttpResponse.h"
#include "platform/net/TransportError.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>

namespace platform {

class MultipartUpload;

// The end of an upload. Exactly one of the two runs per started upload, unless the upload is
// cancelled first; main thread.
class MultipartUploadDelegate {
public:
    virtual ~MultipartUploadDelegate() = default;
    // An answer arrived (any HTTP status); its body is in `response`.
    virtual void multipartUploadFinished(MultipartUpload* upload, const HttpResponse& response) {}
    // No complete answer: time-out, refused or dropped connection, an unreadable file.
    virtual void multipartUploadFailed(MultipartUpload* upload, const TransportError& error) {}
};

// How far the body has gone out; main thread.
class MultipartUploadProgressDelegate {
public:
    virtual ~MultipartUploadProgressDelegate() = default;
    // `progress`: bytes of the body sent over its length, from 0 to 1.
    virtual void multipartUploadProgress(MultipartUpload* upload, double progress) {}
};

class MultipartFormData;

class MultipartUpload : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultTimeoutSeconds = 60;

    explicit MultipartUpload(const QUrl& url, QObject* parent = nullptr);
    ~MultipartUpload() override;

    const QUrl& url() const { return url_; }

    // ---- The body, before start() ----
    void addField(const QString& name, const QString& value);
    // The file at `filePath`, read while the body is sent, under `fileName` with `contentType`
    // ("application/octet-stream" when empty).
    void addFile(const QString& name, const QString& filePath, const QString& fileName,
                 const QByteArray& contentType = {});
    // A file part sent from memory.
    void addFileData(const QString& name, const QByteArray& data, const QString& fileName,
                     const QByteArray& contentType = {});

    // Seconds without any byte sent or received before the upload fails as timed out.
    double timeoutSeconds() const { return timeoutSeconds_; }
    void setTimeoutSeconds(double seconds) { timeoutSeconds_ = seconds; }

    // ---- Delegates (not owned; clear them before they go) ----
    MultipartUploadDelegate* delegate() const { return delegate_; }
    void setDelegate(MultipartUploadDelegate* delegate) { delegate_ = delegate; }
    MultipartUploadProgressDelegate* uploadProgressDelegate() const { return progressDelegate_; }
    void setUploadProgressDelegate(MultipartUploadProgressDelegate* delegate) {
        progressDelegate_ = delegate;
    }

    // Sends the body once; the delegate hears of the end, never before start() returns.
    void start();
    // Stops a running upload; no delegate hears of it.
    void cancel();
    bool isRunning() const;

    // Bytes of the body sent so far and its whole length (known from start()).
    std::int64_t bytesSent() const { return bytesSent_; }
    std::int64_t totalBytes() const { return totalBytes_; }

private:
    struct Running;

    void onProgress(std::int64_t sent);
    void restartTimeout();
    void onTimeout();
    void onReplyFinished();
    // Ends the running upload and tells the delegate: an answer, or `error`.
    void finish(const TransportError& error);

    QUrl url_;
    std::unique_ptr<MultipartFormData> body_;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    MultipartUploadDelegate* delegate_ = nullptr;
    MultipartUploadProgressDelegate* progressDelegate_ = nullptr;
    std::unique_ptr<Running> running_;
    std::int64_t bytesSent_ = 0;
    std::int64_t totalBytes_ = 0;
};

} // namespace platform
