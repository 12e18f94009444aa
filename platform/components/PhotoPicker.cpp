/*
 * Turns a grid of thumbnails into a multiple-choice picker. Grid taps and changes made in the
 * full-screen browser both end in toggleSelectionAtPath, which edits the one selection list,
 * redraws the marks and then tells the delegate. The offered paths, the marks and the browser's
 * photos are parallel lists matched by index, so they have to be built in the same order. Marks
 * exist only once the view is about to appear or the folder changes under a loaded view.
 */
#include "platform/components/PhotoPicker.h"

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/ProgressHud.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

namespace platform {

namespace {

constexpr qreal kMarkSize = 26;
constexpr qreal kMarkInset = 3;

// Any state other than Authorized, an undecided one included, counts as no access.
bool authorised() {
    return ImagePickerController::authorizationStatus() ==
           ImagePickerController::AuthorizationStatus::Authorized;
}

} // namespace

void PhotoPickerDelegate::photoPickerDidSelectAsset(PhotoPicker*, const PhotoPickerAsset&) {}
void PhotoPickerDelegate::photoPickerDidDeselectAsset(PhotoPicker*, const PhotoPickerAsset&) {}
void PhotoPickerDelegate::photoPickerDidFinishPicking(PhotoPicker*,
                                                      const std::vector<PhotoPickerAsset>&) {}
void PhotoPickerDelegate::photoPickerDidCancel(PhotoPicker*) {}

PhotoPicker::PhotoPicker(QObject* parent)
    : ImagePickerController(parent) {
    setTitle(QString::fromUtf8(kTitle));
    ImagePickerController::setDelegate(static_cast<ImagePickerControllerDelegate*>(this));
    ImagePickerController::setDirectory(PhotoBrowserAlbum::directory());
}

PhotoPicker::~PhotoPicker() = default;

void PhotoPicker::setDirectory(const QString& directory) {
    ImagePickerController::setDirectory(directory);
    // Before the view is loaded there are no thumbnails to mark; viewWillAppear adds the marks
    // later.
    if (isViewLoaded()) {
        addMarks();
    }
}

void PhotoPicker::setSelectedAssets(std::vector<PhotoPickerAsset> assets) {
    // The list is taken as it stands, without a check against the maximum; the limit applies from
    // the next toggle on.
    selected_ = std::move(assets);
    updateMarks();
}

bool PhotoPicker::isSelected(const QString& path) const {
    // Pictures are compared by file URL, so the path has to be spelled as it was when the picture
    // was picked; links are not resolved here.
    const QUrl url = QUrl::fromLocalFile(path);
    return std::any_of(selected_.begin(), selected_.end(),
                       [&](const PhotoPickerAsset& asset) { return asset.url == url; });
}

std::optional<PhotoPickerAsset> PhotoPicker::assetForPath(const QString& path) const {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A rendition the size of the screen in pixels, never larger than the picture.
    const QSizeF screen = Screen::mainScreen().bounds().size() * Screen::mainScreen().scale();
    // The size comes from the header before decoding, so a large picture is scaled while it is
    // read. On a screen of 750 x 1334 pixels a 4000 x 3000 picture is read as 750 x 562. When the
    // format cannot tell its size ahead, the picture is read in full.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > screen.width() || size.height() > screen.height())) {
        reader.setScaledSize(size.scaled(screen.toSize(), Qt::KeepAspectRatio));
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return std::nullopt;
    }
    // The album's own id for its folder; another folder is named by its path.
    const bool album = QFileInfo(directory()).canonicalFilePath() ==
                       QFileInfo(PhotoBrowserAlbum::directory()).canonicalFilePath();
    // The folders were compared by canonical path, so a link to the album folder still gets the
    // album's id.
    return PhotoPickerAsset{QUrl::fromLocalFile(path), Image(picture, 1),
                            album ? PhotoBrowserAlbum::persistentID() : directory(),
                            QUrl::fromLocalFile(directory())};
}

QString PhotoPicker::maximumNotice() const {
    // The %lu is replaced as plain text, not by printf formatting; a maximum of 9 gives
    // "最多选择9张照片".
    return QString::fromUtf8(kMaximumNoticeFormat)
        .replace(QStringLiteral("%lu"), QString::number(maximum_));
}

// Unmarking is tried first, so it works even at the maximum. When a picture is marked or unmarked
// directly, the list and the marks are updated before the delegate is called, which therefore sees
// the new state in selectedAssets().
bool PhotoPicker::toggleSelectionAtPath(const QString& path) {
    if (!authorised() || !imagePaths().contains(path)) {
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    const auto found =
        std::find_if(selected_.begin(), selected_.end(),
                     [&](const PhotoPickerAsset& asset) { return asset.url == url; });
    if (found != selected_.end()) {
        // Copied because erase ends the element's life and the delegate still needs it.
        const PhotoPickerAsset removed = *found;
        selected_.erase(found);
        updateMarks();
        if (PhotoPickerDelegate* const target = delegate()) {
            target->photoPickerDidDeselectAsset(this, removed);
        }
        return true;
    }
    // With multiple selection a maximum of 0 means no limit; a single choice has a limit of 1
    // whatever the maximum says.
    const int limit = multiple_ ? maximum_ : 1;
    if (limit > 0 && static_cast<int>(selected_.size()) >= limit) {
        if (multiple_) {
            ProgressHud::showInfoWithStatus(maximumNotice());
            return false;
        }
        // A single choice moves to the new picture.
        const PhotoPickerAsset removed = selected_.front();
        selected_.clear();
        if (PhotoPickerDelegate* const target = delegate()) {
            target->photoPickerDidDeselectAsset(this, removed);
        }
    }
    const std::optional<PhotoPickerAsset> asset = assetForPath(path);
    if (!asset) {
        // A single choice may just have been cleared above without a redraw, so its mark is
        // refreshed here even though no picture was added.
        updateMarks();
        return false;
    }
    selected_.push_back(*asset);
    updateMarks();
    if (PhotoPickerDelegate* const target = delegate()) {
        target->photoPickerDidSelectAsset(this, *asset);
    }
    return true;
}

bool PhotoPicker::canFinish() const {
    // With the default minimum of 0 an empty selection can be finished.
    return static_cast<int>(selected_.size()) >= minimum_;
}

bool PhotoPicker::finish() {
    if (!canFinish()) {
        return false;
    }
    if (PhotoPickerDelegate* const target = delegate()) {
        target->photoPickerDidFinishPicking(this, selected_);
    }
    return true;
}

void PhotoPicker::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*,
                                                                     const QVariantMap& info) {
    // The grid reports a URL, while the offered pictures are listed by path, so it is converted
    // back before the toggle.
    toggleSelectionAtPath(info.value(QString::fromUtf8(kImageURLKey)).toUrl().toLocalFile());
}

void PhotoPicker::imagePickerControllerDidCancel(ImagePickerController*) {
    if (PhotoPickerDelegate* const target = delegate()) {
        target->photoPickerDidCancel(this);
    }
}

// ---- The browser ----

PhotoBrowser* PhotoPicker::openBrowserAtIndex(int index) {
    // One browser at a time: the pointer is cleared when the browser finishes, and only then can
    // another be opened.
    if (offered_.isEmpty() || browser_) {
        return nullptr;
    }
    browserPhotos_.clear();
    for (const QString& path : offered_) {
        // Built in the order of offered_, because the selection callbacks look up the same index
        // there. No file is read yet; each photo loads when the browser asks for it.
        browserPhotos_.push_back(PhotoBrowserLocalPhoto::withFile(path));
    }
    auto* browser = new PhotoBrowser(static_cast<PhotoBrowserDelegate*>(this), this);
    browser->setDisplaySelectionButtons(true);
    browser->setCurrentPhotoIndex(index);
    browser_ = browser;
    presentViewController(browser, true);
    return browser;
}

int PhotoPicker::numberOfPhotosInPhotoBrowser(PhotoBrowser*) {
    return static_cast<int>(browserPhotos_.size());
}

std::shared_ptr<PhotoBrowserPhoto> PhotoPicker::photoBrowserPhotoAtIndex(PhotoBrowser*, int index) {
    return index >= 0 && index < static_cast<int>(browserPhotos_.size())
               ? browserPhotos_[static_cast<size_t>(index)]
               : nullptr;
}

bool PhotoPicker::photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser*, int index) {
    return index >= 0 && index < offered_.size() && isSelected(offered_[index]);
}

void PhotoPicker::photoBrowserPhotoAtIndexSelectedChanged(PhotoBrowser*, int index, bool selected) {
    // A toggle flips the state, so a report that already matches the selection has to be ignored
    // or it would undo the mark.
    if (index >= 0 && index < offered_.size() && isSelected(offered_[index]) != selected) {
        toggleSelectionAtPath(offered_[index]);
    }
}

void PhotoPicker::photoBrowserDidFinish(PhotoBrowser*) {
    browser_ = nullptr;
    updateMarks();
}

// ---- View ----

View* PhotoPicker::markViewForPath(const QString& path) const {
    const int index = offered_.indexOf(path);
    // The path may be offered while no mark has been made for it, so both lists are checked.
    if (index < 0 || index >= static_cast<int>(marks_.size())) {
        return nullptr;
    }
    return marks_[static_cast<size_t>(index)];
}

void PhotoPicker::loadView() {
    ImagePickerController::loadView();
    NavigationItem* const item = navigationItem();
    item->setLeftBarButtonItem(new BarButtonItem(QString::fromUtf8(kCancelTitle),
                                                 BarButtonItem::Style::Plain,
                                                 [this](BarButtonItem*) { cancel(); }));
    auto* done = new BarButtonItem(QString::fromUtf8(kDoneTitle), BarButtonItem::Style::Done,
                                   [this](BarButtonItem*) { finish(); });
    item->setRightBarButtonItem(done);
    navigationBar()->setItems({item});
    // Kept so that updateMarks can enable the button and show the count on it.
    doneItem_ = done;
}

void PhotoPicker::viewWillAppear(bool animated) {
    ImagePickerController::viewWillAppear(animated);
    addMarks();
}

void PhotoPicker::addMarks() {
    marks_.clear();
    // marks_[i] belongs to offered_[i]; this relies on thumbnailViews() and imagePaths() having
    // the same order.
    offered_ = imagePaths();
    for (View* thumbnail : thumbnailViews()) {
        auto* mark = new ImageView(PhotoBrowser::selectionMarkImage(false));
        // The mark must not take touches, or a tap on it would not reach the thumbnail underneath.
        mark->setUserInteractionEnabled(false);
        thumbnail->addSubview(mark);
        marks_.emplace_back(mark);
    }
    updateMarks();
    // New marks get their frames in viewDidLayoutSubviews, so a layout pass is forced now.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void PhotoPicker::updateMarks() {
    // Both lengths are checked since there can be fewer thumbnails than paths. A mark whose view
    // has been destroyed reads as null and is skipped.
    for (int index = 0; index < static_cast<int>(marks_.size()) && index < offered_.size();
         ++index) {
        if (auto* mark = qobject_cast<ImageView*>(marks_[static_cast<size_t>(index)].data())) {
            mark->setImage(PhotoBrowser::selectionMarkImage(isSelected(offered_[index])));
        }
    }
    if (doneItem_) {
        doneItem_->setEnabled(canFinish());
        // Shows "确定" with nothing selected and "确定(3)" with three pictures.
        doneItem_->setTitle(selected_.empty() ? QString::fromUtf8(kDoneTitle)
                                              : QStringLiteral("%1(%2)")
                                                    .arg(QString::fromUtf8(kDoneTitle))
                                                    .arg(selected_.size()));
    }
}

void PhotoPicker::viewDidLayoutSubviews() {
    ImagePickerController::viewDidLayoutSubviews();
    for (const auto& mark : marks_) {
        if (mark && mark->superview() != nullptr) {
            // Places the mark in the top right corner: on a thumbnail 100 wide, x is 100 - 26 - 3
            // = 71 and y is 3.
            const qreal side = mark->superview()->bounds().width();
            mark->setFrame(QRectF(side - kMarkSize - kMarkInset, kMarkInset, kMarkSize, kMarkSize));
        }
    }
}

} // namespace platform
