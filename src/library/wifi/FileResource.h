#pragma once
// Routes one request of the Wi-Fi upload server that names "files" or "progress": lists the
// page's files, sends one, tells an upload's progress, deletes a file or hands an upload over.
// Runs on the server thread that read the request; asks the page through its delegate.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class WebFileResourceDelegate;
class WifiUploadConnection;

class FileResource {
public:
    // What the server writes back: a text body, a file (sent with byte ranges), or a redirect.
    struct Reply {
        int status = 200;
        QByteArray body;
        QString filePath;
        QByteArray location;
        bool isText = false;
    };

    static constexpr char kFilesComponent[] = "files";
    static constexpr char kProgressComponent[] = "progress";
    static constexpr char kMethodField[] = "_method";
    static constexpr char kDeleteMethod[] = "delete";
    static constexpr char kNewFileField[] = "newfile";
    static constexpr char kTextContentType[] = "text/plain; charset=utf-8";
    static constexpr char kCacheControl[] = "private, max-age=0, must-revalidate";
    static constexpr int kNotFound = 404;
    static constexpr int kNoAction = 405;
    static constexpr int kUnavailable = 503;
    static constexpr int kMalformed = 400;
    static constexpr int kUnsupportedType = 415;

    // Whether the router takes a request for `path` (the raw path, before decoding): its
    // first component, cut at its first ".", is "files" or "progress" in any case.
    static bool canHandle(const QByteArray& path);
    // The status that refuses an upload of `name` (0: taken): 400 for a name that is not one
    // component, 415 for a kind the page does not take.
    static int statusForUploadName(const QString& name, WebFileResourceDelegate* delegate);

    // `path` is the request's raw path; `connection` holds the read body.
    FileResource(QByteArray method, QByteArray path, WifiUploadConnection& connection,
                 WebFileResourceDelegate* delegate);

    Reply handleRequest();
    Reply actionList();
    Reply actionShow(const QByteArray& name);
    Reply actionProgress(const QByteArray& name);
    Reply actionDelete(const QByteArray& name);
    Reply actionNew();

    WebFileResourceDelegate* delegate() const { return delegate_; }
    void setDelegate(WebFileResourceDelegate* delegate) { delegate_ = delegate; }

private:
    // The decoded name of a listed (or, for progress, uploading) file; empty otherwise.
    QString listedName(const QByteArray& encoded, bool orUploading) const;

    QByteArray method_;
    QByteArray path_;
    WifiUploadConnection& connection_;
    WebFileResourceDelegate* delegate_;
};
