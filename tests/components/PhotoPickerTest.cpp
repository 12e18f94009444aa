/*
 * Checks which album pictures the picker offers, how its marks follow the selection, where the
 * limits stop it and what its delegate hears. The fixture grants access, fills the album folder
 * and sets the limits before it shows the picker, so the picker appears with everything in place.
 * Tests change the selection by tap or by path, then compare the marks on the thumbnails, the
 * selected assets and the recorder's log, which must agree. One test opens the browser over the
 * picker to show that both work on one selection.
 */
#include "platform/components/PhotoPicker.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/ProgressHud.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/ImageView.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace photopickertest {

namespace {

using controllertest::settle;
using controllertest::showWindow;
using platform::PhotoBrowser;
using platform::PhotoPicker;
using platform::PhotoPickerAsset;
using Status = platform::ImagePickerController::AuthorizationStatus;

// Four pictures in the album (a.png … d.png) and a file that is not one.
QStringList makeAlbum() {
    const QString folder = platform::PhotoBrowserAlbum::directory();
    QDir().mkpath(folder);
    QStringList paths;
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        QImage image(80 + i * 10, 60, QImage::Format_RGB32);
        image.fill(colors[i]);
        const QString path = folder + QStringLiteral("/%1.png").arg(QChar('a' + i));
        image.save(path);
        paths << path;
    }
    // Left out of the returned list, so comparing that list with imagePaths() shows that the
    // picker skips it. The file is closed when this object goes out of scope.
    QFile notes(folder + QStringLiteral("/notes.txt"));
    notes.open(QIODevice::WriteOnly);
    notes.write("not a picture");
    return paths;
}

struct Recorder : platform::PhotoPickerDelegate {
    // One list for every kind of event, so a test can check their order across kinds. Entries use
    // the bare file name and do not depend on where the album folder is.
    QStringList log;
    std::vector<PhotoPickerAsset> finished;
    void photoPickerDidSelectAsset(PhotoPicker*, const PhotoPickerAsset& asset) override {
        log << QStringLiteral("select ") + asset.url.fileName();
    }
    void photoPickerDidDeselectAsset(PhotoPicker*, const PhotoPickerAsset& asset) override {
        log << QStringLiteral("deselect ") + asset.url.fileName();
    }
    void photoPickerDidFinishPicking(PhotoPicker*,
                                     const std::vector<PhotoPickerAsset>& assets) override {
        log << QStringLiteral("finish");
        finished = assets;
    }
    void photoPickerDidCancel(PhotoPicker*) override { log << QStringLiteral("cancel"); }
};

// False for a missing mark view, for one of another type, and for an image view that shows
// anything but the selected mark.
bool marked(const PhotoPicker& picker, const QString& path) {
    auto* mark = qobject_cast<platform::ImageView*>(picker.markViewForPath(path));
    return mark != nullptr && mark->image() == PhotoBrowser::selectionMarkImage(true);
}

struct Fixture {
    QStringList paths;
    Recorder recorder;
    PhotoPicker* picker = new PhotoPicker();
    // Declared last, so it is destroyed first, while the recorder that the picker reports to still
    // exists.
    std::unique_ptr<platform::Window> window;

    // With the default minimum of 0 the picker may finish empty, and a maximum of 0 does not block
    // selecting: the single-selection test picks pictures with it.
    explicit Fixture(int minimum = 0, int maximum = 0) {
        platform::ImagePickerController::setAuthorizationStatus(Status::Authorized);
        paths = makeAlbum();
        picker->setDelegate(&recorder);
        picker->setMinimumNumberOfSelection(minimum);
        picker->setMaximumNumberOfSelection(maximum);
        window = showWindow(picker);
    }
};

} // namespace

TEST(PhotoPicker, TapsMarkAndUnmarkPicturesAndDoneHandsThemOver) {
    Fixture f(1, 3);
    EXPECT_EQ(f.picker->imagePaths(), f.paths);
    ASSERT_EQ(f.picker->thumbnailViews().size(), 4u);
    // The minimum is 1 and nothing is marked yet, so Done is disabled and finish() refuses as
    // well.
    EXPECT_FALSE(f.picker->doneItem()->isEnabled());
    EXPECT_FALSE(f.picker->finish());

    platform::EventInjector touches(f.window.get());
    // The third picture is tapped before the first, so the log shows the order of the taps and not
    // that of the album.
    touches.tapView(f.picker->thumbnailViews()[2]);
    settle();
    touches.tapView(f.picker->thumbnailViews()[0]);
    settle();
    EXPECT_TRUE(marked(*f.picker, f.paths[2]));
    EXPECT_TRUE(marked(*f.picker, f.paths[0]));
    EXPECT_FALSE(marked(*f.picker, f.paths[1]));
    EXPECT_TRUE(f.picker->doneItem()->isEnabled());

    // A second tap unmarks.
    touches.tapView(f.picker->thumbnailViews()[2]);
    settle();
    EXPECT_FALSE(marked(*f.picker, f.paths[2]));

    ASSERT_TRUE(f.picker->finish());
    // Holds a single "finish", so the refused call at the start told the delegate nothing.
    EXPECT_EQ(f.recorder.log,
              (QStringList{QStringLiteral("select c.png"), QStringLiteral("select a.png"),
                           QStringLiteral("deselect c.png"), QStringLiteral("finish")}));
    ASSERT_EQ(f.recorder.finished.size(), 1u);
    EXPECT_EQ(f.recorder.finished.front().url, QUrl::fromLocalFile(f.paths[0]));
    // 80 x 60 is the size of a.png alone, so the asset carries the picture read from that file.
    EXPECT_EQ(f.recorder.finished.front().photo.size(), QSizeF(80, 60));
}

TEST(PhotoPicker, PastTheMaximumANoticeShowsAndNothingIsAdded) {
    Fixture f(0, 2);
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[0]));
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[1]));
    // The third picture would exceed the maximum of 2. The refusal shows in the return value, the
    // notice and the unchanged count.
    EXPECT_FALSE(f.picker->toggleSelectionAtPath(f.paths[2]));
    EXPECT_EQ(f.picker->maximumNotice(), QStringLiteral("最多选择2张照片"));
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(f.picker->selectedAssets().size(), 2u);
    EXPECT_FALSE(marked(*f.picker, f.paths[2]));
    // Unmarking makes room again.
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[0]));
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[2]));
}

TEST(PhotoPicker, TakesOverAnEarlierSelectionAndRefusesWhatItDoesNotOffer) {
    Fixture f;
    // The asset has a URL and an empty photo, so the mark must be found by URL. Taking over a
    // selection is not a choice by the user, so nothing is logged.
    f.picker->setSelectedAssets({PhotoPickerAsset{QUrl::fromLocalFile(f.paths[3]), {}}});
    EXPECT_TRUE(marked(*f.picker, f.paths[3]));
    EXPECT_TRUE(f.recorder.log.isEmpty());
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[3]));
    EXPECT_EQ(f.recorder.log, QStringList{QStringLiteral("deselect d.png")});

    // One path is in the album folder but is no picture, the other is outside the folder. Both are
    // refused because the picker does not offer them.
    EXPECT_FALSE(f.picker->toggleSelectionAtPath(platform::PhotoBrowserAlbum::directory() +
                                                 QStringLiteral("/notes.txt")));
    EXPECT_FALSE(f.picker->toggleSelectionAtPath(QStringLiteral("/etc/passwd")));
    EXPECT_TRUE(f.picker->selectedAssets().empty());
}

TEST(PhotoPicker, SingleSelectionMovesToTheNewPicture) {
    Fixture f;
    f.picker->setAllowsMultipleSelection(false);
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[0]));
    EXPECT_TRUE(f.picker->toggleSelectionAtPath(f.paths[1]));
    ASSERT_EQ(f.picker->selectedAssets().size(), 1u);
    EXPECT_EQ(f.picker->selectedAssets().front().url, QUrl::fromLocalFile(f.paths[1]));
    // The old picture is deselected before the new one is selected, so a delegate that keeps its
    // own list does not hold two at once.
    EXPECT_EQ(f.recorder.log,
              (QStringList{QStringLiteral("select a.png"), QStringLiteral("deselect a.png"),
                           QStringLiteral("select b.png")}));
}

TEST(PhotoPicker, WithoutAccessNothingIsOffered) {
    // Set by hand and not through the fixture, which would grant access. Later fixtures set the
    // status to Authorized themselves.
    platform::ImagePickerController::setAuthorizationStatus(Status::Denied);
    // The pictures do exist, so an empty list can only come from the denied access.
    makeAlbum();
    auto* picker = new PhotoPicker();
    const auto window = showWindow(picker);
    EXPECT_TRUE(picker->imagePaths().isEmpty());
    EXPECT_TRUE(picker->thumbnailViews().empty());
    EXPECT_FALSE(picker->toggleSelectionAtPath(platform::PhotoBrowserAlbum::directory() +
                                               QStringLiteral("/a.png")));
    // No minimum: done still answers, with nothing.
    EXPECT_TRUE(picker->finish());
}

TEST(PhotoPicker, TheBrowserShowsThePicturesWithTheSameMarks) {
    Fixture f(0, 3);
    // Marked before the browser opens, so its button must start out selected on this picture.
    f.picker->toggleSelectionAtPath(f.paths[1]);
    PhotoBrowser* const browser = f.picker->openBrowserAtIndex(1);
    settle();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(f.picker->presentedViewController(), browser);
    EXPECT_EQ(browser->numberOfPhotos(), 4);
    EXPECT_EQ(browser->currentIndex(), 1);
    EXPECT_TRUE(browser->selectionButton()->isSelected());

    // The browser keeps no selection of its own here: a toggle in it changes the picker's
    // selection at once, without waiting for Done.
    browser->toggleSelectionOfCurrentPhoto();
    EXPECT_FALSE(f.picker->isSelected(f.paths[1]));
    browser->showNextPhoto(false);
    browser->toggleSelectionOfCurrentPhoto();
    EXPECT_TRUE(f.picker->isSelected(f.paths[2]));
    EXPECT_TRUE(browser->selectionButton()->isSelected());

    // Closing clears the picker's reference to the browser, and the thumbnails must then show the
    // changes made there: c.png marked, b.png not.
    browser->done();
    settle();
    EXPECT_EQ(f.picker->presentedViewController(), nullptr);
    EXPECT_EQ(f.picker->browser(), nullptr);
    EXPECT_TRUE(marked(*f.picker, f.paths[2]));
    EXPECT_FALSE(marked(*f.picker, f.paths[1]));
}

TEST(PhotoPicker, CancelTellsTheDelegate) {
    Fixture f;
    f.picker->cancel();
    // Cancelling reports just that. No "finish" follows it.
    EXPECT_EQ(f.recorder.log, QStringList{QStringLiteral("cancel")});
}

} // namespace photopickertest
