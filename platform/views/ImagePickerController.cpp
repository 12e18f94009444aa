#include "platform/views/ImagePickerController.h"

#include "platform/core/Clock.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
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
// The thumbnail edge in pixels a picture is scaled to before it is shown.
constexpr int kThumbnailPixels = 256;

ImagePickerController::AuthorizationStatus& storedStatus() {
    static ImagePickerController::AuthorizationStatus status =
        ImagePickerController::AuthorizationStatus::NotDetermined;
    return status;
}

bool authorised() {
    return storedStatus() == ImagePickerController::AuthorizationStatus::Authorized;
}

} // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController*, const QVariantMap&) {}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController*) {}

ImagePickerController::ImagePickerController(QObject* parent)
    : ViewController(parent)
    , directory_(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {
    setTitle(QString::fromUtf8(kTitle));
}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    return type != SourceType::Camera;
}

ImagePickerController::AuthorizationStatus ImagePickerController::authorizationStatus() {
    return storedStatus();
}

void ImagePickerController::setAuthorizationStatus(AuthorizationStatus status) {
    storedStatus() = status;
}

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

void ImagePickerController::setSourceType(SourceType type) {
    if (isSourceTypeAvailable(type)) {
        sourceType_ = type;
    }
}

void ImagePickerController::setDirectory(const QString& directory) {
    directory_ = directory;
    if (isViewLoaded()) {
        reload();
    }
}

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

bool ImagePickerController::pickImageAtPath(const QString& path) {
    if (!imagePaths().contains(path)) {
        return false;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    QVariantMap info;
    info.insert(QString::fromUtf8(kOriginalImageKey), image);
    info.insert(QString::fromUtf8(kImageURLKey), QUrl::fromLocalFile(path));
    info.insert(QString::fromUtf8(kMediaTypeKey), QString::fromUtf8(kMediaTypeImage));
    if (delegate_) {
        delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    }
    return true;
}

void ImagePickerController::cancel() {
    if (delegate_) {
        delegate_->imagePickerControllerDidCancel(this);
    }
}

std::vector<View*> ImagePickerController::thumbnailViews() const {
    std::vector<View*> views;
    for (const auto& view : thumbnails_) {
        if (view) {
            views.push_back(view);
        }
    }
    return views;
}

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

void ImagePickerController::viewWillAppear(bool) {
    reload();
}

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
    if (!authorised()) {
        auto* label = new Label();
        label->setText(QString::fromUtf8(kNoAccessMessage));
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(QColor(128, 128, 128));
        view()->addSubview(label);
        deniedLabel_ = label;
    } else {
        for (const QString& path : imagePaths()) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid()) {
                reader.setScaledSize(size.scaled(kThumbnailPixels, kThumbnailPixels,
                                                 Qt::KeepAspectRatioByExpanding));
            }
            // A square from the middle of the picture, so thumbnails keep their proportions.
            const QImage picture = reader.read();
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
    if (!bar_ || !grid_) {
        return;
    }
    const QRectF b = view()->bounds();
    const qreal statusHeight = view()->convertPointToView(b.topLeft(), nullptr).y() < 1
                                   ? Application::shared().statusBarFrame().height()
                                   : 0;
    bar_->setContentTopInset(statusHeight);
    bar_->setFrame(QRectF(b.left(), b.top(), b.width(), bar_->preferredHeight()));
    const qreal top = bar_->frame().bottom();
    grid_->setFrame(QRectF(b.left(), top, b.width(), b.height() - top));
    const qreal side = (b.width() - (kColumns - 1) * kThumbnailSpacing) / kColumns;
    int index = 0;
    for (View* thumbnail : thumbnailViews()) {
        const int row = index / kColumns;
        const int column = index % kColumns;
        thumbnail->setFrame(QRectF(column * (side + kThumbnailSpacing),
                                   row * (side + kThumbnailSpacing), side, side));
        ++index;
    }
    const int rows = (index + kColumns - 1) / kColumns;
    grid_->setContentSize(QSizeF(b.width(), rows * (side + kThumbnailSpacing)));
    if (deniedLabel_) {
        deniedLabel_->setFrame(QRectF(b.left() + 20, top + 40, b.width() - 40, 80));
    }
}

} // namespace platform
