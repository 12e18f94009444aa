#pragma once
// What a table tells and asks the one that handles its rows: sizes, header and footer views,
// highlighting, selection, editing and moving. Every operation is optional; an empty
// std::optional answer means "not answered" and the table uses its own setting.

#include "platform/views/IndexPath.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableViewCell.h"

#include <QtCore/QString>

#include <optional>

namespace platform {

class TableView;

class TableViewDelegate : public ScrollViewDelegate {
public:
    // ---- Sizes ----
    virtual std::optional<qreal> heightForRow(TableView* tableView, const IndexPath& indexPath);
    virtual std::optional<qreal> heightForHeader(TableView* tableView, int section);
    virtual std::optional<qreal> heightForFooter(TableView* tableView, int section);

    // ---- Header and footer views (the table takes them); nullptr: the titled default ----
    virtual View* viewForHeader(TableView* tableView, int section);
    virtual View* viewForFooter(TableView* tableView, int section);

    // ---- Display ----
    virtual void willDisplayCell(TableView* tableView, TableViewCell* cell,
                                 const IndexPath& indexPath);
    virtual void didEndDisplayingCell(TableView* tableView, TableViewCell* cell,
                                      const IndexPath& indexPath);
    virtual void willDisplayHeaderView(TableView* tableView, View* view, int section);
    virtual void willDisplayFooterView(TableView* tableView, View* view, int section);

    // ---- Highlight and selection ----
    virtual bool shouldHighlightRow(TableView* tableView, const IndexPath& indexPath);
    virtual void didHighlightRow(TableView* tableView, const IndexPath& indexPath);
    virtual void didUnhighlightRow(TableView* tableView, const IndexPath& indexPath);
    // The row to select instead (the same by default); an invalid path selects nothing.
    virtual IndexPath willSelectRow(TableView* tableView, const IndexPath& indexPath);
    virtual void didSelectRow(TableView* tableView, const IndexPath& indexPath);
    virtual IndexPath willDeselectRow(TableView* tableView, const IndexPath& indexPath);
    virtual void didDeselectRow(TableView* tableView, const IndexPath& indexPath);
    virtual void accessoryButtonTapped(TableView* tableView, const IndexPath& indexPath);

    // ---- Editing ----
    // Delete by default for rows the data source lets edit.
    virtual TableViewCell::EditingStyle editingStyleForRow(TableView* tableView,
                                                           const IndexPath& indexPath);
    // The delete button's title; kDefaultDeleteTitle by default.
    virtual QString titleForDeleteConfirmationButton(TableView* tableView,
                                                     const IndexPath& indexPath);
    virtual bool shouldIndentWhileEditingRow(TableView* tableView, const IndexPath& indexPath);
    // Around a swipe that shows a row's delete button, and its hiding.
    virtual void willBeginEditingRow(TableView* tableView, const IndexPath& indexPath);
    virtual void didEndEditingRow(TableView* tableView, const IndexPath& indexPath);
    // Where a row being dragged to `proposed` may go (`proposed` by default).
    virtual IndexPath targetIndexPathForMove(TableView* tableView, const IndexPath& from,
                                             const IndexPath& proposed);

    static constexpr const char* kDefaultDeleteTitle = "删除";
};

} // namespace platform
