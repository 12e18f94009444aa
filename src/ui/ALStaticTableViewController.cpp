/*
 * Answers a table's questions straight from collections the subclass fills, looked up by section
 * and row. The shape of cells alone decides how many sections and rows there are; heights, titles,
 * headers and footers are optional, and a missing one gives an empty, null or nullopt answer.
 * loadView makes the controller both data source and delegate of its table, and a tap goes through
 * didSelectRow to the row's own closure and then to the controller's.
 */
#include "ui/ALStaticTableViewController.h"

#include "ui/ALTableViewCellSelectedBlock.h"

namespace {

template <class Map>
auto entryOr(const Map& map, int key, typename Map::mapped_type fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

} // namespace

ALStaticTableViewController::ALStaticTableViewController(platform::TableView::Style style,
                                                         QObject* parent)
    : ViewController(parent)
    , style_(style) {}

ALStaticTableViewController::~ALStaticTableViewController() {
    for (const auto& section : cells) {
        for (const QPointer<platform::TableViewCell>& cell : section) {
            // The guarded pointers turn null when a row is destroyed, so a row listed twice is
            // still deleted once. A row with a superview is owned by that view and is left to it.
            if (cell && !cell->superview()) {
                delete cell.data();
            }
        }
    }
}

void ALStaticTableViewController::loadView() {
    auto* table = new platform::TableView(QRectF(), style_);
    table->setDataSource(this);
    table->setDelegate(this);
    // The view is set before the styling hook runs, because tableView() casts view() and an
    // override of configTableView() needs it to find the table.
    setView(table);
    configTableView();
}

void ALStaticTableViewController::configTableView() {}

platform::TableView* ALStaticTableViewController::tableView() {
    return qobject_cast<platform::TableView*>(view());
}

platform::TableViewCell*
ALStaticTableViewController::cellAt(const platform::IndexPath& indexPath) const {
    const int s = indexPath.section();
    const int r = indexPath.row();
    // Each index is checked before it is used, the section first, since cells[s] is read to check
    // the row. A listed row that has since been destroyed also comes back as null.
    if (s < 0 || s >= int(cells.size()) || r < 0 || r >= int(cells[s].size())) {
        return nullptr;
    }
    return cells[s][r];
}

int ALStaticTableViewController::numberOfSections(platform::TableView*) {
    return int(cells.size());
}

int ALStaticTableViewController::numberOfRows(platform::TableView*, int section) {
    return section >= 0 && section < int(cells.size()) ? int(cells[section].size()) : 0;
}

platform::TableViewCell*
ALStaticTableViewController::cellForRow(platform::TableView*,
                                        const platform::IndexPath& indexPath) {
    return cellAt(indexPath);
}

QString ALStaticTableViewController::titleForHeader(platform::TableView*, int section) {
    return entryOr(sectionHeaderTitlesInfo, section, QString());
}

QString ALStaticTableViewController::titleForFooter(platform::TableView*, int section) {
    return entryOr(sectionFooterTitlesInfo, section, QString());
}

std::optional<qreal>
ALStaticTableViewController::heightForRow(platform::TableView*,
                                          const platform::IndexPath& indexPath) {
    const int s = indexPath.section();
    const int r = indexPath.row();
    if (s >= 0 && s < int(cellHeights.size()) && r >= 0 && r < int(cellHeights[s].size())) {
        const Height height = cellHeights[s][r];
        // With cellHeights {{44, 0}}, row 0 gets 44, while row 1 (not positive) and row 2 (no
        // entry) both get the table's own height.
        if (height && *height > 0) {
            return height;
        }
    }
    return std::nullopt; // the table's row height
}

std::optional<qreal> ALStaticTableViewController::heightForHeader(platform::TableView*,
                                                                  int section) {
    // A present entry counts even when it is 0.
    const auto it = sectionHeaderHeightsInfo.find(section);
    return it == sectionHeaderHeightsInfo.end() ? std::nullopt : std::optional<qreal>(it->second);
}

std::optional<qreal> ALStaticTableViewController::heightForFooter(platform::TableView*,
                                                                  int section) {
    const auto it = sectionFooterHeightsInfo.find(section);
    return it == sectionFooterHeightsInfo.end() ? std::nullopt : std::optional<qreal>(it->second);
}

platform::View* ALStaticTableViewController::viewForHeader(platform::TableView*, int section) {
    // A header view destroyed in the meantime reads as null, just like a section without an entry.
    return entryOr(sectionHeadersInfo, section, QPointer<platform::View>());
}

platform::View* ALStaticTableViewController::viewForFooter(platform::TableView*, int section) {
    return entryOr(sectionFootersInfo, section, QPointer<platform::View>());
}

void ALStaticTableViewController::didSelectRow(platform::TableView*,
                                               const platform::IndexPath& indexPath) {
    if (platform::TableViewCell* cell = cellAt(indexPath)) {
        // The closure is a copy, so it may replace the row's slot or delete the row while it runs.
        // It must not delete this controller, whose own closure is read afterwards.
        if (const auto block = al_selectedBlock(*cell)) {
            block();
        }
    }
    if (didSelectIndexPathBlock_) {
        didSelectIndexPathBlock_(indexPath);
    }
}

void ALStaticTableViewController::updateCell(platform::TableViewCell* cell, Height height) {
    // The heights are rebuilt in the full shape of cells, because cellHeights may be shorter and
    // have no place for this row. With sections of 2 and 1 rows and cellHeights {{50}}, giving the
    // second row 80 yields {{50, 80}, {nullopt}}. A cell that is not listed changes no height, but
    // the table still reloads.
    std::vector<std::vector<Height>> heights(cells.size());
    for (size_t s = 0; s < cells.size(); ++s) {
        heights[s].resize(cells[s].size());
        for (size_t r = 0; r < cells[s].size(); ++r) {
            if (cells[s][r] == cell) {
                heights[s][r] = height;
            } else if (s < cellHeights.size() && r < cellHeights[s].size()) {
                heights[s][r] = cellHeights[s][r];
            }
        }
    }
    platform::TableView* table = tableView();
    table->beginUpdates();
    cellHeights = std::move(heights);
    table->reloadData();
    table->endUpdates();
}
