#pragma once
// What a table asks of the one that owns its rows. Only the row count and the cells must be
// answered; every other operation has the platform's default.

#include "platform/views/IndexPath.h"
#include "platform/views/TableViewCell.h"

#include <QtCore/QString>

namespace platform {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView* tableView);
    virtual int numberOfRows(TableView* tableView, int section) = 0;
    // A cell for the row, usually from dequeueReusableCell(); the table takes it. A data
    // source that answers nullptr gets an empty row (and a warning).
    virtual TableViewCell* cellForRow(TableView* tableView, const IndexPath& indexPath) = 0;

    // Empty: no title.
    virtual QString titleForHeader(TableView* tableView, int section);
    virtual QString titleForFooter(TableView* tableView, int section);

    // Rows that may show edit controls, be swiped to delete, or be deleted and inserted through
    // commitEditingStyle. False by default: a table with editable rows says so.
    virtual bool canEditRow(TableView* tableView, const IndexPath& indexPath);
    // The user asked to delete or insert the row (delete button or insert control). The data
    // source changes its data and tells the table (deleteRows, insertRows).
    virtual void commitEditingStyle(TableView* tableView, TableViewCell::EditingStyle style,
                                    const IndexPath& indexPath);
    // Rows that show a reorder grip in edit mode. False by default.
    virtual bool canMoveRow(TableView* tableView, const IndexPath& indexPath);
    // The user dropped a row at `to`; the table has already moved it on screen.
    virtual void moveRow(TableView* tableView, const IndexPath& from, const IndexPath& to);
};

} // namespace platform
