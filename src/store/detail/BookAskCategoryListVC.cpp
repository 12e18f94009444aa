/*
 * Shows categories as a list of ready-made cells, one per item, in a single section.
 * setCategories() builds the cells and gives each a block that runs on selection and calls
 * setSelectedBookAskCategoryItem(). That method, which can also be called from code, brings the
 * table's selection and the cells' colours into line by comparing ids.
 */
#include "src/store/detail/BookAskCategoryListVC.h"

#include "src/ui/ALTableViewCellSelectedBlock.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace {

const QColor kCategoryTextGrey(32, 32, 32);

} // namespace

BookAskCategoryItemCell::BookAskCategoryItemCell(const std::shared_ptr<BookAskCategoryItem>& item)
    : platform::TableViewCell(CellStyle::Default, QString())
    , item_(item) {
    setSelectionStyle(SelectionStyle::None);
    setSeparatorInset(platform::EdgeInsets(0, kSeparatorInset, 0, kSeparatorInset));
    platform::Label* label = textLabel();
    label->setFont(platform::systemFont(13));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(kCategoryTextGrey);
    // A null item is accepted and gives a row without text.
    label->setText(item ? item->catagoryname() : QString());
}

void BookAskCategoryItemCell::setSelected(bool selected, bool animated) {
    platform::TableViewCell::setSelected(selected, animated);
    // The selection style is None, so the text colour is the only mark of a selected row that this
    // class sets.
    textLabel()->setTextColor(selected ? QEBConstants::themeMainColor() : kCategoryTextGrey);
}

void BookAskCategoryItemCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    // The base class lays out first and this frame then overrides its label position, so that the
    // centred text is centred over the whole content view.
    textLabel()->setFrame(contentView()->bounds());
}

BookAskCategoryListVC::BookAskCategoryListVC(QObject* parent)
    : ALStaticTableViewController(platform::TableView::Style::Plain, parent) {}

void BookAskCategoryListVC::configTableView() {
    platform::TableView* table = tableView();
    table->setClipsToBounds(true);
    table->setAutoresizingMask(platform::View::AutoresizingNone);
    table->setShowsVerticalScrollIndicator(false);
    table->setShowsHorizontalScrollIndicator(false);
    table->setAllowsMultipleSelection(false);
    table->setRowHeight(kRowHeight);
    table->setSeparatorInset(platform::EdgeInsets(0, BookAskCategoryItemCell::kSeparatorInset, 0,
                                                  BookAskCategoryItemCell::kSeparatorInset));
    table->setContentInset(platform::EdgeInsets(0, 0, kBottomInset, 0));
}

void BookAskCategoryListVC::setCategories(const Items& categories) {
    categories_ = categories;
    std::vector<QPointer<platform::TableViewCell>> rows;
    for (const auto& item : categories) {
        auto* cell = new BookAskCategoryItemCell(item);
        // The block holds the item weakly and so does not keep it alive. If the item has gone,
        // lock() gives null, and the selection is cleared.
        const std::weak_ptr<BookAskCategoryItem> weakItem = item;
        const QPointer<BookAskCategoryListVC> self(this);
        setAl_selectedBlock(*cell, [self, weakItem] {
            if (self) {
                self->setSelectedBookAskCategoryItem(weakItem.lock());
            }
        });
        rows.push_back(cell);
    }
    cells.clear();
    // The outer list holds sections and the inner one rows. Without categories there is no section
    // at all, rather than an empty one.
    if (!rows.empty()) {
        cells.push_back(std::move(rows));
    }
    tableView()->reloadData();
}

void BookAskCategoryListVC::setSelectedBookAskCategoryItem(
    const std::shared_ptr<BookAskCategoryItem>& item) {
    // The table keeps the selection too, so that it stays when the rows are drawn again.
    const QList<BookAskCategoryItemCell*> rows = itemCells();
    for (int row = 0; row < rows.size(); ++row) {
        const auto held = rows[row]->item();
        // Matching is by id, so an item from another list selects its counterpart here. A null
        // item matches no row and thus deselects them all.
        const bool selected = item && held && held->isEqual(*item);
        if (selected) {
            tableView()->selectRow(platform::IndexPath(0, row), false,
                                   platform::TableView::ScrollPosition::None);
        } else {
            tableView()->deselectRow(platform::IndexPath(0, row), false);
        }
        // The cell is told directly as well, since its text colour changes in setSelected().
        rows[row]->setSelected(selected);
    }
}

// Gathers the category cells in display order, passing over cells that have been destroyed or are
// of another type. The caller uses the position in this list as the row number in section 0.
QList<BookAskCategoryItemCell*> BookAskCategoryListVC::itemCells() const {
    QList<BookAskCategoryItemCell*> found;
    for (const auto& section : cells) {
        for (const auto& cell : section) {
            if (auto* row = qobject_cast<BookAskCategoryItemCell*>(cell.data())) {
                found.append(row);
            }
        }
    }
    return found;
}
