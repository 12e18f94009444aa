/*
 * Neutral answers for a delegate that overrides only what it cares about. Questions get a reply
 * that leaves the table's course unchanged: no size, no view, yes to highlighting and indenting,
 * or the proposed path handed straight back. Notifications have empty bodies, so overrides need
 * not call them. No state is kept between calls.
 */
#include "platform/views/TableViewDelegate.h"

namespace platform {

// Answers nullopt rather than 0, because 0 is itself a height that an override could return.
std::optional<qreal> TableViewDelegate::heightForRow(TableView*, const IndexPath&) {
    return std::nullopt;
}
std::optional<qreal> TableViewDelegate::heightForHeader(TableView*, int) {
    return std::nullopt;
}
std::optional<qreal> TableViewDelegate::heightForFooter(TableView*, int) {
    return std::nullopt;
}
View* TableViewDelegate::viewForHeader(TableView*, int) {
    return nullptr;
}
View* TableViewDelegate::viewForFooter(TableView*, int) {
    return nullptr;
}
void TableViewDelegate::willDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
void TableViewDelegate::didEndDisplayingCell(TableView*, TableViewCell*, const IndexPath&) {}
void TableViewDelegate::willDisplayHeaderView(TableView*, View*, int) {}
void TableViewDelegate::willDisplayFooterView(TableView*, View*, int) {}
bool TableViewDelegate::shouldHighlightRow(TableView*, const IndexPath&) {
    return true;
}
void TableViewDelegate::didHighlightRow(TableView*, const IndexPath&) {}
void TableViewDelegate::didUnhighlightRow(TableView*, const IndexPath&) {}
IndexPath TableViewDelegate::willSelectRow(TableView*, const IndexPath& indexPath) {
    return indexPath;
}
void TableViewDelegate::didSelectRow(TableView*, const IndexPath&) {}
IndexPath TableViewDelegate::willDeselectRow(TableView*, const IndexPath& indexPath) {
    return indexPath;
}
void TableViewDelegate::didDeselectRow(TableView*, const IndexPath&) {}
void TableViewDelegate::accessoryButtonTapped(TableView*, const IndexPath&) {}
TableViewCell::EditingStyle TableViewDelegate::editingStyleForRow(TableView*, const IndexPath&) {
    return TableViewCell::EditingStyle::Delete;
}
// The title is a narrow literal with non-ASCII text, so it must be decoded as UTF-8: its six bytes
// become two characters, where Latin-1 would give six wrong ones.
QString TableViewDelegate::titleForDeleteConfirmationButton(TableView*, const IndexPath&) {
    return QString::fromUtf8(kDefaultDeleteTitle);
}
bool TableViewDelegate::shouldIndentWhileEditingRow(TableView*, const IndexPath&) {
    return true;
}
void TableViewDelegate::willBeginEditingRow(TableView*, const IndexPath&) {}
void TableViewDelegate::didEndEditingRow(TableView*, const IndexPath&) {}
// Ignores the starting path, so a drag from section 0 to section 1 is accepted as proposed; an
// override that confines moves to one section must compare both paths.
IndexPath TableViewDelegate::targetIndexPathForMove(TableView*, const IndexPath&,
                                                    const IndexPath& proposed) {
    return proposed;
}

} // namespace platform
