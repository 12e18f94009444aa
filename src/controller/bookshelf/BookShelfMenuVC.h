#pragma once
// The drop-down menu of the shelf's top bar: a table of row titles over a dimming button. Type
// 0 is the library menu (where books come from), type 1 the shelf-tools menu (organise, search
// and the display mode, the chosen one checked). A row or a tap on the dimmed area goes to the
// selection handler: the row's title, or a null title for the dimmed area. Choosing a display
// mode saves it. On a phone the tab root lays the view over the whole tab interface; on a
// tablet it shows in a popover. Main thread.

#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>

namespace platform {
class Button;
class TableView;
} // namespace platform

class BookShelfMenuVC : public platform::ViewController,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
    Q_OBJECT

public:
    // The row titles.
    static constexpr char kBoughtRow[] = "已购";
    static constexpr char kZestRow[] = "Zest";
    static constexpr char kBorrowedRow[] = "借阅";
    static constexpr char kYunPanRow[] = "云盘";
    static constexpr char kWiFiUploadRow[] = "Wi-Fi上传";
    static constexpr char kTeamZestReadRow[] = "团队阅读记录";
    static constexpr char kPeopleReadingRow[] = "大家最近都在读";
    static constexpr char kEditRow[] = "整理";
    static constexpr char kSearchRow[] = "搜索";
    static constexpr char kCellIdentifier[] = "optReuseIdentifier";
    // The event reported for every row chosen, with the title as its label.
    static constexpr char kSelectEvent[] = "书架_子模块";
    static constexpr qreal kViewTop = 64;
    static constexpr qreal kPadWidth = 280;
    static constexpr qreal kRowHeightPhone = 44;
    static constexpr qreal kRowHeightPad = 48;

    enum MenuType { LibraryMenu = 0, ShelfToolsMenu = 1 };
    // A title, or a null string for a tap on the dimmed area.
    using SelectionHandler = std::function<void(const QString& title)>;

    explicit BookShelfMenuVC(QObject* parent = nullptr);
    ~BookShelfMenuVC() override;

    const SelectionHandler& selectionHandler() const { return selectionHandler_; }
    void setSelectionHandler(SelectionHandler handler) { selectionHandler_ = std::move(handler); }
    const QStringList& optionsArray() const { return optionsArray_; }
    platform::TableView* tableView();
    platform::Button* dimButton();

    // The rows of `type` (any other type keeps the rows); the table as tall as its rows.
    void reloadMenuWithType(int type);
    // The table's current height.
    qreal popoverHeight();
    // The rows of a menu type as they stand now (the library menu follows the edition).
    static QStringList optionsForType(int type);

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;

private:
    void onTapDimButton();

    SelectionHandler selectionHandler_;
    QStringList optionsArray_;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::Button> dimButton_;
};
