#pragma once
// Downloads one URL into a file: the body goes to a temporary file beside the destination,
// which is renamed to the destination only once the whole body arrived at the announced
// size. Resumes from a partial temporary file with a Range request, and fetches an explicit
// byte range for callers that split a file.

#include "platform/core/Clock.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/TransportError.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

namespace platform {

class FileDownload : public QObject {
    Q_OBJECT

public:
    enum class Error {
        None,
        Transport,     // see `transport`; the temporary file stays for a resume
        HttpStatus,    // the server answered with a status that carries no content
        RangeMismatch, // the server sent other bytes than asked
        SizeMismatch,  // the body's size differs from what the server announced
        FileError,     // the temporary file could not be written (a full disk) or renamed
    };

    struct Result {
        Error error = Error::None;
        TransportError transport;
        int statusCode = 0;
        QString message;
        qint64 size = 0; // bytes at the destination after success

        bool ok() const { return error == Error::None; }
    };

    // Received and total bytes of this download (the range, when one is set), counting what
    // a resumed temporary file already held. Total is -1 when the server does not say.
    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
    using FinishedCallback = std::function<void(const Result&)>;

    static constexpr double kDefaultIdleTimeoutSeconds = 60;

    FileDownload(const QUrl& url, const QString& destination, QObject* parent = nullptr);
    // Destroying a running download cancels it.
    ~FileDownload() override;

    // Fetches bytes first..last (inclusive; no last: to the end) into the destination.
    void setByteRange(qint64 first, std::optional<qint64> last);
    // Where the file goes once whole; may change while the download runs (the temporary path
    // stays where it was).
    void setDestination(const QString& path) { destination_ = path; }
    // Continue from an existing temporary file (the default), or start over.
    void setResume(bool resume) { resume_ = resume; }
    // Where the body is written before the rename; defaults to destination + ".download".
    void setTemporaryPath(const QString& path) { temporaryPath_ = path; }
    void setHeaders(const HttpHeaders& headers) { headers_ = headers; }
    // The download fails as timed out when no bytes arrive for this long (platform clock).
    void setIdleTimeoutSeconds(double seconds) { idleTimeoutSeconds_ = seconds; }
    void setProgressCallback(ProgressCallback callback) { onProgress_ = std::move(callback); }
    void setFinishedCallback(FinishedCallback callback) { onFinished_ = std::move(callback); }

    QUrl url() const { return url_; }
    QString destination() const { return destination_; }
    QString temporaryPath() const { return temporaryPath_; }
    bool isRunning() const { return running_; }

    // Starts on the main thread, through HttpClient's network manager (its cookies and user
    // agent). The finished callback runs once, on the main thread, never inside start().
    void start();
    // Stops without calling the finished callback; the temporary file stays for a resume.
    void cancel();

private:
    void onReadyRead();
    void onReplyFinished();
    bool acceptHeaders();
    bool writeAvailable();
    void restartIdleTimer();
    void onIdleTimeout();
    void completeTemporaryFile();
    void discardTemporaryFile();
    void finish(Result result);
    void fail(Error error, const QString& message, int statusCode = 0,
              TransportError transport = {});
    void stopReply();

    QUrl url_;
    QString destination_;
    QString temporaryPath_;
    HttpHeaders headers_;
    qint64 rangeFirst_ = 0;
    std::optional<qint64> rangeLast_;
    bool resume_ = true;
    double idleTimeoutSeconds_ = kDefaultIdleTimeoutSeconds;
    ProgressCallback onProgress_;
    FinishedCallback onFinished_;

    bool running_ = false;
    QPointer<QNetworkReply> reply_;
    QFile file_;
    qint64 offset_ = 0;        // bytes the temporary file held when this request was made
    qint64 written_ = 0;       // bytes written since
    qint64 expectedSize_ = -1; // the temporary file's size when complete; -1 unknown
    bool headersAccepted_ = false;
    bool timedOut_ = false;
    Clock::TimerId idleTimer_ = 0;
};

} // namespace platform
