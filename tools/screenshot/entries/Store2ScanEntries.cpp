// Screenshot entries of the barcode search and the missing-book form. The barcode page runs on
// the stand-in camera: a still picture of a book (its ISBN below the scan window, so the page
// stays) under the overlay with the line mid-sweep, and the "not supported" dialog when the
// camera is refused. The form: empty, and filled with "提交" enabled.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include "app/NKNavigationController.h"
#include "store/BarCodeScanVC.h"
#include "store/LackBookRegistrationVC.h"

#include "platform/components/CodeReader.h"
#include "platform/views/CameraCapture.h"
#include "platform/views/TextField.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace store2scanentriesentry {

namespace {

using CameraFeed = platform::CameraCapture::Feed;

const QColor kScanDivider(191, 191, 191);
// Ticks of the scan line: about half way down the window.
constexpr int kLineTicks = 28;

void runScanEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A window with a page standing where the store search stands.
struct ScannerStage {
    ScannerStage() {
        under = new platform::ViewController();
        navigation = new NKNavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    QImage snapshot() {
        runScanEventsFor(200);
        return screenshot::snapshot(*window);
    }

    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window;
    platform::ViewController* under = nullptr;
    NKNavigationController* navigation = nullptr;
};

// What the camera sees: a desk, and a book whose back shows its ISBN below `window`.
QImage bookOnADesk(const QSize& size, const QRectF& window) {
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient desk(0, 0, 0, size.height());
    desk.setColorAt(0, QColor(150, 120, 90));
    desk.setColorAt(1, QColor(95, 70, 50));
    painter.fillRect(frame.rect(), desk);
    const QRectF book(window.left() - 10, window.top() - 30, window.width() + 20,
                      size.height() - window.top() + 60);
    painter.fillRect(book, QColor(236, 232, 220));
    const QImage code =
        platform::CodeReader::encode(QStringLiteral("9787536692930"), platform::CodeFormat::EAN13,
                                     QSize(int(window.width() * 0.6), 120));
    painter.drawImage(QPointF(window.center().x() - code.width() / 2.0, window.bottom() + 60),
                      code);
    return frame;
}

QImage barcodePage() {
    std::vector<QImage> panels;
    {
        CameraFeed feed;
        ScannerStage stage;
        auto* page = new BarCodeScanVC();
        stage.navigation->pushViewController(page, false);
        runScanEventsFor(100);
        const qreal scale = 2;
        const QRectF window = page->scanRect();
        const QRectF inFrame(window.topLeft() * scale, window.size() * scale);
        feed.feed(bookOnADesk((page->view()->bounds().size() * scale).toSize(), inFrame));
        // The line half way down, held still for the picture.
        page->stopTimer();
        for (int i = 0; i < kLineTicks; ++i) {
            page->lineAnimation();
        }
        panels.push_back(stage.snapshot());
    }
    {
        CameraFeed refused(CameraFeed::Access::Refused);
        ScannerStage stage;
        stage.navigation->pushViewController(new BarCodeScanVC(), false);
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, kScanDivider);
}

QImage lackBookForm() {
    std::vector<QImage> panels;
    for (const bool filled : {false, true}) {
        ScannerStage stage;
        auto* form = new LackBookRegistrationVC(filled ? QStringLiteral("三体") : QString());
        stage.navigation->pushViewController(form, false);
        runScanEventsFor(100);
        if (filled) {
            const std::pair<LackBookRegistrationVC::Field, QString> typed[] = {
                {LackBookRegistrationVC::Author, QStringLiteral("刘慈欣")},
                {LackBookRegistrationVC::Publisher, QStringLiteral("重庆出版社")},
                {LackBookRegistrationVC::Phone, QStringLiteral("138 1234 5678")},
            };
            for (const auto& [field, text] : typed) {
                if (platform::TextField* input = form->textField(field)) {
                    input->becomeFirstResponder();
                    input->insertText(text);
                }
            }
            stage.window->endEditing(true);
        }
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, kScanDivider);
}

const bool kStoreScanEntriesRegistered = screenshot::addInBothEditions({
    {"store-barcode",
     "Barcode search: a book under the overlay with the line mid-sweep; the unsupported dialog",
     barcodePage},
    {"store-lack-book", "The missing-book form: empty; filled, with 提交 enabled", lackBookForm},
});

} // namespace

} // namespace store2scanentriesentry
