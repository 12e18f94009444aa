/*
 * Drives the upload page on two sides. The main thread builds the views, starts the server when
 * the page appears, stops it when the page leaves, and reads the lists from the database; the
 * server's threads call the overrides, which read copies guarded by publishedMutex_. loadFileList
 * fills documents_ or fonts_, and publishFileNames turns them into the names the browser sees. An
 * upload goes from newFileDidUpload to didUpload and a deletion from fileShouldDelete to
 * deleteFile, both as queued calls that normally end by loading the list again. viewDidLoad has to
 * run before viewWillAppear, which writes the address into a label made there.
 */
#include "library/wifi/DocResourceServerVC.h"

#include "library/WifiDocumentDelegate.h"
#include "library/WifiUploadPageMaker.h"
#include "library/wifi/DocUploadProgressView.h"
#include "library/wifi/WifiFileName.h"
#include "library/wifi/WifiHTTPServer.h"
#include "library/wifi/WifiServerAddress.h"

#include "controller/bookshelf/LocalBooksVC.h"

#include "data/Document.h"
#include "data/QVFileManager.h"
#include "data/RXDBManager.h"
#include "data/ReaderFont.h"
#include "ui/ModalPopup.h"
#include "ui/QEBThemeColor.h"
#include "util/NetworkUtil.h"
#include "util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Pasteboard.h"
#include "platform/views/TapGestureRecognizer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtNetwork/QHostInfo>

#include <algorithm>

namespace {

constexpr char kTempFolder[] = "WifiUpload";
constexpr char kLocalDomainSuffix[] = ".local";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QColor grey(int level) {
    return QColor(level, level, level);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QString fontsFolder() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QLatin1String(QVFileManager::kFontsFolder);
}

// The address label: it becomes first responder so that the edit menu asks the page.
class AddressLabel : public platform::Label {
public:
    using platform::Label::Label;
    bool canBecomeFirstResponder() const override { return true; }
};

// Builds the page for either mode and attaches the delegate before handing it out. The page is
// created without a parent, so the caller takes charge of it.
class PageMaker final : public WifiUploadPageMaker {
public:
    platform::ViewController* initWithStartServerIsFont(bool isFont,
                                                        WifiDocumentDelegate* delegate) override {
        auto* page = new DocResourceServerVC(isFont);
        page->setWifiDocDelegate(delegate);
        return page;
    }
};

} // namespace

// The server object exists from here on but is not started; httpServer() and the destructor rely
// on the pointer never being null.
DocResourceServerVC::DocResourceServerVC(bool isFont, QObject* parent)
    : platform::ViewController(parent)
    , isFont_(isFont)
    , httpServer_(std::make_unique<WifiHTTPServer>()) {}

DocResourceServerVC::~DocResourceServerVC() {
    // The server's threads call this page: they end before anything of it goes.
    httpServer_->stop();
    // The observers added in viewDidLoad capture a bare this, so they may not outlive the page.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void DocResourceServerVC::installIntoApp() {
    WifiUploadPageMaker::setShared(std::make_unique<PageMaker>());
}

// When a QObject delegate is destroyed its QPointer turns null while delegateIsObject_ stays true,
// and that pair means "gone". For a delegate that is not a QObject the raw pointer is returned as
// it is, so its owner must clear it here before it dies.
WifiDocumentDelegate* DocResourceServerVC::wifiDocDelegate() const {
    if (delegateIsObject_ && !wifiDocDelegateObject_) {
        return nullptr;
    }
    return wifiDocDelegate_;
}

// The cast finds the QObject side of a delegate that inherits both types. Passing nullptr resets
// all three fields together, which wifiDocDelegate needs in order to tell "none" from "destroyed".
void DocResourceServerVC::setWifiDocDelegate(WifiDocumentDelegate* delegate) {
    wifiDocDelegate_ = delegate;
    wifiDocDelegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = wifiDocDelegateObject_ != nullptr;
}

// Only stores the values; viewWillAppear reads them when it next starts the server, so a server
// already running keeps its settings. An empty address means the current Wi-Fi address is looked
// up at that start.
void DocResourceServerVC::setServerAddress(const QString& address, quint16 port, bool announce) {
    address_ = address;
    port_ = port;
    announce_ = announce;
}

// ---- Setting up ----

void DocResourceServerVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(grey(kBackgroundGrey));
    platform::NavigationController* navigation = navigationController();
    // The callbacks below can be held by other objects for longer than the page lives, so they
    // test this weak pointer first.
    QPointer<DocResourceServerVC> self(this);
    // With fewer than two controllers on the stack there is nothing to go back to, so the page
    // gets a close item; with two or more it gets a back item that pops it.
    if (!navigation || navigation->viewControllers().size() < 2) {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this, [self](auto*, auto*) {
            if (self) {
                self->close();
            }
        });
    } else {
        ModalPopup::setupLeftBackItem(*navigationItem(), this, [navigation](auto*, auto*) {
            navigation->popViewControllerAnimated(true);
        });
    }
    setTitle(text(isFont_ ? kFontTitle : kDocumentTitle));

    auto* status = new platform::Label();
    status->setTextAlignment(platform::TextAlignment::Center);
    status->setFont(platform::systemFont(QEBConstants::labelFontSize()));
    status->setTextColor(grey(kStatusGrey));
    view()->addSubview(status);
    statusLB_ = status;

    auto* frame = new platform::View();
    frame->setBorderWidth(kBorderWidth);
    frame->setCornerRadius(kCornerRadius);
    view()->addSubview(frame);
    urlBgView_ = frame;

    auto* address = new AddressLabel();
    address->setTextAlignment(platform::TextAlignment::Center);
    address->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    address->setUserInteractionEnabled(true);
    auto* tap = new platform::TapGestureRecognizer(address);
    tap->addTarget(this, [self](platform::GestureRecognizer*) {
        if (self) {
            self->onWillCopyText();
        }
    });
    address->addGestureRecognizer(tap);
    frame->addSubview(address);
    urlLbl_ = address;
    // networkChanged reads the theme colour anew each time, so running it again is enough to
    // recolour the page. The three views it touches exist by this point, so the block may run at
    // once or later.
    QEBThemeColor::qeb_updateColorWithBlock<DocResourceServerVC>(
        this, [](DocResourceServerVC* page) { page->networkChanged(); });

    if (!progressView_) {
        auto* banner =
            new DocUploadProgressView(QRectF(0, 0, view()->bounds().width(), kBannerHeight));
        banner->setAutoresizingMask(platform::View::FlexibleWidth);
        banner->setHidden(true);
        view()->addSubview(banner);
        progressView_ = banner;
    }

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The last argument is the owner that the destructor passes to removeObserver; a new observer
    // here needs it too.
    center.addObserver(
        QString::fromLatin1(WifiHTTPServer::kUploadingProgress), nullptr,
        [this](const platform::Notification& n) { onUploadingDocument(n); }, this);
    center.addObserver(
        QString::fromLatin1(WifiHTTPServer::kUploadingFinished), nullptr,
        [this](const platform::Notification& n) { onDidFinishDocument(n); }, this);
    // The shelf deletes a handed-over document a moment later: the list follows at once.
    center.addObserver(
        QString::fromUtf8(LocalBooksVC::kDidDeleteFromBookShelfNotification), nullptr,
        [this](const platform::Notification&) { loadFileList(); }, this);

    // The names are published before the server gets its delegate, so its first question already
    // finds the list filled.
    loadFileList();
    httpServer_->setFileResourceDelegate(this);

    // Passing this as the context makes Qt drop the connection when the page is destroyed.
    connect(&platform::Reachability::shared(), &platform::Reachability::statusChanged, this,
            [this] { networkChanged(); });
    networkChanged();
    placeAddress();
}

// Sets the status text and one colour for both the frame and the address. Testing statusLB_ alone
// covers calls made before viewDidLoad, since the other two views are made in that same method.
void DocResourceServerVC::networkChanged() {
    if (!statusLB_) {
        return;
    }
    const bool wifi = NetworkUtil::IsEnableWIFI();
    const QColor colour = wifi ? QEBConstants::themeMainColor() : grey(kOfflineGrey);
    statusLB_->setText(text(wifi ? kWifiStatus : kNoWifiStatus));
    urlBgView_->setBorderColor(colour);
    urlLbl_->setTextColor(colour);
}

// ---- Appearing and disappearing ----

void DocResourceServerVC::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // The page can appear more than once, for instance after another page was pushed over it; a
    // server still running is left alone.
    if (!isRunning_) {
        WifiHTTPServer::Settings settings;
        settings.address = address_.isEmpty() ? WifiServerAddress::current() : address_;
        settings.port = port_;
        // The font front end is the document front end with a mode of its own.
        if (isFont_) {
            // Font mode passes two roots, its own ahead of the document root; document mode passes
            // the document root alone.
            settings.documentRoots
                << platform::Paths::bundleResource(QLatin1String(kFontDocumentRoot));
        }
        settings.documentRoots << platform::Paths::bundleResource(QLatin1String(kDocumentRoot));
        settings.tempFolder = platform::Paths::temporary() + u'/' + QLatin1String(kTempFolder);
        settings.serviceName = QString::fromLatin1(kServiceName);
        settings.serviceType = QString::fromLatin1(kServiceType);
        settings.announce = announce_;
        const QString host = QHostInfo::localHostName();
        if (!host.isEmpty()) {
            // The sum binds tighter than the stream operator, so a host called "tablet" adds
            // "tablet" and "tablet.local". An empty host name is skipped above because it would
            // add a bare ".local".
            settings.hostNames << host << host + QLatin1String(kLocalDomainSuffix);
        }
        // On failure the label keeps its text and isRunning_ stays false, so the next appearance
        // tries again.
        if (httpServer_->start(settings)) {
            urlLbl_->setText(text(kAddressFormat).arg(settings.address).arg(settings.port));
            isRunning_ = true;
        }
    }
    placeAddress();
}

void DocResourceServerVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    if (isPad()) {
        placeAddress();
    }
    // Keeps the device from going to sleep while the page is up. The setting belongs to the whole
    // application, so viewWillDisappear has to turn it back.
    platform::Application::shared().setIdleTimerDisabled(true);
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void DocResourceServerVC::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    // The flag is cleared only when stop reports true, and viewWillAppear starts a server only
    // when the flag is clear.
    if (httpServer_->stop()) {
        isRunning_ = false;
    }
    platform::Application::shared().setIdleTimerDisabled(false);
}

void DocResourceServerVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

void DocResourceServerVC::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    placeAddress();
}

// Centres the address box near the bottom and puts the status line above it. On a phone view of
// 390 by 844 the box starts at x = (390 - 260) / 2 = 65 and y = 844 - 116 = 728; the status line
// starts at 728 - 20 - 20 = 688 and ends at 708, which leaves a gap of 20.
void DocResourceServerVC::placeAddress() {
    // Layout can be asked for before viewDidLoad has made the views.
    if (!urlBgView_ || !view()) {
        return;
    }
    const QRectF bounds = view()->bounds();
    const qreal width = isPad() ? kPadAddressWidth : kPhoneAddressWidth;
    const qreal top = bounds.height() - kAddressBottomOffset;
    urlBgView_->setFrame(QRectF((bounds.width() - width) / 2, top, width, kAddressHeight));
    // The label is a subview of the box, so its frame starts at zero in the box's own coordinates.
    urlLbl_->setFrame(QRectF(0, 0, width, kAddressHeight));
    statusLB_->setFrame(
        QRectF(0, top - kStatusAboveAddress - kStatusHeight, bounds.width(), kStatusHeight));
}

// Built from the title, so the title must stay the same between viewDidAppear and viewDidDisappear
// for the begin and end entries to match.
QString DocResourceServerVC::pageViewName() const {
    return text(kPageViewFormat).arg(title());
}

// Inside a navigation controller it is the controller that gets dismissed, together with its
// stack; a page shown on its own dismisses itself.
void DocResourceServerVC::close() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(true);
}

// ---- The copy menu ----

void DocResourceServerVC::onWillCopyText() {
    if (!urlLbl_ || !urlLbl_->window()) {
        return;
    }
    // This has to come before the menu is shown, because the menu's questions start at the first
    // responder and reach canPerformAction from there.
    urlLbl_->becomeFirstResponder();
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    menu.setMenuItems({platform::MenuItem{text(kCopyTitle), QString::fromLatin1(kCopyAction)}});
    menu.setTargetRect(urlLbl_->bounds(), urlLbl_);
    menu.setMenuVisible(true, true);
}

// The label shows only address and port, so the scheme is put in front to make the copied text
// something a browser opens directly.
void DocResourceServerVC::copy() {
    if (urlLbl_) {
        platform::Pasteboard::generalPasteboard().setString(text(kCopyFormat).arg(urlLbl_->text()));
    }
}

bool DocResourceServerVC::canPerformAction(const QString& action, QObject*) {
    return action == QLatin1String(kCopyAction);
}

void DocResourceServerVC::performAction(const QString& action, QObject*) {
    if (action == QLatin1String(kCopyAction)) {
        copy();
    }
}

// ---- The file list ----

void DocResourceServerVC::loadFileList() {
    RXDBManager& database = RXDBManager::sharedInstance();
    documents_.clear();
    fonts_.clear();
    if (isFont_) {
        fonts_ = database.allUserUploadedFonts();
    } else {
        documents_ = database.allDocumentsOrderByAddDt();
    }
    publishFileNames();
}

void DocResourceServerVC::publishFileNames() {
    // The names are gathered before the lock is taken, so the server's threads wait only for the
    // filtering and the move.
    std::vector<QString> names;
    if (isFont_) {
        for (const auto& font : fonts_) {
            names.push_back(font->path());
        }
    } else {
        for (const auto& document : documents_) {
            names.push_back(document->filePath());
        }
    }
    const std::lock_guard lock(publishedMutex_);
    // A name the browser deleted stays out of the list while its receiver deletes it; once
    // the name has left the database it needs hiding no longer.
    deletingNames_.removeIf([&names](const QString& name) {
        return std::find(names.begin(), names.end(), name) == names.end();
    });
    // With a, b and c in the database and b being deleted, a and c are published. Once b has left
    // the database the step above forgets it, so a later upload named b is listed again; swapping
    // the two steps would hide every deleted name from the comparison.
    std::erase_if(names, [this](const QString& name) { return deletingNames_.contains(name); });
    publishedNames_ = std::move(names);
}

// Compares with the same string that publishFileNames lists, so a name the browser sends back
// matches exactly. It reads the unlocked list and therefore belongs to the main thread; the
// returned pointer keeps the document alive even if the list is reloaded.
std::shared_ptr<Document> DocResourceServerVC::docWithFileName(const QString& name) const {
    for (const auto& document : documents_) {
        if (document->filePath() == name) {
            return document;
        }
    }
    return nullptr;
}

std::shared_ptr<ReaderFont> DocResourceServerVC::fontWithFileName(const QString& name) const {
    for (const auto& font : fonts_) {
        if (font->path() == name) {
            return font;
        }
    }
    return nullptr;
}

// ---- Upload progress ----

void DocResourceServerVC::onUploadingDocument(const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    const QString name = info.value(QLatin1String(WifiHTTPServer::kFileNameKey)).toString();
    receivedByte_ = info.value(QLatin1String(WifiHTTPServer::kReceivedKey)).toULongLong();
    totalByte_ = info.value(QLatin1String(WifiHTTPServer::kTotalKey)).toULongLong();
    uploadingFileName_ = name;
    {
        // One lock covers all three values, so no server thread sees this update half done.
        const std::lock_guard lock(publishedMutex_);
        publishedUploadingName_ = name;
        publishedReceived_ = receivedByte_;
        publishedTotal_ = totalByte_;
    }
    if (progressView_) {
        // The progress travels as text and is parsed here; text that is not a number gives 0.
        progressView_->showWithFileName(
            name, info.value(QLatin1String(WifiHTTPServer::kProgressKey)).toString().toFloat());
    }
}

// Only fades the banner; the list is reloaded in didUpload, once the file has been handed over.
void DocResourceServerVC::onDidFinishDocument(const platform::Notification&) {
    if (progressView_) {
        progressView_->hide();
    }
}

// ---- The server's questions (server threads) ----

qint64 DocResourceServerVC::numberOfFiles() {
    const std::lock_guard lock(publishedMutex_);
    return qint64(publishedNames_.size());
}

// The count and the name are asked for in separate calls, and the list can shrink between them. If
// the count was 3 and a deletion leaves 2, index 2 gives an empty string instead of reading past
// the end.
QString DocResourceServerVC::fileNameAtIndex(qint64 index) {
    const std::lock_guard lock(publishedMutex_);
    return index >= 0 && index < qint64(publishedNames_.size())
               ? publishedNames_[std::size_t(index)]
               : QString();
}

// Turns a browser's name into a path inside the folder of the current mode, and the size,
// existence and upload steps all go through it. An empty result means the name was refused or
// could not be joined, so callers must test for it. isFont_ is const, so no lock is needed.
QString DocResourceServerVC::filePathForFileName(const QString& name) {
    if (!WifiFileName::isValid(name)) {
        return {};
    }
    return platform::Paths::safeJoin(isFont_ ? fontsFolder() : platform::Paths::documents(), name)
        .value_or(QString());
}

// Gives 0 for a refused name, a missing file or a directory, so 0 does not tell these from an
// empty file.
quint64 DocResourceServerVC::fileSizeForFileName(const QString& name) {
    const QString path = filePathForFileName(name);
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? quint64(info.size()) : 0;
}

bool DocResourceServerVC::canTakeFileName(const QString& name) {
    const QString extension = WifiFileName::extension(name);
    return isFont_ ? QEBConstants::canHandleFont(extension)
                   : QEBConstants::canHandletDocument(extension);
}

// The type counts as well: a file in the folder whose extension the current mode does not take is
// reported as absent.
bool DocResourceServerVC::isfileExist(const QString& name) {
    const QString path = filePathForFileName(name);
    return canTakeFileName(name) && !path.isEmpty() && QFileInfo(path).isFile();
}

// For the file now uploading this is the count from the last progress notification. Any other name
// gets its size on disk here and in totalByteForFileName, so a stored file of 500 bytes reads as
// 500 of 500.
quint64 DocResourceServerVC::receivedByteForFileName(const QString& name) {
    {
        const std::lock_guard lock(publishedMutex_);
        if (name == publishedUploadingName_) {
            return publishedReceived_;
        }
    }
    // The inner block has released the lock by now, so the disk is not read while other threads
    // wait.
    return fileSizeForFileName(name);
}

quint64 DocResourceServerVC::totalByteForFileName(const QString& name) {
    {
        const std::lock_guard lock(publishedMutex_);
        if (name == publishedUploadingName_) {
            return publishedTotal_;
        }
    }
    return fileSizeForFileName(name);
}

QString DocResourceServerVC::uploadingFileName() {
    const std::lock_guard lock(publishedMutex_);
    return publishedUploadingName_;
}

// Changes only the published copy; uploadingFileName_ belongs to the main thread and is written by
// onUploadingDocument.
void DocResourceServerVC::setUploadingFileName(const QString& name) {
    const std::lock_guard lock(publishedMutex_);
    publishedUploadingName_ = name;
}

void DocResourceServerVC::newFileDidUpload(const QString& name, const QString& path) {
    // The strings are captured by value because the caller's references may be gone when the
    // queued call runs. The file at path must still be there at that time. Qt discards the call if
    // the page is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, name, path] { didUpload(name, path); }, Qt::QueuedConnection);
}

void DocResourceServerVC::fileShouldDelete(const QString& name) {
    {
        // The browser reloads its list as soon as the deletion is answered.
        const std::lock_guard lock(publishedMutex_);
        // The name is still in the database, so a reload before deleteFile runs would list it
        // again; deletingNames_ prevents that. A name that was not listed is not remembered.
        if (std::erase(publishedNames_, name) > 0) {
            deletingNames_.insert(name);
        }
    }
    QMetaObject::invokeMethod(
        this, [this, name] { deleteFile(name); }, Qt::QueuedConnection);
}

// ---- Hand-over and deletion (main thread) ----

void DocResourceServerVC::didUpload(const QString& name, const QString& path) {
    if (name.isEmpty() || path.isEmpty()) {
        return;
    }
    WifiDocumentDelegate* delegate = wifiDocDelegate();
    if (isFont_) {
        if (delegate) {
            // The file is removed below if it still exists, so the receiver must have moved or
            // copied it before this call returns.
            delegate->didAddFont(path, name);
        }
    } else {
        const QString target = filePathForFileName(name);
        platform::Paths::ensureDirectory(platform::Paths::documents());
        // A name already in Documents is not overwritten.
        if (!target.isEmpty() && QFile::rename(path, target)) {
            // The file is in its final place before the database learns of it. Only a positive id
            // counts as added, and the shelf entry is made even when there is no delegate to tell.
            const qint64 documentId =
                RXDBManager::sharedInstance().addDocumentToShelf(QUrl::fromLocalFile(target));
            if (documentId > 0 && delegate) {
                delegate->didAddDocument(documentId);
            }
        }
    }
    // Whatever was not taken leaves no file behind.
    if (QFileInfo::exists(path)) {
        QFile::remove(path);
    }
    loadFileList();
    if (progressView_) {
        progressView_->hide();
    }
}

// Leaves the deletion itself to the delegate. With no delegate, or a name missing from the current
// list, nothing is handed over and the name is released from hiding.
void DocResourceServerVC::deleteFile(const QString& name) {
    bool handedOver = false;
    if (WifiDocumentDelegate* delegate = wifiDocDelegate()) {
        if (isFont_) {
            if (const auto font = fontWithFileName(name)) {
                delegate->willDeleteFont(*font);
                handedOver = true;
            }
        } else if (const auto document = docWithFileName(name)) {
            // The local shared pointer keeps the document alive through the call, even if the
            // delegate's work leads to loadFileList and empties documents_.
            delegate->willDeleteDocument(*document);
            handedOver = true;
        }
    }
    if (!handedOver) {
        // Nobody deletes it: the name is listed again.
        const std::lock_guard lock(publishedMutex_);
        deletingNames_.remove(name);
    }
    // A handed-over name that is still in the database stays hidden by this reload; the reload
    // after the shelf's deletion notice then forgets it.
    loadFileList();
}
