#pragma once
// The store's screens as the app shell makes them: the store tab's navigation controller with
// the public store (or the enterprise reading room), the more-books lists, the printed-book
// page, the categories, the store search with its barcode page and missing-book form. The
// account's screens stay as the account's factory makes them. Installed by
// StoreScreenFactory::installIntoApp, after the account's, as the app's ScreenFactory. Main
// thread only.

#include "src/account/AccountScreenFactory.h"

class StoreScreenFactory : public AccountScreenFactory {
public:
    // Makes this factory the app's screen factory and the account factory in use.
    static void installIntoApp();

    std::unique_ptr<platform::NavigationController> makeBookStoreNaviController() override;
    std::unique_ptr<platform::ViewController> makeBookStoreClassificationVC() override;
    std::unique_ptr<platform::ViewController>
    makeBookStoreCategoryListVC(qint64 cateID, const QString& title) override;
    std::unique_ptr<platform::ViewController> makeSearchInBookStoreVC() override;
    std::unique_ptr<platform::ViewController>
    makeSearchBookToOpenVC(const QString& bookName) override;
    // A banner's own list when the banner is given, else the list of the header and parameters.
    std::unique_ptr<platform::ViewController> makeBSMoreBooksVC(const MoreBooksList& list) override;
    std::unique_ptr<platform::ViewController> makeBSPaperBooksVC(const QString& title) override;
    std::unique_ptr<platform::ViewController> makeBarCodeScanVC() override;
    // The enterprise reading room.
    std::unique_ptr<platform::ViewController> makeToBBookStoreViewController() override;
    // The reading room's team reading-experience page.
    std::unique_ptr<platform::ViewController> makeTeamExperienceVC() override;
    std::unique_ptr<platform::ViewController>
    makeLackBookRegistrationVC(const QString& keyword) override;
    std::unique_ptr<platform::ViewController>
    makeAuthorMoreBooksVC(const QStringList& keyWordArray, const QList<qint64>& needFilterBookIDs,
                          const QString& title) override;
    std::unique_ptr<platform::ViewController> makeBannerActivityVC(int style, int activityType,
                                                                   int operationSource) override;
    // A book's detail page, also with the source of the list it came from and in special-price
    // mode.
    std::unique_ptr<platform::ViewController> makeBookSlideVC2(qint64 bookId) override;
    std::unique_ptr<platform::ViewController>
    makeBookSlideVC2FromBookSource(qint64 bookId, int bookSource) override;
    std::unique_ptr<platform::ViewController>
    makeBookSlideVC2FromSpecialPrice(qint64 bookId) override;
    // The review list and the review composer (review and share modes).
    std::unique_ptr<platform::ViewController> makeBookCommentsVC(qint64 bookID, qint64 paperBookID,
                                                                 BookCommentsVCDelegate* delegate,
                                                                 bool isShowCommentBtn) override;
    std::unique_ptr<platform::ViewController>
    makeAddBookReviewVC(const std::shared_ptr<BookModel>& book, float rate,
                        ZOZuruRateDelegate* delegate, const QString& journeyLink) override;
    std::unique_ptr<platform::ViewController>
    makeAddBookReviewVCToShare(const std::shared_ptr<BookModel>& book,
                               ZOZuruRateDelegate* delegate) override;
};
