#pragma once
// Makes the screens and tab containers that the app shell opens but later subsystems build:
// the store tab, the shelf, community and "me" roots, the login screens, the cart, book and
// post details, a user's page, the store search, the points screen, the activity page and the
// in-app web page. Each subsystem installs its own factory; until then the defaults make the
// base screen for that place with its title and tab item and an empty grey page. The in-app web
// page is the shell's own: the default makes the real one.
//
// A made controller has no QObject parent: the container it is pushed, presented or set in
// takes it. Main thread only.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class AddNewTweetDelegate;
class BSBanner;
class BSBooksInfo;
class BookModel;
class BookNoteItem;
class BookCommentsVCDelegate;
class QVSplitViewControllerDelegate;
class RXCommentInfo;
class RXTweetInfo;
class RXUser;
class ReplyCommentDelegate;
class SelectMentionBookDelegate;
class SelectMentionPersonDelegate;
class TweetDraftInfo;
class ZOZuruRateDelegate;

namespace platform {
class Image;
class NavigationController;
class ViewController;
} // namespace platform

class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;

    // The installed factory (the defaults when none is installed).
    static ScreenFactory& shared();
    // Installs `factory` (null: back to the defaults).
    static void install(std::shared_ptr<ScreenFactory> factory);

    // ---- Tab roots (each sets its own tab bar item, following the edition) ----
    // The store tab: a navigation controller of its own (BookStoreNaviController).
    virtual std::unique_ptr<platform::NavigationController> makeBookStoreNaviController();
    // The shelf root (BookShelfVC2).
    virtual std::unique_ptr<platform::ViewController> makeBookShelfVC2();
    // The community timeline (TimelineVC).
    virtual std::unique_ptr<platform::ViewController> makeTimelineVC();
    // The "me" tab (UserProfileViewController).
    virtual std::unique_ptr<platform::ViewController> makeUserProfileViewController();

    // ---- Login ----
    // LoginViewController and JointLoginViewController, with the last account name filled in
    // (loadLastUserAccountName).
    virtual std::unique_ptr<platform::ViewController> makeLoginViewController();
    virtual std::unique_ptr<platform::ViewController> makeJointLoginViewController();
    // Whether `controller` is a login screen of that kind.
    virtual bool isLoginViewController(const platform::ViewController& controller) const;
    virtual bool isJointLoginViewController(const platform::ViewController& controller) const;

    // ---- Pages ----
    // The cart (BookStoreCartVC, plain style).
    virtual std::unique_ptr<platform::ViewController> makeBookStoreCartVC();
    // A book's detail page (BookSlideVC2).
    virtual std::unique_ptr<platform::ViewController> makeBookSlideVC2(qint64 bookId);
    // A post's detail page (DynamicDetailsVC).
    virtual std::unique_ptr<platform::ViewController>
    makeDynamicDetailsVC(const std::shared_ptr<RXTweetInfo>& tweet, bool shouldShowComment);
    // A post's detail page by the post's guid (DynamicDetailsVC initWithTweetID:), and the post
    // of a public note by the note's server id (initWithNoteID:).
    virtual std::unique_ptr<platform::ViewController>
    makeDynamicDetailsVCWithTweetID(const QString& tweetID, bool shouldShowComment);
    virtual std::unique_ptr<platform::ViewController> makeDynamicDetailsVCWithNoteID(qint64 noteID);
    // A list of posts (RightSlideTweetsVC) loaded from `updateURI` and paged on `loadMoreURI`,
    // titled `title`, of `owner`'s posts (sent as "user_id").
    virtual std::unique_ptr<platform::ViewController>
    makeRightSlideTweetsVC(const QString& updateURI, const QString& loadMoreURI,
                           const QString& title, const std::shared_ptr<RXUser>& owner);
    // The current user's favourite posts (MineFavVC), their list under `entitiesKey`.
    virtual std::unique_ptr<platform::ViewController> makeMineFavVC(const QString& updateURI,
                                                                    const QString& loadMoreURI,
                                                                    const QString& title,
                                                                    const QString& entitiesKey);
    // The conversation with `user` (MessageDetailVC).
    virtual std::unique_ptr<platform::ViewController>
    makeMessageDetailVC(const std::shared_ptr<RXUser>& user);
    // A community user's page (UserProfileSlideVC).
    virtual std::unique_ptr<platform::ViewController>
    makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user);
    // The store search for a book name (SearchBookToOpenVC).
    virtual std::unique_ptr<platform::ViewController>
    makeSearchBookToOpenVC(const QString& bookName);
    // The points screen (AcountScoreVC, plain style).
    virtual std::unique_ptr<platform::ViewController> makeAcountScoreVC();
    // The activity page (BannerActivityVC).
    virtual std::unique_ptr<platform::ViewController>
    makeBannerActivityVC(int style, int activityType, int operationSource);
    // The in-app web page (QEBWebViewController) for `url` in a panel of `slideParentVC`.
    virtual std::unique_ptr<platform::ViewController>
    makeQEBWebViewController(const QUrl& url, platform::ViewController* slideParentVC);
    // The subscription card's introduction page (ReadCardIntroduceVC) for the mobile-site page
    // `url`, titled `title`, whose buy button opens `buyAddress`.
    virtual std::unique_ptr<platform::ViewController>
    makeReadCardIntroduceVC(const QUrl& url, const QString& title, const QString& buyAddress);
    // The review composer (AddBookReviewVC) with a first star rating and the reader's
    // reading-data link sent along with the review; `delegate` (not owned) hears of a post.
    virtual std::unique_ptr<platform::ViewController>
    makeAddBookReviewVC(const std::shared_ptr<BookModel>& book, float rate,
                        ZOZuruRateDelegate* delegate, const QString& journeyLink);
    // The same composer posting the book to the community (share mode).
    virtual std::unique_ptr<platform::ViewController>
    makeAddBookReviewVCToShare(const std::shared_ptr<BookModel>& book,
                               ZOZuruRateDelegate* delegate);
    // The microblog composer (ShareWithImgVC): a picture (or none), the text, the channel
    // (1: Sina Weibo), a picture to post by address and the link appended to the post.
    virtual std::unique_ptr<platform::ViewController>
    makeShareWithImgVC(const platform::Image& image, const QString& content, int channel,
                       const QUrl& appendImgURL, const QUrl& linkURL);
    // A book's full review list (BookCommentsVC): the e-book's reviews, then the paper book's;
    // its write-review button, shown when `isShowCommentBtn`, tells `delegate`.
    virtual std::unique_ptr<platform::ViewController>
    makeBookCommentsVC(qint64 bookID, qint64 paperBookID, BookCommentsVCDelegate* delegate,
                       bool isShowCommentBtn);
    // More books by the authors `keyWordArray` (AuthorMoreBooksVC), without the books of
    // `needFilterBookIDs`, titled `title`.
    virtual std::unique_ptr<platform::ViewController>
    makeAuthorMoreBooksVC(const QStringList& keyWordArray, const QList<qint64>& needFilterBookIDs,
                          const QString& title);
    // The @-user picker (InsertMentionPersonViewController), with the recent mentions shown
    // when `showRecentMention`; it hands the picked user to `delegate` (not owned).
    virtual std::unique_ptr<platform::ViewController>
    makeInsertMentionPersonViewController(bool showRecentMention,
                                          SelectMentionPersonDelegate* delegate);
    // The 《book》 picker (InsertMentionBookViewController): a plain list with a back button, or
    // a close button when it cannot go back; it hands the picked book to `delegate` (not owned).
    virtual std::unique_ptr<platform::ViewController>
    makeInsertMentionBookViewController(bool canGoBack, SelectMentionBookDelegate* delegate);

    // ---- The store's pages (their own screens come later; the defaults make the empty page
    // titled as the screen, with what it was given kept as properties) ----
    // A more-books list (BSMoreBooksVC): a module's or banner's list header and request
    // parameters, or a banner's own list (banner set), with the title it shows.
    struct MoreBooksList {
        std::shared_ptr<BSBooksInfo> booksInfo;
        std::shared_ptr<BSBanner> banner;
        QVariantMap netWorkParams;
        QString functionId; // the list's request, e.g. "getBookRelate"
        QString title;
        bool mayShowImg = false; // shows the header picture, which opens relateLink
        QString relateLink;
        bool isSpecialPriceType = false;
    };
    virtual std::unique_ptr<platform::ViewController> makeBSMoreBooksVC(const MoreBooksList& list);
    // The printed-book page (BSPaperBooksVC), titled `title`.
    virtual std::unique_ptr<platform::ViewController> makeBSPaperBooksVC(const QString& title);
    // The category browser (BookStoreClassificationVC), a store segment.
    virtual std::unique_ptr<platform::ViewController> makeBookStoreClassificationVC();
    // A category's book list (BookStoreCategoryListVC), titled `title`.
    virtual std::unique_ptr<platform::ViewController>
    makeBookStoreCategoryListVC(qint64 cateID, const QString& title);
    // A book's detail page opened from a list with its book source, and in special-price mode.
    virtual std::unique_ptr<platform::ViewController>
    makeBookSlideVC2FromBookSource(qint64 bookId, int bookSource);
    virtual std::unique_ptr<platform::ViewController>
    makeBookSlideVC2FromSpecialPrice(qint64 bookId);
    // The book Q&A web page (BookAskWebViewController) for `url`, titled `title`.
    virtual std::unique_ptr<platform::ViewController>
    makeBookAskWebViewController(const QString& url, const QString& title);
    // The lucky-draw web page (LuckyDrawVC), with or without its way back to the store.
    virtual std::unique_ptr<platform::ViewController>
    makeLuckyDrawVC(const QString& url, const QString& title, bool isShowBackBookStore);
    // The barcode search (BarCodeScanVC), pushed by the store search.
    virtual std::unique_ptr<platform::ViewController> makeBarCodeScanVC();
    // The missing-book form (LackBookRegistrationVC) for the search text `keyword`.
    virtual std::unique_ptr<platform::ViewController>
    makeLackBookRegistrationVC(const QString& keyword);
    // The enterprise reading room (ToBBookStoreViewController), the store tab's root in the
    // enterprise edition; it opens the public store through the store's navigation controller.
    virtual std::unique_ptr<platform::ViewController> makeToBBookStoreViewController();
    // The team reading-experience page (TeamExperienceVC, "团队阅历"), opened from the reading
    // room's statistics.
    virtual std::unique_ptr<platform::ViewController> makeTeamExperienceVC();

    // ---- Screens the "me" tab opens; the defaults make the empty page titled as the screen ----
    // ReadExperienceVC ("阅历").
    virtual std::unique_ptr<platform::ViewController> makeReadExperienceVC();
    // ReadCardVCV2 ("Zest卡", plain style).
    virtual std::unique_ptr<platform::ViewController> makeReadCardVCV2();
    // OrderVC (phone) and OrderVCForIpad (tablet, plain style), both "订单".
    virtual std::unique_ptr<platform::ViewController> makeOrderVC();
    virtual std::unique_ptr<platform::ViewController> makeOrderVCForIpad();
    // WalletVC ("钱包").
    virtual std::unique_ptr<platform::ViewController> makeWalletVC();
    // The drafts box (TweetDraftsVC, "草稿箱").
    virtual std::unique_ptr<platform::ViewController> makeTweetDraftsVC();
    // KKOdersViewController, the customer-service chat ("在线Tamtam客服").
    virtual std::unique_ptr<platform::ViewController> makeKKOdersViewController();
    // FeedBackVC ("意见反馈", plain style).
    virtual std::unique_ptr<platform::ViewController> makeFeedBackVC();
    // The empty grey page of `place`, a screen no subsystem has built yet, titled `title`: what
    // a row leads to until its screen exists.
    static std::unique_ptr<platform::ViewController> makeEmptyPage(const char* place,
                                                                   const QString& title);

    // ---- The shelf's library menu and search ----
    // The lists of the library menu; null until their subsystem installs them, and the menu
    // row then only closes the menu. The cloud disk (YunPanVC), the bought books
    // (BoughtEbooksVC), the books read on a subscription card (ZestReadBooksVC; type 1: the
    // enterprise service's reading list) and the borrowed books (BorrowBooksVC).
    virtual std::unique_ptr<platform::ViewController> makeYunPanVC();
    virtual std::unique_ptr<platform::ViewController> makeBoughtEbooksVC();
    virtual std::unique_ptr<platform::ViewController> makeZestReadBooksVC(int zestReadType);
    virtual std::unique_ptr<platform::ViewController> makeBorrowBooksVC();
    // The store's search page (SearchInBookStoreVC); it searches the keyword posted with
    // "RXWillOpenBookStoreSearchUseKeyWordNotification_".
    virtual std::unique_ptr<platform::ViewController> makeSearchInBookStoreVC();

    // The book's audio-track list (AudioControlVC, plain style) over the reading screen
    // `reader`, which is its delegate and takes its jumps to a track's place.
    virtual std::unique_ptr<platform::ViewController>
    makeAudioControlVC(platform::ViewController* reader);

    // ---- The tablet root's own places ----
    // The message centre (MessageCenterVC) and the settings (SettingVC), both in the plain
    // style: the menus of the tablet's split tabs, each with its own tab bar item.
    virtual std::unique_ptr<platform::ViewController> makeMessageCenterVC();
    virtual std::unique_ptr<platform::ViewController> makeSettingVC();
    // Makes `split` (not owned) the delegate of `menu`, a menu screen of a split tab made by
    // this factory, so that its rows show their pages in the split's detail column; the default
    // knows the settings screen.
    virtual void setSplitDelegate(platform::ViewController& menu,
                                  QVSplitViewControllerDelegate* split);
    // Registration (RegisterVerifyPhoneViewController), presented on its own on a tablet.
    virtual std::unique_ptr<platform::ViewController> makeRegisterVerifyPhoneViewController();
    // The account check a tablet presents on its own: JointCheckUserViewController for
    // `loginUser` (a QVUserModel) and `baseLoadUrl` with `joint`, else CheckUserViewController
    // for `loginUser` and `checkType`.
    virtual std::unique_ptr<platform::ViewController>
    makeCheckUserScreen(bool joint, const QVariant& loginUser, const QString& baseLoadUrl,
                        int checkType);

    // A book's try-read and borrow page (BorrowAndTryReadProcessVC) for `book`.
    virtual std::unique_ptr<platform::ViewController>
    makeBorrowAndTryReadProcessVC(const std::shared_ptr<BookModel>& book);
    // The post of a note that is not shared (DynamicDetailsVC initWithNote:andUser:andBook:):
    // the note, its author and its book, shown as the author's own post.
    virtual std::unique_ptr<platform::ViewController>
    makeDynamicDetailsVCWithNote(const std::shared_ptr<BookNoteItem>& note,
                                 const std::shared_ptr<RXUser>& user,
                                 const std::shared_ptr<BookModel>& book);

    // The reply composer (ReplyCommentVC) answering `tweet` (guid `guid`) with a first repost
    // type (0 comment, 3 forward); it hands the finished text to `delegate` (not owned), which
    // sends it.
    virtual std::unique_ptr<platform::ViewController>
    makeReplyCommentVC(const std::shared_ptr<RXTweetInfo>& tweet, const QString& guid,
                       qint32 repostType, ReplyCommentDelegate* delegate);
    // The reply composer answering `comment` of the post with guid `guid` (the comment's own
    // post guid when it has one).
    virtual std::unique_ptr<platform::ViewController>
    makeReplyCommentVCForComment(const std::shared_ptr<RXCommentInfo>& comment, const QString& guid,
                                 qint32 repostType, ReplyCommentDelegate* delegate);
    // The reply composer reopening a reply or forward draft (its text, key, post, comment,
    // mentioned users and quote); it sends the text itself.
    virtual std::unique_ptr<platform::ViewController>
    makeReplyCommentVCForDraft(const std::shared_ptr<TweetDraftInfo>& draft);

    // The community tab's compose menu (TimelineMenuVC): its options "写书评" and "随便说说";
    // `selectionHandler` hears the chosen option (an empty text: a tap beside them). The menu
    // says the height it needs in a popover in its property kPopoverHeightProperty.
    static constexpr const char* kPopoverHeightProperty = "popoverHeight";
    virtual std::unique_ptr<platform::ViewController>
    makeTimelineMenuVC(std::function<void(const QString&)> selectionHandler);
    // The new-post composer (AddNewTweetVC); `delegate` (not owned) hears of a post. The
    // default is the empty page titled "随便说说".
    virtual std::unique_ptr<platform::ViewController>
    makeAddNewTweetVC(AddNewTweetDelegate* delegate);

    // Gives a tab root (the tab of MainTabBarVCForiPhone::Tab) the item and title of the edition
    // and keeps them in step with edition switches.
    static void followEditionTabItem(platform::ViewController* controller, int tab);

    // The names of the places the defaults still make (for the closing note of a run).
    static constexpr const char* kDefaultMarker = "zozuru.defaultScreen";
};
