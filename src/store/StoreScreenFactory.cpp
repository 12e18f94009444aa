/*
 * Turns plain arguments such as ids, titles and delegates into store, book detail and review
 * pages, and hands them out under the platform's base controller types, so that callers need not
 * know the page classes. What a page's constructor doesn't take is set on it before it is
 * returned, because the setters of the concrete class are out of reach through the base type.
 * Ownership passes to the caller with the unique_ptr, and the factory keeps no pointer to what it
 * made. The functions can be called in any order, once installIntoApp has put one shared instance
 * in place for both the account's and the app's look-ups.
 */
#include "src/store/StoreScreenFactory.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/enterprise/store/ToBBookStoreViewController.h"
#include "src/enterprise/team/TeamExperienceVC.h"
#include "src/store/BSMoreBooksVC.h"
#include "src/store/BSPaperBooksVC.h"
#include "src/store/BarCodeScanVC.h"
#include "src/store/BookStoreCategoryListVC.h"
#include "src/store/BookStoreClassificationVC.h"
#include "src/store/BookStoreNaviController.h"
#include "src/store/LackBookRegistrationVC.h"
#include "src/store/SearchBookToOpenVC.h"
#include "src/store/SearchInBookStoreVC.h"
#include "src/store/detail/AuthorMoreBooksVC.h"
#include "src/store/detail/BannerActivityVC.h"
#include "src/store/detail/BookSlideVC2.h"
#include "src/store/reviews/AddBookReviewVC.h"
#include "src/store/reviews/BookCommentsVC.h"

void StoreScreenFactory::installIntoApp() {
    // One object serves both registrations, so account code and app code get their pages from the
    // same factory; the shared_ptr lets both hold it.
    auto screens = std::make_shared<StoreScreenFactory>();
    AccountScreenFactory::install(screens);
    ScreenFactory::install(screens);
}

std::unique_ptr<platform::NavigationController> StoreScreenFactory::makeBookStoreNaviController() {
    auto navigation = std::make_unique<BookStoreNaviController>();
    // The controller is lent here as a raw pointer. Its address stays the same when the unique_ptr
    // is moved out to the caller, but the pointer is good only as long as the caller keeps the
    // controller.
    followEditionTabItem(navigation.get(), MainTabBarVCForiPhone::StoreTab);
    return navigation;
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeBookStoreClassificationVC() {
    return std::make_unique<BookStoreClassificationVC>();
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBookStoreCategoryListVC(qint64 cateID, const QString& title) {
    auto page = std::make_unique<BookStoreCategoryListVC>(cateID);
    page->setTitle(title);
    // The local unique_ptr is moved into the base-typed result without std::move, and the page is
    // later deleted through that base type.
    return page;
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeSearchInBookStoreVC() {
    return std::make_unique<SearchInBookStoreVC>();
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeSearchBookToOpenVC(const QString& bookName) {
    return std::make_unique<SearchBookToOpenVC>(bookName);
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBSMoreBooksVC(const MoreBooksList& list) {
    // A set banner wins: with both a banner and booksInfo given, booksInfo and netWorkParams are
    // ignored. The banner is dereferenced only on the branch where it is set.
    auto page = list.banner ? std::make_unique<BSMoreBooksVC>(*list.banner)
                            : std::make_unique<BSMoreBooksVC>(list.booksInfo, list.netWorkParams);
    // These three apply to both kinds of list, so a banner's list takes its image, link and
    // special-price settings from the same struct.
    page->setMayShowImg(list.mayShowImg);
    page->setRelateLink(list.relateLink);
    page->setIsSpecialPriceType(list.isSpecialPriceType);
    return page;
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBSPaperBooksVC(const QString& title) {
    auto page = std::make_unique<BSPaperBooksVC>();
    page->setTitle(title);
    return page;
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeBarCodeScanVC() {
    return std::make_unique<BarCodeScanVC>();
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeToBBookStoreViewController() {
    return std::make_unique<ToBBookStoreViewController>();
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeTeamExperienceVC() {
    return std::make_unique<TeamExperienceVC>();
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeLackBookRegistrationVC(const QString& keyword) {
    return std::make_unique<LackBookRegistrationVC>(keyword);
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeAuthorMoreBooksVC(
    const QStringList& keyWordArray, const QList<qint64>& needFilterBookIDs, const QString& title) {
    auto page = std::make_unique<AuthorMoreBooksVC>(keyWordArray, needFilterBookIDs);
    page->setTitle(title);
    return page;
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBannerActivityVC(int style, int activityType, int operationSource) {
    // The style arrives as an int and is cast with no range check, so the caller must pass the
    // value of an existing TableView::Style. The other two are ints as well, and swapping them
    // would still compile.
    return std::make_unique<BannerActivityVC>(platform::TableView::Style(style), activityType,
                                              operationSource);
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeBookSlideVC2(qint64 bookId) {
    return std::make_unique<BookSlideVC2>(bookId);
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBookSlideVC2FromBookSource(qint64 bookId, int bookSource) {
    auto page = std::make_unique<BookSlideVC2>(bookId);
    // Only this variant sets a book source; the plain and special-price makers leave the page at
    // its own default.
    page->setFromBookSource(bookSource);
    return page;
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBookSlideVC2FromSpecialPrice(qint64 bookId) {
    // The second argument is what sets this page apart from the one makeBookSlideVC2 builds for
    // the same id.
    return std::make_unique<BookSlideVC2>(bookId, true);
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeBookCommentsVC(qint64 bookID, qint64 paperBookID,
                                       BookCommentsVCDelegate* delegate, bool isShowCommentBtn) {
    // Both ids are qint64, so the compiler won't catch them in the wrong order: the book's id
    // comes first, then the printed book's.
    auto list = std::make_unique<BookCommentsVC>(bookID, paperBookID);
    // The delegate is passed on as a raw pointer; this factory neither owns it nor checks it for
    // null.
    list->setDelegate(delegate);
    list->setIsShowCommentBtn(isShowCommentBtn);
    return list;
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeAddBookReviewVC(const std::shared_ptr<BookModel>& book, float rate,
                                        ZOZuruRateDelegate* delegate, const QString& journeyLink) {
    auto composer = std::make_unique<AddBookReviewVC>(book, rate);
    composer->setDelegate(delegate);
    composer->setJourneyLink(journeyLink);
    return composer;
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeAddBookReviewVCToShare(const std::shared_ptr<BookModel>& book,
                                               ZOZuruRateDelegate* delegate) {
    // Share mode has its own maker in place of the public constructor call used for a review, and
    // takes neither a rating nor a journey link.
    auto composer = AddBookReviewVC::initWithBookToShare(book);
    composer->setDelegate(delegate);
    return composer;
}
