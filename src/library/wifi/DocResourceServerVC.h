#pragma once
// The Wi-Fi upload page: while it is on screen the device serves a web page on the local
// network where a browser on another computer lists, downloads, uploads and deletes the app's
// documents (document mode) or the user's fonts (font mode). Shows the address to type, a
// banner with the progress of an upload, and hands what arrives to the app.
// Main thread, except the WebFileResourceDelegate operations, which the server's threads call:
// they answer from the file list the page publishes under a mutex, and post the hand-over and
// the deletion to the main thread without waiting.

#include "library/wifi/DocUploadProgressView.h"
#include "library/wifi/WebFileResourceDelegate.h"

#include "platform/views/Button.h" // MenuController.h needs it whole
#include "platform/views/MenuController.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Label;
class View;
struct Notification;
} // namespace platform

class Document;

class ReaderFont;
class WifiDocumentDelegate;
class WifiHTTPServer;

class DocResourceServerVC : public platform::ViewController,
                            public WebFileResourceDelegate,
                            public platform::MenuResponder {
    Q_OBJECT

public:
    static constexpr char kFontTitle[] = "上传字体";
    static constexpr char kDocumentTitle[] = "上传 EPUB 或 PDF";
    static constexpr char kWifiStatus[] = "在另一设备的网页浏览器中输入";
    static constexpr char kNoWifiStatus[] = "暂时无法上传";
    static constexpr char kAddressFormat[] = "%1:%2";
    static constexpr char kCopyFormat[] = "http://%1";
    static constexpr char kPageViewFormat[] = "书架_%1_iOS";
    static constexpr char kServiceType[] = "_http._tcp";
    static constexpr char kServiceName[] = "VIZareRezAraduzed";
    static constexpr char kDocumentRoot[] = "docroot";
    static constexpr char kFontDocumentRoot[] = "docroot_font";
    static constexpr char kCopyAction[] = "copy:";
    static constexpr char kCopyTitle[] = "拷贝";
    static constexpr quint16 kPort = 13579;

    static constexpr int kBackgroundGrey = 252;
    static constexpr int kStatusGrey = 165;
    static constexpr int kOfflineGrey = 191;
    static constexpr qreal kBorderWidth = 1;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kBannerHeight = 30;
    static constexpr qreal kAddressBottomOffset = 116;
    static constexpr qreal kStatusAboveAddress = 20;
    static constexpr qreal kAddressHeight = 44;
    static constexpr qreal kStatusHeight = 20;
    static constexpr qreal kPhoneAddressWidth = 260;
    static constexpr qreal kPadAddressWidth = 360;

    // Document mode (`initWithStartServer`) or font mode (`initWithStartServerIsFont`).
    explicit DocResourceServerVC(bool isFont = false, QObject* parent = nullptr);
    ~DocResourceServerVC() override;

    // Makes the shelf's and the reader settings' openers make this page from now on.
    static void installIntoApp();

    bool isFont() const { return isFont_; }
    bool isRunning() const { return isRunning_; }
    WifiDocumentDelegate* wifiDocDelegate() const;
    // Held weakly: a delegate that is a QObject is forgotten when it is destroyed.
    void setWifiDocDelegate(WifiDocumentDelegate* delegate);

    // Serve on this address and port instead of the Wi-Fi address and 13579, and whether to
    // announce the service on the network (tests serve on loopback, unannounced).
    void setServerAddress(const QString& address, quint16 port, bool announce);

    void close();
    void loadFileList();
    void networkChanged();
    void onWillCopyText();
    void copy();

    // The list entry of a name, or nullptr.
    std::shared_ptr<Document> docWithFileName(const QString& name) const;
    std::shared_ptr<ReaderFont> fontWithFileName(const QString& name) const;

    platform::Label* urlLbl() const { return urlLbl_; }
    platform::View* urlBgView() const { return urlBgView_; }
    platform::Label* statusLB() const { return statusLB_; }
    DocUploadProgressView* progressView() const { return progressView_; }
    WifiHTTPServer& httpServer() const { return *httpServer_; }
    quint64 receivedByte() const { return receivedByte_; }
    quint64 totalByte() const { return totalByte_; }

    // WebFileResourceDelegate, called on the server's threads.
    qint64 numberOfFiles() override;
    QString fileNameAtIndex(qint64 index) override;
    QString filePathForFileName(const QString& name) override;
    quint64 fileSizeForFileName(const QString& name) override;
    bool isfileExist(const QString& name) override;
    void newFileDidUpload(const QString& name, const QString& path) override;
    void fileShouldDelete(const QString& name) override;
    quint64 receivedByteForFileName(const QString& name) override;
    quint64 totalByteForFileName(const QString& name) override;
    QString uploadingFileName() override;
    void setUploadingFileName(const QString& name) override;
    bool canTakeFileName(const QString& name) override;

    // MenuResponder: the address's menu offers Copy only.
    bool canPerformAction(const QString& action, QObject* sender) override;
    void performAction(const QString& action, QObject* sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void onUploadingDocument(const platform::Notification& notification);
    void onDidFinishDocument(const platform::Notification& notification);
    void didUpload(const QString& name, const QString& path);
    void deleteFile(const QString& name);
    void placeAddress();
    void publishFileNames();
    QString pageViewName() const;

    const bool isFont_;
    bool isRunning_ = false;
    QString uploadingFileName_;
    WifiDocumentDelegate* wifiDocDelegate_ = nullptr;
    QPointer<QObject> wifiDocDelegateObject_;
    bool delegateIsObject_ = false;
    QPointer<platform::Label> urlLbl_;
    QPointer<platform::View> urlBgView_;
    QPointer<platform::Label> statusLB_;
    QPointer<DocUploadProgressView> progressView_;
    std::vector<std::shared_ptr<Document>> documents_;
    std::vector<std::shared_ptr<ReaderFont>> fonts_;
    std::unique_ptr<WifiHTTPServer> httpServer_;
    quint64 receivedByte_ = 0;
    quint64 totalByte_ = 0;
    QString address_;
    quint16 port_ = kPort;
    bool announce_ = true;

    // What the server's threads read.
    mutable std::mutex publishedMutex_;
    std::vector<QString> publishedNames_;
    QSet<QString> deletingNames_; // deleted from the browser, not yet gone from the database
    QString publishedUploadingName_;
    quint64 publishedReceived_ = 0;
    quint64 publishedTotal_ = 0;
};
