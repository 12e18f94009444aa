#pragma once
// A scrolling list of rows in sections, in the plain style (section headers stay at the top
// while their rows pass) or the grouped one. Only the rows in view have cells: cells that
// scroll away are kept per reuse identifier and handed out again through
// dequeueReusableCell(). Rows are selected by tapping (one or many), deleted with a swipe or in
// edit mode, inserted and moved; insertions, deletions, reloads and moves of rows and sections
// animate, in batches checked against the data source (an update that does not add up is an
// error value and the table reloads instead).
//
// The data source and the delegate are not owned (QObject ones are forgotten when destroyed).
// Cells, header and footer views handed to the table belong to it. All on the main thread;
// delegate calls come synchronously with the touch or the call that causes them.

#include "platform/views/CollectionUpdate.h"
#include "platform/views/IndexPath.h"
#include "platform/views/ScrollView.h"
#include "platform/views/TableViewCell.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/TableViewGeometry.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class SwipeGestureRecognizer;
class TableViewHeaderFooterView;

class TableView : public ScrollView {
    Q_OBJECT

public:
    enum class Style { Plain = 0, Grouped = 1 };
    enum class ScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
    enum class RowAnimation {
        Fade = 0,
        Right = 1,
        Left = 2,
        Top = 3,
        Bottom = 4,
        None = 5,
        Middle = 6,
        Automatic = 100,
    };
    using Error = CollectionUpdate::Error;
    using CellFactory = std::function<TableViewCell*(const QString& reuseIdentifier)>;
    using HeaderFooterFactory =
        std::function<TableViewHeaderFooterView*(const QString& reuseIdentifier)>;

    // Heights that mean "the style's own" for headers and footers.
    static constexpr qreal kAutomaticDimension = -1;
    static constexpr double kUpdateAnimationSeconds = 0.3;
    // Titled headers and footers and the gaps of the grouped style.
    static constexpr qreal kPlainTitleHeight = 22;
    static constexpr qreal kGroupedHeaderTitleHeight = 38;
    static constexpr qreal kGroupedFooterTitleHeight = 38;
    static constexpr qreal kGroupedGap = 18;

    explicit TableView(const QRectF& frame = QRectF(), Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return style_; }

    TableViewDataSource* dataSource() const;
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const;
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);

    // ---- Sizes ----
    qreal rowHeight() const { return rowHeight_; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(qreal height);

    // ---- Views around the rows (the table takes them; nullptr removes) ----
    // Above the first section, as wide as the table, as tall as its frame.
    View* tableHeaderView() const;
    void setTableHeaderView(View* view);
    View* tableFooterView() const;
    void setTableFooterView(View* view);
    // Behind everything, the size of the table, not scrolling.
    View* backgroundView() const;
    void setBackgroundView(View* view);

    // ---- Separators ----
    TableViewCell::SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCell::SeparatorStyle style);
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor& color);
    // Cells that did not set their own inset take this one.
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);

    // ---- Cells ----
    void registerClass(const QString& reuseIdentifier, CellFactory factory);
    // Cells of type T, made as T(CellStyle::Default, reuseIdentifier).
    template <class T>
    void registerCellClass(const QString& reuseIdentifier) {
        registerClass(reuseIdentifier, [](const QString& identifier) -> TableViewCell* {
            return new T(TableViewCell::CellStyle::Default, identifier);
        });
    }
    // A kept cell of that identifier, else nullptr (the data source then makes one).
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier);
    // A kept cell, else a new one from the registered factory; nullptr when none is registered.
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& indexPath);
    void registerHeaderFooterClass(const QString& reuseIdentifier, HeaderFooterFactory factory);
    TableViewHeaderFooterView* dequeueReusableHeaderFooterView(const QString& reuseIdentifier);
    // Cells waiting for reuse, all identifiers together (for tests and benchmarks).
    int reusableCellCount() const;

    // ---- Data ----
    // Forgets every cell's row and asks the data source again.
    void reloadData();
    int numberOfSections() const;
    int numberOfRows(int section) const;

    // ---- Geometry and lookup (content coordinates) ----
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QRectF rectForRow(const IndexPath& indexPath) const;
    // Invalid over a header, a footer or outside the rows.
    IndexPath indexPathForRowAtPoint(const QPointF& point) const;
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const QRectF& rect) const;
    // The cell of a row in view, or nullptr.
    TableViewCell* cellForRow(const IndexPath& indexPath) const;
    // The cells in view, in row order.
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    View* headerViewForSection(int section) const;
    View* footerViewForSection(int section) const;

    // ---- Scrolling ----
    void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(ScrollPosition position, bool animated);

    // ---- Updates ----
    // Changes between beginUpdates and endUpdates animate together; deletions and reloads name
    // rows before the batch, insertions rows after it. endUpdates answers the error of a
    // batch that does not add up (the table has reloaded then). Pairs nest.
    void beginUpdates();
    std::optional<Error> endUpdates();
    // The same as one call: `updates` between beginUpdates and endUpdates; `completion` gets
    // true once the animations have finished (false after an error).
    std::optional<Error> performBatchUpdates(const std::function<void()>& updates,
                                             std::function<void(bool)> completion = {});
    // Outside beginUpdates/endUpdates each of these is a batch of its own and answers its
    // error; inside, they answer nothing and endUpdates checks the whole.
    std::optional<Error> insertSections(const std::vector<int>& sections, RowAnimation animation);
    std::optional<Error> deleteSections(const std::vector<int>& sections, RowAnimation animation);
    std::optional<Error> reloadSections(const std::vector<int>& sections, RowAnimation animation);
    std::optional<Error> moveSection(int section, int newSection);
    std::optional<Error> insertRows(const std::vector<IndexPath>& indexPaths,
                                    RowAnimation animation);
    std::optional<Error> deleteRows(const std::vector<IndexPath>& indexPaths,
                                    RowAnimation animation);
    std::optional<Error> reloadRows(const std::vector<IndexPath>& indexPaths,
                                    RowAnimation animation);
    std::optional<Error> moveRow(const IndexPath& indexPath, const IndexPath& newIndexPath);
    // True while update animations run.
    bool isAnimatingUpdates() const;

    // ---- Editing ----
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // Hides a shown delete button, as a tap elsewhere does.
    void hideDeleteConfirmation(bool animated);
    // The row whose delete button shows, or an invalid path.
    IndexPath rowShowingDeleteConfirmation() const { return confirmingRow_; }
    // The swipe that shows a row's delete button.
    SwipeGestureRecognizer* swipeToDeleteRecognizer() const;

    // ---- Selection ----
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows);
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool allows);
    // The first selected row, or an invalid path.
    IndexPath indexPathForSelectedRow() const;
    // In the order they were selected.
    std::vector<IndexPath> indexPathsForSelectedRows() const { return selected_; }
    // Selects without asking the delegate (as the platform does for calls from code).
    void selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);

    // The row being dragged by its reorder grip, or an invalid path.
    IndexPath rowBeingMoved() const { return reorder_ ? reorder_->current : IndexPath(); }

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    void layoutSubviews() override;
    void contentOffsetDidChange() override;

private:
    friend class TableViewCell;
    friend class TableViewCellReorderControl;
    struct Reorder {
        QPointer<TableViewCell> cell;
        IndexPath source;
        IndexPath current;
        qreal grabOffset = 0; // touch y minus the cell's top
    };
    struct Supplementary {
        QPointer<View> view;
        bool isDefault = false; // made by the table from a title
    };

    TableViewDataSource* source() const;
    TableViewDelegate& del() const;
    bool isEditingActive() const;
    void rebuildGeometry();
    qreal headerHeightFor(int section) const;
    qreal footerHeightFor(int section) const;
    void layoutVisible();
    void layoutTableHeaderFooter();
    void layoutSupplementaries();
    View* supplementaryFor(int section, bool header);
    void dropSupplementaries();
    TableViewCell* obtainCell(const IndexPath& path);
    void configureCell(TableViewCell* cell, const IndexPath& path);
    void enqueueCell(TableViewCell* cell);
    void placeCell(TableViewCell* cell, const IndexPath& path);
    QRectF rowFrame(const IndexPath& path) const;
    int numberOfRowsCached(int section) const;
    std::optional<Error> record(const std::function<void(CollectionUpdate&)>& change);
    std::optional<Error> applyUpdate(const CollectionUpdate& update,
                                     std::function<void(bool)> completion);
    void animateDisappearing(TableViewCell* cell, RowAnimation animation);
    void finishUpdateAnimation();
    void remapSelection(const CollectionUpdate::Plan& plan);
    TableViewCell* cellForTouch(const Touch* touch) const;
    void selectRowFromTouch(const IndexPath& path);
    void unhighlightPressed();
    void handleSwipe(SwipeGestureRecognizer* swipe);
    void showDeleteConfirmation(const IndexPath& path, bool animated);
    // Called by cells.
    void cellEditControlTapped(TableViewCell* cell);
    void cellDeleteConfirmed(TableViewCell* cell);
    void cellAccessoryTapped(TableViewCell* cell);
    void reorderBegan(TableViewCell* cell, const Touch* touch);
    void reorderMoved(const Touch* touch);
    void reorderEnded(bool cancelled);
    void shiftCellsForReorder();

    Style style_;
    WeakDelegate<TableViewDataSource> dataSource_;
    WeakDelegate<TableViewDelegate> delegate_;

    qreal rowHeight_ = TableViewCell::kDefaultHeight;
    qreal sectionHeaderHeight_ = kAutomaticDimension;
    qreal sectionFooterHeight_ = kAutomaticDimension;
    QPointer<View> tableHeaderView_;
    QPointer<View> tableFooterView_;
    QPointer<View> backgroundView_;
    TableViewCell::SeparatorStyle separatorStyle_ = TableViewCell::SeparatorStyle::SingleLine;
    QColor separatorColor_{200, 199, 204};
    EdgeInsets separatorInset_{0, TableViewCell::kMargin, 0, 0};

    bool needsReload_ = true;
    bool laying_ = false;
    TableViewGeometry geometry_;
    std::vector<int> counts_;
    std::map<IndexPath, QPointer<TableViewCell>> visible_;
    std::map<QString, std::vector<QPointer<TableViewCell>>> reusable_;
    std::map<QString, CellFactory> factories_;
    std::map<QString, std::vector<QPointer<TableViewHeaderFooterView>>> reusableHeaders_;
    std::map<QString, HeaderFooterFactory> headerFactories_;
    std::map<int, Supplementary> headers_;
    std::map<int, Supplementary> footers_;
    std::vector<QPointer<TableViewCell>> disappearing_;
    int runningAnimations_ = 0;
    std::vector<std::function<void(bool)>> pendingCompletions_;

    int updateDepth_ = 0;
    CollectionUpdate pendingUpdate_;
    RowAnimation pendingAnimation_ = RowAnimation::Automatic;
    std::vector<std::pair<IndexPath, RowAnimation>> pendingRowAnimations_;

    bool editing_ = false;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleDuringEditing_ = false;
    std::vector<IndexPath> selected_;
    IndexPath pressedRow_;
    QPointer<TableViewCell> pressedCell_;
    IndexPath confirmingRow_;
    QPointer<SwipeGestureRecognizer> swipe_;
    std::optional<Reorder> reorder_;
    // Animation completions hold this weakly: gone once the table's own part is destroyed,
    // before its subviews (and their animations) go.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace platform
