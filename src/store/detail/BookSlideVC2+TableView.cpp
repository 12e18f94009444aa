// The detail page's six sections: the summary (with the paper-book row on top), the book's
// information, up to three reviews, the recent readers, up to three other books of the author
// and what buyers also liked. A section's row 0 is its title row; before the detail arrives
// every section is empty.

#include "src/store/detail/BookSlideVC2.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookDetailRecommendCell.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/StoreMetrics.h"
#include "src/store/detail/BookDetailBothReadCell.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/ImageTitleCell.h"
#include "src/ui/PlainMultipleLineCell.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DispatchQueue.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace {

using storemetrics::byIdiom;

// Each identifier must stay with one cell class, because cellForRow() casts a dequeued cell to its
// class without a check. Mind the last one, "book_list_cell", which is easily mistaken for
// "bookList_cell" but belongs to a different class.
constexpr char kSimpleListIdentifier[] = "simplist_cell";
constexpr char kSummaryIdentifier[] = "summary_cell";
constexpr char kTitleIdentifier[] = "title_view";
constexpr char kReviewTitleIdentifier[] = "BookCommentSectionTitleCell";
constexpr char kPaperRowIdentifier[] = "paper_book_cell";
constexpr char kEmptyIdentifier[] = "empty_cell";
constexpr char kBookListIdentifier[] = "bookList_cell";
constexpr char kReadersIdentifier[] = "user_list_cell";
constexpr char kRecommendIdentifier[] = "book_list_cell";
constexpr char kPaperImage[] = "preferential_Sale";
constexpr qint64 kDeselectDelayMs = 250;
constexpr double kWriteButtonWidth = 65;
// The row of "更多书评" after the title and three reviews.
constexpr int kMoreReviewsRow = BookSlideVC2::kShownReviews + 1;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// This and the two helpers below read one row's record by key. A missing key gives an empty string
// or false, so an empty map acts as a row with no title that cannot be tapped.
QString titleOf(const QVariantMap& row) {
    return row.value(text(BookSlideVC2::kTitleKey)).toString();
}

QString detailOf(const QVariantMap& row) {
    return row.value(text(BookSlideVC2::kDetailKey)).toString();
}

bool clickable(const QVariantMap& row) {
    return row.value(text(BookSlideVC2::kClickableKey)).toBool();
}

// The review section's title row: its title, and "写书评" with a clear button over it at the
// right end when the reader may write a review.
class ReviewTitleCell : public FakeSectionTitleView {
public:
    explicit ReviewTitleCell(const QString& identifier)
        : FakeSectionTitleView(CellStyle::Value1, identifier) {
        // The button is see-through and has no title of its own: the detail label draws the words,
        // and the button on top of it takes the touches over a wider area than the text.
        auto* button = new platform::Button(platform::Button::Type::Custom);
        button->setBackgroundColor(Qt::transparent);
        contentView()->addSubview(button);
        writeButton_ = button;
        detailTextLabel()->setFont(platform::systemFont(byIdiom(12, 14)));
        QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
            detailTextLabel(),
            [](platform::Label* label) { label->setTextColor(QEBConstants::themeMainColor()); });
    }

    platform::Button* writeButton() const { return writeButton_; }

    void showWriteButton(bool shown) {
        // Text, label and button change together and in both directions, because the same cell may
        // be reused after the reader's right to write has changed.
        detailTextLabel()->setText(shown ? text(BookSlideVC2::kWriteReviewTitle) : QString());
        detailTextLabel()->setHidden(!shown);
        writeButton_->setHidden(!shown);
        setAccessoryType(AccessoryType::None);
        setNeedsLayout();
    }

    void prepareForReuse() override {
        FakeSectionTitleView::prepareForReuse();
        // cellForRow() adds a target each time it fills the row with the button shown. Without
        // this removal a reused cell would keep its earlier targets, which could also belong to a
        // state where writing was allowed.
        writeButton_->removeTarget(nullptr, platform::Control::AllEvents);
    }

protected:
    void layoutSubviews() override {
        FakeSectionTitleView::layoutSubviews();
        const QRectF area = contentView()->bounds();
        // With a content width of 320 and a margin of 15, say, right is 305 and the button spans
        // 240 to 305 over the full height of the row.
        const double right = area.width() - QEBConstants::singleCellHorizontalMargin();
        writeButton_->setFrame(
            QRectF(right - kWriteButtonWidth, 0, kWriteButtonWidth, area.height()));
        platform::Label* detail = detailTextLabel();
        // The label takes the size of its text first, then its right edge moves to the margin and
        // its centre to the height of the title. The base class must have laid out before this, as
        // the title's frame is read here.
        detail->sizeToFit();
        QRectF frame = detail->frame();
        frame.moveRight(right);
        frame.moveCenter(QPointF(frame.center().x(), textLabel()->frame().center().y()));
        detail->setFrame(frame);
    }

private:
    platform::Button* writeButton_ = nullptr;
};

} // namespace

void BookSlideVC2::registerCells() {
    // Only the classes that cellForRow() dequeues with an index path are registered. The other
    // cells are dequeued by identifier alone and built by hand when that gives null, several of
    // them because their constructors need the table's width.
    platform::TableView* table = tableView();
    table->registerCellClass<RXSimpleListCell>(text(kSimpleListIdentifier));
    table->registerCellClass<FakeSectionTitleView>(text(kTitleIdentifier));
    table->registerCellClass<BSBookListTableCell>(text(kBookListIdentifier));
}

bool BookSlideVC2::showsWriteReview() const {
    // All four conditions must hold, and a book already bought fails the first. This decides the
    // button in the review title row; onTapReviewSection() works out the right to write for the
    // full list on other terms.
    return bookModel_ && !bookModel_->isAlreadyBuy() && bookModel_->isUserCanFluentRead() &&
           bookModel_->isUserFluentReadAddToCard() && !bookModel_->isZestReadCard();
}

int BookSlideVC2::numberOfSections(platform::TableView*) {
    return kSectionCount;
}

int BookSlideVC2::numberOfRows(platform::TableView*, int section) {
    // Since there are no rows without a book, cellForRow() can read bookModel_ with no check of
    // its own.
    if (!bookModel_) {
        return 0;
    }
    switch (section) {
    case SummarySection:
        // The extra row is row 0, so four records make five rows and record i stands at row i + 1.
        // The same holds for the information section.
        return basicSummary_.isEmpty() ? 0 : int(basicSummary_.size()) + 1;
    case InfoSection:
        return basicInfo_.isEmpty() ? 0 : int(basicInfo_.size()) + 1;
    case ReviewSection:
        // The title row stays even without reviews, because it carries the "no reviews" title and
        // the button for writing one.
        if (cellFrames_.isEmpty()) {
            return 1;
        }
        // With more than three reviews held there are five rows: the title, three reviews and the
        // "more" row at index 4. With two reviews there are three rows and index 4 is not reached.
        return heldReviews() > kShownReviews ? kMoreReviewsRow + 1 : int(cellFrames_.size()) + 1;
    case ReadersSection:
        // The title and a single cell that shows all the readers; the recommendations are counted
        // the same way.
        return userLists_.isEmpty() ? 0 : 2;
    case AuthorBooksSection:
        // Two rows stand before the books, the title and the row that names the list, so three
        // books make five rows.
        return authorBooksList_.isEmpty() ? 0 : int(authorBooksList_.size()) + 2;
    case RecommendSection:
        return bookLists_.isEmpty() ? 0 : 2;
    default:
        return 0;
    }
}

platform::TableViewCell* BookSlideVC2::cellForRow(platform::TableView* tableView,
                                                  const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int row = indexPath.row();
    const int rows = numberOfRows(tableView, section);
    const double inset = QEBConstants::singleCellHorizontalMargin();
    const double width = tableView->bounds().width();
    // The first row after a title draws a line on top; the last of a section a full-width
    // separator; the others of sections 0 to 2 an indented one.
    const auto placeLines = [&](CustomSeperatorLineCell* cell) {
        // The last row is found from numberOfRows(), so the lines follow the counts the table was
        // given. In the information section with four records, row 1 gets the head line and row 4
        // the full-width separator.
        cell->setDrawHeadLine(row == 1);
        const bool last = row == rows - 1;
        const double lineInset = last || section > ReviewSection ? 0 : inset;
        cell->setSeparatorLineInset(lineInset);
        cell->setSeparatorLineTailInset(lineInset);
    };
    const auto simpleCell = [&](const QString& title, const QString& detail, bool arrow) {
        auto* cell = static_cast<RXSimpleListCell*>(
            tableView->dequeueReusableCell(text(kSimpleListIdentifier), indexPath));
        // Title, detail and accessory are all set on every call, since the cell may come from
        // another section with its old contents.
        cell->textLabel()->setText(title);
        cell->detailTextLabel()->setText(detail);
        cell->setAccessoryType(arrow ? platform::TableViewCell::AccessoryType::DisclosureIndicator
                                     : platform::TableViewCell::AccessoryType::None);
        placeLines(cell);
        return cell;
    };
    const auto titleCell = [&](const QString& title) {
        auto* cell = static_cast<FakeSectionTitleView*>(
            tableView->dequeueReusableCell(text(kTitleIdentifier), indexPath));
        cell->textLabel()->setText(title);
        cell->setShouldDrawSeperatorLine(false);
        return cell;
    };

    if (section == SummarySection) {
        // Row 0 stays in place even without a paper book, as an empty cell that heightForRow()
        // gives a height of 0. That keeps the records at row - 1 whether or not there is a paper
        // book.
        if (row == 0) {
            if (bookModel_->paperBookId() <= 0) {
                auto* empty = tableView->dequeueReusableCell(text(kEmptyIdentifier));
                return empty ? empty
                             : new platform::TableViewCell(
                                   platform::TableViewCell::CellStyle::Default,
                                   text(kEmptyIdentifier));
            }
            auto* cell = static_cast<ImageTitleCell*>(
                tableView->dequeueReusableCell(text(kPaperRowIdentifier)));
            if (!cell) {
                cell = new ImageTitleCell(platform::TableViewCell::CellStyle::Subtitle,
                                          text(kPaperRowIdentifier));
            }
            cell->textLabel()->setText(text(kPaperBookRowTitle));
            cell->setImageName(text(kPaperImage));
            cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
            cell->setDrawHeadLine(true);
            return cell;
        }
        const QVariantMap& record = basicSummary_[row - 1];
        // The catalogue appears as a one-line row without its text, which is read on the page
        // behind it. heightForRow() tests for the same title, and the two must agree.
        if (titleOf(record) == text(kCatalogTitle)) {
            auto* cell = simpleCell(titleOf(record), QString(), true);
            // The action outlives this call, so it holds the page weakly and has its own copy of
            // the record; it does not depend on basicSummary_ staying as it is now.
            QPointer<BookSlideVC2> weak(this);
            cell->setSelectedAction([weak, record] {
                if (weak) {
                    weak->onTapItemWithTitle(titleOf(record), detailOf(record));
                }
            });
            return cell;
        }
        auto* cell = static_cast<PlainMultipleLineCell*>(
            tableView->dequeueReusableCell(text(kSummaryIdentifier)));
        if (!cell) {
            cell = new PlainMultipleLineCell(width, text(kSummaryIdentifier), QString());
        }
        cell->setTitle(titleOf(record));
        QString shown = detailOf(record);
        // Done before the conversion to plain text, while the tags are still there to be found.
        // Only this exact spelling of the tag is matched.
        shown.replace(QStringLiteral("<br />"), QStringLiteral("\n"));
        cell->setText(HTMLPlainText::plainTextFromHTML(shown), kSummaryLines);
        cell->setAccessoryType(clickable(record)
                                   ? platform::TableViewCell::AccessoryType::DisclosureIndicator
                                   : platform::TableViewCell::AccessoryType::None);
        // Both branches are needed because the cell is reused: a cell that showed the promotion
        // may come back for the description. The colour block is then unregistered before the
        // plain colour is set, so that it cannot put the theme colour back later.
        if (titleOf(record) == text(kPromotionTitle)) {
            QEBThemeColor::qeb_updateColorWithBlock<platform::RichTextLabel>(
                cell->multipleLineLbl(), [](platform::RichTextLabel* label) {
                    label->setTextColor(QEBConstants::themeMainColor());
                });
        } else {
            QEBThemeColor::qeb_unregisterUpdateColorBlock(cell->multipleLineLbl());
            cell->multipleLineLbl()->setTextColor(QColor(51, 51, 51));
        }
        placeLines(cell);
        return cell;
    }
    if (section == InfoSection) {
        if (row == 0) {
            return titleCell(text(kInfoSectionTitle));
        }
        const QVariantMap& record = basicInfo_[row - 1];
        auto* cell = simpleCell(titleOf(record), detailOf(record), clickable(record));
        if (clickable(record)) {
            QPointer<BookSlideVC2> weak(this);
            // Worked out now and captured, so the tap knows whether to open the full information
            // page or to go by the row's title, as for the publisher or the author.
            const bool more = titleOf(record) == text(kMoreTitle);
            cell->setSelectedAction([weak, record, more] {
                if (!weak) {
                    return;
                }
                if (more) {
                    weak->openMoreBookInfo();
                } else {
                    weak->onTapItemWithTitle(titleOf(record), detailOf(record));
                }
            });
        }
        return cell;
    }
    if (section == ReviewSection) {
        if (row == 0) {
            auto* cell = static_cast<ReviewTitleCell*>(
                tableView->dequeueReusableCell(text(kReviewTitleIdentifier)));
            if (!cell) {
                cell = new ReviewTitleCell(text(kReviewTitleIdentifier));
            }
            cell->textLabel()->setText(
                text(cellFrames_.isEmpty() ? kNoReviewsTitle : kReviewsTitle));
            cell->setShouldDrawSeperatorLine(false);
            const bool write = showsWriteReview();
            cell->showWriteButton(write);
            // The target is added only when the button is shown, and prepareForReuse() takes it
            // off again; the two belong together.
            if (write) {
                cell->writeButton()->addTarget(this, &BookSlideVC2::onTapCommentBtn,
                                               platform::Control::TouchUpInside);
            }
            return cell;
        }
        // numberOfRows() makes this row when heldReviews() is above kShownReviews. It has to be
        // tested before the reviews, which would otherwise take index 4 for a fourth review.
        if (row == kMoreReviewsRow) {
            auto* cell = simpleCell(QString(), text(kMoreReviewsTitle), true);
            QPointer<BookSlideVC2> weak(this);
            cell->setSelectedAction([weak] {
                if (weak) {
                    weak->onTapReviewSection();
                }
            });
            return cell;
        }
        auto* cell = static_cast<BookCommentCell*>(
            tableView->dequeueReusableCell(text(BookCommentCell::kReuseIdentifier)));
        if (!cell) {
            cell = new BookCommentCell(0, width, text(BookCommentCell::kReuseIdentifier));
            cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
            cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        }
        // The row count can come from heldReviews() while the contents come from cellFrames_, so
        // the index is checked before use. heightForRow() makes the same check and falls back to
        // the height of a list row.
        if (row - 1 < cellFrames_.size()) {
            cell->setCellFarmeModel(cellFrames_[row - 1]);
        }
        cell->setDelegate(this);
        placeLines(cell);
        return cell;
    }
    // The three sections left, readers, author's books and recommendations, all begin with a title
    // row whose text is blank.
    if (row == 0) {
        return titleCell(QString());
    }
    if (section == ReadersSection) {
        auto* cell = static_cast<BookDetailBothReadCell*>(
            tableView->dequeueReusableCell(text(kReadersIdentifier)));
        if (!cell) {
            cell = new BookDetailBothReadCell(width, text(kReadersIdentifier));
        }
        cell->setIconArray(userLists_);
        cell->setUserListAmount(userListAmount_);
        cell->setDelegate(this);
        return cell;
    }
    if (section == AuthorBooksSection) {
        if (row == 1) {
            // Compares the whole search result, not authorBooksList_, which holds just the books
            // shown. Text, arrow and action all hang on this one answer, so a row without more
            // books shows no arrow.
            const bool more =
                searchAuthorBooksDao_ && searchAuthorBooksDao_->books().size() > kShownAuthorBooks;
            auto* cell =
                simpleCell(text(kAuthorBooksTitle), more ? text(kMoreTitle) : QString(), more);
            if (more) {
                QPointer<BookSlideVC2> weak(this);
                cell->setSelectedAction([weak] {
                    if (weak) {
                        weak->onTapAuthorBooksSection();
                    }
                });
            }
            return cell;
        }
        auto* cell = static_cast<BSBookListTableCell*>(
            tableView->dequeueReusableCell(text(kBookListIdentifier), indexPath));
        // Rows 0 and 1 are taken, so row 2 shows book 0. value() gives a null pointer instead of
        // failing when the index is past the end.
        cell->setBook(authorBooksList_.value(row - 2));
        placeLines(cell);
        return cell;
    }
    // Only the recommendations are left at this point: one cell for the whole list, which is
    // handed over again each time the row is filled.
    auto* cell = static_cast<BookDetailRecommendCell*>(
        tableView->dequeueReusableCell(text(kRecommendIdentifier)));
    if (!cell) {
        cell = new BookDetailRecommendCell(width, text(kRecommendIdentifier));
    }
    cell->setCellDelegate(this);
    cell->updateBookModels(bookLists_);
    return cell;
}

std::optional<qreal> BookSlideVC2::heightForRow(platform::TableView* tableView,
                                                const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int row = indexPath.row();
    const double listRow = byIdiom(44, 48);
    if (row == 0) {
        switch (section) {
        case SummarySection:
            // The height of 0 hides the empty cell that cellForRow() returns when there is no
            // paper book; both use the same test on the id.
            return bookModel_ && bookModel_->paperBookId() > 0 ? listRow : 0;
        case InfoSection:
        case ReviewSection:
            return byIdiom(52, 60);
        default:
            return byIdiom(32, 48);
        }
    }
    switch (section) {
    case SummarySection: {
        // value() yields an empty record for an index past the end, where operator[] would not be
        // allowed.
        const QVariantMap& record = basicSummary_.value(row - 1);
        if (titleOf(record) == text(kCatalogTitle)) {
            return listRow;
        }
        return PlainMultipleLineCell::cellHeight(detailOf(record), tableView->bounds().width(),
                                                 kSummaryLines);
    }
    case ReviewSection:
        // Covers the "more" row and any row that has no frame yet; otherwise the height comes from
        // the review's own frame model.
        if (row == kMoreReviewsRow || row - 1 >= cellFrames_.size()) {
            return listRow;
        }
        return cellFrames_[row - 1]->rowHeight();
    case ReadersSection:
        return BookDetailBothReadCell::cellHeight();
    case AuthorBooksSection:
        return row == 1 ? listRow : BSBookListTableCell::cellHeight();
    case RecommendSection:
        return BookDetailRecommendCell::cellHeight();
    // Reached by the rows of the information section, which are all simple list rows.
    default:
        return listRow;
    }
}

std::optional<qreal> BookSlideVC2::heightForHeader(platform::TableView*, int) {
    // The titles are ordinary rows at index 0, so the table's own headers take no space.
    return 0;
}

void BookSlideVC2::didSelectRow(platform::TableView* tableView,
                                const platform::IndexPath& indexPath) {
    // The highlight is removed 250 ms after the tap, by which time the table may be gone with its
    // page, hence the weak pointer. The tap itself is acted on at once, below.
    QPointer<platform::TableView> table(tableView);
    platform::DispatchQueue::after(kDeselectDelayMs, platform::DispatchQueue::main(),
                                   [table, indexPath] {
                                       if (table) {
                                           table->deselectRow(indexPath, true);
                                       }
                                   });
    platform::TableViewCell* cell = tableView->cellForRow(indexPath);
    // Simple rows carry their own action, set in cellForRow(), so they need no knowledge of
    // sections here. A null cell fails the cast and falls through to the tests by section and row.
    if (auto* simple = dynamic_cast<RXSimpleListCell*>(cell)) {
        if (const auto action = simple->selectedAction()) {
            action();
        }
        // Returns even when the row has no action, so a simple row never reaches the tests below.
        return;
    }
    const int section = indexPath.section();
    const int row = indexPath.row();
    if (section == AuthorBooksSection && row >= 2) {
        // Uses the same offset of 2 as cellForRow(). The new page is given only the book's id, and
        // an index without a book opens nothing.
        if (const std::shared_ptr<BookModel> book = authorBooksList_.value(row - 2)) {
            pushPage(new BookSlideVC2(book->bookID()));
        }
        return;
    }
    if (section == SummarySection && row == 0) {
        // The row exists without a paper book too, so the id is tested again before its page is
        // opened.
        if (bookModel_ && bookModel_->paperBookId() > 0) {
            OnTabPaperBuy();
        }
        return;
    }
    if (section == SummarySection) {
        const QVariantMap& record = basicSummary_.value(row - 1);
        // Of the multi-line rows only the description opens a page; a tap on the promotion, for
        // instance, does nothing more than deselect. The catalogue was already handled above
        // through its own action.
        if (titleOf(record) == text(kDescriptionTitle)) {
            onTapItemWithTitle(titleOf(record), detailOf(record));
        }
    }
}
