#pragma once
// The full list behind a book set, a banner or a printed-book ranking: ten books a page with
// infinite scrolling, plain rows or price rows (a special-price list, or a module whose hint
// asks for discounts), an optional header picture that opens the list's link in the in-app web
// page, and, while the list is empty, a footer that either sends the reader back to the store or,
// without a network, offers to load the page again. A row opens the book's detail page.
//
// A list made over an existing request (a printed-book ranking) becomes its delegate while it
// lives and shows the books already gathered at once; when it goes it lets go of the request, so
// the ranking's owner can take it back. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/FixedTableHeaderView.h"
#include "src/ui/ResultSectionView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BSBanner;
class BSBooksInfo;
class BSMoreBooksDAO;
class BookModel;

namespace platform {
class TapGestureRecognizer;
}

class BSMoreBooksVC : public WithRXRequestTableViewController, public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kEmptyImageName[] = "Icon_Empty";
    static constexpr char kModuleGoneText[] = "\n模块可能下线，去书城看看吧";
    static constexpr char kGoBookStoreTitle[] = "去书城";
    static constexpr char kNetworkFailureText[] = "\n网络连接异常！";
    static constexpr char kReloadTitle[] = "重新加载";
    // The module hint that asks for price rows.
    static constexpr char kDiscountHint[] = "discount";
    // A header link without a scheme is a web address.
    static constexpr char kWebAddressFormat[] = "http://%1";
    static constexpr char kPageViewFormat[] = "书城_%1_iOS";
    static constexpr qint64 kPageSize = 10;
    // The header picture is this many times as high as it is wide.
    static constexpr double kHeaderAspect = 0.6;
    static constexpr double kHeaderTolerance = 1;
    static constexpr qint64 kOpenBookStoreDelayMs = 300;

    // A module's list: titled by the header's name, its picture from the header, "getBookRelate"
    // with `netWorkParams`, the page sent as "page".
    BSMoreBooksVC(std::shared_ptr<BSBooksInfo> info, const QVariantMap& netWorkParams,
                  QObject* parent = nullptr);
    // A banner's own list: the banner's name, the picture of its list header, its function and
    // parameters, the page sent as "currentPage"; no header of its own.
    explicit BSMoreBooksVC(const BSBanner& banner, QObject* parent = nullptr);
    // Takes over `netDAO`: becomes its delegate and shows the books it holds.
    BSMoreBooksVC(std::shared_ptr<BSMoreBooksDAO> netDAO, const QString& title,
                  QObject* parent = nullptr);
    ~BSMoreBooksVC() override;

    const QString& imgUri() const { return imgUri_; }
    bool mayShowImg() const { return mayShowImg_; }
    void setMayShowImg(bool may) { mayShowImg_ = may; }
    bool isSpecialPriceType() const { return isSpecialPriceType_; }
    void setIsSpecialPriceType(bool special) { isSpecialPriceType_ = special; }
    bool isShowBookPaperTag() const { return isShowBookPaperTag_; }
    void setIsShowBookPaperTag(bool show) { isShowBookPaperTag_ = show; }
    bool showEmpty() const { return showEmpty_; }
    void setShowEmpty(bool show) { showEmpty_ = show; }
    const std::shared_ptr<BSBooksInfo>& info() const { return info_; }
    const QString& relateLink() const { return relateLink_; }
    void setRelateLink(const QString& link) { relateLink_ = link; }
    const std::shared_ptr<BSMoreBooksDAO>& netDAO() const { return netDAO_; }
    const QString& displayTitle() const { return displayTitle_; }
    void setDisplayTitle(const QString& title) { displayTitle_ = title; }

    // The header picture's view, while it is the table's header.
    FixedTableHeaderView* headerView() const { return headerView_; }
    // The empty footer the table shows now, if any.
    ResultSectionView* emptyFooter() const { return emptyFooter_; }

    // Keeps the header picture 0.6 times as high as it is wide; the table asks after each of its
    // layout passes.
    void fitHeaderPicture();

    // ---- Actions ----
    // Clears the empty state and asks for the current page again.
    void loadBooksData();
    // Opens the header's link.
    void onTapBanner(platform::TapGestureRecognizer* recognizer = nullptr);
    // Back to the root of the stack, then to the store tab.
    void OnTabGoBookStore();

    // ---- The list request ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    BSMoreBooksVC(std::shared_ptr<BSMoreBooksDAO> netDAO, const QString& title,
                  std::shared_ptr<BSBooksInfo> info, QObject* parent);
    void addHeaderPicture();
    ResultSectionView* makeEmptyFooter();
    void stopInfiniteScrolling();
    bool holdsNoBooks() const;
    // "书城_<name>_iOS" with the header's name, else the display title.
    QString pageViewName() const;

    QString imgUri_;
    bool mayShowImg_ = false;
    bool isSpecialPriceType_ = false;
    bool isShowBookPaperTag_ = false;
    bool showEmpty_ = false;
    std::shared_ptr<BSBooksInfo> info_;
    QString relateLink_;
    std::shared_ptr<BSMoreBooksDAO> netDAO_;
    QString displayTitle_;
    QPointer<FixedTableHeaderView> headerView_;
    QPointer<ResultSectionView> emptyFooter_;
};
