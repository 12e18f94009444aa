/*
 * Fallback answers for a data source that overrides only the two pure virtual methods: one
 * untitled section whose rows can be neither edited nor moved.
 */
#include "platform/views/TableViewDataSource.h"

namespace platform {

int TableViewDataSource::numberOfSections(TableView*) {
    return 1;
}
QString TableViewDataSource::titleForHeader(TableView*, int) {
    return {};
}
QString TableViewDataSource::titleForFooter(TableView*, int) {
    return {};
}
bool TableViewDataSource::canEditRow(TableView*, const IndexPath&) {
    return false;
}
// Does nothing, so a source that overrides canEditRow() needs its own version for edits to reach
// its data.
void TableViewDataSource::commitEditingStyle(TableView*, TableViewCell::EditingStyle,
                                             const IndexPath&) {}
bool TableViewDataSource::canMoveRow(TableView*, const IndexPath&) {
    return false;
}
void TableViewDataSource::moveRow(TableView*, const IndexPath&, const IndexPath&) {}

} // namespace platform
