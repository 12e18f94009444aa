#include "pdf/PDFCatalogVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "reader-tools/NaviPointTableViewCell.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"

#include <algorithm>
#include <limits>

using platform::IndexPath;

PDFCatalogVC::PDFCatalogVC(const std::shared_ptr<BookModel>& book, std::vector<PDFCatalog> entries,
                           QObject* parent)
    : BaseReadSideVC(platform::TableView::Style::Plain, parent)
    , entries_(std::move(entries)) {
    if (book) {
        bookTitle_ = book->title();
        author_ = book->author();
    }
}

PDFCatalogVC::~PDFCatalogVC() = default;

// ---- Life cycle ----

void PDFCatalogVC::viewDidLoad() {
    platform::TableView* table = tableView();
    // Before the base hands the table its rows.
    table->registerCellClass<NaviPointTableViewCell>(QString::fromLatin1(kCellIdentifier));
    BaseReadSideVC::viewDidLoad();
    header_ =
        ReadingBookInfoHeaderView::installIn(*table, view()->bounds().width(), bookTitle_, author_);
}

void PDFCatalogVC::viewDidLayoutSubviews() {
    BaseReadSideVC::viewDidLayoutSubviews();
    // A new width (a rotation) may need another height for the texts.
    if (header_) {
        header_->refitIn(*tableView());
    }
}

void PDFCatalogVC::viewDidAppear(bool animated) {
    BaseReadSideVC::viewDidAppear(animated);
    // The outline cannot be edited.
    editBtn()->setHidden(true);
    if (curEntryID_ >= 0 && curEntryID_ != std::numeric_limits<qint64>::max() &&
        curEntryID_ < qint64(entries_.size())) {
        tableView()->selectRow(IndexPath(0, int(curEntryID_)), false,
                               platform::TableView::ScrollPosition::Middle);
    }
}

// ---- Rows ----

const PDFCatalog* PDFCatalogVC::entryAt(const IndexPath& indexPath) const {
    const int row = indexPath.row();
    if (row < 0 || std::size_t(row) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[std::size_t(row)];
}

qint64 PDFCatalogVC::shownLevel(const PDFCatalog& entry) {
    return std::clamp<qint64>(entry.level, 0, kMaxLevel);
}

int PDFCatalogVC::numberOfRows(platform::TableView*, int) {
    return int(entries_.size());
}

platform::TableViewCell* PDFCatalogVC::cellForRow(platform::TableView* tableView,
                                                  const IndexPath& indexPath) {
    auto* cell = static_cast<NaviPointTableViewCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const PDFCatalog* entry = entryAt(indexPath);
    if (!cell || !entry) {
        return cell;
    }
    QRectF frame = cell->frame();
    frame.setWidth(tableView->bounds().width());
    cell->setFrame(frame);
    cell->updateTitle(entry->title, shownLevel(*entry));
    cell->pageLbl()->setText(entry->page > 0 ? QString::number(entry->page) : QString());
    return cell;
}

std::optional<qreal> PDFCatalogVC::heightForRow(platform::TableView* tableView,
                                                const IndexPath& indexPath) {
    const PDFCatalog* entry = entryAt(indexPath);
    if (!entry) {
        return std::nullopt;
    }
    return NaviPointTableViewCell::cellHeightForTitle(entry->title, shownLevel(*entry),
                                                      tableView->bounds().width());
}

void PDFCatalogVC::didSelectRow(platform::TableView*, const IndexPath& indexPath) {
    const PDFCatalog* entry = entryAt(indexPath);
    if (!entry || !delegate_ || !delegate_->answersGotoBookPage()) {
        return;
    }
    // The page is taken before the panel goes.
    const qint64 page = entry->page;
    BookPositionGotoProtocol* screen = delegate_;
    onTapBackToRead(nullptr);
    screen->gotoBookPage(page);
}

// ---- The footer of an empty outline ----

std::optional<qreal> PDFCatalogVC::heightForFooter(platform::TableView*, int) {
    return entries_.empty() ? kEmptyFooterHeight : 0;
}

platform::View* PDFCatalogVC::viewForFooter(platform::TableView* tableView, int) {
    if (!entries_.empty()) {
        return nullptr;
    }
    return generateFooterView(QString::fromUtf8(kNoCatalogueText), tableView);
}

platform::Label* PDFCatalogVC::generateFooterView(const QString& text,
                                                  platform::TableView* tableView) {
    auto* label = new platform::Label(QRectF(0, 0, tableView->bounds().width(), kEmptyLabelHeight));
    label->setFont(platform::systemFont(kEmptyFontSize));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyText));
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

void PDFCatalogVC::scrollViewDidScroll(platform::ScrollView* scrollView) {
    if (header_ && scrollView == tableView()) {
        header_->setOffset(scrollView->contentOffset());
    }
}
