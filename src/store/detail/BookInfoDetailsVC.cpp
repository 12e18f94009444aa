/*
 * Turns one book into a two-section table of label and value rows. When the view loads,
 * generateArrays copies the book's present fields into two lists, and the table callbacks then
 * read only those lists through rowsOf, so they never touch the book. Row counts, cells, heights
 * and footers thus agree as long as the lists and the table are refreshed together. Showing and
 * hiding the page also opens and closes an analytics page view.
 */
#include "src/store/detail/BookInfoDetailsVC.h"

#include "src/data/BookModel.h"
#include "src/store/detail/InfoCell.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/TableView.h"

namespace {

// Cell positions of CustomSeperatorLineCell.
constexpr int kLastRowSeparatorInset = 0;

QVariantMap row(const char* label, const QString& value) {
    return {{QString::fromLatin1(BookInfoDetailsVC::kKeyKey), QString::fromUtf8(label)},
            {QString::fromLatin1(BookInfoDetailsVC::kValueKey), value}};
}

// Leaving out empty values here keeps blank rows out of the table, so a row's index depends on
// which fields the book has.
void appendWhenPresent(QList<QVariantMap>& rows, const char* label, const QString& value) {
    if (!value.isEmpty()) {
        rows.append(row(label, value));
    }
}

} // namespace

BookInfoDetailsVC::BookInfoDetailsVC(const std::shared_ptr<BookModel>& book, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , book_(book) {
    setObjectName(QStringLiteral("BookInfoDetailsVC"));
    setTitle(QString::fromUtf8(kTitle));
}

BookInfoDetailsVC::~BookInfoDetailsVC() = default;

// Clearing first lets a repeated call rebuild the groups without duplicating rows; with a null
// book both stay empty. The order of the appends is the order on screen. A shown table needs
// reloadData afterwards.
void BookInfoDetailsVC::generateArrays() {
    names_.clear();
    updates_.clear();
    if (!book_) {
        return;
    }
    appendWhenPresent(names_, kTitleLabel, book_->title());
    appendWhenPresent(names_, kAuthorLabel, book_->author());
    appendWhenPresent(updates_, kPublisherLabel, book_->publisher());
    appendWhenPresent(updates_, kPublishTimeLabel, book_->publishTime());
    appendWhenPresent(updates_, kIsbnLabel, book_->isbn());
    // A zero or negative size counts as unknown and gets no row. The format keeps two decimals, so
    // 12.5 becomes "12.50MB".
    if (book_->size() > 0) {
        updates_.append(row(kSizeLabel, QString::asprintf(kSizeFormat, book_->size())));
    }
    appendWhenPresent(updates_, kEditionLabel, book_->edition());
}

void BookInfoDetailsVC::viewDidLoad() {
    // The lists are filled before the base class loads, so a row query made during its setup
    // already finds the data.
    generateArrays();
    RightSlideTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    table->setAllowsSelection(false);
    table->setContentInset(platform::EdgeInsets(kTopInset, 0, 0, 0));
    table->registerCellClass<InfoCell>(QString::fromLatin1(kCellIdentifier));
    table->reloadData();
}

void BookInfoDetailsVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void BookInfoDetailsVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    // The name must match the one given in viewDidAppear, as it pairs the end with its beginning.
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

const QList<QVariantMap>& BookInfoDetailsVC::rowsOf(int section) const {
    return section == 0 ? names_ : updates_;
}

int BookInfoDetailsVC::numberOfSections(platform::TableView*) {
    return 2;
}

int BookInfoDetailsVC::numberOfRows(platform::TableView*, int section) {
    return int(rowsOf(section).size());
}

platform::TableViewCell* BookInfoDetailsVC::cellForRow(platform::TableView* table,
                                                       const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    // The cast relies on viewDidLoad having registered InfoCell under this same identifier.
    auto* cell = static_cast<InfoCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new InfoCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    const QList<QVariantMap>& rows = rowsOf(indexPath.section());
    if (indexPath.row() < 0 || indexPath.row() >= rows.size()) {
        return cell;
    }
    const QVariantMap& entry = rows.at(indexPath.row());
    // The value is the cell's main text and the label its detail text, which is why heightForRow
    // measures the value.
    cell->setText(entry.value(QString::fromLatin1(kValueKey)).toString());
    cell->detailTextLabel()->setText(entry.value(QString::fromLatin1(kKeyKey)).toString());
    cell->setDrawHeadLine(indexPath.row() == 0);
    // The last row's line starts at the edge and the others are inset: with two rows, row 0 gets
    // kSideInset and row 1 gets 0. A single row is both first and last, so it has the head line
    // too.
    cell->setSeparatorLineInset(indexPath.row() + 1 == rows.size() ? kLastRowSeparatorInset
                                                                   : InfoCell::kSideInset);
    return cell;
}

std::optional<qreal> BookInfoDetailsVC::heightForRow(platform::TableView*,
                                                     const platform::IndexPath& indexPath) {
    const QList<QVariantMap>& rows = rowsOf(indexPath.section());
    if (indexPath.row() < 0 || indexPath.row() >= rows.size()) {
        return 0;
    }
    return InfoCell::heightWithMainContentInWidth(
        rows.at(indexPath.row()).value(QString::fromLatin1(kValueKey)).toString(),
        view()->bounds().width());
}

platform::View* BookInfoDetailsVC::viewForFooter(platform::TableView*, int) {
    auto* footer = new platform::View();
    footer->setBackgroundColor(Qt::transparent);
    footer->setUserInteractionEnabled(false);
    return footer;
}

std::optional<qreal> BookInfoDetailsVC::heightForFooter(platform::TableView*, int section) {
    // An empty group takes no footer space, so a book with neither title nor author leaves no gap
    // above the second group.
    return rowsOf(section).isEmpty() ? 0 : kSectionFooterHeight;
}
