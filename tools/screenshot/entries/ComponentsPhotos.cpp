// Screenshot entries of the photo facilities: the photo browser on its second photo with the
// selection mark and a toolbar, the photo picker with two pictures marked, and the image zoom
// view over a page. Pictures are drawn in code; the picker reads them from a temporary folder.

#include "platform/components/ImageZoomView.h"
#include "platform/components/PhotoBrowser.h"
#include "platform/components/PhotoPicker.h"
#include "platform/views/Button.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <set>

namespace componentsphotosentry {

namespace {

using screenshot::snapshot;
using screenshot::StillFrame;

using namespace platform;

// A landscape: a sky of two colours, a sun and two rows of hills.
QImage landscape(QSize size, const QColor& top, const QColor& bottom, const QColor& hills,
                 qreal sunX) {
    // The picture has no alpha channel and is not cleared first, because the sky is painted over
    // its whole rectangle.
    QImage pixels(size, QImage::Format_RGB32);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    p.fillRect(pixels.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200));
    // The sun is placed in fractions of the picture: its radius is 9% of the height, its centre
    // 30% down. At 1200 by 800 with sunX 0.7 that is a radius of 72 around (840, 240).
    const qreal r = size.height() * 0.09;
    p.drawEllipse(QPointF(size.width() * sunX, size.height() * 0.3), r, r);
    for (int row = 0; row < 2; ++row) {
        QPainterPath hill;
        // The back row stands at 62% of the height and the front row at 76%, so 496 and 608 for a
        // height of 800. The front row is painted second and covers the foot of the lighter one.
        const qreal base = size.height() * (0.62 + row * 0.14);
        hill.moveTo(0, size.height());
        hill.lineTo(0, base);
        // The step is a whole number of pixels and must not be zero, so the width has to be at
        // least 8. At 1200 it is 150, and the arc begun at x = 1200 ends at 1350, outside the
        // picture.
        for (int x = 0; x <= size.width(); x += size.width() / 8) {
            // A quadratic curve reaches half the height of its control point, so at a height of
            // 800 a control point 96 above the base gives back hills that rise 48.
            hill.quadTo(x + size.width() / 16.0, base - size.height() * (0.12 - row * 0.04),
                        x + size.width() / 8.0, base);
        }
        hill.lineTo(size.width(), size.height());
        p.fillPath(hill, row == 0 ? hills.lighter(130) : hills);
    }
    return pixels;
}

// The pictures are drawn anew on every call, and their order matters: the browser opens on index
// 1, the zoom view uses index 0, and the picker's file numbers follow it.
std::vector<QImage> samplePictures() {
    return {
        landscape(QSize(1200, 800), QColor(78, 140, 220), QColor(200, 225, 250),
                  QColor(60, 130, 80), 0.7),
        landscape(QSize(900, 1200), QColor(241, 120, 83), QColor(255, 214, 140),
                  QColor(120, 70, 90), 0.3),
        landscape(QSize(1200, 900), QColor(40, 50, 110), QColor(120, 90, 160), QColor(30, 40, 70),
                  0.5),
        landscape(QSize(1000, 1000), QColor(120, 200, 190), QColor(230, 245, 220),
                  QColor(90, 150, 60), 0.8),
    };
}

// Marks the second photo of the browser.
struct Marks : PhotoBrowserDelegate {
    // Filled before the browser is created. The index is used below without a range check, so it
    // must stay under the count reported by numberOfPhotosInPhotoBrowser().
    std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos;
    // Counted from 0, so this is the photo that photoBrowser() also makes current.
    std::set<int> selected{1};
    int numberOfPhotosInPhotoBrowser(PhotoBrowser*) override { return int(photos.size()); }
    std::shared_ptr<PhotoBrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser*, int i) override {
        return photos[size_t(i)];
    }
    bool photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser*, int i) override {
        return selected.count(i) > 0;
    }
};

// The button is not added to a view here; the caller does that.
Button* toolbarButton(const QString& title, const QRectF& frame) {
    auto* button = new Button(Button::Type::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(QColor(252, 252, 252));
    button->titleLabel()->setFont(systemFont(14));
    return button;
}

QImage photoBrowser() {
    StillFrame still;
    // The browser gets plain pointers to marks and to the window. Both are locals of this
    // function, and marks is declared first so that it outlives the window.
    Marks marks;
    for (const QImage& picture : samplePictures()) {
        marks.photos.push_back(std::make_shared<PhotoBrowserLocalPhoto>(Image(picture, 2)));
    }
    Window window;
    auto* browser = new PhotoBrowser(&marks, &window);
    browser->setDisplaySelectionButtons(true);
    browser->setCurrentPhotoIndex(1);
    window.setRootViewController(browser);
    window.makeKeyAndVisible();
    View* toolbar = browser->toolbar();
    const qreal width = toolbar->bounds().width();
    // Both buttons are placed from the right edge: this one ends 60 before it, the next starts 4
    // further on and ends 12 before it.
    toolbar->addSubview(toolbarButton(QString::fromUtf8(ImageZoomView::kSaveTitle),
                                      QRectF(width - 104, 6, 44, 32)));
    toolbar->addSubview(toolbarButton(QStringLiteral("原图"), QRectF(width - 56, 6, 44, 32)));
    return snapshot(window);
}

QImage photoPicker() {
    StillFrame still;
    // The folder and its files are deleted when this object is destroyed. It is declared before
    // the window, so the files are still there while the window and picker are in use.
    QTemporaryDir album;
    int n = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QImage& picture : samplePictures()) {
            // Three rounds of four pictures give twelve files, 00.png to 11.png. Padding to two
            // digits makes sorting by name agree with the numbers, and quarter size turns 1200 by
            // 800 into 300 by 200.
            picture.scaled(picture.size() / 4)
                .save(album.filePath(QStringLiteral("%1.png").arg(n++, 2, 10, QLatin1Char('0'))));
        }
    }
    // This setting is static, so it is made before the picker exists rather than on it.
    ImagePickerController::setAuthorizationStatus(
        ImagePickerController::AuthorizationStatus::Authorized);
    Window window;
    auto* picker = new PhotoPicker(&window);
    picker->setDirectory(album.path());
    picker->setMaximumNumberOfSelection(3);
    window.setRootViewController(picker);
    window.makeKeyAndVisible();
    // The paths are built like those of the saved files. 01 is the second picture of the first
    // round and 06 the third picture of the second round, so two different pictures are marked,
    // one fewer than the limit.
    picker->toggleSelectionAtPath(album.filePath(QStringLiteral("01.png")));
    picker->toggleSelectionAtPath(album.filePath(QStringLiteral("06.png")));
    return snapshot(window);
}

QImage imageZoom() {
    StillFrame still;
    Window window;
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
    auto* caption = new Label(QRectF(16, 40, window.bounds().width() - 32, 60));
    caption->setNumberOfLines(0);
    caption->setFont(systemFont(15));
    caption->setText(
        QStringLiteral("山中岁月：清晨的雾气从山谷里升起，远处的山峦一层一层地淡下去。"));
    window.addSubview(caption);
    auto* thumbnail = new ImageView(Image(samplePictures()[0], 2));
    // 160 by 107 keeps the 3:2 shape of the 1200 by 800 picture, rounded from 106.67.
    thumbnail->setFrame(QRectF(16, 110, 160, 107));
    window.addSubview(thumbnail);
    // Declared after the window, so it is destroyed first, while the thumbnail's window still
    // exists.
    ImageZoomView zoom;
    zoom.installOnImageView(thumbnail);
    zoom.showFromImageView(thumbnail, false);
    return snapshot(window);
}

// Constructing these constants during static initialisation is their whole use here; the functions
// they name are not called in this code.
const screenshot::Entry kBrowser("components-photo-browser",
                                 "The photo browser on its second photo: counter, selection mark, "
                                 "toolbar buttons",
                                 photoBrowser);
const screenshot::Entry kPicker("components-photo-picker",
                                "The photo picker's grid with two pictures marked (at most three)",
                                photoPicker);
const screenshot::Entry kZoom("components-photo-zoom",
                              "A picture of a page shown full screen by the image zoom view",
                              imageZoom);

} // namespace

} // namespace componentsphotosentry
