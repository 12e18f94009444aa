/*
 * Shows a paged book list in a table, with an optional picture on top and a footer that fills the
 * table when there is nothing to list. All constructors end in the first one, which makes this
 * controller the request's delegate. The rows are read straight from the request, so one that
 * already holds books is shown without a fetch. Replies arrive in didFinishDAO() and didFailDAO(),
 * which set showEmpty_ before the reload that lets the footer callbacks act on it.
 */
#include "src/store/BSMoreBooksVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBookListPriceCell.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/ui/FixedTableHeaderView.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/NetworkUtil.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/WebImage.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

// The footer's button without a network.
const QColor kOfflineButtonTint(165, 165, 165);

QString moreText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The list's table: it tells the list after each of its layout passes, so that the header picture
// keeps its proportions whatever width the list is given.
class MoreBooksTable : public platform::TableView {
public:
    explicit MoreBooksTable(BSMoreBooksVC* list)
        : TableView(QRectF(), Style::Plain)
        , list_(list) {}

protected:
    void layoutSubviews() override {
        // The base's pass comes first, so that the header is measured after the table has laid
        // itself out.
        TableView::layoutSubviews();
        if (list_) {
            list_->fitHeaderPicture();
        }
    }

private:
    QPointer<BSMoreBooksVC> list_;
};

std::shared_ptr<BSMoreBooksDAO> makeList(const QVariantMap& params, const QString& functionId,
                                         const char* pageParameter) {
    auto list = std::make_shared<BSMoreBooksDAO>(BSMoreBooksVC::kPageSize, params, functionId);
    // Needed before the first fetch: the request would otherwise send its page number under an
    // empty name.
    list->setPagePara(QString::fromLatin1(pageParameter));
    return list;
}

} // namespace

BSMoreBooksVC::BSMoreBooksVC(std::shared_ptr<BSMoreBooksDAO> netDAO, const QString& title,
                             std::shared_ptr<BSBooksInfo> info, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , info_(std::move(info))
    , netDAO_(std::move(netDAO))
    , displayTitle_(title) {
    setObjectName(QStringLiteral("BSMoreBooksVC"));
    setTitle(title);
    setHidesBottomBarWhenPushed(true);
    // The request must not be null, as it is used here and later without a check. It has one
    // delegate, so of several lists sharing a request the last one made gets the replies.
    netDAO_->setDelegate(this);
}

// `info` is copied into the call rather than moved, because its name is read in the same argument
// list, whose order of evaluation is not fixed. A null `info` gives an empty title and no picture.
BSMoreBooksVC::BSMoreBooksVC(std::shared_ptr<BSBooksInfo> info, const QVariantMap& netWorkParams,
                             QObject* parent)
    : BSMoreBooksVC(makeList(netWorkParams,
                             QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction),
                             BSMoreBooksDAO::kPageParameter),
                    info ? info->name() : QString(), info, parent) {
    imgUri_ = info_ ? info_->imgUri() : QString();
}

BSMoreBooksVC::BSMoreBooksVC(const BSBanner& banner, QObject* parent)
    : BSMoreBooksVC(makeList(banner.bookReleteParams(), banner.sepecialFunctionID(),
                             BSMoreBooksDAO::kCurrentPageParameter),
                    banner.name(), nullptr, parent) {
    // Only the picture address is taken from the banner's header. info_ stays null, so
    // cellForRow() sees no display hint for this list.
    imgUri_ = banner.booksInfo() ? banner.booksInfo()->imgUri() : QString();
}

BSMoreBooksVC::BSMoreBooksVC(std::shared_ptr<BSMoreBooksDAO> netDAO, const QString& title,
                             QObject* parent)
    : BSMoreBooksVC(std::move(netDAO), title, nullptr, parent) {}

BSMoreBooksVC::~BSMoreBooksVC() {
    // The request may outlive this list (a ranking's owner shares it): no reply may reach here.
    if (netDAO_->delegate() == this) {
        // Done only while this list is still the delegate; one that has taken the request over
        // since keeps its reports.
        netDAO_->setDelegate(nullptr);
    }
}

bool BSMoreBooksVC::holdsNoBooks() const {
    return netDAO_->dataArr().isEmpty();
}

// ---- Life cycle ----

void BSMoreBooksVC::loadView() {
    // The table is the controller's whole view, and it has to be this subclass for
    // fitHeaderPicture() to be called after layout.
    auto* table = new MoreBooksTable(this);
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void BSMoreBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    table->registerCellClass<BSBookListPriceCell>(
        QString::fromLatin1(BSBookListPriceCell::kReuseIdentifier));

    // Decided once, while the view loads: changing mayShowImg_ or imgUri_ afterwards adds no
    // picture.
    if (mayShowImg_ && !imgUri_.isEmpty()) {
        addHeaderPicture();
    }

    showEmpty_ = false;
    QPointer<BSMoreBooksVC> weak(this);
    // The handler holds a weak pointer because it is stored with the table and must not keep using
    // a controller that is gone.
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        if (weak->netDAO_->hasMore()) {
            weak->netDAO_->fetchMoreData();
        } else {
            // With no further page there is no request whose reply would stop the animation, so it
            // is stopped here.
            weak->stopInfiniteScrolling();
        }
    });

    // Fetching for a list that already holds books would append the current page a second time.
    if (holdsNoBooks()) {
        netDAO_->fetchData();
    }
}

// Sizes the picture from the width the view has at load time, which may still change;
// fitHeaderPicture() corrects the height after later layout passes.
void BSMoreBooksVC::addHeaderPicture() {
    const qreal width = view()->bounds().width();
    auto* header = new FixedTableHeaderView(QRectF(0, 0, width, width * kHeaderAspect));
    auto* picture = new platform::ImageView(header->contentView()->bounds());
    picture->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    platform::webimage::setImageWithURL(*picture, QUrl(imgUri_));
    header->contentView()->addSubview(picture);
    auto* tap = new platform::TapGestureRecognizer();
    tap->addTarget(this, &BSMoreBooksVC::onTapBanner);
    header->addGestureRecognizer(tap);
    tableView()->setTableHeaderView(header);
    // Remembered last: until then fitHeaderPicture() returns at once, even if setting the header
    // brings on a layout pass.
    headerView_ = header;
}

void BSMoreBooksVC::fitHeaderPicture() {
    // Covers a list without a picture, and a table that has been given another header since.
    if (!headerView_ || tableView()->tableHeaderView() != headerView_) {
        return;
    }
    const qreal height = headerView_->frame().width() * kHeaderAspect;
    // Setting the header can cause another layout pass, which calls this method again. That pass
    // finds the height within the tolerance and changes nothing, which ends the cycle.
    if (std::abs(headerView_->frame().height() - height) > kHeaderTolerance) {
        QRectF frame = headerView_->frame();
        frame.setHeight(height);
        headerView_->setFrame(frame);
        // Set again, so that the rows move below the new height.
        tableView()->setTableHeaderView(headerView_);
    }
}

void BSMoreBooksVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    if (headerView_ && scrollView == tableView()) {
        headerView_->setOffset(scrollView->contentOffset());
    }
}

QString BSMoreBooksVC::pageViewName() const {
    const QString name = info_ ? info_->name() : QString();
    // Tests for null, not for empty: a missing header or a null name falls back on displayTitle_,
    // while a name that is set but empty is used as it is.
    return moreText(kPageViewFormat).arg(name.isNull() ? displayTitle_ : name);
}

void BSMoreBooksVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // A list without a header (a banner's, a ranking's) has no page name for the event client.
    if (info_) {
        platform::AnalyticsClient::eventsAndPages().beginLogPageView(info_->name());
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void BSMoreBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    // Ends what viewWillAppear() began. The names are worked out again here, so the header's name
    // must not change while the page is shown, or begin and end would not match.
    if (info_) {
        platform::AnalyticsClient::eventsAndPages().endLogPageView(info_->name());
    }
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

// ---- Actions ----

void BSMoreBooksVC::loadBooksData() {
    // Takes effect when the table next asks for its footer. If this fetch fails with still no
    // books, didFailDAO() sets the flag again.
    showEmpty_ = false;
    netDAO_->fetchData();
}

void BSMoreBooksVC::onTapBanner(platform::TapGestureRecognizer*) {
    if (relateLink_.isEmpty()) {
        return;
    }
    QUrl address(relateLink_);
    // A link written without a scheme would parse as a relative path, so it is rebuilt through
    // kWebAddressFormat.
    if (address.scheme().isEmpty()) {
        address = QUrl(moreText(kWebAddressFormat).arg(relateLink_));
    }
    auto page = ScreenFactory::shared().makeQEBWebViewController(address, nullptr);
    if (auto* web = dynamic_cast<QEBWebViewController*>(page.get())) {
        web->setShowOptionsMenu(true);
    }
    // The page belongs to `page` until release() hands it over, so without a navigation controller
    // it is simply destroyed at the end of this method.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(page.release(), true);
    }
}

void BSMoreBooksVC::OnTabGoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // The block captures nothing, because popping to the root may destroy this controller before
    // the delay has passed.
    platform::DispatchQueue::after(kOpenBookStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

// ---- The list request ----

void BSMoreBooksVC::stopInfiniteScrolling() {
    // A shared request can report before this list's view is loaded, when there is no animation to
    // stop.
    if (!isViewLoaded()) {
        return;
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void BSMoreBooksVC::didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) {
    stopInfiniteScrolling();
    // Nothing is lost by returning here: the books stay in the request, and the table reads them
    // once it is loaded.
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    // With rows on screen the table is reloaded plainly. When none is visible, as with the first
    // page, section 0 is reloaded with an animation instead.
    if (!table->visibleCells().empty()) {
        table->reloadData();
    } else {
        table->beginUpdates();
        table->reloadSections({0}, platform::TableView::RowAnimation::Automatic);
        table->endUpdates();
    }
    // The reload above ran with the flag still unset, so a second one is needed for the table to
    // ask for the footer.
    if (holdsNoBooks()) {
        showEmpty_ = true;
        table->reloadData();
    }
}

void BSMoreBooksVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // When a later page fails, the books already gathered stay on screen and no message takes
    // their place; the footer is for a list that holds nothing.
    if (holdsNoBooks()) {
        showEmpty_ = true;
    }
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
    stopInfiniteScrolling();
}

// ---- The table ----

int BSMoreBooksVC::numberOfRows(platform::TableView*, int) {
    return int(netDAO_->dataArr().size());
}

std::optional<qreal> BSMoreBooksVC::heightForRow(platform::TableView*, const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

platform::TableViewCell* BSMoreBooksVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    // The row count comes from dataArr() but the book from books(), so the index is checked, and a
    // row without a book hands the cell a null one.
    const auto books = netDAO_->books();
    const int row = indexPath.row();
    const std::shared_ptr<BookModel> book =
        row >= 0 && row < books.size() ? books.at(row) : nullptr;
    const QString showInfo = info_ ? info_->showInfo() : QString();
    if (isSpecialPriceType_ || showInfo.contains(QLatin1String(kDiscountHint))) {
        // The cast relies on viewDidLoad() having registered this very class under this
        // identifier; the two have to be changed together. The same holds for the plain cell
        // below.
        auto* cell = static_cast<BSBookListPriceCell*>(tableView->dequeueReusableCell(
            QString::fromLatin1(BSBookListPriceCell::kReuseIdentifier), indexPath));
        // A special-price list passes the book alone. A list that got here through its display
        // hint passes the hint too, for the cell to read.
        if (isSpecialPriceType_) {
            cell->setBook(book);
        } else {
            cell->updateBookInfo(book, showInfo);
        }
        return cell;
    }
    auto* cell = static_cast<BSBookListTableCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier), indexPath));
    cell->setIsShowBookPaperTag(isShowBookPaperTag_);
    cell->setBook(book);
    return cell;
}

ResultSectionView* BSMoreBooksVC::makeEmptyFooter() {
    auto* footer = new ResultSectionView(tableView()->bounds());
    footer->setImage(platform::Image::named(moreText(kEmptyImageName)));
    // The network's state at this moment decides, not the way the request ended: a request that
    // failed with the network up also gets the button to the store, and only an offline list
    // offers to load again.
    if (NetworkUtil::IsEnableNetwork()) {
        footer->setLittleTitle(moreText(kModuleGoneText));
        footer->setRedBtnTitle(moreText(kGoBookStoreTitle), this, &BSMoreBooksVC::OnTabGoBookStore);
    } else {
        footer->redBtn()->setTintColor(kOfflineButtonTint);
        footer->setLittleTitle(moreText(kNetworkFailureText));
        footer->setRedBtnTitle(moreText(kReloadTitle), this, &BSMoreBooksVC::loadBooksData);
    }
    return footer;
}

platform::View* BSMoreBooksVC::viewForFooter(platform::TableView*, int) {
    if (!showEmpty_) {
        emptyFooter_ = nullptr;
        return nullptr;
    }
    // Made afresh at each ask: the network may have come or gone since the last one.
    emptyFooter_ = makeEmptyFooter();
    return emptyFooter_;
}

std::optional<qreal> BSMoreBooksVC::heightForFooter(platform::TableView* tableView, int) {
    // The table's full height lets the footer fill it, which works because showEmpty_ is set only
    // while there are no rows. Zero leaves no gap below a filled list.
    return showEmpty_ ? tableView->bounds().height() : 0.0;
}

void BSMoreBooksVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    const auto books = netDAO_->books();
    const int row = indexPath.row();
    platform::NavigationController* navigation = navigationController();
    // The range is tested before at(row), which must not be called outside it. The navigation
    // controller is checked here too, so that no page is made that could not be pushed.
    if (row < 0 || row >= books.size() || !books.at(row) || !navigation) {
        return;
    }
    const BookModel& book = *books.at(row);
    ScreenFactory& screens = ScreenFactory::shared();
    // A special-price list opens by bookID() whatever the kind of book. Elsewhere the kind chooses
    // the id: bookID() for an e-book, paperBookId() for any other.
    auto page = isSpecialPriceType_
                    ? screens.makeBookSlideVC2FromSpecialPrice(book.bookID())
                    : screens.makeBookSlideVC2(book.isEBook() ? book.bookID() : book.paperBookId());
    navigation->pushViewController(page.release(), true);
}
