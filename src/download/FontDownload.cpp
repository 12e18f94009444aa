#include "download/FontDownload.h"

#include "data/QVFileManager.h"
#include "download/FontDownloadDelegate.h"
#include "net/ServerAddresses.h"
#include "platform/core/Paths.h"
#include "platform/net/FileDownload.h"
#include "util/URICode.h"

#include <QtCore/QFile>

#include <algorithm>
#include <utility>

namespace {

bool isPackageCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'_' || c == u'+' || c == u'-';
}

} // namespace

FontDownload::FontDownload(QStringList fonts)
    : fonts_(std::move(fonts)) {
    platform::Paths::ensureDirectory(temporaryDirectory());
    for (const QString& font : fonts_) {
        // A name that cannot be a file name gets no request; it fails when the batch starts.
        if (!isPackageName(font)) {
            continue;
        }
        auto request = std::make_unique<Request>();
        request->font = font;
        request->download =
            std::make_unique<platform::FileDownload>(packageAddress(font), packagePath(font));
        // A package is fetched whole each time, never continued from an earlier attempt.
        request->download->setResume(false);
        Request* const queued = request.get();
        request->download->setProgressCallback([this, queued](qint64 received, qint64 total) {
            requestProgress(*queued, received, total);
        });
        request->download->setFinishedCallback(
            [this, queued](const platform::FileDownload::Result& result) {
                if (result.ok()) {
                    requestFinished(*queued);
                } else {
                    requestFailed(*queued);
                }
            });
        networkQueue_.push_back(std::move(request));
    }
}

FontDownload::~FontDownload() {
    cancelDownload();
}

void FontDownload::startDownload() {
    if (started_) {
        return;
    }
    started_ = true;
    for (const QString& font : fonts_) {
        if (!isPackageName(font)) {
            failFonts_.append(font);
        }
    }
    running_ = static_cast<int>(networkQueue_.size());
    for (const auto& request : networkQueue_) {
        request->download->start();
    }
    if (running_ == 0) {
        requestEnded();
    }
}

void FontDownload::cancelDownload() {
    for (const auto& request : networkQueue_) {
        if (request->download->isRunning()) {
            request->download->cancel();
            QFile::remove(request->download->temporaryPath());
        }
    }
    running_ = 0;
    // The end of the batch may already wait in the event loop; it must not come now.
    cancelled_ = true;
}

bool FontDownload::isPackageName(const QString& name) {
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), isPackageCharacter);
}

QUrl FontDownload::packageAddress(const QString& name) {
    return QUrl(ServerAddresses::fontStorage() +
                    QString::fromLatin1(kPackagePathFormat).arg(URICode::escapeURIComponent(name)),
                QUrl::StrictMode);
}

QString FontDownload::packagePath(const QString& name) {
    return temporaryDirectory() + u'/' + name + QString::fromLatin1(kPackageExtension);
}

QString FontDownload::temporaryDirectory() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QString::fromLatin1(QVFileManager::kFontTempFolder);
}

void FontDownload::requestFinished(Request& request) {
    succeeFonts_.append(request.font);
    requestEnded();
}

void FontDownload::requestFailed(Request& request) {
    // What came of a failed package is of no use to a later attempt, which starts over.
    QFile::remove(request.download->temporaryPath());
    failFonts_.append(request.font);
    requestEnded();
}

void FontDownload::queueFinished() {
    if (cancelled_) {
        return;
    }
    if (FontDownloadDelegate* delegate = delegate_.get()) {
        delegate->fontDownloadFinish(this, succeeFonts_, failFonts_);
    }
}

void FontDownload::requestIncrementDownloadSizeBy(Request& request, qint64 size) {
    request.announced += size;
    if (FontDownloadDelegate* delegate = delegate_.get()) {
        delegate->fontDownloadSizeBy(this, size);
    }
}

void FontDownload::requestDidReceiveBytes(Request& request, qint64 bytes) {
    request.received += bytes;
    if (FontDownloadDelegate* delegate = delegate_.get()) {
        delegate->fontDownloadReceiveBytes(this, bytes);
    }
}

void FontDownload::requestProgress(Request& request, qint64 received, qint64 total) {
    // The size is announced once, as soon as the server has told it.
    if (total > 0 && request.announced == 0) {
        requestIncrementDownloadSizeBy(request, total);
    }
    if (received > request.received) {
        requestDidReceiveBytes(request, received - request.received);
    }
}

void FontDownload::requestEnded() {
    if (running_ > 0) {
        --running_;
    }
    if (running_ == 0) {
        // The delegate hears of the end outside the request's own callback, so it may let the
        // batch go there.
        QMetaObject::invokeMethod(
            this, [this] { queueFinished(); }, Qt::QueuedConnection);
    }
}
