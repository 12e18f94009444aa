/*
 * Builds a camera scan page when the view loads, sizes it at layout and turns one read code into a
 * search notification. The scanner pointer is the switch for the page: setup creates it together
 * with the overlay views, and while it is null, layout and appearance skip all scanning work.
 * Results come in through onScanResult(); a code with text stops the line and the scanner, pops
 * the page and posts the text. A repeating timer moves the line from the page's appearance until
 * it starts to disappear.
 */
#include "src/store/BarCodeScanVC.h"

#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/Tint.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ShapeLayer.h"

#include <QtGui/QPainterPath>

using platform::CodeFormat;
using platform::CodeScanner;
using platform::CodeScanResult;

namespace {

// The codes a book carries: its ISBN as EAN-13, and QR codes.
constexpr platform::CodeFormats kFormats =
    platform::CodeFormats(unsigned(CodeFormat::EAN13) | unsigned(CodeFormat::QRCode));

// The named picture in the theme colour.
platform::Image themed(const char* name) {
    return Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(name)),
                                    QEBConstants::themeMainColor());
}

} // namespace

BarCodeScanVC::BarCodeScanVC(QObject* parent)
    : platform::ViewController(parent) {
    setObjectName(QStringLiteral("BarCodeScanVC"));
}

BarCodeScanVC::~BarCodeScanVC() {
    stopTimer();
}

unsigned BarCodeScanVC::supportedInterfaceOrientations() const {
    return MaskPortrait;
}

bool BarCodeScanVC::shouldAutorotate() const {
    return false;
}

void BarCodeScanVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(EdgeBottom);
    setExtendedLayoutIncludesOpaqueBars(true);
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    setupScanner();
    setupTopBar();
}

void BarCodeScanVC::setupTopBar() {
    setTitle(QString::fromUtf8(kTitle));
    QPointer<BarCodeScanVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self) {
                self->onBackBtnPressed();
            }
        }));
}

void BarCodeScanVC::setupScanner() {
    // Checked before anything is built, so on a device that cannot scan scanner_ and the view
    // pointers stay null.
    if (!CodeScanner::canScanWithCamera(kFormats)) {
        showUnsupported();
        return;
    }
    platform::View* root = view();
    scanner_ = std::make_unique<CodeScanner>();
    scanner_->setFormats(kFormats);
    // The handler holds the page weakly, so a result that arrives after the page is gone is
    // ignored.
    QPointer<BarCodeScanVC> self(this);
    scanner_->setResultHandler([self](const CodeScanResult& result) {
        if (self) {
            self->onScanResult(result);
        }
    });

    // From the bottom up: the camera's picture, the dimming, the window's frame, the tips and
    // the line.
    auto* preview = new platform::ImageView();
    preview->setContentMode(platform::ContentMode::ScaleAspectFill);
    preview->setClipsToBounds(true);
    preview->setFrame(root->bounds());
    root->addSubview(preview);
    scanner_->setPreviewView(preview);
    previewView_ = preview;

    auto* mask = new platform::ShapeLayer(root->bounds());
    mask->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
    mask->setFillColor(Qt::black);
    mask->setAlpha(kMaskOpacity);
    QPainterPath whole;
    whole.addRect(root->bounds());
    mask->setPath(whole);
    root->addSubview(mask);
    mask_ = mask;

    auto* frame = new platform::ImageView();
    root->addSubview(frame);
    backImageView_ = frame;

    auto* tips = new platform::Label(
        QRectF(kTipsInset, 0, root->bounds().width() - 2 * kTipsInset, kTipsHeight));
    tips->setBackgroundColor(Qt::transparent);
    tips->setText(QString::fromUtf8(kTips));
    tips->setTextColor(QColor(kTipsGrey, kTipsGrey, kTipsGrey));
    // The part before the hyphen, "Helvetica", is used as the family name; the weight is set
    // separately below.
    QFont tipsFont(QString::fromLatin1(kTipsFont).section(u'-', 0, 0));
    tipsFont.setBold(true);
    tips->setFont(platform::fontWithSize(tipsFont, kTipsFontSize));
    tips->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(tips);
    tipsLabel_ = tips;

    auto* line = new platform::ImageView(platform::Image::named(QString::fromLatin1(kLineImage)));
    root->addSubview(line);
    lineImageView_ = line;

    // The pictures are set inside blocks so that the tint is looked up again whenever a block
    // runs, instead of being fixed here.
    QEBThemeColor::qeb_updateColorWithBlock<platform::ImageView>(
        frame, [](platform::ImageView* view) { view->setImage(themed(kFrameImage)); });
    QEBThemeColor::qeb_updateColorWithBlock<platform::ImageView>(
        line, [](platform::ImageView* view) { view->setImage(themed(kLineImage)); });
}

void BarCodeScanVC::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (!scanner_) {
        return;
    }
    platform::View* root = view();
    const QRectF bounds = root->bounds();
    const bool pad = platform::DeviceProfile::current().isPad();
    const qreal margin = pad ? kPadMargin : kPhoneMargin;
    const qreal width = bounds.width() - 2 * margin;
    // scanRect_ starts empty, so the first layout with a usable width gets in here; later passes
    // with the same width skip the placing and the restart. On a phone view 400 wide the window is
    // 400 - 2 * 32 = 336 wide, 0.75 * 336 = 252 high and starts at y 112.
    if (scanRect_.width() != width) {
        previewView_->setFrame(bounds);
        scanRect_ = QRectF(margin, pad ? kPadTop : kPhoneTop, width, kWindowAspect * width);
        backImageView_->setFrame(scanRect_);
        tipsLabel_->setFrame(QRectF(kTipsInset, 0, bounds.width() - 2 * kTipsInset, kTipsHeight));
        lineImageView_->setFrame(QRectF(margin, scanRect_.top(), width, kFirstLineHeight));
        root->setBackgroundColor(Qt::transparent);
        // The window in the capture output's terms: its coordinates lie on their side.
        if (bounds.width() > 0 && bounds.height() > 0) {
            // Fractions of the view with x and y swapped, and width and height likewise. For the
            // window (32, 112, 336, 252) in a 400 by 800 view this gives (0.14, 0.08, 0.315,
            // 0.84). The size check above keeps the divisions from running on an empty view.
            scanner_->setRectOfInterest(
                QRectF(scanRect_.top() / bounds.height(), scanRect_.left() / bounds.width(),
                       scanRect_.height() / bounds.height(), scanRect_.width() / bounds.width()));
        }
        startScanning();
    }
    if (mask_ && mask_->path().boundingRect() != bounds) {
        // With the even-odd rule the window inside the whole is left clear.
        QPainterPath path;
        path.addRect(bounds);
        path.addRect(scanRect_);
        mask_->setFrame(bounds);
        mask_->setPath(path);
    }
}

void BarCodeScanVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    if (scanner_) {
        // The window must be known before the line is put at its top.
        view()->layoutIfNeeded();
        // Drops a timer left from an earlier appearance, so that two timers never move the line at
        // double speed.
        stopTimer();
        // The sweep state and the line's frame are reset together, because lineAnimation() works
        // out the position from num_ and not from the current frame.
        upToDown_ = true;
        num_ = 0;
        if (lineImageView_) {
            lineImageView_->setFrame(
                QRectF(scanRect_.x(), scanRect_.y(), scanRect_.width(), kLineHeight));
        }
        QPointer<BarCodeScanVC> self(this);
        // One step of 4 points every 20 ms moves the line about 200 points a second.
        timer_ = platform::Timer::scheduled(
            kLineIntervalMs, true,
            [self](platform::Timer&) {
                if (self) {
                    self->lineAnimation();
                }
            },
            this);
        view()->setBackgroundColor(Qt::transparent);
        // Needed when the page comes back after viewWillDisappear() stopped the scanner, since an
        // unchanged width does not start it from layout. On the first appearance layout may have
        // started it already, and then this does nothing.
        startScanning();
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void BarCodeScanVC::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    stopTimer();
    if (scanner_) {
        scanner_->stop();
    }
}

void BarCodeScanVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

// num_ counts steps from the top of the window. With a height of 252, ticks 1 to 62 put the line
// at 4 to 248 below the top; at tick 63, 63 * 4 = 252 exceeds 248, so the line goes to the bottom
// edge and turns. Going up, num_ falls from 63 to 62 and the line is at 248 again, until the tick
// that finds num_ at 1 puts it at the top, leaves num_ at 0 and turns it downwards.
void BarCodeScanVC::lineAnimation() {
    if (!isViewLoaded() || !view()->superview() || !lineImageView_) {
        return;
    }
    const qreal top = scanRect_.top();
    const qreal height = scanRect_.height();
    qreal y = top;
    if (upToDown_) {
        ++num_;
        if (num_ * kLineStep > height - kLineStep) {
            y = top + height;
            upToDown_ = false;
        } else {
            y = top + num_ * kLineStep;
        }
    } else {
        const int before = num_--;
        if (before > 1) {
            y = top + num_ * kLineStep;
        } else {
            y = top;
            upToDown_ = true;
        }
    }
    lineImageView_->setFrame(QRectF(scanRect_.x(), y, scanRect_.width(), kLineHeight));
}

// Can be called repeatedly: the pointer is emptied after the first stop, so later calls do
// nothing.
void BarCodeScanVC::stopTimer() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

bool BarCodeScanVC::isTimerRunning() const {
    return timer_ && timer_->isValid();
}

void BarCodeScanVC::onBackBtnPressed() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void BarCodeScanVC::qrcodeScanner(CodeScanner* /*scanner*/, const QString& text) {
    // An empty text leaves the page, the line and the scanner as they are, so scanning can go on.
    if (text.isEmpty()) {
        return;
    }
    // Timer and scanner are stopped before the pop, so no further code is read while the page is
    // animating away. The notification goes out only after the pop has been requested.
    stopTimer();
    if (scanner_) {
        scanner_->stop();
    }
    onBackBtnPressed();
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kSearchKeywordNotification), nullptr,
        QVariantMap{{QString::fromLatin1(kKeywordKey), text},
                    {QString::fromLatin1(kIsScanKey), true}});
}

// Called from both layout and appearance, in either order; the isScanning() check keeps the second
// call from starting the camera again.
void BarCodeScanVC::startScanning() {
    if (scanner_ && !scanner_->isScanning()) {
        scanner_->startCameraScan();
    }
}

void BarCodeScanVC::onScanResult(const CodeScanResult& result) {
    switch (result.status) {
    case CodeScanResult::Status::Found:
        // A result marked as found but without a code becomes an empty text, which qrcodeScanner()
        // ignores.
        qrcodeScanner(scanner_.get(), result.code ? result.code->text : QString());
        break;
    case CodeScanResult::Status::NoCamera:
        // The camera would not start (access refused by the system, or it went away).
        showUnsupported();
        break;
    // Ordinary outcomes while no readable code is in view: nothing is stopped and no message is
    // shown.
    case CodeScanResult::Status::NoCode:
    case CodeScanResult::Status::Unreadable:
        break;
    }
}

// Reached either from setup, with nothing built yet, or from a camera failure, with all the views
// in place; the null checks below cover both cases.
void BarCodeScanVC::showUnsupported() {
    unsupported_ = true;
    stopTimer();
    // The views leave the page at once but are deleted later, so the QPointers stay set until the
    // event loop deletes them and then become null by themselves.
    for (platform::View* built : {static_cast<platform::View*>(previewView_.data()),
                                  static_cast<platform::View*>(mask_.data()),
                                  static_cast<platform::View*>(backImageView_.data()),
                                  static_cast<platform::View*>(tipsLabel_.data()),
                                  static_cast<platform::View*>(lineImageView_.data())}) {
        if (built) {
            built->removeFromSuperview();
            built->deleteLater();
        }
    }
    // release() also empties scanner_, so later layout passes and appearances neither touch the
    // removed views nor start the camera.
    if (scanner_) {
        // Its result handler may be what brought us here: let the scanner go at the next turn.
        scanner_.release()->deleteLater();
    }
    // The pointer owns the dialog until show() has attached it to a superview; a dialog that was
    // not attached is destroyed when this method returns.
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kUnsupportedTitle), QString::fromUtf8(kUnsupportedMessage),
        QVToastButtonItem{QString::fromUtf8(kUnsupportedButton), {}}));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        dialog.release();
    }
}
