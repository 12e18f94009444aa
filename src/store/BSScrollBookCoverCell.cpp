/*
 * Turns a module's book set into a horizontal strip of covers and opens a page when one is tapped.
 * setModule takes the books out of the set, notes whether they exceed one row and hands them to
 * setBooks, which reloads the strip; the collection view then calls back for the count, cells,
 * sizes and gaps. The same length flag steers a tap: pageForItem builds the list page or the book
 * page, and showPage puts it on screen by the route the device uses.
 */
#include "src/store/BSScrollBookCoverCell.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBookCoverWithPricesCell.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/NavigationController.h"

namespace {

// The list a set's covers open.
constexpr char kRelateListFunction[] = "getBookRelate";

} // namespace

BSScrollBookCoverCell::BSScrollBookCoverCell(const QRectF& frame)
    : BSBasicCell(frame) {
    auto* layout = new platform::FlowLayout();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    collectionView_ = new platform::CollectionView(bounds(), layout);
    // The cell gets its size after it is made; the strip follows it.
    collectionView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collectionView_->setBackgroundColor(Qt::transparent);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    // cellForItem dequeues with this same identifier and casts to this class, so the two places
    // must change together.
    collectionView_->registerCellClass<BSBookCoverWithPricesCell>(
        QString::fromLatin1(kCoverReuseIdentifier));
    collectionView_->setDataSource(this);
    collectionView_->setDelegate(this);
    addSubview(collectionView_);
}

BSScrollBookCoverCell::~BSScrollBookCoverCell() = default;

QSizeF BSScrollBookCoverCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), BSBookCoverWithPricesCell::itemSizeInsize(size).height());
}

void BSScrollBookCoverCell::setModule(const std::shared_ptr<BSBasicModule>& module) {
    // Modules compare by pointer: one that was changed in place and is handed in again is not read
    // again.
    if (module == module_) {
        return;
    }
    module_ = module;
    const std::shared_ptr<BSBookSet> set = module ? module->bookset() : nullptr;
    const QList<std::shared_ptr<BookModel>> books =
        set ? set->books() : QList<std::shared_ptr<BookModel>>();
    // Set before setBooks, because the reload started there leads to coverSpacing, which reads
    // this flag. If a row holds three covers, three books leave it false and a fourth makes it
    // true.
    isMoreBooks_ = books.size() > BSBookSetTitleCell::coverCountInRow();
    setBooks(books);
}

void BSScrollBookCoverCell::setBooks(const QList<std::shared_ptr<BookModel>>& books) {
    // The elements are shared pointers, so equal lists hold the same book objects in the same
    // order. The length flag is left alone here; setModule is the one place that derives it.
    if (books == books_) {
        return;
    }
    books_ = books;
    collectionView_->reloadData();
}

std::unique_ptr<platform::ViewController> BSScrollBookCoverCell::pageForItem(qint64 index) const {
    // An index at or past the end asks for the list even when the set is short: with three books
    // that fit one row, index 2 opens the third book and index 3 the list.
    if (index >= books_.size() || isMoreBooks_) {
        const std::shared_ptr<BSBookSet> set = module_ ? module_->bookset() : nullptr;
        // The list page takes its title and contents from the set's header, so without one there
        // is no page. showPage accepts the null.
        if (!set || !set->booksInfo()) {
            return nullptr;
        }
        ScreenFactory::MoreBooksList list;
        list.booksInfo = set->booksInfo();
        list.netWorkParams = set->bookReleteParams();
        list.functionId = QString::fromLatin1(kRelateListFunction);
        list.title = set->booksInfo()->name();
        // module_ cannot be null here, since a non-null set can only have come from it.
        list.isSpecialPriceType = module_->moduleType() == BSBasicModule::kTypeSpecialPrices;
        return ScreenFactory::shared().makeBSMoreBooksVC(list);
    }
    const std::shared_ptr<BookModel>& book = books_.at(index);
    // A book ID of 0 counts as no book, and the tap then opens nothing.
    if (!book || book->bookID() == 0) {
        return nullptr;
    }
    return ScreenFactory::shared().makeBookSlideVC2FromSpecialPrice(book->bookID());
}

int BSScrollBookCoverCell::numberOfItems(platform::CollectionView*, int) {
    return int(books_.size());
}

platform::CollectionViewCell*
BSScrollBookCoverCell::cellForItem(platform::CollectionView* collectionView,
                                   const platform::IndexPath& indexPath) {
    auto* cell = qobject_cast<BSBookCoverWithPricesCell*>(
        collectionView->dequeueReusableCell(QString::fromLatin1(kCoverReuseIdentifier), indexPath));
    if (cell && indexPath.item() < books_.size()) {
        cell->setBook(books_.at(indexPath.item()));
    }
    return cell;
}

std::optional<QSizeF> BSScrollBookCoverCell::sizeForItem(platform::CollectionView* collectionView,
                                                         platform::CollectionViewLayout*,
                                                         const platform::IndexPath&) {
    // The size comes from the strip's bounds and not from the index, so the covers share one size.
    return BSBookCoverWithPricesCell::itemSizeInsize(collectionView->bounds().size());
}

std::optional<platform::EdgeInsets>
BSScrollBookCoverCell::insetForSection(platform::CollectionView*, platform::CollectionViewLayout*,
                                       int) {
    const double side = storemetrics::margin();
    return platform::EdgeInsets(0, side, 0, side);
}

std::optional<qreal>
BSScrollBookCoverCell::minimumLineSpacingForSection(platform::CollectionView*,
                                                    platform::CollectionViewLayout*, int) {
    // Along a horizontal strip the gap between neighbouring covers is the line spacing.
    return coverSpacing();
}

std::optional<qreal>
BSScrollBookCoverCell::minimumInteritemSpacingForSection(platform::CollectionView*,
                                                         platform::CollectionViewLayout*, int) {
    return coverSpacing();
}

void BSScrollBookCoverCell::didSelectItem(platform::CollectionView*,
                                          const platform::IndexPath& indexPath) {
    showPage(pageForItem(indexPath.item()));
}

double BSScrollBookCoverCell::coverSpacing() const {
    // For example, a spacing of 12 stays 12 for a set that fits one row and becomes 6 for a longer
    // one.
    const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
    // A longer set shows that it goes on: the covers stand closer.
    return isMoreBooks_ ? spacing / 2 : spacing;
}

void BSScrollBookCoverCell::showPage(std::unique_ptr<platform::ViewController> page) {
    const AppDelegateRoots* roots = AppDelegateRoots::current();
    // On this early return the unique_ptr still owns the page and destroys it.
    if (!page || !roots) {
        return;
    }
    if (ListCellStyle::isPad()) {
        const auto* tabs =
            qobject_cast<const platform::VerticalTabBarController*>(roots->leftSideTabBarVC());
        if (platform::ViewController* selected = tabs ? tabs->selectedViewController() : nullptr) {
            // release gives up ownership, so it is called only once there is a selected controller
            // to show the page over. Without one, the page is destroyed on return.
            RXRightSlide::revealSlideVC(*selected, page.release());
        }
        return;
    }
    const MainTabBarVCForiPhone* tabs = roots->tabBarVC();
    // The cast of a null pointer gives null, so a missing tab bar, no selected tab and a tab that
    // is not a navigation controller end alike: nothing is pushed and the page is destroyed.
    if (auto* navigation = qobject_cast<platform::NavigationController*>(
            tabs ? tabs->selectedViewController() : nullptr)) {
        navigation->pushViewController(page.release(), true);
    }
}
