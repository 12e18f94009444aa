/*
 * Lets the user pick a picture from a folder or take one with the camera, with an optional square
 * crop before the result goes to the delegate. reload() rebuilds the content as a no-access label,
 * a camera preview or a grid of thumbnails, depending on the authorization status and the source
 * type, and viewDidLayoutSubviews() places it. A tapped thumbnail and a captured frame both end in
 * finishPicking(), which either reports at once or opens the crop step. The crop step keeps its
 * picture and info in members until chooseEditedImage() reports them or cancelEditing() drops
 * them.
 */
#include "platform/views/ImagePickerController.h"

#include "platform/core/Clock.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/CameraCapture.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kTitle = "Photos";
constexpr const char* kNoAccessMessage =
    "This app does not have access to your photos. You can allow access in Settings.";
constexpr const char* kTakePhotoTitle = "Take Photo";
constexpr const char* kCancelTitle = "Cancel";
constexpr const char* kChooseTitle = "Choose";
// The thumbnail edge in pixels a picture is scaled to before it is shown.
constexpr int kThumbnailPixels = 256;
// The crop step: how far the picture zooms in, and the height of its button strip.
constexpr qreal kMaximumCropZoom = 3;
// Taken off the view's height before the crop square is sized, so the square and the buttons do
// not overlap.
constexpr qreal kEditorButtonsHeight = 72;
constexpr qreal kEditorButtonWidth = 96;
constexpr qreal kShutterSize = 72;

// One status for the whole process, shared by all pickers. It is held in memory, so a new run
// starts at NotDetermined until something sets it.
ImagePickerController::AuthorizationStatus& storedStatus() {
    static ImagePickerController::AuthorizationStatus status =
        ImagePickerController::AuthorizationStatus::NotDetermined;
    return status;
}

// NotDetermined counts as no access: a picker shown before requestAuthorization() gets the
// no-access label.
bool authorised() {
    return storedStatus() == ImagePickerController::AuthorizationStatus::Authorized;
}

} // namespace

// Lets the crop square zoom the picture it holds.
struct ImagePickerController::CropZoom final : ScrollViewDelegate {
    // Turns null when the view is destroyed, so the scroll view is never handed a dangling
    // pointer.
    QPointer<View> picture;
    View* viewForZoomingInScrollView(ScrollView*) override { return picture; }
};

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController*, const QVariantMap&) {}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController*) {}

// writableLocation() can return an empty string; imagePaths() then lists nothing.
ImagePickerController::ImagePickerController(QObject* parent)
    : ViewController(parent)
    , directory_(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {
    setTitle(QString::fromUtf8(kTitle));
}

// Defined here because CropZoom is a complete type only in this file, and destroying cropZoom_
// needs that.
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type != SourceType::Camera || CameraCapture::isAvailable();
}

ImagePickerController::AuthorizationStatus ImagePickerController::authorizationStatus() {
    return storedStatus();
}

// Pickers already on screen are not refreshed; they show the new status at their next reload().
void ImagePickerController::setAuthorizationStatus(AuthorizationStatus status) {
    storedStatus() = status;
}

// Grants access without a prompt when nothing was decided yet; any other status stays as it is.
// The handler goes through the clock with no delay and reads the status when it runs, so a change
// made in between is what it reports.
void ImagePickerController::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    if (storedStatus() == AuthorizationStatus::NotDetermined) {
        storedStatus() = AuthorizationStatus::Authorized;
    }
    Clock::current().schedule(0, [handler = std::move(handler)] {
        if (handler) {
            handler(storedStatus());
        }
    });
}

// An unavailable type is ignored and the old one stays. Unlike setDirectory() this does not
// reload, so a visible picker changes at its next reload().
void ImagePickerController::setSourceType(SourceType type) {
    if (isSourceTypeAvailable(type)) {
        sourceType_ = type;
    }
}

void ImagePickerController::setDirectory(const QString& directory) {
    directory_ = directory;
    // Without a loaded view there is nothing to rebuild; viewWillAppear() reloads later.
    if (isViewLoaded()) {
        reload();
    }
}

// Files are matched by extension, "png" becoming "*.png", and without regard to case, the QDir
// default. Contents are not checked, so a listed file may still fail to decode. Subfolders are not
// searched.
QStringList ImagePickerController::imagePaths() const {
    if (!authorised() || directory_.isEmpty()) {
        return {};
    }
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    const QDir dir(directory_);
    QStringList paths;
    for (const QString& name :
         dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
        paths << dir.filePath(name);
    }
    return paths;
}

// The path must equal an entry of imagePaths() character for character, which also makes the call
// fail without access or for a file outside the folder. The folder is listed afresh, so a file
// deleted since the last reload() is refused. True means the picture was read; with editing on,
// the delegate hears of it only after the crop step.
bool ImagePickerController::pickImageAtPath(const QString& path) {
    if (!imagePaths().contains(path)) {
        return false;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, as reload() does for the thumbnail, so both show
    // the picture the same way up.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    finishPicking(image, {{QString::fromUtf8(kImageURLKey), QUrl::fromLocalFile(path)}});
    return true;
}

// Works only while reload() has a camera running. True means a capture was requested; the picture
// arrives through the callback.
bool ImagePickerController::takePicture() {
    if (!camera_ || !camera_->isRunning()) {
        return false;
    }
    // The callback may run after the controller is gone, so it holds a guarded pointer instead of
    // this.
    const QPointer<ImagePickerController> self(this);
    camera_->captureStill([self](const QImage& frame) {
        if (self) {
            self->finishPicking(frame, {});
        }
    });
    return true;
}

void ImagePickerController::finishPicking(const QImage& image, QVariantMap info) {
    info.insert(QString::fromUtf8(kOriginalImageKey), image);
    info.insert(QString::fromUtf8(kMediaTypeKey), QString::fromUtf8(kMediaTypeImage));
    // The crop step is built inside the view, so without a loaded view the uncropped picture is
    // reported directly.
    if (allowsEditing_ && isViewLoaded()) {
        beginEditing(image, std::move(info));
        return;
    }
    if (delegate_) {
        delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    }
}

void ImagePickerController::beginEditing(const QImage& image, QVariantMap info) {
    // Closes a crop step that is still open, so there is one editor at a time.
    cancelEditing();
    editingImage_ = image;
    editingInfo_ = std::move(info);

    auto* editor = new View(view()->bounds());
    editor->setBackgroundColor(Qt::black);
    auto* crop = new ScrollView();
    // The parts of the picture outside the square stay visible around it while the user moves it.
    crop->setClipsToBounds(false);
    auto* picture = new ImageView(Image(image, 1));
    picture->setContentMode(ContentMode::ScaleToFill);
    crop->addSubview(picture);
    // The scroll view gets a plain pointer to this delegate, so the controller keeps it alive in
    // cropZoom_.
    cropZoom_ = std::make_unique<CropZoom>();
    cropZoom_->picture = picture;
    crop->setDelegate(cropZoom_.get());
    editor->addSubview(crop);

    auto* buttons = new View();
    auto* cancelButton = new Button(Button::Type::System);
    cancelButton->setTitle(QString::fromUtf8(kCancelTitle));
    cancelButton->addAction([this](Control*, Event*) { cancelEditing(); }, Control::TouchUpInside);
    auto* chooseButton = new Button(Button::Type::System);
    chooseButton->setTitle(QString::fromUtf8(kChooseTitle));
    chooseButton->addAction([this](Control*, Event*) { chooseEditedImage(); },
                            Control::TouchUpInside);
    // The order matters: layoutEditor() puts the first button on the left and the other on the
    // right.
    for (Button* button : {cancelButton, chooseButton}) {
        button->setTitleColor(Qt::white);
        buttons->addSubview(button);
    }
    editor->addSubview(buttons);
    view()->addSubview(editor);

    // Stored before layoutEditor() is called, since it returns early while they are unset. The
    // square's size, needed for the zoom below, comes from that call.
    editor_ = editor;
    cropView_ = crop;
    cropImage_ = picture;
    editorButtons_ = buttons;
    layoutEditor();
    // At zoom 1 the picture just fills the square; zooming scales it from there.
    const qreal side = crop->bounds().width();
    // The shorter edge is made to match the square: a 4000 x 3000 picture in a 400-point square
    // becomes about 533 x 400 points and starts scrolled 67 points to the right.
    const qreal fill = side / std::min(image.width(), image.height());
    const QSizeF filled(image.width() * fill, image.height() * fill);
    picture->setFrame(QRectF(QPointF(0, 0), filled));
    crop->setContentSize(filled);
    crop->setMinimumZoomScale(1);
    crop->setMaximumZoomScale(kMaximumCropZoom);
    // The picture starts centred in the square, filling it.
    crop->setContentOffset(QPointF((crop->contentSize().width() - crop->bounds().width()) / 2,
                                   (crop->contentSize().height() - crop->bounds().height()) / 2));
}

// The square is the view's width (or height, when shorter) in the middle of the space above
// the buttons.
void ImagePickerController::layoutEditor() {
    // viewDidLayoutSubviews() calls this on every layout pass, also when no crop step is open.
    if (!editor_ || !cropView_ || !cropImage_ || editingImage_.isNull()) {
        return;
    }
    const QRectF b = view()->bounds();
    editor_->setFrame(b);
    const qreal available = b.height() - kEditorButtonsHeight;
    // In a 400 x 800 view 728 points are left above the buttons, so the square is 400 wide and
    // starts at y = 164.
    const qreal side = std::min(b.width(), available);
    cropView_->setFrame(QRectF((b.width() - side) / 2, (available - side) / 2, side, side));
    editorButtons_->setFrame(QRectF(0, available, b.width(), kEditorButtonsHeight));
    const auto buttons = editorButtons_->subviews();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const qreal x = i == 0 ? 0 : b.width() - kEditorButtonWidth;
        buttons[i]->setFrame(QRectF(x, 0, kEditorButtonWidth, kEditorButtonsHeight));
    }
}

void ImagePickerController::chooseEditedImage() {
    if (!editor_ || !cropView_) {
        return;
    }
    // The square's place over the picture, in the picture's pixels.
    const qreal side = cropView_->bounds().width();
    // For a 4000 x 3000 picture in a 400-point square this is 7.5 at zoom 1, so an offset of 66.7
    // points is pixel 500 and the crop is 3000 pixels wide. At zoom 2 it is 3.75 and the crop 1500
    // pixels wide.
    const qreal pixelsPerPoint =
        std::min(editingImage_.width(), editingImage_.height()) / (side * cropView_->zoomScale());
    const QPointF offset = cropView_->contentOffset();
    QRectF crop(offset * pixelsPerPoint, QSizeF(side, side) * pixelsPerPoint);
    // The scroll offset can lie slightly past the picture's edge. Widening to whole pixels can
    // cross the edge again, hence the second intersection.
    crop = crop.intersected(QRectF(editingImage_.rect()));
    const QRect pixels = crop.toAlignedRect().intersected(editingImage_.rect());
    // A copy, because cancelEditing() below clears editingInfo_ and editingImage_. The editor is
    // closed before the delegate is told, so the delegate may start another pick from its
    // callback.
    QVariantMap info = editingInfo_;
    info.insert(QString::fromUtf8(kEditedImageKey), editingImage_.copy(pixels));
    info.insert(QString::fromUtf8(kCropRectKey), QRectF(pixels));
    cancelEditing();
    if (delegate_) {
        delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    }
}

// Ends the crop step only: the picker stays open and the delegate is not told, unlike with
// cancel(). Does no harm when no crop step is open.
void ImagePickerController::cancelEditing() {
    if (editor_) {
        editor_->removeFromSuperview();
    }
    editor_ = nullptr;
    cropView_ = nullptr;
    cropImage_ = nullptr;
    editorButtons_ = nullptr;
    cropZoom_.reset();
    editingImage_ = QImage();
    editingInfo_.clear();
}

// Only reports the wish to leave; closing the picker is up to the delegate.
void ImagePickerController::cancel() {
    if (delegate_) {
        delegate_->imagePickerControllerDidCancel(this);
    }
}

// Keeps the order of imagePaths(), which decides each thumbnail's place in the grid, and skips
// entries whose view is gone.
std::vector<View*> ImagePickerController::thumbnailViews() const {
    std::vector<View*> views;
    for (const auto& view : thumbnails_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

// The frames given here are provisional; viewDidLayoutSubviews() sets the real ones once bar_ and
// grid_ are stored.
void ImagePickerController::loadView() {
    ViewController::loadView();
    auto* bar = new NavigationBar(QRectF(0, 0, view()->bounds().width(), NavigationBar::kHeight));
    NavigationItem* item = navigationItem();
    item->setRightBarButtonItem(
        new BarButtonItem(BarButtonItem::SystemItem::Cancel, [this](BarButtonItem*) { cancel(); }));
    bar->setItems({item});
    auto* grid = new ScrollView(view()->bounds());
    grid->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(grid);
    view()->addSubview(bar);
    bar_ = bar;
    grid_ = grid;
}

// Reloading on each appearance picks up changes of status, source type and files, and restarts the
// camera that viewWillDisappear() released.
void ImagePickerController::viewWillAppear(bool) {
    reload();
}

void ImagePickerController::viewWillDisappear(bool) {
    camera_.reset();
}

// Clears what an earlier call built, then builds one of the three contents. An open crop step is
// left alone.
void ImagePickerController::reload() {
    for (const auto& view : thumbnails_) {
        if (view) {
            view->removeFromSuperview();
        }
    }
    thumbnails_.clear();
    if (deniedLabel_) {
        deniedLabel_->removeFromSuperview();
    }
    if (preview_) {
        preview_->removeFromSuperview();
    }
    if (shutter_) {
        shutter_->removeFromSuperview();
    }
    // The old capture is released before a new one is created further down, so two never compete
    // for the device.
    camera_.reset();
    // Access is checked before the source type, so the camera too is shown only when the status is
    // Authorized.
    if (!authorised()) {
        auto* label = new Label();
        label->setText(QString::fromUtf8(kNoAccessMessage));
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(QColor(128, 128, 128));
        view()->addSubview(label);
        deniedLabel_ = label;
    } else if (sourceType_ == SourceType::Camera) {
        auto* preview = new ImageView();
        preview->setContentMode(ContentMode::ScaleAspectFill);
        preview->setClipsToBounds(true);
        preview->setBackgroundColor(Qt::black);
        view()->addSubview(preview);
        auto* shutter = new Button(Button::Type::System);
        shutter->setTitle(QString::fromUtf8(kTakePhotoTitle));
        shutter->addAction([this](Control*, Event*) { takePicture(); }, Control::TouchUpInside);
        view()->addSubview(shutter);
        preview_ = preview;
        shutter_ = shutter;
        camera_ = std::make_unique<CameraCapture>();
        // Frames may still arrive after the preview was destroyed; the guarded pointer lets the
        // handler drop them.
        const QPointer<ImageView> shown(preview);
        camera_->setFrameHandler([shown](const QImage& frame) {
            if (shown) {
                shown->setImage(Image(frame, 1));
            }
        });
        // Started last, with the handler in place, so the first frames are not lost.
        camera_->start();
    } else {
        for (const QString& path : imagePaths()) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            // Asks for the size before decoding, so the reader can scale while it reads. A format
            // that cannot tell its size is decoded in full.
            const QSize size = reader.size();
            if (size.isValid()) {
                reader.setScaledSize(size.scaled(kThumbnailPixels, kThumbnailPixels,
                                                 Qt::KeepAspectRatioByExpanding));
            }
            // A square from the middle of the picture, so thumbnails keep their proportions.
            const QImage picture = reader.read();
            // A 4000 x 3000 picture was read at 341 x 256, so the square is 256 wide and starts at
            // x = 42. A file that does not decode still gets a button, without a picture, and
            // tapping it picks nothing.
            const int edge = std::min(picture.width(), picture.height());
            const QImage square = picture.copy((picture.width() - edge) / 2,
                                               (picture.height() - edge) / 2, edge, edge);
            auto* thumbnail = new Button(Button::Type::Custom);
            thumbnail->setBackgroundImage(Image(square, 1));
            thumbnail->setClipsToBounds(true);
            thumbnail->addAction([this, path](Control*, Event*) { pickImageAtPath(path); },
                                 Control::TouchUpInside);
            grid_->addSubview(thumbnail);
            thumbnails_.emplace_back(thumbnail);
        }
    }
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void ImagePickerController::viewDidLayoutSubviews() {
    // A layout pass can come before loadView() has stored these two.
    if (!bar_ || !grid_) {
        return;
    }
    const QRectF b = view()->bounds();
    // The bar gets room for the status bar only when the view starts at the very top; the 1-point
    // margin absorbs fractions.
    const qreal statusHeight = view()->convertPointToView(b.topLeft(), nullptr).y() < 1
                                   ? Application::shared().statusBarFrame().height()
                                   : 0;
    // Set before preferredHeight() is asked for, so the height can take the inset into account.
    bar_->setContentTopInset(statusHeight);
    bar_->setFrame(QRectF(b.left(), b.top(), b.width(), bar_->preferredHeight()));
    const qreal top = bar_->frame().bottom();
    grid_->setFrame(QRectF(b.left(), top, b.width(), b.height() - top));
    // The gaps lie between columns, none at the outer edges: with 4 columns and gaps of 2, a width
    // of 390 gives (390 - 6) / 4 = 96.
    const qreal side = (b.width() - (kColumns - 1) * kThumbnailSpacing) / kColumns;
    int index = 0;
    for (View* thumbnail : thumbnailViews()) {
        const int row = index / kColumns;
        const int column = index % kColumns;
        thumbnail->setFrame(QRectF(column * (side + kThumbnailSpacing),
                                   row * (side + kThumbnailSpacing), side, side));
        ++index;
    }
    // Rounds up, so a partly filled last row counts: 9 thumbnails in 4 columns give (9 + 3) / 4 =
    // 3 rows, and none give 0.
    const int rows = (index + kColumns - 1) / kColumns;
    grid_->setContentSize(QSizeF(b.width(), rows * (side + kThumbnailSpacing)));
    if (deniedLabel_) {
        deniedLabel_->setFrame(QRectF(b.left() + 20, top + 40, b.width() - 40, 80));
    }
    if (preview_ && shutter_) {
        // The shutter takes a strip at the bottom, and the preview fills what is left between it
        // and the bar.
        const qreal shutterTop = b.bottom() - kShutterSize;
        preview_->setFrame(QRectF(b.left(), top, b.width(), shutterTop - top));
        shutter_->setFrame(
            QRectF(b.center().x() - kShutterSize, shutterTop, 2 * kShutterSize, kShutterSize));
    }
    layoutEditor();
}

} // namespace platform
