#pragma once
// The body of one request to the Wi-Fi upload server, read chunk by chunk as it arrives: a
// plain form body fills the parameters, a multipart body streams its first part (the file)
// into a temporary file while holding back at most one boundary marker's length of bytes, so
// uploads of any size take constant memory. Posts the upload events through `Events`.
// One connection is used by one thread at a time.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

class WifiUploadConnection {
public:
    // Read tags: what the next chunk of the body is.
    static constexpr int kFormTag = 16;
    static constexpr int kMultipartHeaderTag = 17;
    static constexpr int kMultipartBodyTag = 18;
    // The file part's header block must be complete within this many bytes.
    static constexpr qsizetype kMaxPartHeaderBytes = 8192;
    // A plain form body is kept up to this many bytes per field.
    static constexpr qsizetype kMaxFormFieldBytes = 8192;

    // Told of the upload as the body arrives, on the reading thread.
    class Events {
    public:
        virtual ~Events() = default;
        // 0 to take a file of that name, else the HTTP status that refuses it.
        virtual int statusForFileName(const QString& name) { return 0; }
        virtual void uploadingStarted(const QString& name) {}
        virtual void uploadingProgress(const QString& name, const QString& progress,
                                       quint64 received, quint64 total) {}
        virtual void uploadingFinished(const QString& name, const QString& progress) {}
    };

    struct Request {
        QByteArray contentType;
        QByteArray userAgent;
        quint64 contentLength = 0;
    };

    // Temporary files go to `tempFolder`, which must exist. `events` may be null.
    WifiUploadConnection(Request request, QString tempFolder, Events* events);
    ~WifiUploadConnection();
    WifiUploadConnection(const WifiUploadConnection&) = delete;
    WifiUploadConnection& operator=(const WifiUploadConnection&) = delete;

    // The first call, before any data: picks the tag from the content type.
    void handleHTTPRequestBody();
    // One chunk of the body. False when reading should stop (the temporary file cannot be
    // written); bytes past the body length are ignored.
    bool handleHTTPRequestBody(const char* data, qsizetype size);

    const QHash<QString, QString>& params() const { return params_; }
    const Request& request() const { return request_; }
    QString multipartFileName() const { return multipartFileName_; }
    quint64 multiRecived() const { return multiRecived_; }
    quint64 multiTotal() const { return multiTotal_; }
    quint64 bytesRead() const { return bytesRead_; }
    bool isMultipart() const { return !boundary_.isEmpty(); }

    // 0 while the body is sound; else the HTTP status that answers it: 400 for a malformed
    // multipart body, the events' status for a refused name, 507 when the file cannot be
    // written.
    int failureStatus() const { return failureStatus_; }
    // The whole body has arrived and the marker that ends the file part was among it.
    bool hasCompleteFile() const;
    // Hands the temporary file over: its path, which the connection no longer removes; empty
    // without a complete file.
    QString takeTempFile();

    // The progress text of `read` bytes of `total`, "%f" of 1 − (still to read ÷ total).
    static QString progressText(quint64 read, quint64 total);
    // "--" and the boundary token of a multipart/form-data content type; empty otherwise.
    static QByteArray boundaryMarker(const QByteArray& contentType);

private:
    void parsePostBody(const char* data, qsizetype size);
    void storeFormPiece(const QByteArray& piece);
    void handleMultipartHeader(const char* data, qsizetype size);
    bool parsePartHeader(const QByteArray& block);
    void handleMultipartBody(const char* data, qsizetype size);
    bool writeFile(const char* data, qsizetype size);
    void fail(int status);
    void postFinishedOnce();
    void dropTempFile();

    Request request_;
    QString tempFolder_;
    Events* events_;
    int tag_ = 0;
    quint64 bytesRead_ = 0;
    QByteArray boundary_; // "--" + token
    QByteArray marker_;   // "\r\n" + boundary
    QByteArray pending_;  // form tail, part header, or the held-back remainder
    QHash<QString, QString> params_;
    QString multipartFileName_;
    quint64 multiRecived_ = 0;
    quint64 multiTotal_ = 0;
    std::unique_ptr<QFile> file_;
    QString tempPath_;
    bool fileEnded_ = false;
    bool finishedPosted_ = false;
    int failureStatus_ = 0;
};
