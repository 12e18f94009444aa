// The item's side of its download: identifier, persisted state and progress, and its paths.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/download/DownloadAssistant.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>

namespace {

constexpr char kBooksFolder[] = "Books";
constexpr char kYunFolder[] = "Yun";
constexpr char kTempFolder[] = "temp";
constexpr char kBookFileFormat[] = "%1/%1.QEB";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

QString BookModel::downloadIdentifier() const {
    return doc_ ? QString::number(doc_->serverID()) : stringBookID();
}

// The assistant's state accessors run under the process-wide download lock.
int BookModel::downloadState() {
    return DownloadAssistant::downloadStateWithBookModel(*this);
}

void BookModel::setDownloadState(int state) {
    DownloadAssistant::setDownloadState(state, *this);
}

float BookModel::downloadProgress() {
    return DownloadAssistant::downloadProgressWithBookModel(*this);
}

QString BookModel::downloadTempDirectory() const {
    const QDir root(
        doc_ ? QDir(platform::Paths::documents()).filePath(text(kYunFolder))
             : QDir(platform::Paths::applicationSupportRoot()).filePath(text(kBooksFolder)));
    return QDir(root.filePath(downloadIdentifier())).filePath(text(kTempFolder));
}

QString BookModel::downloadDestPath() const {
    if (doc_) {
        // A stored relative path that would leave the documents folder gives no path.
        return doc_->fileFullPath();
    }
    return QDir(QDir(platform::Paths::applicationSupportRoot()).filePath(text(kBooksFolder)))
        .filePath(text(kBookFileFormat).arg(stringBookID()));
}
