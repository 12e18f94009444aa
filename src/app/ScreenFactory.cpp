/*
 * Builds the app's screens for callers that know only the factory and get back base-class pointers
 * they own. One factory sits in a process-wide slot: shared() fills it with a default on first use
 * and install() swaps it. Places with a class of their own get that class, set up through its
 * constructor and setters; the others get an empty grey page whose object name is the place and
 * whose arguments are kept as Qt properties. Tab roots also observe the theme notification, so
 * their item and title change with the edition. Some methods answer null, so callers have to check
 * the result.
 */
#include "src/app/ScreenFactory.h"

#include "src/app/MainTabBarController.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ModalVC.h"
#include "src/app/NKNavigationController.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RightSlideViewController.h"
#include "src/app/TabViewController.h"
#include "src/commerce/cart/BookStoreCartVC.h"
#include "src/commerce/gifts/LuckyDrawVC.h"
#include "src/commerce/points/AcountScoreVC.h"
#include "src/community/feed/RightSlideTweetsVC.h"
#include "src/community/feed/TimelineVC.h"
#include "src/community/people/UserProfileSlideVC.h"
#include "src/community/posts/AddNewTweetVC.h"
#include "src/community/posts/DynamicDetailsVC.h"
#include "src/community/posts/InsertMentionBookViewController.h"
#include "src/community/posts/InsertMentionPersonViewController.h"
#include "src/community/posts/MineFavVC.h"
#include "src/community/posts/ReplyCommentVC.h"
#include "src/community/posts/TimelineMenuVC.h"
#include "src/community/posts/TweetDraftsVC.h"
#include "src/controller/bookshelf/read/ReadBookViewController.h"
#include "src/controller/bookshelf/read/audioplay/AudioControlVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/settings/SettingVC.h"
#include "src/store/detail/BookAskWebViewController.h"
#include "src/subscription/BorrowAndTryReadProcessVC.h"
#include "src/subscription/ReadCardIntroduceVC.h"
#include "src/subscription/ReadCardVCV2.h"
#include "src/subscription/ZestReadBooksVC.h"
#include "src/util/QEBConstants.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"

#include <utility>

namespace {

// The page background of screens that show nothing yet.
const QColor kEmptyPageColor(242, 242, 242);

// The one slot behind shared() and install(). It is returned by reference so that both work on the
// same pointer, and being local to the function it exists from the first call, whatever the order
// of static initialisation.
std::shared_ptr<ScreenFactory>& installed() {
    static std::shared_ptr<ScreenFactory> factory;
    return factory;
}

// An empty grey page of a place no subsystem has built yet.
template <class Screen>
std::unique_ptr<Screen> emptyScreen(const char* place) {
    // Screen has to be default-constructible. Many places share one class such as EmptyPage, so
    // the object name is what tells them apart, and the login checks below rely on it.
    auto screen = std::make_unique<Screen>();
    screen->setObjectName(QString::fromLatin1(place));
    // Set on the empty screens and on the store's navigation controller. Screens built from a
    // class of their own do not get the marker here.
    screen->setProperty(ScreenFactory::kDefaultMarker, true);
    return screen;
}

using TabItemNames = MainTabBarVCForiPhone::TabItemNames;

// Gives a tab root the item and title of the edition.
void applyEdition(platform::ViewController* controller, const TabItemNames& names) {
    // The item has to be applied before its title is read below. A navigation controller gets the
    // item but no title of its own.
    MainTabBarVCForiPhone::applyTabItem(controller, names);
    if (!dynamic_cast<platform::NavigationController*>(controller)) {
        controller->setTitle(controller->tabBarItem()->title());
    }
}

// Keeps a tab root's item and title in step with the edition.
void followEdition(platform::ViewController* controller, const TabItemNames& names) {
    // Applied once right away, because the observer below only runs at the next theme change.
    applyEdition(controller, names);
    // The lambda holds a raw controller pointer, so the controller is also passed as the last
    // argument, which ties the observation to its life. The names are captured by value and do not
    // depend on the caller's reference.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QEBAppThemeColorChangedNotification), nullptr,
        [controller, names](const platform::Notification&) { applyEdition(controller, names); },
        controller);
}

// The base screen of a place, with nothing on its grey page.
template <class Base>
class Empty : public Base {
protected:
    // The base class sets up its view first, so the grey is set last and wins over a background
    // the base may have chosen.
    void viewDidLoad() override {
        Base::viewDidLoad();
        this->view()->setBackgroundColor(kEmptyPageColor);
    }
};

using EmptyTabRoot = Empty<TabViewController>;
using EmptyModal = Empty<ModalVC>;

// The empty page for places that are pushed on a navigation stack. The tab bar hides while it is
// shown, unlike with EmptyTabRoot, which is meant to sit under the bar.
class EmptyPage : public Empty<RightSlideViewController> {
public:
    EmptyPage() { setHidesBottomBarWhenPushed(true); }
};

// The observer registered here keeps the raw pointer. Moving the unique_ptr out to the caller does
// not move the screen, so that pointer stays right for as long as the screen lives.
std::unique_ptr<platform::ViewController> tabRoot(const char* place, const TabItemNames& names) {
    auto root = emptyScreen<EmptyTabRoot>(place);
    followEdition(root.get(), names);
    return root;
}

// The index is used on the phone's item table without a range check, so pass one of the tab
// constants of MainTabBarVCForiPhone. Names from elsewhere go through the overload above.
std::unique_ptr<platform::ViewController> tabRoot(const char* place, int index) {
    return tabRoot(place, MainTabBarVCForiPhone::kTabItems[index]);
}

} // namespace

// Makes the default factory only when the slot is empty, so a factory installed before the first
// call is the one used. The reference is to the object in the slot: fetch it anew after an
// install() instead of keeping it.
ScreenFactory& ScreenFactory::shared() {
    auto& factory = installed();
    if (!factory) {
        factory = std::make_shared<ScreenFactory>();
    }
    return *factory;
}

// Replaces the current factory and drops the slot's hold on the old one. Screens already built are
// not touched. Installing null empties the slot, and the next shared() then makes a default
// factory again.
void ScreenFactory::install(std::shared_ptr<ScreenFactory> factory) {
    installed() = std::move(factory);
}

// Gives a screen built elsewhere the same edition handling as the tab roots here. The controller
// must not be null, and tab must be a valid index into the phone's item table. Each call adds
// another observer, so call it once for a controller.
void ScreenFactory::followEditionTabItem(platform::ViewController* controller, int tab) {
    followEdition(controller, MainTabBarVCForiPhone::kTabItems[tab]);
}

// Both levels follow the edition: the root page through tabRoot, which also gives it a title, and
// the navigation controller through the call below, which gives it only the tab item.
std::unique_ptr<platform::NavigationController> ScreenFactory::makeBookStoreNaviController() {
    auto root = tabRoot("BookStoreRootVC", MainTabBarVCForiPhone::StoreTab);
    // release() gives up ownership here, so from this point the root page belongs to the
    // navigation controller.
    auto navigation = std::make_unique<NKNavigationController>(root.release());
    navigation->setObjectName(QStringLiteral("BookStoreNaviController"));
    navigation->setProperty(kDefaultMarker, true);
    followEdition(navigation.get(),
                  MainTabBarVCForiPhone::kTabItems[MainTabBarVCForiPhone::StoreTab]);
    return navigation;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBookShelfVC2() {
    return tabRoot("BookShelfVC2", MainTabBarVCForiPhone::ShelfTab);
}

// Unlike the shelf and profile roots, this screen gets no tab item or edition observer here;
// followEditionTabItem can add them.
std::unique_ptr<platform::ViewController> ScreenFactory::makeTimelineVC() {
    return std::make_unique<TimelineVC>();
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeUserProfileViewController() {
    return tabRoot("UserProfileViewController", MainTabBarVCForiPhone::MeTab);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeLoginViewController() {
    // This name is what isLoginViewController compares, so the two have to change together. The
    // joint login screen below is paired with its own check in the same way.
    return emptyScreen<EmptyModal>("LoginViewController");
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeJointLoginViewController() {
    return emptyScreen<EmptyModal>("JointLoginViewController");
}

// Recognises the screen by its object name, not its class, since both login screens are
// EmptyModal. A factory that builds other login screens has to keep the name or answer this check
// itself, or RootTabEvents will not notice that a login is already up.
bool ScreenFactory::isLoginViewController(const platform::ViewController& controller) const {
    return controller.objectName() == u"LoginViewController";
}

bool ScreenFactory::isJointLoginViewController(const platform::ViewController& controller) const {
    return controller.objectName() == u"JointLoginViewController";
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBookStoreCartVC() {
    return std::make_unique<BookStoreCartVC>(platform::TableView::Style::Plain);
}

// Also the base for the two variants further down, which add one property each to the page made
// here.
std::unique_ptr<platform::ViewController> ScreenFactory::makeBookSlideVC2(qint64 bookId) {
    auto page = emptyScreen<EmptyPage>("BookSlideVC2");
    // The page has no member for the id, so it is kept as a property and read back with
    // property("bookId"). The other empty pages carry their arguments in the same way.
    page->setProperty("bookId", bookId);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeDynamicDetailsVC(const std::shared_ptr<RXTweetInfo>& tweet,
                                    bool shouldShowComment) {
    return std::make_unique<DynamicDetailsVC>(tweet, shouldShowComment);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeDynamicDetailsVCWithTweetID(const QString& tweetID, bool shouldShowComment) {
    // The empty ByGuid tag selects the constructor that takes a string id, apart from the ones for
    // a tweet object and for a numeric note id.
    return std::make_unique<DynamicDetailsVC>(DynamicDetailsVC::ByGuid{}, tweetID,
                                              shouldShowComment);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeDynamicDetailsVCWithNoteID(qint64 noteID) {
    return std::make_unique<DynamicDetailsVC>(noteID);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeRightSlideTweetsVC(const QString& updateURI, const QString& loadMoreURI,
                                      const QString& title, const std::shared_ptr<RXUser>& owner) {
    // The Tweets tag selects the constructor that takes the two addresses. Title and owner are set
    // afterwards, before the caller sees the page.
    auto page =
        std::make_unique<RightSlideTweetsVC>(RightSlideTweetsVC::Tweets{}, updateURI, loadMoreURI);
    page->setTitle(title);
    page->setTweetOwner(owner);
    return page;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeMineFavVC(const QString& updateURI,
                                                                       const QString& loadMoreURI,
                                                                       const QString& title,
                                                                       const QString& entitiesKey) {
    auto page = std::make_unique<MineFavVC>(MineFavVC::Tweets{}, updateURI, loadMoreURI);
    page->setTitle(title);
    page->setEnetitiesKey(entitiesKey);
    return page;
}

// A null user is accepted: the page then has an empty title and the userID 0.
std::unique_ptr<platform::ViewController>
ScreenFactory::makeMessageDetailVC(const std::shared_ptr<RXUser>& user) {
    auto page = emptyScreen<EmptyPage>("MessageDetailVC");
    page->setTitle(user ? user->nickName() : QString());
    page->setProperty("userID", user ? user->userID() : 0);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user) {
    return std::make_unique<UserProfileSlideVC>(user);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeSearchBookToOpenVC(const QString& bookName) {
    auto page = emptyScreen<EmptyPage>("SearchBookToOpenVC");
    page->setProperty("bookName", bookName);
    return page;
}

// There is no screen for this place, so the result is null, as it is for makeBoughtEbooksVC and
// makeBorrowBooksVC. Callers must test it before they push or present.
std::unique_ptr<platform::ViewController> ScreenFactory::makeYunPanVC() {
    return nullptr;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBoughtEbooksVC() {
    return nullptr;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeZestReadBooksVC(int zestReadType) {
    auto list = std::make_unique<ZestReadBooksVC>();
    // The type is set after construction, so the list class must not rely on it in its
    // constructor.
    list->setZestReadType(zestReadType);
    return list;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBorrowBooksVC() {
    return nullptr;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeSearchInBookStoreVC() {
    return emptyScreen<EmptyPage>("SearchInBookStoreVC");
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeAcountScoreVC() {
    return std::make_unique<AcountScoreVC>(platform::TableView::Style::Plain);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeReadExperienceVC() {
    return makeEmptyPage("ReadExperienceVC", QStringLiteral("阅历"));
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeReadCardVCV2() {
    return std::make_unique<ReadCardVCV2>(platform::TableView::Style::Plain);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeOrderVC() {
    return makeEmptyPage("OrderVC", QStringLiteral("订单"));
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeOrderVCForIpad() {
    return makeEmptyPage("OrderVCForIpad", QStringLiteral("订单"));
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeWalletVC() {
    return makeEmptyPage("WalletVC", QStringLiteral("钱包"));
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeTweetDraftsVC() {
    return std::make_unique<TweetDraftsVC>(platform::TableView::Style::Plain);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeKKOdersViewController() {
    return makeEmptyPage("KKOdersViewController", QStringLiteral("在线Tamtam客服"));
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeFeedBackVC() {
    return makeEmptyPage("FeedBackVC", QStringLiteral("意见反馈"));
}

// The shortest way to a titled empty page. The place is read as Latin-1 and serves as the object
// name, so keep it plain ASCII; the title is a QString and can hold the Chinese texts used here.
std::unique_ptr<platform::ViewController> ScreenFactory::makeEmptyPage(const char* place,
                                                                       const QString& title) {
    auto page = emptyScreen<EmptyPage>(place);
    page->setTitle(title);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBannerActivityVC(int style, int activityType, int operationSource) {
    auto page = emptyScreen<EmptyPage>("BannerActivityVC");
    page->setProperty("activityType", activityType);
    page->setProperty("operationSource", operationSource);
    return page;
}

// ---- The store's pages ----

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBSMoreBooksVC(const MoreBooksList& list) {
    // The list description is spread over single properties, so a reader of the page needs the
    // property names but not the MoreBooksList type. A field added to the struct reaches the page
    // only if it gets a line here.
    auto page = makeEmptyPage("BSMoreBooksVC", list.title);
    page->setProperty("functionId", list.functionId);
    page->setProperty("netWorkParams", list.netWorkParams);
    page->setProperty("mayShowImg", list.mayShowImg);
    page->setProperty("relateLink", list.relateLink);
    page->setProperty("isSpecialPriceType", list.isSpecialPriceType);
    return page;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBSPaperBooksVC(const QString& title) {
    return makeEmptyPage("BSPaperBooksVC", title);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBarCodeScanVC() {
    return makeEmptyPage("BarCodeScanVC", QStringLiteral("条形码"));
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeLackBookRegistrationVC(const QString& keyword) {
    auto page = makeEmptyPage("LackBookRegistrationVC", QStringLiteral("缺书登记"));
    page->setProperty("keyword", keyword);
    return page;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBookStoreClassificationVC() {
    // Built on the tab-root class but without tabRoot, so it has no tab item and does not follow
    // the edition. The same holds for makeToBBookStoreViewController.
    return emptyScreen<EmptyTabRoot>("BookStoreClassificationVC");
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBookStoreCategoryListVC(qint64 cateID, const QString& title) {
    auto page = makeEmptyPage("BookStoreCategoryListVC", title);
    page->setProperty("cateID", cateID);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBookSlideVC2FromBookSource(qint64 bookId, int bookSource) {
    // Starts from the plain book page and adds where the user came from: id 42 with source 3 gives
    // a BookSlideVC2 page with bookId 42 and bookSource 3. On a page made without a source the
    // property reads as an invalid QVariant.
    auto page = makeBookSlideVC2(bookId);
    page->setProperty("bookSource", bookSource);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBookSlideVC2FromSpecialPrice(qint64 bookId) {
    auto page = makeBookSlideVC2(bookId);
    // Present only on pages made here. On other book pages it reads as an invalid QVariant, which
    // toBool() turns into false.
    page->setProperty("fromSpecialPrice", true);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBookAskWebViewController(const QString& url, const QString& title) {
    auto page = std::make_unique<BookAskWebViewController>(url);
    page->setTitle(title);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeLuckyDrawVC(const QString& url, const QString& title, bool isShowBackBookStore) {
    auto page = std::make_unique<LuckyDrawVC>(url, title);
    page->setIsShowBackBookStore(isShowBackBookStore);
    return page;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeToBBookStoreViewController() {
    return emptyScreen<EmptyTabRoot>("ToBBookStoreViewController");
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeTeamExperienceVC() {
    return makeEmptyPage("TeamExperienceVC", QStringLiteral("团队阅历"));
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeQEBWebViewController(const QUrl& url, platform::ViewController* slideParentVC) {
    // The parent goes in as a raw pointer and ownership is not passed to the page by this factory.
    return std::make_unique<QEBWebViewController>(url, slideParentVC);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeReadCardIntroduceVC(const QUrl& url, const QString& title,
                                       const QString& buyAddress) {
    // The class takes its address as a string, so the URL is written fully percent-encoded: an é
    // in the path becomes %C3%A9. The purchase address is already a string and is passed on
    // unchanged.
    auto page = std::make_unique<ReadCardIntroduceVC>(url.toString(QUrl::FullyEncoded), title);
    page->setBuyUrl(buyAddress);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeAddBookReviewVC(const std::shared_ptr<BookModel>& book, float rate,
                                   ZOZuruRateDelegate* delegate, const QString& journeyLink) {
    auto page = emptyScreen<EmptyPage>("AddBookReviewVC");
    page->setProperty("rate", rate);
    page->setProperty("journeyLink", journeyLink);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeAddBookReviewVCToShare(const std::shared_ptr<BookModel>& book,
                                          ZOZuruRateDelegate* delegate) {
    auto page = emptyScreen<EmptyPage>("AddBookReviewVC");
    // Both review pages share the object name AddBookReviewVC; this property is what marks the one
    // opened for sharing.
    page->setProperty("toShare", true);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeShareWithImgVC(const platform::Image& image, const QString& content, int channel,
                                  const QUrl& appendImgURL, const QUrl& linkURL) {
    // The two URLs are stored as QUrl values, not strings, so read them back with toUrl().
    auto page = emptyScreen<EmptyPage>("ShareWithImgVC");
    page->setProperty("content", content);
    page->setProperty("channel", channel);
    page->setProperty("appendImgURL", appendImgURL);
    page->setProperty("linkURL", linkURL);
    return page;
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeBookCommentsVC(qint64 bookID,
                                                                            qint64 paperBookID,
                                                                            BookCommentsVCDelegate*,
                                                                            bool isShowCommentBtn) {
    // Both ids are kept side by side and neither is checked or derived from the other here.
    auto page = emptyScreen<EmptyPage>("BookCommentsVC");
    page->setProperty("bookID", bookID);
    page->setProperty("paperBookID", paperBookID);
    page->setProperty("isShowCommentBtn", isShowCommentBtn);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeAuthorMoreBooksVC(const QStringList& keyWordArray,
                                     const QList<qint64>& needFilterBookIDs, const QString& title) {
    auto page = emptyScreen<EmptyPage>("AuthorMoreBooksVC");
    page->setProperty("keyWordArray", keyWordArray);
    // QVariant converts implicitly from a QStringList, as in the line above, but not from a list
    // of qint64, hence fromValue. Read it back with value<QList<qint64>>().
    page->setProperty("needFilterBookIDs", QVariant::fromValue(needFilterBookIDs));
    page->setTitle(title);
    return page;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeInsertMentionPersonViewController(bool showRecentMention,
                                                     SelectMentionPersonDelegate* delegate) {
    // Whether recent mentions show is fixed at construction, while the delegate is set afterwards.
    // The delegate is a plain pointer that the factory neither owns nor checks.
    auto picker = std::make_unique<InsertMentionPersonViewController>(showRecentMention);
    picker->setDelegate(delegate);
    return picker;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeInsertMentionBookViewController(bool canGoBack,
                                                   SelectMentionBookDelegate* delegate) {
    auto picker = std::make_unique<InsertMentionBookViewController>();
    picker->setCanGoBack(canGoBack);
    picker->setDelegate(delegate);
    return picker;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeAudioControlVC(platform::ViewController* reader) {
    auto list = std::make_unique<AudioControlVC>(platform::TableView::Style::Plain);
    // The cast gives null when the reader is null or is not a ReadBookViewController. The list is
    // still returned then, with a null delegate.
    list->setDelegate(qobject_cast<ReadBookViewController*>(reader));
    return list;
}

// ---- The tablet root's own places ----

std::unique_ptr<platform::ViewController> ScreenFactory::makeMessageCenterVC() {
    // The item comes from the tablet root's own constant, so this uses the tabRoot overload that
    // takes names instead of an index into the phone's table.
    return tabRoot("MessageCenterVC", MainTabBarController::kMessagesItem);
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeSettingVC() {
    return std::make_unique<SettingVC>(platform::TableView::Style::Plain);
}

// Lets the tablet root connect its menu without knowing the menu's class. A menu that is not a
// SettingVC is left as it is, with no error.
void ScreenFactory::setSplitDelegate(platform::ViewController& menu,
                                     QVSplitViewControllerDelegate* split) {
    if (auto* settings = qobject_cast<SettingVC*>(&menu)) {
        settings->setDelegate(split);
    }
}

std::unique_ptr<platform::ViewController> ScreenFactory::makeRegisterVerifyPhoneViewController() {
    return emptyScreen<EmptyModal>("RegisterVerifyPhoneViewController");
}

// The flag only selects the object name. Neither name equals the ones the login checks compare, so
// an open check-user screen does not count as a login screen in RootTabEvents.
std::unique_ptr<platform::ViewController>
ScreenFactory::makeCheckUserScreen(bool joint, const QVariant&, const QString&, int) {
    return emptyScreen<EmptyModal>(joint ? "JointCheckUserViewController"
                                         : "CheckUserViewController");
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeBorrowAndTryReadProcessVC(const std::shared_ptr<BookModel>& book) {
    return std::make_unique<BorrowAndTryReadProcessVC>(book);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeDynamicDetailsVCWithNote(const std::shared_ptr<BookNoteItem>& note,
                                            const std::shared_ptr<RXUser>& user,
                                            const std::shared_ptr<BookModel>& book) {
    // The arguments select the constructor for a book note: the note, its user and the book it
    // belongs to are all handed over as shared pointers.
    return std::make_unique<DynamicDetailsVC>(note, user, book);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeReplyCommentVC(const std::shared_ptr<RXTweetInfo>& tweet, const QString& guid,
                                  qint32 repostType, ReplyCommentDelegate* delegate) {
    return std::make_unique<ReplyCommentVC>(tweet, guid, repostType, delegate);
}

// Calls the constructor for a comment instead of a tweet; the type of the first argument decides.
// The separate method name spares callers an ambiguous overload when they pass a null pointer.
std::unique_ptr<platform::ViewController>
ScreenFactory::makeReplyCommentVCForComment(const std::shared_ptr<RXCommentInfo>& comment,
                                            const QString& guid, qint32 repostType,
                                            ReplyCommentDelegate* delegate) {
    return std::make_unique<ReplyCommentVC>(comment, guid, repostType, delegate);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeReplyCommentVCForDraft(const std::shared_ptr<TweetDraftInfo>& draft) {
    // The draft is dereferenced below, so a null one has to end here. The caller gets null instead
    // of a reply screen.
    if (!draft) {
        return nullptr;
    }
    return ReplyCommentVC::initWithDraft(*draft);
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeTimelineMenuVC(std::function<void(const QString&)> selectionHandler) {
    auto menu = std::make_unique<TimelineMenuVC>();
    // The handler was taken by value, so it can be moved into the menu without another copy. What
    // it captures has to stay valid for as long as the menu may call it.
    menu->setSelectionHandler(std::move(selectionHandler));
    return menu;
}

std::unique_ptr<platform::ViewController>
ScreenFactory::makeAddNewTweetVC(AddNewTweetDelegate* delegate) {
    // The composer starts without a draft or other content; only the delegate is set. It is a
    // plain pointer, and its lifetime is up to the caller.
    auto composer = std::make_unique<AddNewTweetVC>();
    composer->setDelegate(delegate);
    return composer;
}
