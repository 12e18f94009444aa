#pragma once
// The panel that offers to download the font packages a PDF document needs: it rises from the
// bottom of the window over a dimmed screen, downloads the packages as one batch with a
// progress bar, lets the user retry the ones that failed (unpacking at once those that
// arrived), unpacks the last of them into the fonts folder and then tells its delegate, which
// opens the document; or the user cancels. Once closed the panel lets itself go.
// Main thread only; the unpacking at the end runs on a background queue.

#include "download/FontDownloadDelegate.h"
#include "download/FontDownloadViewControllerDelegate.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

class FontDownload;
class FontDownloadPanelFactory;

namespace platform {
class Button;
class Label;
class ProgressView;
class View;
} // namespace platform

class FontDownloadViewController : public platform::ViewController, public FontDownloadDelegate {
    Q_OBJECT

public:
    static constexpr char kPromptText[] = "为了更好的阅读体验，需要下载字体。";
    static constexpr char kDownloadTitle[] = "下载";
    static constexpr char kRetryTitle[] = "重试";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kNoNetworkMessage[] = "您的网络未连接，请连通网络后再试。";
    static constexpr char kNoWifiQuestion[] = "您的Wi-Fi未连接，是否继续下载？";
    static constexpr char kNoWifiNo[] = "否";
    static constexpr char kNoWifiYes[] = "是";
    static constexpr char kFailedText[] = "下载失败，请重试!";
    static constexpr char kUnpackingText[] = "正在解压字体，请稍候...";
    static constexpr char kPercentFormat[] = "%0.2f%%";
    static constexpr char kBytesFormat[] = "%0.2fKB/%0.2fKB";
    static constexpr char kFirstPercentText[] = "0%";

    static constexpr qreal kPanelWidth = 300;
    static constexpr qreal kPanelHeight = 200;
    static constexpr qreal kCardHeight = 145;
    static constexpr qreal kBottomMargin = 10;
    static constexpr qreal kDimmingAlpha = 0.6;
    static constexpr double kSlideSeconds = 0.35;

    explicit FontDownloadViewController(const QStringList& fonts, QObject* parent = nullptr);
    ~FontDownloadViewController() override;

    // The factory the PDF reader asks for this panel.
    static std::unique_ptr<FontDownloadPanelFactory> panelFactory();

    // Adds the panel over the app's window and slides it up; false when there is no window.
    bool showDownloadView();
    // Slides the panel down, removes it and lets it go.
    void closeDownloadView();
    // One attempt with `fonts`: a new batch in place of the last.
    void startFontDownload(const QStringList& fonts);
    // Unpacks into the fonts folder the downloaded packages of `fonts` and deletes them; a
    // missing package is skipped, one that does not unpack is deleted all the same. Safe from
    // any thread.
    static void updateFontWithFonts(const QStringList& fonts);
    // Unpacks the zip archive into `folder`, adding to what it holds; false when the archive is
    // refused (an entry leaving the folder among others), and then nothing was added.
    static bool unzipFontFromFile(const QString& archivePath, const QString& folder);
    static void createFontsDictionary();
    // The folder fonts are unpacked into ("fonts" in the storage root).
    static QString fontsDirectory();

    void downloadBtnClicked(platform::Button* button);
    void cancelBtnClicked();

    FontDownloadViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(FontDownloadViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    // The current batch's callbacks.
    void fontDownloadFinish(FontDownload* fontDownload, const QStringList& succeeedFonts,
                            const QStringList& failedFonts) override;
    void fontDownloadSizeBy(FontDownload* fontDownload, qint64 size) override;
    void fontDownloadReceiveBytes(FontDownload* fontDownload, qint64 bytes) override;

    // State, for those who look at the panel.
    const QStringList& fonts() const { return fonts_; }
    FontDownload* fontDownload() const { return fontDownload_.get(); }
    bool isUnpacking() const { return unpacking_; }
    qint64 fontSize() const { return fontSize_; }
    qint64 fontProgress() const { return fontProgress_; }
    platform::View* contentView() const;
    platform::Label* byteLabel() const;
    platform::Label* percentLabel() const;
    platform::ProgressView* progressView() const;
    platform::Button* downloadButton() const;
    platform::Button* cancelButton() const;

private:
    void buildViews();
    platform::View* buildCard();
    // The content's frame inside a view of `bounds`: below its bottom edge, or risen.
    static QRectF contentFrame(const QRectF& bounds, bool shown);

    platform::WeakDelegate<FontDownloadViewControllerDelegate> delegate_;
    QStringList fonts_;
    std::unique_ptr<FontDownload> fontDownload_;
    QPointer<platform::View> contentView_;
    QPointer<platform::Label> byteLabel_;
    QPointer<platform::Label> percentLabel_;
    QPointer<platform::ProgressView> progressView_;
    QPointer<platform::Button> downloadButton_;
    QPointer<platform::Button> cancelButton_;
    bool unpacking_ = false;
    bool closed_ = false;
    qint64 fontSize_ = 0;
    qint64 fontProgress_ = 0;
};
