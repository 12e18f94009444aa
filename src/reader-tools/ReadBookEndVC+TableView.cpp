// The lists below the end page's header, for a store book: the author's other books, the books
// bought with this one and the first reviews (the e-book's, then the paper edition's). Each
// reply fills its own section; the rows open the book detail, the full review list, the
// author's book list, a reviewer's page and the review composer.

#include "src/reader-tools/ReadBookEndVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXUser.h"
#include "src/store/BSBookListCellView.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookDetailDao.h"
#include "src/store/BookDetailRecommendCell.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

namespace {

constexpr char kOtherBooksTitle[] = "作者的其他图书";
constexpr char kMoreBooksTitle[] = "更多";
constexpr char kCommentsTitle[] = "书评";
constexpr char kNoCommentsTitle[] = "暂无书评";
constexpr char kWriteReviewTitle[] = "写书评";
constexpr char kMoreCommentsTitle[] = "更多书评";
constexpr char kTitleCellIdentifier[] = "_iFakeSectionTitleView";
constexpr char kListCellIdentifier[] = "_iRXSimpleListCell";

// The values are the table's own section indexes, so reordering them reorders the page, and the
// last one must stay kSectionCount - 1.
enum Section : int { OtherBooksSection = 0, RecommendSection = 1, CommentsSection = 2 };
constexpr int kSectionCount = 3;
// Rows of books and of reviews shown at most.
constexpr int kShownRows = 3;
// The row of "更多书评" after the title and three reviews.
constexpr int kMoreCommentsRow = kShownRows + 1;

double byIdiom(double phone, double tablet) {
    return platform::DeviceProfile::current().isPad() ? tablet : phone;
}

// A plain clear view that takes no touches, for section headers and footers.
platform::View* spacerView() {
    auto* view = new platform::View();
    view->setBackgroundColor(Qt::transparent);
    view->setUserInteractionEnabled(false);
    return view;
}

} // namespace

// Stores the list and signals, but does not touch the table. The caller must reload the section
// afterwards, or the row count it last reported goes stale.
void ReadBookEndVC::setOtherBooks(const Books& books) {
    otherBooks_ = books;
    Q_EMIT otherBooksChanged();
}

void ReadBookEndVC::setRecommendBooks(const Books& books) {
    recommendBooks_ = books;
    Q_EMIT recommendBooksChanged();
}

// False until the book's detail has arrived. After that a bought book qualifies, and so does one
// that meets both fluent-read conditions; one of the two alone is not enough. The answer decides
// the button on the reviews' title row and is handed to the full review list.
bool ReadBookEndVC::canWriteBookReview() const {
    return bookDetailModel_ &&
           (bookDetailModel_->isAlreadyBuy() || (bookDetailModel_->isUserCanFluentRead() &&
                                                 bookDetailModel_->isUserFluentReadAddToCard()));
}

// Starts the requests behind the three sections. A book with a document has no store sections,
// which matches the zero that numberOfSections gives for it, so nothing is requested and no cell
// class is registered.
void ReadBookEndVC::fetchBookRelatedDatas() {
    if (ebook_->doc()) {
        return;
    }
    tableView()->setContentInset(platform::EdgeInsets(0, 0, byIdiom(32, 48), 0));
    // Registration has to come before any reply can reload a section, because cellForRow dequeues
    // these classes by index path and expects a cell back.
    registerCells();

    const QString author = ebook_->author();
    if (!author.isEmpty() && author != QString::fromUtf8(BookModel::kAnonymousAuthor)) {
        QStringList names = SearchAuthorBooksDao::authorNames(author);
        // An empty name would ask the store for every book.
        names.removeAll(QString());
        if (!names.isEmpty()) {
            otherBooksDao_ = std::make_shared<SearchAuthorBooksDao>();
            otherBooksDao_->setDelegate(this);
            otherBooksDao_->setKeyWordArray(names);
            // The page numbers run parallel to the names, each starting at page 1: two authors
            // need the list 1, 1.
            for (qsizetype at = 0; at < names.size(); ++at) {
                otherBooksDao_->currentPageOfKeywords().append(1);
            }
            otherBooksDao_->setIsAtBookSlideVC2(true);
            // The book just read is left out of its own author's list.
            otherBooksDao_->externalFilterByBookID().append(ebook_->bookID());
            otherBooksDao_->fetchData();
        }
    }

    // One DAO carries both requests: didFinishDAO reads the book's detail from it, and
    // didFinishRecommendBook takes the list of recommended books.
    recommendBooksDao_ = std::make_shared<BookDetailDao>();
    recommendBooksDao_->setDelegate(this);
    const QString bookId = QString::number(ebook_->bookID());
    recommendBooksDao_->fetchBookDetailWithBookID(bookId);
    recommendBooksDao_->fetchBookDetailRecommendListWithBookID(bookId);
}

// Starts the reviews afresh. Only the e-book's list is fetched here; the paper edition's is merely
// created, and didFinishDAO fetches it if the e-book's reviews leave room. The paper book id must
// already be set on the book, which is why this runs after the detail reply.
void ReadBookEndVC::fetchBookComments() {
    bookComments_.clear();
    if (ebook_->bookID() > 0) {
        if (!ebookCommentListDao_) {
            ebookCommentListDao_ = BookCommentListDao::initWithEbookId(ebook_->bookID());
            ebookCommentListDao_->setDelegate(this);
        }
        ebookCommentListDao_->reloadData();
        ebookCommentListDao_->fetchData();
    }
    if (ebook_->paperBookId() > 0 && !paperBookCommentListDao_) {
        paperBookCommentListDao_ = BookCommentListDao::initWithPaperBookId(ebook_->paperBookId());
        paperBookCommentListDao_->setDelegate(this);
    }
}

// A null book is ignored, so a row without a book can be passed straight in. The page is released
// only when there is a navigation controller to take it; otherwise the unique_ptr destroys it on
// return.
void ReadBookEndVC::openBookDetailInfoPage(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    auto page = ScreenFactory::shared().makeBookSlideVC2(book->bookID());
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(page.release(), true);
    }
}

// Row 0 is the title, so row 1 shows book 0 and row 3 shows book 2. The title row, another section
// or a row past the list gives null.
std::shared_ptr<BookModel>
ReadBookEndVC::otherBookAtIndexPath(const platform::IndexPath& indexPath) const {
    const int index = indexPath.row() - 1;
    if (indexPath.section() != OtherBooksSection || index < 0 || index >= kShownRows ||
        index >= otherBooks_.size()) {
        return nullptr;
    }
    return otherBooks_[index];
}

// The list page searches by the names already split for this page's own request and leaves out
// this book. Without that DAO, as for an anonymous or empty author, there is nothing to open.
void ReadBookEndVC::onTapMoreAuthorBooks() {
    if (!otherBooksDao_) {
        return;
    }
    auto page = ScreenFactory::shared().makeAuthorMoreBooksVC(otherBooksDao_->keyWordArray(),
                                                              {ebook_->bookID()}, ebook_->author());
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(page.release(), true);
    }
}

// This page goes along as the list's delegate: the list's review button comes back through
// bookCommentsTapCommentBtn, which opens the same composer as the button here.
void ReadBookEndVC::onTapMoreComments() {
    auto page = ScreenFactory::shared().makeBookCommentsVC(ebook_->bookID(), ebook_->paperBookId(),
                                                           this, canWriteBookReview());
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(page.release(), true);
    }
}

void ReadBookEndVC::didFinishRecommendBook(const Books& books) {
    setRecommendBooks(books);
    tableView()->reloadSections({RecommendSection}, platform::TableView::RowAnimation::Automatic);
}

void ReadBookEndVC::bookCommentsTapCommentBtn(platform::Control*) {
    onTapBookReviewBtn();
}

void ReadBookEndVC::onUserBtnPressed(platform::Control*, const std::shared_ptr<RXUser>& user) {
    if (!user) {
        return;
    }
    auto page = ScreenFactory::shared().makeUserProfileSlideVC(user);
    RXRightSlide::revealSlideVC(*this, page.release());
}

void ReadBookEndVC::registerCells() {
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    table->registerCellClass<FakeSectionTitleView>(QString::fromLatin1(kTitleCellIdentifier));
    table->registerCellClass<RXSimpleListCell>(QString::fromLatin1(kListCellIdentifier));
}

// Takes the replies of all four DAOs and tells them apart by address. The detail reply leads to
// the review requests, and the e-book's reviews may lead to the paper edition's, so the order of
// arrival within that chain is fixed. The author's books arrive independently of it.
void ReadBookEndVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    const double width = view()->bounds().width();
    // Appends review rows from `comments` while fewer than three are shown.
    const auto appendComments = [&](const QList<std::shared_ptr<BookCommentInfo>>& comments) {
        for (const auto& comment : comments) {
            // The limit covers both editions together: two e-book reviews followed by five paper
            // ones show two and then one.
            if (bookComments_.size() >= kShownRows) {
                break;
            }
            // The row's layout is worked out for the view's width at this moment, and heightForRow
            // later reads the height from the same object.
            auto row = std::make_shared<BookCommentCellFrameModel>(width);
            row->setCommentInfo(comment);
            bookComments_.append(std::move(row));
        }
    };
    const auto reload = [this](int section) {
        tableView()->reloadSections({section}, platform::TableView::RowAnimation::Automatic);
    };
    if (otherBooksDao_ && &dao == otherBooksDao_.get()) {
        setOtherBooks(otherBooksDao_->books());
        reload(OtherBooksSection);
    } else if (recommendBooksDao_ && &dao == recommendBooksDao_.get()) {
        // The id must be copied before fetchBookComments runs, since that call creates the paper
        // edition's list only for an id above zero.
        ebook_->setPaperBookId(recommendBooksDao_->book()->paperBookId());
        bookDetailModel_ = recommendBooksDao_->book();
        fetchBookComments();
    } else if (ebookCommentListDao_ && &dao == ebookCommentListDao_.get()) {
        appendComments(ebookCommentListDao_->comments());
        // Exactly three e-book reviews still trigger the paper request. It can add no row then,
        // but its count goes into the total in numberOfRows: three and two make five, which brings
        // up the row for more reviews.
        if (paperBookCommentListDao_ && ebookCommentListDao_->dataArr().size() <= kShownRows) {
            paperBookCommentListDao_->reloadData();
            paperBookCommentListDao_->fetchData();
        }
        reload(CommentsSection);
    } else if (paperBookCommentListDao_ && &dao == paperBookCommentListDao_.get()) {
        appendComments(paperBookCommentListDao_->comments());
        reload(CommentsSection);
    }
}

// A failed request leaves its section as it was; the other sections do not depend on it being
// reported.
void ReadBookEndVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {}

int ReadBookEndVC::numberOfSections(platform::TableView*) {
    return ebook_->doc() ? 0 : kSectionCount;
}

// Counts the title row along with the content. Five other books give four rows, and none gives
// zero, which hides the title too. The reviews keep their title row even when empty, as it then
// says there are none and may hold the review button.
int ReadBookEndVC::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case OtherBooksSection:
        return otherBooks_.isEmpty() ? 0
                                     : 1 + int(std::min<qsizetype>(otherBooks_.size(), kShownRows));
    case RecommendSection:
        return recommendBooks_.isEmpty() ? 0 : 1;
    case CommentsSection: {
        if (bookComments_.isEmpty()) {
            return 1;
        }
        // Counts the reviews held by both lists, not just those shown. Two held give a title and
        // two rows; eight give five rows: the title, three reviews and the row for more.
        const qsizetype held =
            (ebookCommentListDao_ ? ebookCommentListDao_->dataArr().size() : 0) +
            (paperBookCommentListDao_ ? paperBookCommentListDao_->dataArr().size() : 0);
        return held <= kShownRows ? 1 + int(bookComments_.size()) : kMoreCommentsRow + 1;
    }
    default:
        return 0;
    }
}

platform::TableViewCell* ReadBookEndVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    const double inset = byIdiom(16, 24);
    const int section = indexPath.section();
    const int row = indexPath.row();
    // The title rows of sections 0 and 2, with the button at the right when given.
    const auto titleCell = [&](const char* title, const char* buttonTitle,
                               void (ReadBookEndVC::*action)()) {
        // The cells are shared between the two titled sections, so text, button visibility and
        // action are all set again on each use.
        auto* cell = static_cast<FakeSectionTitleView*>(
            tableView->dequeueReusableCell(QString::fromLatin1(kTitleCellIdentifier), indexPath));
        cell->textLabel()->setText(QString::fromUtf8(title));
        platform::Button* button = cell->additionalBtn();
        // A row handed out again keeps one action at most.
        button->removeTarget(nullptr, platform::Control::AllEvents);
        button->setHidden(buttonTitle == nullptr);
        if (buttonTitle) {
            cell->setBtnRightAlignment(true);
            button->setTitle(QString::fromUtf8(buttonTitle), platform::Control::StateNormal);
            button->addTarget(this, action, platform::Control::TouchUpInside);
        }
        cell->setNeedsLayout();
        return cell;
    };

    if (section == OtherBooksSection) {
        if (row == 0) {
            // The button for more appears from three books on, so also when exactly three are held
            // and all of them are on show.
            const bool more = otherBooks_.size() >= kShownRows;
            return titleCell(kOtherBooksTitle, more ? kMoreBooksTitle : nullptr,
                             &ReadBookEndVC::onTapMoreAuthorBooks);
        }
        auto* cell = static_cast<BSBookListTableCell*>(tableView->dequeueReusableCell(
            QString::fromLatin1(BSBookListTableCell::kReuseIdentifier), indexPath));
        cell->setBook(otherBookAtIndexPath(indexPath));
        cell->setDrawHeadLine(row == 1);
        // The last row's line runs from the edge, while the rows above it are indented. The row
        // count is asked again rather than kept, so it follows the current list.
        const bool last = row == numberOfRows(tableView, section) - 1;
        cell->setSeparatorLineInset(last ? 0 : inset);
        return cell;
    }
    if (section == RecommendSection) {
        // This class is not registered, so the dequeue can come back empty and the cell is then
        // made here.
        auto* cell = static_cast<BookDetailRecommendCell*>(tableView->dequeueReusableCell(
            QString::fromLatin1(BookDetailRecommendCell::kReuseIdentifier)));
        if (!cell) {
            cell = new BookDetailRecommendCell(
                tableView->bounds().width(),
                QString::fromLatin1(BookDetailRecommendCell::kReuseIdentifier));
        }
        cell->setCellDelegate(this);
        cell->updateBookModels(recommendBooks_);
        return cell;
    }
    // Only the reviews section is left from here on.
    if (row == 0) {
        auto* cell = titleCell(bookComments_.isEmpty() ? kNoCommentsTitle : kCommentsTitle,
                               canWriteBookReview() ? kWriteReviewTitle : nullptr,
                               &ReadBookEndVC::onTapBookReviewBtn);
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        return cell;
    }
    // Must be tested before the review rows: row 4 is not a review, and would otherwise be drawn
    // as an empty review cell.
    if (row == kMoreCommentsRow) {
        auto* cell = static_cast<RXSimpleListCell*>(
            tableView->dequeueReusableCell(QString::fromLatin1(kListCellIdentifier), indexPath));
        cell->textLabel()->setText(QString::fromUtf8(kMoreCommentsTitle));
        cell->setSeparatorLineInset(0);
        cell->setSeparatorLineTailInset(0);
        return cell;
    }
    auto* cell = static_cast<BookCommentCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(BookCommentCell::kReuseIdentifier)));
    // Settings that never change are made once at creation. The model, the delegate and the
    // separator insets are set below on every use, since a reused cell still carries those of its
    // former row.
    if (!cell) {
        cell = new BookCommentCell(0, view()->bounds().width(),
                                   QString::fromLatin1(BookCommentCell::kReuseIdentifier));
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    }
    if (row - 1 < bookComments_.size()) {
        cell->setCellFarmeModel(bookComments_[row - 1]);
    }
    cell->setDelegate(this);
    const bool lastReview = row == numberOfRows(tableView, section) - 1;
    cell->setSeparatorLineInset(lastReview ? 0 : inset);
    cell->setSeparatorLineTailInset(lastReview ? 0 : inset);
    return cell;
}

// Heights must follow the row layout of cellForRow. Title rows are 28 points on a phone and 46 on
// a tablet, and the fallback at the end serves the row for more reviews.
std::optional<qreal> ReadBookEndVC::heightForRow(platform::TableView*,
                                                 const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int row = indexPath.row();
    if ((section == OtherBooksSection || section == CommentsSection) && row == 0) {
        return byIdiom(12 + 16, 14 + 32);
    }
    if (section == OtherBooksSection) {
        return BSBookListTableCell::cellHeight();
    }
    if (section == RecommendSection) {
        return BookDetailRecommendCell::cellHeight();
    }
    // The row is checked against the list before it is used as an index; row 1 reads the height of
    // review 0.
    if (section == CommentsSection && row <= kShownRows && row - 1 < bookComments_.size()) {
        return bookComments_[row - 1]->rowHeight();
    }
    return byIdiom(44, 48);
}

// Only book rows and the row for more reviews lead anywhere from here. Titles, recommendations and
// reviews are merely deselected; their taps come through buttons or cell delegates.
void ReadBookEndVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, true);
    if (indexPath.section() == OtherBooksSection && indexPath.row() > 0) {
        openBookDetailInfoPage(otherBookAtIndexPath(indexPath));
    } else if (indexPath.section() == CommentsSection && indexPath.row() == kMoreCommentsRow) {
        onTapMoreComments();
    }
}

// An empty section gets no header height, so it leaves no gap. The reviews section has at least
// its title row and therefore keeps its gap.
std::optional<qreal> ReadBookEndVC::heightForHeader(platform::TableView* tableView, int section) {
    if (numberOfRows(tableView, section) == 0) {
        return 0;
    }
    return section == RecommendSection ? byIdiom(32, 48) : byIdiom(24, 32);
}

platform::View* ReadBookEndVC::viewForHeader(platform::TableView*, int) {
    return spacerView();
}

std::optional<qreal> ReadBookEndVC::heightForFooter(platform::TableView*, int) {
    return 0;
}

platform::View* ReadBookEndVC::viewForFooter(platform::TableView*, int) {
    return spacerView();
}
