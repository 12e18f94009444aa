/*
 * Runs the page shown at the end of a book: a header with reading time, note count and buttons,
 * plus sharing and reviews. Numbers from the local database are shown first, then replaced by the
 * server's, which are asked for again after each sync or a new rating. These replies also bring
 * the rating and comment that the share texts use. Blocks that may outlive the page hold it
 * weakly, while notification observers hold it directly and are removed in the destructor. Sharing
 * offers the same destinations on phone and tablet through different panels.
 */
#include "src/reader-tools/ReadBookEndVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTab.h"
#include "src/app/NKNavigationController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/share/ShareSynDao.h"
#include "src/share/StoreMobileSite.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"
#include "src/ui/Resizable.h"
#include "src/ui/UIMenuBarItem.h"
#include "src/util/DateUtil.h"
#include "src/util/NetworkUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <cmath>

namespace {

const QColor kTableBackground(242, 242, 242);
const QColor kMenuBarBackground(252, 252, 252);
constexpr qreal kMenuBarHeight = 200;
constexpr qint64 kToastSeconds = 2;
constexpr double kWXThumbQuality = 0.8;
constexpr qint64 kPadShareDelayMs = 250;
constexpr qint64 kPadCommunityShareDelayMs = 500;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The number under `key` when the reply has one.
std::optional<qint64> integerOf(const QVariantMap& reply, const char* key) {
    // Tells a missing or null value from a real zero: a zero in the reply replaces the number on
    // show, a missing key leaves it alone.
    const QVariant value = reply.value(QLatin1String(key));
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return ServerReply::intValue(value);
}

} // namespace

// The book must not be null, as it is read here and throughout the page.
ReadBookEndVC::ReadBookEndVC(std::shared_ptr<BookModel> ebook, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , ebook_(std::move(ebook)) {
    const std::shared_ptr<Document>& document = ebook_->doc();
    // Decided once, at creation. Server data needs a logged-in user, and for a document also a
    // server id: a document whose id is 0 shows local numbers only. Logging in while the page is
    // open does not change this.
    showRemoteReadingData_ = !userPin().isEmpty() && (!document || document->serverID() > 0);
}

// The observers' lambdas hold a bare pointer to the page, so they must be gone before it is. The
// menu bar may outlive the page for a moment and must not call it back either.
ReadBookEndVC::~ReadBookEndVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (request()) {
        request()->cancel();
    }
    if (bottomMenuBar_) {
        bottomMenuBar_->setDelegate(nullptr);
    }
}

// On a tablet the page slides in from the right over the reader; on a phone it is presented inside
// a navigation controller of its own.
void ReadBookEndVC::presentOver(platform::ViewController& reader, ReadBookEndVC* page,
                                std::function<void()> shown) {
    page->setParent(nullptr);
    if (isPad()) {
        RXRightSlide::revealSlideVC(reader, page, std::move(shown));
        return;
    }
    auto* navigation = new NKNavigationController(page);
    // A refused presentation leaves the new navigation controller with no one to hold it, so it is
    // deleted here.
    if (!reader.presentViewController(navigation, true, std::move(shown))) {
        delete navigation;
    }
}

// Guards against showing the page twice. A tablet asks whether the slide already holds an end page
// and does not look at the page passed in; a phone needs a page that is not null.
bool ReadBookEndVC::canPresentOver(platform::ViewController& reader, const ReadBookEndVC* page) {
    if (isPad()) {
        return !qobject_cast<ReadBookEndVC*>(RXRightSlide::currentRevealVC(reader));
    }
    // On a phone the navigation controller around the page is what gets presented, so its
    // transitions count as well as the page's own.
    const platform::ViewController* shown = page->navigationController();
    return !reader.presentedViewController() && !page->isBeingPresented() &&
           !page->isBeingDismissed() &&
           !(shown && (shown->isBeingPresented() || shown->isBeingDismissed()));
}

// Made on the first share and kept, so later shares go through the same DAO and delegate.
ShareSynDao& ReadBookEndVC::shareSynDao() {
    if (!shareSynDao_) {
        shareSynDao_ = std::make_shared<ShareSynDao>();
        shareSynDao_->setDelegate(this);
    }
    return *shareSynDao_;
}

QString ReadBookEndVC::userPin() {
    return UserPinProvider::current();
}

// ---- Set-up and appearance ----

void ReadBookEndVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
    tableView()->setBackgroundColor(kTableBackground);
    setupTopBar();
    // The header must exist before the local numbers are loaded, because refreshReadingDataView
    // does nothing without it.
    setupReadEndHeaderView();
    // The observer is in place before the sync below starts, so its notification cannot be missed.
    // The flag makes the reaction happen once.
    observingNoteSync_ = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        text(ShellManagers::kDidSyncEbookNotesNotification), nullptr,
        [this](const platform::Notification& notification) { didSyncNotes(notification); }, this);
    loadLocalReadingData();
    // Offline, or without server data, the page stays with the local numbers. Otherwise the server
    // is asked right away and again when each sync reports back, as the syncs may change the
    // totals.
    if (showRemoteReadingData_ && NetworkUtil::IsEnableNetwork()) {
        ShellManagers& managers = ShellManagers::shared();
        managers.syncEbookNotes(*ebook_, false);
        if (managers.syncStatistic()) {
            observeReadStatistic();
        }
        updateReadingData();
    }
    fetchBookRelatedDatas();
}

void ReadBookEndVC::setupTopBar() {
    if (isPad()) {
        RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
        return;
    }
    auto* back = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { ontapBack(); }, text(kBackTitle),
        QString());
    navigationItem()->setLeftBarButtonItem(back);
}

void ReadBookEndVC::setupReadEndHeaderView() {
    // Created with no height, because that depends on how many buttons the branches below add.
    auto* header = new ReadEndHeaderView(QRectF(0, 0, view()->bounds().width(), 0));
    header->setAutoresizingMask(platform::View::FlexibleWidth);
    readEndHeaderView_ = header;
    qint64 buttons = 0;
    if (ebook_->doc()) {
        setTitle(text(kDocumentTitle));
        header->readEndPrompt()->setText(text(kReadEndPrompt));
    } else {
        setTitle(text(kStoreTitle));
        const bool trial = ebook_->bookSource() == BookModel::SourceTrial;
        header->readEndPrompt()->setText(text(trial ? kTrialEndPrompt : kReadEndPrompt));
        if (trial) {
            platform::Button* buy = header->buyBookBtn();
            buy->setTitle(text(kBuyBookTitle), platform::Control::StateNormal);
            setReadEndbuttonType(*buy, 0);
            buy->addTarget(this, &ReadBookEndVC::onTapBuyBookBtn, platform::Control::TouchUpInside);
            ++buttons;
        }
        platform::Button* share = header->shareBookBtn();
        share->setTitle(text(kShareBookTitle), platform::Control::StateNormal);
        // The first button in the header gets type 0. In a trial that is the buy button and
        // sharing takes type 1; otherwise sharing stands alone with type 0.
        setReadEndbuttonType(*share, trial ? 1 : 0);
        share->addTarget(this, &ReadBookEndVC::onTapShareBtn, platform::Control::TouchUpInside);
        ++buttons;
    }
    QRectF frame = header->frame();
    // The count is 0 for a document, 1 for a full store book and 2 for a trial. The frame is set
    // before the header goes to the table, which takes the header's height from it.
    frame.setHeight(ReadEndHeaderView::heightWithBtnCount(buttons));
    header->setFrame(frame);
    tableView()->setTableHeaderView(header);
}

void ReadBookEndVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    platform::Application& application = platform::Application::shared();
    // Coming back from a page pushed over it, the bar is the one the page showed: what it was
    // before the page opened is already remembered.
    if (!coveredByPush_) {
        wasStatusBarHidden_ = application.isStatusBarHidden();
    }
    coveredByPush_ = false;
    // The bar is shown while the page is up, and viewWillDisappear puts the remembered state back.
    if (application.isStatusBarHidden()) {
        application.setStatusBarHidden(false, platform::Application::StatusBarAnimation::Slide);
    }
}

void ReadBookEndVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    // Only when the page itself goes; a page pushed over it leaves the bar as it is.
    platform::NavigationController* navigation = navigationController();
    // A push makes another page the top one before this is called. Example: the reader hid the
    // bar, so true is remembered; opening a book's detail sets coveredByPush_, returning keeps the
    // true, and closing the page hides the bar again.
    if (navigation && navigation->topViewController() != this) {
        coveredByPush_ = true;
        return;
    }
    platform::Application::shared().setStatusBarHidden(
        wasStatusBarHidden_, platform::Application::StatusBarAnimation::Slide);
}

void ReadBookEndVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void ReadBookEndVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- The reader's data ----

void ReadBookEndVC::loadLocalReadingData() {
    // Takes both totals from the database for this book and user. They overwrite whatever is held,
    // including numbers from an earlier reply.
    RXDBManager& database = RXDBManager::sharedInstance();
    const QString pin = userPin();
    totalReadSecond_ = database.timeIntervalWithEbookID(ebook_->ebookIDForDB(), pin);
    noteCount_ = database.allLocalNotesCountWithEbookID(ebook_->ebookIDForDB(), pin);
    refreshReadingDataView();
}

// Asks for reading time, note count, rating and comment in one request. It can be called
// repeatedly: a newer call cancels the one under way, so only one request is held at a time.
void ReadBookEndVC::updateReadingData() {
    if (!UserPinProvider::loggedIn() || !showRemoteReadingData_) {
        return;
    }
    cancelCurrentRequest();
    auto request = RXRequest::initWithMethod(RXRequest::GET, text(kReadingDataResource));
    const std::shared_ptr<Document>& document = ebook_->doc();
    // A document is looked up by its server id, a store book by its book id; exactly one of the
    // two keys is sent.
    if (document) {
        request->setParameters({{QStringLiteral("document_id"), document->serverID()}});
    } else {
        request->setParameters({{QStringLiteral("book_id"), ebook_->bookID()}});
    }
    QPointer<ReadBookEndVC> weak(this);
    // The request keeps its own blocks, so a strong pointer in the fail block would make it hold
    // itself and never be freed.
    std::weak_ptr<RXRequest> sent = request;
    // A failure counts only if its request is still the current one. A cancelled request that
    // reports late must not clear its successor.
    request->setFailBlock([weak, sent](const QString&, qint64 code) {
        if (!weak || weak->request() != sent.lock()) {
            return;
        }
        // A connection failure falls back to the local numbers, while any other failure keeps what
        // is on show and just drops the request.
        if (code == RXRequest::kConnectionFailureCode) {
            weak->onReadingDataTransportFailure();
            return;
        }
        weak->setRequest(nullptr);
    });
    request->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->setRequest(nullptr);
        weak->applyReadingData(platform::Json::parseObject(reply.toUtf8()).value);
    });
    setRequest(request);
    request->start();
}

// Merges a reply into the page's values. An empty map changes none of them, so it ends in a plain
// redraw of the same numbers.
void ReadBookEndVC::applyReadingData(const QVariantMap& reply) {
    const QVariant documentInfo = reply.value(QStringLiteral("document"));
    // The server may know which store book a document belongs to. A zero means it does not, and
    // the document then keeps its present book id.
    if (ebook_->doc() && documentInfo.typeId() == QMetaType::QVariantMap) {
        const qint64 bookID =
            ServerReply::intValue(documentInfo.toMap().value(QStringLiteral("book_id")));
        if (bookID != 0) {
            ebook_->doc()->setBookID(bookID);
        }
    }
    // A key the reply lacks keeps the number already shown.
    if (const auto seconds = integerOf(reply, "total_time_in_seconds")) {
        totalReadSecond_ = *seconds;
    }
    if (const auto notes = integerOf(reply, "notes_count")) {
        noteCount_ = *notes;
    }
    const QVariant rating = reply.value(QStringLiteral("rating"));
    if (rating.isValid() && !rating.isNull()) {
        mineRating_ = rating.toFloat();
    }
    const QVariant comment = reply.value(QStringLiteral("book_comment"));
    if (comment.typeId() == QMetaType::QVariantMap) {
        bookComment_ = comment.toMap().value(QStringLiteral("content")).toString();
    }
    refreshReadingDataView();
}

void ReadBookEndVC::refreshReadingDataView() {
    if (!readEndHeaderView_) {
        return;
    }
    // Both values go into one arg call, which fills the places in a single pass; chained calls
    // could mistake a percent sign in the first value for a place.
    readEndHeaderView_->readingDataSummary()->setText(
        text(kSummaryFormat)
            .arg(DateUtil::covertSecondToChinese(double(totalReadSecond_)),
                 QString::number(noteCount_)));
    readEndHeaderView_->setNeedsLayout();
}

// Safe to call twice: the flag keeps a second set of observers from being added.
void ReadBookEndVC::observeReadStatistic() {
    if (observingReadStatistic_) {
        return;
    }
    observingReadStatistic_ = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Success and failure lead to the same handler, since the server's numbers are worth asking
    // for either way. Whichever comes first removes both observers.
    for (const char* name : {ShellManagers::kReadStatisticDidSyncNotification,
                             ShellManagers::kReadStatisticFailedNotification}) {
        center.addObserver(
            text(name), nullptr,
            [this](const platform::Notification&) { onDidSyncReadStatsticData(); }, this);
    }
}

void ReadBookEndVC::removeReadingDataObserver() {
    if (!observingReadStatistic_) {
        return;
    }
    observingReadStatistic_ = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, text(ShellManagers::kReadStatisticDidSyncNotification));
    center.removeObserver(this, text(ShellManagers::kReadStatisticFailedNotification));
}

// Reacts to the first note sync only. The observer is removed before the new request starts, so
// later syncs do not reload the page.
void ReadBookEndVC::didSyncNotes(const platform::Notification& notification) {
    if (!observingNoteSync_) {
        return;
    }
    observingNoteSync_ = false;
    platform::NotificationCenter::defaultCenter().removeObserver(
        this, text(ShellManagers::kDidSyncEbookNotesNotification));
    updateReadingData();
}

void ReadBookEndVC::onDidSyncReadStatsticData() {
    if (!observingReadStatistic_) {
        return;
    }
    removeReadingDataObserver();
    updateReadingData();
}

// Reached from the request's fail block and from onDidNetworkErr. The statistic observers go as
// well, so a sync that ends later does not start another request; the rating and comment already
// received are kept.
void ReadBookEndVC::onReadingDataTransportFailure() {
    if (platform::ProgressHud::isVisible()) {
        platform::ProgressHud::dismiss();
    }
    removeReadingDataObserver();
    loadLocalReadingData();
    setRequest(nullptr);
}

QString ReadBookEndVC::mineRatingString() const {
    if (mineRating_ <= 0) {
        return text(kEmptyStar).repeated(kStarCount);
    }
    // Part stars are rounded up: 3.2 gives four full stars, with empty ones filling the rest up to
    // kStarCount. A rating of zero or less means none was given and is drawn as all empty.
    const int full = std::max(1, int(std::ceil(mineRating_)));
    return text(kFullStar).repeated(full) +
           text(kEmptyStar).repeated(std::max(0, kStarCount - full));
}

// Without a store id there is no page to point to, so the link leads to the store's home page.
// Otherwise the kind of book picks between the e-book and the product page.
QString ReadBookEndVC::getShareLink() const {
    const qint64 bookID = ebook_->bookID();
    if (bookID <= 0) {
        return StoreMobileSite::home();
    }
    return ebook_->isEBook() ? StoreMobileSite::ebookPage(bookID)
                             : StoreMobileSite::productPage(bookID);
}

// When no one is logged in, it shows a message, posts the login notification and returns false.
// The caller drops its action; it is not resumed after a login.
bool ReadBookEndVC::checkAuthValid() {
    if (UserPinProvider::loggedIn()) {
        return true;
    }
    RXExtention::showErrorWithStatusDuration(platform::localizedString(text(kNeedLoginText)),
                                             kToastSeconds);
    platform::NotificationCenter::defaultCenter().post(text(QVMsgUserNeedLogin));
    return false;
}

// Looks in the cover cache and calls the completion before returning, so nothing is downloaded
// here. The completion has to cope with a null image.
void ReadBookEndVC::loadBookCover(const std::shared_ptr<BookModel>& book,
                                  CoverCompletion completion) const {
    QString key;
    if (const std::shared_ptr<Document>& document = book->doc()) {
        const QUrl cover = document->coverURL();
        // The cache key depends on where the cover lies: a local file goes by its path, a remote
        // one by its fully encoded address.
        key = cover.isLocalFile() ? cover.toLocalFile() : cover.toString(QUrl::FullyEncoded);
    } else {
        key = book->coverURL();
    }
    completion(ShellManagers::shared().cachedBookCover(key));
}

// ---- Actions ----

void ReadBookEndVC::ontapBack() {
    dismissViewControllerAnimated(true);
}

// Buying is not done here: the button opens the book's detail page in the store.
void ReadBookEndVC::onTapBuyBookBtn() {
    openBookDetailInfoPage(ebook_);
}

void ReadBookEndVC::onTapBookReviewBtn() {
    const qint64 userID = UserPinProvider::userID();
    // The journey names the book when it has a store id and the document otherwise. A document
    // with book id 0 and server id 57 is written with 57 and the user's id; with neither, 0 is
    // used.
    const QString journey = ebook_->bookID() >= 1
                                ? text(kBookJourneyFormat).arg(ebook_->bookID()).arg(userID)
                                : text(kDocumentJourneyFormat)
                                      .arg(ebook_->doc() ? ebook_->doc()->serverID() : 0)
                                      .arg(userID);
    std::unique_ptr<platform::ViewController> composer =
        ScreenFactory::shared().makeAddBookReviewVC(ebook_, mineRating_, this, journey);
    // The composer is handed over only if there is a navigation controller; if not, it is
    // destroyed on return.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(composer.release(), true);
    }
}

// Both share panels are built from this list. The handlers choose the action by comparing titles,
// so a new destination needs its own branch there or it is treated as a messaging share. The two
// messaging entries appear only when that app is installed.
std::vector<ReadBookEndVC::ShareDestination> ReadBookEndVC::shareDestinations() {
    std::vector<ShareDestination> destinations{
        {text(kSinaTitle), QStringLiteral("Share_Sina"), QStringLiteral("Share_Sina_Press")}};
    if (platform::MessagingPlatformClient::shared().isAppInstalled()) {
        destinations.push_back({text(kWXSessionTitle), QStringLiteral("Share_WeChat"),
                                QStringLiteral("Share_WeChat_Press")});
        destinations.push_back({text(kWXTimelineTitle), QStringLiteral("Share_FriendsCircle"),
                                QStringLiteral("Share_FriendsCircle_Press")});
    }
    destinations.push_back({text(kCommunityTitle), QStringLiteral("Share_Community"),
                            QStringLiteral("Share_Community_Press")});
    return destinations;
}

void ReadBookEndVC::onTapShareBtn() {
    if (isPad()) {
        showSharePanelOnPad();
        return;
    }
    UIMenuBar::Items items;
    for (const ShareDestination& destination : shareDestinations()) {
        items.push_back(std::make_shared<UIMenuBarItem>(
            destination.title, static_cast<QObject*>(this),
            platform::Image::named(destination.image),
            platform::Image::named(destination.highlightedImage),
            [title = destination.title](QObject* target, const QString& itemTitle) {
                // The page is passed as the item's target and not captured. If it is no longer
                // there, the cast gives null and the tap is reported as not handled.
                auto* page = qobject_cast<ReadBookEndVC*>(target);
                if (!page) {
                    return false;
                }
                if (title == text(kSinaTitle)) {
                    page->shareToSina();
                } else if (title == text(kCommunityTitle)) {
                    page->shareToTweet();
                } else {
                    page->shareToWX(itemTitle);
                }
                return true;
            }));
    }
    // A bar left from an earlier tap is taken down first, so bottomMenuBar_ refers to one bar at a
    // time.
    dismissBottomMenuBar();
    auto* bar = new UIMenuBar(QRectF(0, 0, view()->bounds().width(), kMenuBarHeight), items);
    bar->setTitle(text(kShareToTitle));
    bar->setBackgroundColor(kMenuBarBackground);
    bar->setDelegate(this);
    bottomMenuBar_ = bar;
    bar->show();
}

void ReadBookEndVC::showSharePanelOnPad() {
    std::vector<platform::ShareSheet::Item> items;
    QPointer<ReadBookEndVC> weak(this);
    for (const ShareDestination& destination : shareDestinations()) {
        const QString title = destination.title;
        items.push_back({platform::Image::named(destination.image), title, [weak, title] {
                             const bool community = title == text(kCommunityTitle);
                             // The action runs after a pause, half a second for the community and
                             // a quarter for the others. The page can be closed in that time, so
                             // the weak pointer is tested when the pause ends, not when the item
                             // is tapped.
                             platform::DispatchQueue::after(
                                 community ? kPadCommunityShareDelayMs : kPadShareDelayMs,
                                 platform::DispatchQueue::main(), [weak, title, community] {
                                     if (!weak) {
                                         return;
                                     }
                                     if (community) {
                                         weak->shareToTweet();
                                     } else if (title == text(kSinaTitle)) {
                                         weak->shareToSina();
                                     } else {
                                         weak->shareToWX(title);
                                     }
                                 });
                         }});
    }
    auto* sheet = new platform::ShareSheet(std::move(items), text(kShareToTitle));
    // The sheet goes into the view two levels up, so it can cover more than the page; if either
    // level is absent, the page's own view is used.
    platform::View* host = view()->superview() ? view()->superview()->superview() : nullptr;
    sheet->showInView(host ? host : view());
}

void ReadBookEndVC::dismissBottomMenuBar() {
    if (bottomMenuBar_) {
        // The delegate is cleared before the bar is dismissed, so the dismissal cannot call back
        // into the page.
        bottomMenuBar_->setDelegate(nullptr);
        bottomMenuBar_->dismiss();
    }
    bottomMenuBar_ = nullptr;
}

// Joins the sentence with name and title, then the stars if there is a rating, then the user's
// comment if there is one. A missing or empty nickname is replaced by the fallback name.
QString ReadBookEndVC::sinaShareText() const {
    QString name;
    if (const std::shared_ptr<RXUser> user = UserManager::sharedUserManager().rxUserInfo()) {
        name = user->nickName();
    }
    if (name.isEmpty()) {
        name = text(kFallbackNickName);
    }
    // Name and title are filled in together, so a nickname that happens to contain a place marker
    // such as %2 is left as typed.
    QString content = text(kSinaTextFormat).arg(name, ebook_->title());
    if (mineRating_ > 0) {
        content += mineRatingString();
    }
    if (!bookComment_.isEmpty()) {
        content += bookComment_;
    }
    return content;
}

void ReadBookEndVC::shareToSina() {
    dismissBottomMenuBar();
    const QString content = sinaShareText();
    QPointer<ReadBookEndVC> weak(this);
    loadBookCover(ebook_, [weak, content](const platform::Image& cover) {
        if (!weak) {
            return;
        }
        std::unique_ptr<platform::ViewController> composer =
            ScreenFactory::shared().makeShareWithImgVC(cover, content, kSinaChannel,
                                                       QUrl(weak->ebook_->coverURL()),
                                                       QUrl(weak->getShareLink()));
        auto* navigation = new PortraitNavigationController(composer.release(), weak);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        weak->presentViewController(navigation, true);
    });
    // Sent once the composer has been put up, without waiting for the user to post.
    shareSynDao().requestShareSynWithBookID(ebook_->bookID());
}

ReadBookEndVC::WXShareMessage ReadBookEndVC::wxShareMessage(const QString& destination,
                                                            const platform::Image& cover) const {
    WXShareMessage message;
    message.title = ebook_->title();
    if (mineRating_ > 0) {
        message.title += mineRatingString();
    }
    if (!ebook_->doc()) {
        message.title += text(kOnSaleSuffix);
    }
    // The thumbnail is built from a named picture when the cache has no cover, so the compression
    // step gets an image either way.
    const platform::Image thumb =
        cover.isNull() ? platform::Image::named(text(kFallbackThumbImage)) : cover;
    message.thumbData = Resizable::wxThumbDataWithCompressionQuality(thumb, kWXThumbQuality);
    if (!bookComment_.isEmpty()) {
        // A comment longer than kMaxWXDescriptionLength is cut there and the ellipsis added, so
        // the result can exceed the limit by the ellipsis. One of exactly that length stays whole.
        message.description = bookComment_.size() > kMaxWXDescriptionLength
                                  ? bookComment_.left(kMaxWXDescriptionLength) + text(kEllipsis)
                                  : bookComment_;
    }
    message.webpageUrl = getShareLink();
    // Any title other than the timeline's selects the session scene.
    message.scene = destination == text(kWXTimelineTitle) ? kWXTimelineScene : kWXSessionScene;
    return message;
}

void ReadBookEndVC::shareToWX(const QString& destination) {
    dismissBottomMenuBar();
    QPointer<ReadBookEndVC> weak(this);
    loadBookCover(ebook_, [weak, destination](const platform::Image& cover) {
        // The app is checked again here, as it may have been removed since the list of
        // destinations was built.
        if (!weak || !platform::MessagingPlatformClient::shared().isAppInstalled()) {
            return;
        }
        // The messaging client takes no messages here; the message is made all the same.
        weak->wxShareMessage(destination, cover);
    });
    shareSynDao().requestShareSynWithBookID(ebook_->bookID());
}

// The only share that needs a login. The menu bar is taken down before the check, so it is gone
// even when the share stops there.
void ReadBookEndVC::shareToTweet() {
    dismissBottomMenuBar();
    if (!checkAuthValid()) {
        return;
    }
    // An earlier composer belongs to whoever presented it; the page only forgets it. Until a
    // presentation takes the new one, the page holds it.
    std::unique_ptr<platform::ViewController> composer =
        ScreenFactory::shared().makeAddBookReviewVCToShare(ebook_, this);
    bookRateVC_ = composer.get();
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    navi_ = navigation;
    // A tablet gets a form sheet without animation, a phone an animated presentation. Both go
    // through MainTab and not through this page.
    if (isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        MainTab::presentViewController(navigation, false, [] {});
    } else {
        MainTab::presentViewController(navigation, true);
    }
    shareSynDao().requestShareSynWithBookID(ebook_->bookID());
}

// ---- Composer and errors ----

void ReadBookEndVC::onDidRateBook(const std::shared_ptr<BookModel>& book) {
    // A new rating changes what the share texts say, so the values are fetched again; they are not
    // taken from the composer.
    updateReadingData();
}

void ReadBookEndVC::onDidCancelRateBook(const std::shared_ptr<BookModel>& book) {}

void ReadBookEndVC::showErrViewWithDescription(const QString& text) {
    // Only a null text is replaced by the fallback; an empty but non-null string is shown as it
    // is.
    platform::ProgressHud::showErrorWithStatus(text.isNull() ? QString::fromLatin1(kErrorFallback)
                                                             : text);
}

void ReadBookEndVC::hideErrView() {
    platform::ProgressHud::dismiss();
}

void ReadBookEndVC::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                    const NetError& error) {
    // Failures of the reading-data request are recognised by their resource name, in any letter
    // case, and answered with the local numbers. Other requests get the base class's handling.
    if (request &&
        request->resource().contains(QStringLiteral("reading_data"), Qt::CaseInsensitive)) {
        onReadingDataTransportFailure();
        return;
    }
    WithRXRequestTableViewController::onDidNetworkErr(request, error);
}
