#pragma once
// The barcode search: the camera's picture under a dimmed overlay with a clear scan window, a
// frame and a line sweeping the window up and down; the first EAN-13 or QR code read inside the
// window takes the page back to the store search, which gets the code through the search
// notification ("isScan" set) and searches it. Without a camera, or without access to it, the
// page shows only the "not supported" dialog. Portrait only; main thread.

#include "platform/components/CodeScanner.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>

namespace platform {
class Timer;
} // namespace platform

class BarCodeScanVC : public platform::ViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "条形码";
    static constexpr char kUnsupportedTitle[] = "不支持此设备";
    static constexpr char kUnsupportedMessage[] = "此设备不支持识别条形码/二维码";
    static constexpr char kUnsupportedButton[] = "确定";
    static constexpr char kTips[] = "将条形码放入框内，即可自动扫描";
    static constexpr char kTipsFont[] = "Helvetica-Bold";
    static constexpr char kFrameImage[] = "Barcode_Frame";
    static constexpr char kLineImage[] = "Barcode_Line";
    static constexpr char kPageName[] = "书城_搜索_扫码_iOS";
    // What the store search observes, and its keys.
    static constexpr char kSearchKeywordNotification[] =
        "RXWillOpenBookStoreSearchUseKeyWordNotification_";
    static constexpr char kKeywordKey[] = "keyword";
    static constexpr char kIsScanKey[] = "isScan";

    static constexpr qreal kPadMargin = 64;
    static constexpr qreal kPhoneMargin = 32;
    static constexpr qreal kPadTop = 144;
    static constexpr qreal kPhoneTop = 112;
    static constexpr qreal kWindowAspect = 0.75;
    static constexpr qreal kTipsInset = 30;
    static constexpr qreal kTipsHeight = 120;
    static constexpr qreal kTipsFontSize = 14;
    static constexpr int kTipsGrey = 252;
    static constexpr int kBackgroundGrey = 252;
    static constexpr qreal kMaskOpacity = 0.5;
    // The line moves this far each tick, and is this high once it sweeps.
    static constexpr qreal kLineStep = 4;
    static constexpr qreal kLineHeight = 4;
    static constexpr qreal kFirstLineHeight = 2;
    static constexpr qint64 kLineIntervalMs = 20;

    explicit BarCodeScanVC(QObject* parent = nullptr);
    ~BarCodeScanVC() override;

    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

    void setupScanner();
    void setupTopBar();
    // One tick of the scan line.
    void lineAnimation();
    void stopTimer();
    void onBackBtnPressed();
    // The reader read `text`.
    void qrcodeScanner(platform::CodeScanner* scanner, const QString& text);

    // ---- What the page shows (tests, the screenshot tool) ----
    // The scan window in view coordinates; empty before the first layout.
    QRectF scanRect() const { return scanRect_; }
    bool upToDown() const { return upToDown_; }
    int num() const { return num_; }
    platform::CodeScanner* scanner() const { return scanner_.get(); }
    platform::ImageView* previewView() const { return previewView_; }
    platform::ShapeLayer* mask() const { return mask_; }
    platform::ImageView* backImageView() const { return backImageView_; }
    platform::ImageView* lineImageView() const { return lineImageView_; }
    platform::Label* tipsLabel() const { return tipsLabel_; }
    bool isTimerRunning() const;
    // Whether the page found no camera to use and shows the dialog alone.
    bool isUnsupported() const { return unsupported_; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The dialog, after dropping whatever the scanner had built.
    void showUnsupported();
    void startScanning();
    void onScanResult(const platform::CodeScanResult& result);

    bool upToDown_ = true;
    int num_ = 0;
    QPointer<platform::Label> tipsLabel_;
    QPointer<platform::ShapeLayer> mask_;
    std::unique_ptr<platform::CodeScanner> scanner_;
    QPointer<platform::ImageView> previewView_;
    QPointer<platform::ImageView> backImageView_;
    QPointer<platform::ImageView> lineImageView_;
    std::shared_ptr<platform::Timer> timer_;
    QRectF scanRect_;
    bool unsupported_ = false;
};
