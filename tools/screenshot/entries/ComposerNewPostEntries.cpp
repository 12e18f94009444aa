// `composer-new-post`: the new-post composer as the community tab opens it (a sheet over the
// tab; a form sheet on a tablet): empty with its placeholder; a text with a 《book》 and an
// @-user mention; three photos uploading, uploaded and failed; the line announcing a saved
// draft; and the sheet offered on leaving with unsaved text.

#include "src/community/posts/AddNewTweetVC.h"
#include "src/community/posts/DSComposePhotosView.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QPainter>

namespace composernewpostentries {

namespace {

// Draws the post composer in five states and joins the pictures side by side. composerPanel()
// holds the steps the panels share: it presents a fresh composer in its own window, lets events
// run, calls the given function to bring the composer into its state, lets events run again and
// takes the picture. typeMentions() and addPhotos() are such steps, and newPost() combines them.
// The text ends in a space because the user mention is added right after it.
const char kPostText[] = "重读一遍，还是被开篇打动。推荐给 ";

// Keeps handling events for a stretch of real time, so that timers and queued work get their turn.
// It can overrun slightly, as the deadline is checked only between rounds.
void runFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

platform::Image photo(int hue) {
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 90, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 120, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(80, 70), 45, 45);
    painter.fillRect(QRectF(0, 130, 240, 50), QColor::fromHsv((hue + 200) % 360, 70, 140));
    // Painting has to end before the pixels are handed on.
    painter.end();
    return platform::Image(image, 2);
}

// The composer shown over a blank tab page; `prepare` runs once it shows.
QImage composerPanel(const std::function<void(AddNewTweetVC&)>& prepare) {
    // Declared before the window, so it is destroyed after it and covers the window's whole life.
    screenshot::StillFrame still;
    platform::Window window;
    auto* root = new platform::ViewController();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto* composer = new AddNewTweetVC();
    auto* navigation = new platform::NavigationController(composer);
    if (platform::DeviceProfile::current().isPad()) {
        // The style has to be chosen before the controller is presented.
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
    }
    root->presentViewController(navigation, false);
    window.layoutIfNeeded();
    // Lets work queued by the presentation finish before `prepare` touches the composer; the
    // second wait does the same for what `prepare` started.
    runFor(300);
    prepare(*composer);
    runFor(300);
    QImage shot = screenshot::snapshot(window);
    // Comes after the picture, so nothing it changes on the screen can show in the panel.
    composer->didCancelAddingSomething();
    return shot;
}

// Goes through the same calls that answer a choice of book or user, with the caret placed before
// each. Position 6 is after the first six characters, 重读一遍，还, so the book is chosen with the caret
// inside the sentence.
void typeMentions(AddNewTweetVC& composer) {
    composer.textInput()->setText(QString::fromUtf8(kPostText));
    composer.textInput()->setSelectedRange(platform::TextRange{6, 0});
    auto book = std::make_shared<BookModel>();
    book->setBookID(1);
    book->setTitle(QStringLiteral("论语"));
    composer.didSelectBook(book);
    // The length is read again here because choosing the book may have changed the text; a length
    // kept from before could miss the end.
    composer.textInput()->setSelectedRange(
        platform::TextRange{composer.textInput()->text().size(), 0});
    auto user = RXUser::initWithUserID(2001);
    user->setNickName(QStringLiteral("林秋读书"));
    composer.didSelectUser(user);
}

// Adds one photo for each upload state without starting an upload: the status is simply set. The
// index gives each photo its own URL and the hues 0, 110 and 220.
void addPhotos(AddNewTweetVC& composer) {
    const qint32 states[] = {WVAsset::Uploading, WVAsset::Uploaded, WVAsset::Failed};
    int index = 0;
    for (const qint32 state : states) {
        auto asset = std::make_shared<WVAsset>();
        asset->setAssetPropertyURL(QUrl(QStringLiteral("file:///album/photo-%1.png").arg(index)));
        asset->setPhoto(photo(index * 110));
        asset->updateUploadStatus(state);
        composer.photosView()->assetsArray().push_back(asset);
        ++index;
    }
    // The photos went straight into the array, so the collection view has to be told to read it
    // again.
    composer.photosView()->collectionView()->reloadData();
}

// The panels stand from left to right in the order they are pushed. Each call builds a new
// composer, so the third has to type the text again before it adds photos.
QImage newPost() {
    std::vector<QImage> panels;
    panels.push_back(composerPanel([](AddNewTweetVC&) {}));
    panels.push_back(composerPanel(typeMentions));
    panels.push_back(composerPanel([](AddNewTweetVC& composer) {
        typeMentions(composer);
        addPhotos(composer);
    }));
    panels.push_back(composerPanel([](AddNewTweetVC& composer) {
        typeMentions(composer);
        composer.saveContent();
    }));
    panels.push_back(composerPanel([](AddNewTweetVC& composer) {
        composer.textInput()->setText(QString::fromUtf8(kPostText));
        // Leaves with text that was not saved, and the wait that follows in composerPanel() gives
        // the resulting sheet time to appear before the picture.
        composer.dismiss();
    }));
    return screenshot::sideBySide(panels, QColor(200, 200, 200));
}

// The value serves to make the registration call run during static initialisation.
const bool kRegistered = screenshot::addInBothEditions({
    {"composer-new-post",
     "The new-post composer: empty with its placeholder; a 《book》 and an @-user mention; three "
     "photos uploading, uploaded and failed; the saved-draft line; the leave sheet",
     newPost},
});

} // namespace

} // namespace composernewpostentries
