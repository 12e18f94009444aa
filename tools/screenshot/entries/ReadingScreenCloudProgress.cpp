// The offer to move to the cloud position over the reading screen: the book opened at its
// start, the position pulled from the cloud three hours old and further on, with its date, its
// page number in the book and the title of its catalogue entry.

#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "data/EBookReadProgress.h"
#include "epub/Chapter.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <memory>

namespace readingscreencloudprogressentry {

namespace {

constexpr qint64 kCloudChapter = 12;
constexpr qint64 kCloudParagraph = 3;
constexpr qint64 kCloudAgeSeconds = 3 * 60 * 60;

QImage cloudProgressOffer() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* screen = stage.open(options);
    const std::shared_ptr<Chapter> chapter =
        screen ? screen->epub()->chapterWithChapterID(kCloudChapter) : nullptr;
    if (!chapter) {
        return {};
    }
    auto remote = std::make_shared<EBookReadProgress>();
    remote->setChapterIdx(kCloudChapter);
    remote->setChapterItemRef(chapter->itemRef());
    remote->setParaIdx(kCloudParagraph);
    remote->setUpdateTime(stage.clock().now().addSecs(-kCloudAgeSeconds));
    screen->compareLocalAndRemoteProgress(remote, nullptr);
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kCloudProgress(
    "reader-cloud-progress",
    "The offer to move to the cloud position over the first page of the Chinese book: the date, "
    "the page in the book and the chapter's title, with \"取消\" and \"确定\"",
    cloudProgressOffer);

} // namespace

} // namespace readingscreencloudprogressentry
