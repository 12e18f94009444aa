// Screenshot entries of the cloud-disk upload screen: rows in every upload state (waiting,
// uploading at 45%, uploaded, failed), a run going with "取消" on the bar, and nothing to
// upload. No server runs: the documents are given to the screen.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/library/YunPanUploadDocVC.h"

#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

namespace libraryclouduploadentry {

namespace {

using Status = YunPanUploadDocVC::UploadStatus;

struct Row {
    const char* file;
    const char* name;
    qint64 status;
    float progress;
};

std::shared_ptr<BookModel> documentModel(qint64 id, const Row& row) {
    auto doc = std::make_shared<Document>(id);
    doc->setFilePath(QString::fromUtf8(row.file));
    doc->setBookName(QString::fromUtf8(row.name));
    doc->setServerID(row.status == Status::kUploadUntouched ? 0 : 9000 + id);
    auto model = std::make_shared<BookModel>();
    model->setDoc(std::move(doc));
    model->setUploadStatus(row.status);
    model->setUploadProgress(row.progress);
    return model;
}

QImage uploadScreen(const std::vector<Row>& rows, bool running) {
    screenshot::StillFrame still;
    platform::Window window;
    auto* screen = new YunPanUploadDocVC();
    YunPanUploadDocVC::BookModels models;
    for (const Row& row : rows) {
        models.push_back(documentModel(qint64(models.size()) + 1, row));
    }
    screen->setBookModels(std::move(models));
    window.setRootViewController(new platform::NavigationController(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    screen->setIsUploading(running);
    return screenshot::snapshot(window);
}

QImage everyState() {
    return uploadScreen({{"季度报告.pdf", "季度报告", Status::kUploadNeeded, 0},
                         {"Notes.epub", "", Status::kUploadUntouched, 0},
                         {"红楼梦.epub", "红楼梦", Status::kUploading, 0.45f},
                         {"Walden.epub", "Walden", Status::kUploaded, 1},
                         {"草稿.pdf", "", Status::kUploadFailed, 0}},
                        false);
}

QImage running() {
    return uploadScreen({{"红楼梦.epub", "红楼梦", Status::kUploading, 0.45f},
                         {"季度报告.pdf", "季度报告", Status::kUploadNeeded, 0},
                         {"Walden.epub", "Walden", Status::kUploaded, 1}},
                        true);
}

// A run meets an EPUB that never unpacked (no content digest): its row fails with the reason
// at once; the run is then cancelled, so the bar offers "一键上传" to try again.
QImage unreadableDocument() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* screen = new YunPanUploadDocVC();
    YunPanUploadDocVC::BookModels models;
    models.push_back(documentModel(1, {"破损.epub", "", Status::kUploadUntouched, 0}));
    models.push_back(documentModel(2, {"Walden.epub", "Walden", Status::kUploaded, 1}));
    screen->setBookModels(std::move(models));
    window.setRootViewController(new platform::NavigationController(screen));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    screen->startToUpload();
    screen->cancelUpload();
    window.layoutIfNeeded();
    return screenshot::snapshot(window);
}

QImage nothingToUpload() {
    return uploadScreen({}, false);
}

const bool kRegistered = screenshot::addInBothEditions({
    {"library-cloud-upload",
     "\"上传到云盘\" with a row in each state: 待上传, 45%, 已上传, 上传失败, and \"一键上传\"",
     everyState},
    {"library-cloud-upload-running",
     "\"上传到云盘\" during a run: the first file at 45% and \"取消\" on the bar", running},
    {"library-cloud-upload-unreadable",
     "\"上传到云盘\" after a run met an EPUB that never unpacked: its row says why it failed and "
     "\"一键上传\" tries it again",
     unreadableDocument},
    {"library-cloud-upload-empty",
     "\"上传到云盘\" with nothing to upload: \"本地没有需要上传的图书文件\"", nothingToUpload},
});

} // namespace

} // namespace libraryclouduploadentry
