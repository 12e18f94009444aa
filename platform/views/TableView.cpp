/*
 * Shows sectioned rows in a scroll view with cells for little more than the rows in view.
 * layoutVisible() is the centre: it performs a pending reload, recycles cells that left, obtains
 * cells for rows that came in and places headers and footers. counts_, geometry_ and the paths in
 * visible_, selected_ and confirmingRow_ share one row numbering and have to change together.
 * Insertions, deletions and moves are collected into a CollectionUpdate, and applyUpdate() carries
 * that state over to the new numbering. Touches and calls from the cells end in selection, delete
 * confirmation or reordering, with the data source and delegate asked on the way.
 */
#include "platform/views/TableView.h"

#include "platform/core/Clock.h"
#include "platform/views/Label.h"
#include "platform/views/ReplaceKeptView.h"
#include "platform/views/ReusableViews.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TableViewHeaderFooterView.h"
#include "platform/views/UpdateCompletions.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <set>

namespace platform {

namespace {

// Answers for a table without a delegate.
TableViewDelegate& defaultDelegate() {
    // Created on first use and shared by the tables that have no delegate, which lets del() return
    // a reference that callers need not test.
    static TableViewDelegate delegate;
    return delegate;
}

// Cells under headers, headers under the row being dragged.
constexpr qreal kHeaderZ = 5;
constexpr qreal kReorderZ = 10;
// Below the 0 that obtainCell() gives, so a deleted row's cell leaves behind the rows that close
// up over it.
constexpr qreal kDisappearingZ = -1;
constexpr double kReorderShiftSeconds = 0.2;
// Cells without a reuse identifier are kept hidden for their data source; beyond this many the
// oldest go.
constexpr std::size_t kMaximumRetiredCells = 64;

const QColor kPlainBackground(255, 255, 255);
const QColor kGroupedBackground(239, 239, 244);

bool containsPath(const std::vector<IndexPath>& paths, const IndexPath& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

TableView::TableView(const QRectF& frame, Style style)
    : ScrollView(frame)
    , style_(style) {
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
    setBackgroundColor(style == Style::Grouped ? kGroupedBackground : kPlainBackground);
    auto swipe = new SwipeGestureRecognizer(this);
    swipe->setName(QStringLiteral("TableView.swipeToDelete"));
    // Right is allowed as well because a swipe back puts the delete button away; handleSwipe()
    // tells the two directions apart.
    swipe->setDirection(SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    swipe->addTarget(this, &TableView::handleSwipe);
    addGestureRecognizer(swipe);
    swipe_ = swipe;
}

TableView::~TableView() = default;

// ---- Data source and delegate ----

TableViewDataSource* TableView::source() const {
    return dataSource_.get();
}

TableViewDataSource* TableView::dataSource() const {
    return source();
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_.reset(dataSource);
    reloadData();
}

TableViewDelegate* TableView::delegate() const {
    return delegate_.get();
}

TableViewDelegate& TableView::del() const {
    auto* d = delegate();
    return d ? *d : defaultDelegate();
}

// The same object also goes to the scroll view part. Row heights, headers and footers may come
// from the delegate, so what was measured with the old one is dropped by a reload.
void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_.reset(delegate);
    ScrollView::setDelegate(delegate);
    reloadData();
}

// ---- Settings ----

void TableView::setRowHeight(qreal height) {
    rowHeight_ = std::max<qreal>(0, height);
    reloadData();
}

void TableView::setSectionHeaderHeight(qreal height) {
    // A negative height means none is set: headerHeightFor() then works it out from the section's
    // content. The footer height follows the same rule.
    sectionHeaderHeight_ = height;
    reloadData();
}

void TableView::setSectionFooterHeight(qreal height) {
    sectionFooterHeight_ = height;
    reloadData();
}

View* TableView::tableHeaderView() const {
    return tableHeaderView_;
}

void TableView::setTableHeaderView(View* view) {
    // Setting the same view again is how a changed height takes effect, since rebuildGeometry()
    // reads the view's height and the layout uses that stored value from then on. The footer view
    // works the same way.
    if (tableHeaderView_ == view) {
        rebuildGeometry();
        layoutVisible();
        return;
    }
    if (tableHeaderView_) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = view;
    if (view) {
        addSubview(view);
    }
    rebuildGeometry();
    layoutVisible();
}

View* TableView::tableFooterView() const {
    return tableFooterView_;
}

void TableView::setTableFooterView(View* view) {
    if (tableFooterView_ == view) {
        rebuildGeometry();
        layoutVisible();
        return;
    }
    if (tableFooterView_) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = view;
    if (view) {
        addSubview(view);
    }
    rebuildGeometry();
    layoutVisible();
}

View* TableView::backgroundView() const {
    return backgroundView_;
}

// The frame is set to bounds() here and again in each full layout pass. As bounds() moves with the
// content offset, the view stays in place while the rows scroll over it.
void TableView::setBackgroundView(View* view) {
    if (!replaceKeptView(backgroundView_, view)) {
        return;
    }
    if (view) {
        insertSubview(view, 0);
        view->setZPosition(-1e9); // behind cells, whatever their z
        view->setFrame(bounds());
    }
}

void TableView::setSeparatorStyle(TableViewCell::SeparatorStyle style) {
    separatorStyle_ = style;
    // Cells in the reuse pools are left alone; they pick up the new setting in configureCell()
    // when obtainCell() puts them on a row. The separator colour and inset are handled likewise.
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            configureCell(cell, path);
        }
    }
}

void TableView::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            configureCell(cell, path);
        }
    }
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
    separatorInset_ = inset;
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            configureCell(cell, path);
        }
    }
}

// ---- Reuse ----

void TableView::registerClass(const QString& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier) {
    auto it = reusable_.find(reuseIdentifier);
    if (it == reusable_.end()) {
        return nullptr;
    }
    return takeReusable<TableViewCell>(it->second);
}

// Tries the pool first and then the registered factory; the path plays no part in the choice. With
// neither, the result is null, and if the data source passes that on, obtainCell() shows a blank
// cell for the row.
TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier, const IndexPath&) {
    if (auto* cell = dequeueReusableCell(reuseIdentifier)) {
        return cell;
    }
    const auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end() || !factory->second) {
        qWarning() << "TableView: no cell class registered for" << reuseIdentifier;
        return nullptr;
    }
    return factory->second(reuseIdentifier);
}

void TableView::registerHeaderFooterClass(const QString& reuseIdentifier,
                                          HeaderFooterFactory factory) {
    headerFactories_[reuseIdentifier] = std::move(factory);
}

// Unlike the cell version, a missing factory gives null without a warning. supplementaryFor()
// relies on this: it asks for a pooled title view and makes one itself when there is none.
TableViewHeaderFooterView*
TableView::dequeueReusableHeaderFooterView(const QString& reuseIdentifier) {
    if (auto* view = takeReusable<TableViewHeaderFooterView>(reusableHeaders_[reuseIdentifier])) {
        return view;
    }
    const auto factory = headerFactories_.find(reuseIdentifier);
    if (factory != headerFactories_.end() && factory->second) {
        return factory->second(reuseIdentifier);
    }
    return nullptr;
}

int TableView::reusableCellCount() const {
    int count = 0;
    for (const auto& [identifier, pool] : reusable_) {
        count += liveReusableCount(pool);
    }
    return count;
}

// A recycled cell stays a hidden subview, so using it again needs no new insertion. A press that
// was going on in it is forgotten; otherwise lifting the finger could act on a cell that no longer
// shows a row.
void TableView::enqueueCell(TableViewCell* cell) {
    if (!cell) {
        return;
    }
    cell->setHidden(true);
    cell->highlighted_ = false;
    if (pressedCell_ == cell) {
        pressedCell_ = nullptr;
        pressedRow_ = IndexPath();
    }
    const QString identifier = cell->reuseIdentifier();
    auto& pool = reusable_[identifier];
    // A cell that is in the pool twice could be handed out for two rows at once.
    if (std::find(pool.begin(), pool.end(), cell) == pool.end()) {
        pool.push_back(cell);
    }
    // With the limit at 64, the 65th retired cell pushes out the oldest. deleteLater() waits for
    // the event loop, so code further up the stack may still hold the pointer during this call.
    if (identifier.isEmpty() && pool.size() > kMaximumRetiredCells) {
        // Cells nobody can dequeue: only their data source may hand them out again.
        if (pool.front()) {
            pool.front()->deleteLater();
        }
        pool.erase(pool.begin());
    }
}

// ---- Data ----

void TableView::reloadData() {
    // Runs first, while confirmingRow_ and visible_ still use the old numbering, so that the right
    // cell loses its button and the delegate hears about the right row.
    hideDeleteConfirmation(false);
    needsReload_ = true;
    selected_.clear();
    // Covers a reload asked for from inside a layout pass: layoutVisible() then returns at once,
    // needsReload_ stays set, and the requested layout does the work later.
    setNeedsLayout();
    layoutVisible();
}

int TableView::numberOfSections() const {
    // Performs a pending reload first, so the answer matches the data source. When a data source
    // or delegate calls this during a layout pass, the nested layout does nothing and the counts
    // are given as they stand.
    const_cast<TableView*>(this)->layoutVisible();
    return int(counts_.size());
}

int TableView::numberOfRows(int section) const {
    const_cast<TableView*>(this)->layoutVisible();
    return section >= 0 && section < int(counts_.size()) ? counts_[section] : 0;
}

// The delegate's height wins, then the table-wide one, then a height taken from the content. A
// plain table gives no room to a section without a header, while a grouped one leaves kGroupedGap.
// For example, a plain header view 30 high gets 30, and one with no height yet gets
// kPlainTitleHeight.
qreal TableView::headerHeightFor(int section) const {
    if (auto height = del().heightForHeader(const_cast<TableView*>(this), section)) {
        return std::max<qreal>(0, *height);
    }
    auto* self = const_cast<TableView*>(this);
    View* view = self->supplementaryFor(section, true);
    const bool hasContent = view != nullptr;
    // at() cannot fail here, because supplementaryFor() stores an entry for the section even when
    // it finds no view.
    const bool titled = hasContent && headers_.at(section).isDefault;
    if (sectionHeaderHeight_ >= 0) {
        return hasContent || style_ == Style::Grouped ? sectionHeaderHeight_ : 0;
    }
    if (style_ == Style::Plain) {
        if (!hasContent) {
            return 0;
        }
        return titled || view->frame().height() <= 0 ? kPlainTitleHeight : view->frame().height();
    }
    if (titled) {
        return kGroupedHeaderTitleHeight;
    }
    return hasContent && view->frame().height() > 0 ? view->frame().height() : kGroupedGap;
}

// Follows the same order as headerHeightFor(); a titled footer in a grouped table has its own
// constant.
qreal TableView::footerHeightFor(int section) const {
    if (auto height = del().heightForFooter(const_cast<TableView*>(this), section)) {
        return std::max<qreal>(0, *height);
    }
    auto* self = const_cast<TableView*>(this);
    View* view = self->supplementaryFor(section, false);
    const bool hasContent = view != nullptr;
    const bool titled = hasContent && footers_.at(section).isDefault;
    if (sectionFooterHeight_ >= 0) {
        return hasContent || style_ == Style::Grouped ? sectionFooterHeight_ : 0;
    }
    if (style_ == Style::Plain) {
        if (!hasContent) {
            return 0;
        }
        return titled || view->frame().height() <= 0 ? kPlainTitleHeight : view->frame().height();
    }
    if (titled) {
        return kGroupedFooterTitleHeight;
    }
    return hasContent && view->frame().height() > 0 ? view->frame().height() : kGroupedGap;
}

// Works from counts_, which must be current before the call. The delegate is asked for the height
// of each row in the table, not just those in view, so the cost grows with the total. Measuring
// headers and footers may also create their views, through supplementaryFor().
void TableView::rebuildGeometry() {
    std::vector<TableViewGeometry::SectionMetrics> sections(counts_.size());
    auto* d = delegate();
    for (int s = 0; s < int(counts_.size()); ++s) {
        auto& metrics = sections[s];
        metrics.headerHeight = headerHeightFor(s);
        metrics.footerHeight = footerHeightFor(s);
        metrics.rowHeights.assign(counts_[s], rowHeight_);
        if (d) {
            for (int r = 0; r < counts_[s]; ++r) {
                if (auto height = d->heightForRow(this, IndexPath(s, r))) {
                    metrics.rowHeights[r] = *height;
                }
            }
        }
    }
    const qreal headerHeight = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    const qreal footerHeight = tableFooterView_ ? tableFooterView_->frame().height() : 0;
    geometry_.rebuild(headerHeight, std::move(sections), footerHeight);
    setContentSize(QSizeF(bounds().width(), geometry_.contentHeight()));
}

// ---- Layout ----

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutVisible();
}

void TableView::contentOffsetDidChange() {
    // Only a drag by the user puts the button away; scrolling started by code leaves it showing.
    if (confirmingRow_.isValid() && isDragging()) {
        hideDeleteConfirmation(true);
    }
    layoutVisible();
}

QRectF TableView::rowFrame(const IndexPath& path) const {
    const auto span = geometry_.row(path);
    return {0, span.top, bounds().width(), span.height};
}

void TableView::layoutVisible() {
    // The data source and delegate calls below can come back here, for example through
    // numberOfRows(). Without this guard a nested pass would change visible_ while the loops below
    // walk through it.
    if (laying_) {
        return;
    }
    laying_ = true;
    if (needsReload_) {
        needsReload_ = false;
        for (auto& [path, cell] : visible_) {
            if (cell && (!reorder_ || reorder_->cell != cell)) {
                del().didEndDisplayingCell(this, cell, path);
                enqueueCell(cell);
            }
        }
        visible_.clear();
        reorder_.reset();
        // Must come before rebuildGeometry(), which fills the header and footer caches again while
        // measuring. Title views put into the pool here can be taken out again there.
        dropSupplementaries();
        counts_.clear();
        if (auto* ds = source()) {
            const int sections = std::max(0, ds->numberOfSections(this));
            counts_.resize(sections);
            for (int s = 0; s < sections; ++s) {
                counts_[s] = std::max(0, ds->numberOfRows(this, s));
            }
        }
        rebuildGeometry();
    }
    // A new width changes the content size but not the row heights, which are measured again only
    // when the geometry is rebuilt.
    if (contentSize().width() != bounds().width()) {
        setContentSize(QSizeF(bounds().width(), geometry_.contentHeight()));
    }
    layoutTableHeaderFooter();
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
    }

    const QRectF visible = bounds();
    const std::vector<IndexPath> rows = geometry_.rowsIn(visible.top(), visible.bottom());
    const std::set<IndexPath> wanted(rows.begin(), rows.end());
    // Recycling comes before new cells are obtained, so one pass can use a cell twice: when rows 0
    // to 9 give way to rows 1 to 10, the cell of row 0 can be dequeued for row 10. The dragged
    // cell is kept even out of view. While an update is animating nothing is recycled, and the
    // layout after the last animation catches up. An entry whose cell was destroyed is erased, so
    // its row gets a new cell below.
    for (auto it = visible_.begin(); it != visible_.end();) {
        TableViewCell* cell = it->second;
        const bool dragged = reorder_ && reorder_->cell == cell;
        if (!cell) {
            it = visible_.erase(it);
        } else if (!wanted.count(it->first) && !dragged && runningAnimations_ == 0) {
            del().didEndDisplayingCell(this, cell, it->first);
            enqueueCell(cell);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : rows) {
        auto it = visible_.find(path);
        TableViewCell* cell = it != visible_.end() ? it->second.data() : obtainCell(path);
        // The dragged cell follows the finger and animated cells are on their way to their frames;
        // placing either here would make it jump.
        if (cell && !(reorder_ && reorder_->cell == cell) && runningAnimations_ == 0) {
            placeCell(cell, path);
        }
    }
    layoutSupplementaries();
    laying_ = false;
}

// Gets a cell from the data source and makes it the one for this row. It keeps the rule that a
// cell belongs to at most one row and is not in a reuse pool while it shows.
TableViewCell* TableView::obtainCell(const IndexPath& path) {
    auto* ds = source();
    TableViewCell* cell = ds ? ds->cellForRow(this, path) : nullptr;
    if (!cell) {
        qWarning() << "TableView: the data source gave no cell for" << path;
        // A blank cell keeps the row filled, and saves asking the data source again on each layout
        // pass.
        cell = new TableViewCell();
    }
    // A data source that keeps its cells may hand out one that shows another row.
    for (auto it = visible_.begin(); it != visible_.end(); ++it) {
        if (it->second == cell) {
            visible_.erase(it);
            break;
        }
    }
    for (auto& [identifier, pool] : reusable_) {
        // A data source may return a cell it kept without dequeuing it. Left in the pool, that
        // cell could be handed out again while it shows this row.
        pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
    }
    if (cell->superview() != this) {
        addSubview(cell);
    }
    // Undoes what the cell's last use left behind: enqueueCell() hides it, a fade ends at alpha 0,
    // and a leaving cell lies at kDisappearingZ.
    cell->setHidden(false);
    cell->setAlpha(1);
    cell->setZPosition(0);
    configureCell(cell, path);
    // Stored before the delegate hears of the cell, so that cellForRow() and indexPathForCell()
    // already find it during willDisplayCell().
    visible_[path] = cell;
    placeCell(cell, path);
    // Its texts changed with its row: the standard views are placed again before it shows.
    cell->setNeedsLayout();
    del().willDisplayCell(this, cell, path);
    return cell;
}

// Brings a cell in line with the table's state for its row. Since this depends on the path, it has
// to run again when a cell's row number changes. The cell's own separator inset goes before the
// table's, and setters that could start a transition are called only on a difference, without
// animation.
void TableView::configureCell(TableViewCell* cell, const IndexPath& path) {
    EdgeInsets inset = cell->customSeparatorInset() ? cell->separatorInset() : separatorInset_;
    // In a grouped section of 3 rows, row 2 is the one that gets a left inset of 0.
    if (style_ == Style::Grouped && path.row() == numberOfRowsCached(path.section()) - 1) {
        inset.left = 0; // a group ends with a full-width line
    }
    cell->applyTableSeparator(separatorStyle_, separatorColor_, inset);
    auto* ds = source();
    const bool editable = ds && ds->canEditRow(this, path);
    cell->setEditingStyle(editable ? del().editingStyleForRow(this, path)
                                   : TableViewCell::EditingStyle::None);
    cell->setShouldIndentWhileEditing(del().shouldIndentWhileEditingRow(this, path));
    cell->setShowsSelectionCircle(editing_ && allowsMultipleDuringEditing_);
    cell->setCanMove(ds && ds->canMoveRow(this, path));
    if (cell->isEditing() != editing_) {
        cell->setEditing(editing_, false);
    }
    const bool selected = containsPath(selected_, path);
    if (cell->isSelected() != selected) {
        cell->setSelected(selected, false);
    }
    const bool confirming = confirmingRow_ == path;
    if (cell->showingDeleteConfirmation() != confirming) {
        cell->setShowingDeleteConfirmation(confirming, false,
                                           del().titleForDeleteConfirmationButton(this, path));
    }
}

// Reads counts_ without starting a layout, unlike numberOfRows().
int TableView::numberOfRowsCached(int section) const {
    return section >= 0 && section < int(counts_.size()) ? counts_[section] : 0;
}

void TableView::placeCell(TableViewCell* cell, const IndexPath& path) {
    const QRectF frame = rowFrame(path);
    if (cell->frame() != frame) {
        cell->setFrame(frame);
    }
}

void TableView::layoutTableHeaderFooter() {
    const qreal width = bounds().width();
    if (tableHeaderView_) {
        const auto span = geometry_.tableHeader();
        tableHeaderView_->setFrame(QRectF(0, span.top, width, span.height));
    }
    if (tableFooterView_) {
        const auto span = geometry_.tableFooter();
        tableFooterView_->setFrame(QRectF(0, span.top, width, span.height));
    }
}

// The result is cached per section, an empty one included, so the delegate and data source are
// asked once until the entry is dropped. A view from the delegate goes before a title from the
// data source. New views start hidden, which is also how layoutSupplementaries() knows that it
// still has to announce them.
View* TableView::supplementaryFor(int section, bool header) {
    auto& cache = header ? headers_ : footers_;
    const auto found = cache.find(section);
    if (found != cache.end()) {
        return found->second.view;
    }
    Supplementary entry;
    View* view = header ? del().viewForHeader(this, section) : del().viewForFooter(this, section);
    if (view) {
        entry.view = view;
    } else if (auto* ds = source()) {
        const QString title =
            header ? ds->titleForHeader(this, section) : ds->titleForFooter(this, section);
        if (!title.isEmpty()) {
            auto* titled = dequeueReusableHeaderFooterView(QString());
            if (!titled) {
                titled = new TableViewHeaderFooterView();
            }
            using Kind = TableViewHeaderFooterView::Kind;
            titled->applyKind(style_ == Style::Plain
                                  ? (header ? Kind::PlainHeader : Kind::PlainFooter)
                                  : (header ? Kind::GroupedHeader : Kind::GroupedFooter));
            titled->textLabel()->setText(title);
            entry.view = titled;
            entry.isDefault = true;
        }
    }
    if (entry.view) {
        if (entry.view->superview() != this) {
            addSubview(entry.view);
        }
        entry.view->setHidden(true); // shown by layoutSupplementaries when in view
    }
    cache[section] = entry;
    return entry.view;
}

// Title views and views with a reuse identifier are hidden and go to the pool for the next lookup.
// Other views could not be dequeued by a name, so they are taken out of the table.
void TableView::dropSupplementaries() {
    for (auto* cache : {&headers_, &footers_}) {
        for (auto& [section, entry] : *cache) {
            if (!entry.view) {
                continue;
            }
            auto* reusable = qobject_cast<TableViewHeaderFooterView*>(entry.view.data());
            if (reusable && (entry.isDefault || !reusable->reuseIdentifier().isEmpty())) {
                reusable->setHidden(true);
                reusableHeaders_[reusable->reuseIdentifier()].push_back(reusable);
            } else {
                entry.view->removeFromSuperview();
            }
        }
        cache->clear();
    }
}

void TableView::layoutSupplementaries() {
    const QRectF visible = bounds();
    const qreal width = visible.width();
    // The range is half open: first is in view and last is the section after the final one in
    // view.
    const auto [first, last] = geometry_.sectionsIn(visible.top(), visible.bottom());
    const qreal stickyTop = visible.top() + contentInset().top;
    const qreal stickyBottom = visible.bottom() - contentInset().bottom;
    for (auto* cache : {&headers_, &footers_}) {
        for (auto& [section, entry] : *cache) {
            if (entry.view && (section < first || section >= last)) {
                entry.view->setHidden(true);
            }
        }
    }
    for (int s = first; s < last; ++s) {
        const auto sectionSpan = geometry_.section(s);
        const auto headerSpan = geometry_.header(s);
        if (headerSpan.height > 0) {
            if (View* view = supplementaryFor(s, true)) {
                qreal y = headerSpan.top;
                if (style_ == Style::Plain) {
                    // The header stays at its natural place until it would scroll off, then sticks
                    // to the top, and is pushed out by the end of its section. For a section from
                    // 0 to 400 with a header 30 high, stickyTop 100 gives y 100, while stickyTop
                    // 385 gives 370, the lowest place that fits.
                    y = std::min(std::max(y, stickyTop), sectionSpan.bottom() - headerSpan.height);
                }
                view->setFrame(QRectF(0, y, width, headerSpan.height));
                view->setZPosition(kHeaderZ);
                // The delegate is told when a view goes from hidden to shown, not on each scroll
                // step.
                if (view->isHidden()) {
                    view->setHidden(false);
                    del().willDisplayHeaderView(this, view, s);
                }
            }
        }
        const auto footerSpan = geometry_.footer(s);
        if (footerSpan.height > 0) {
            if (View* view = supplementaryFor(s, false)) {
                qreal y = footerSpan.top;
                if (style_ == Style::Plain) {
                    // The mirror image of the header: the footer sticks to the bottom edge but
                    // does not rise over its section's header. Take a section starting at 300 with
                    // a header of 30 and a footer of 20 at 880. With stickyBottom 500 the footer
                    // lies at 480; with stickyBottom 340 it would be at 320, so it is held at 330.
                    y = std::max(std::min(y, stickyBottom - footerSpan.height),
                                 sectionSpan.top + headerSpan.height);
                }
                view->setFrame(QRectF(0, y, width, footerSpan.height));
                view->setZPosition(kHeaderZ);
                if (view->isHidden()) {
                    view->setHidden(false);
                    del().willDisplayFooterView(this, view, s);
                }
            }
        }
    }
}

// ---- Geometry and lookup ----

QRectF TableView::rectForSection(int section) const {
    // Performs a pending reload first, so the rectangle belongs to the current data.
    const_cast<TableView*>(this)->layoutVisible();
    const auto span = geometry_.section(section);
    return {0, span.top, bounds().width(), span.height};
}

QRectF TableView::rectForHeaderInSection(int section) const {
    const_cast<TableView*>(this)->layoutVisible();
    const auto span = geometry_.header(section);
    return {0, span.top, bounds().width(), span.height};
}

QRectF TableView::rectForFooterInSection(int section) const {
    const_cast<TableView*>(this)->layoutVisible();
    const auto span = geometry_.footer(section);
    return {0, span.top, bounds().width(), span.height};
}

QRectF TableView::rectForRow(const IndexPath& indexPath) const {
    const_cast<TableView*>(this)->layoutVisible();
    // A row that does not exist gives an empty rectangle.
    return geometry_.contains(indexPath) ? rowFrame(indexPath) : QRectF();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF& point) const {
    const_cast<TableView*>(this)->layoutVisible();
    if (point.x() < 0 || point.x() >= bounds().width()) {
        return {};
    }
    return geometry_.rowAt(point.y());
}

// An invalid result means the cell shows no row at present. Callers use that to find out whether a
// cell is still in use after the data source or an animation had its turn.
IndexPath TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [path, visibleCell] : visible_) {
        if (visibleCell == cell) {
            return path;
        }
    }
    return {};
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const QRectF& rect) const {
    const_cast<TableView*>(this)->layoutVisible();
    if (rect.right() <= 0 || rect.left() >= bounds().width()) {
        return {};
    }
    return geometry_.rowsIn(rect.top(), rect.bottom());
}

// Looks among the cells in use and does not create one, so a row that exists but is out of view
// gives null.
TableViewCell* TableView::cellForRow(const IndexPath& indexPath) const {
    const auto it = visible_.find(indexPath);
    return it != visible_.end() ? it->second.data() : nullptr;
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    std::vector<TableViewCell*> cells;
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// visible_ is a map ordered by path, so the result runs from the top of the table to the bottom.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            paths.push_back(path);
        }
    }
    return paths;
}

View* TableView::headerViewForSection(int section) const {
    const auto it = headers_.find(section);
    // A cached view that is scrolled out of sight is hidden and counts as absent.
    return it != headers_.end() && it->second.view && !it->second.view->isHidden()
               ? it->second.view.data()
               : nullptr;
}

View* TableView::footerViewForSection(int section) const {
    const auto it = footers_.find(section);
    return it != footers_.end() && it->second.view && !it->second.view->isHidden()
               ? it->second.view.data()
               : nullptr;
}

// ---- Scrolling ----

void TableView::scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated) {
    // A pending reload would otherwise leave the checks and frames below based on old rows.
    layoutVisible();
    if (!geometry_.contains(indexPath)) {
        return;
    }
    const QRectF row = rowFrame(indexPath);
    const QRectF visible = bounds();
    const EdgeInsets inset = contentInset();
    const qreal viewTop = visible.top() + inset.top;
    const qreal viewHeight = visible.height() - inset.top - inset.bottom;
    // Rows behind a plain table's sticky header count as hidden.
    qreal headerHeight = 0;
    if (style_ == Style::Plain) {
        headerHeight = geometry_.header(indexPath.section()).height;
    }
    qreal y = visible.top();
    switch (position) {
    case ScrollPosition::Top:
        // Leaves room above the row for the inset and the sticky header. With the row at 1000, a
        // header of 30 and a top inset of 64, y is 906: the header covers 970 to 1000 and the row
        // starts right under it.
        y = row.top() - headerHeight - inset.top;
        break;
    case ScrollPosition::Middle:
        // With a height of 480 and a top inset of 64, viewHeight is 416. A row centred at 1022
        // gives 1022 - 208 - 64 = 750.
        y = row.center().y() - viewHeight / 2 - inset.top;
        break;
    case ScrollPosition::Bottom:
        y = row.bottom() - viewHeight - inset.top;
        break;
    case ScrollPosition::None:
        // Moves as little as possible: a row hidden above comes to the top, one cut off below
        // comes to the bottom, and a row in full view leaves y unchanged.
        if (row.top() - headerHeight < viewTop) {
            y = row.top() - headerHeight - inset.top;
        } else if (row.bottom() > viewTop + viewHeight) {
            y = row.bottom() - viewHeight - inset.top;
        }
        break;
    }
    const qreal low = minimumContentOffset().y();
    const qreal high = maximumContentOffset().y();
    // Rows near either end cannot reach the wanted position, so the offset stops at the scroll
    // limits.
    setContentOffset(QPointF(contentOffset().x(), std::clamp(y, low, high)), animated);
}

void TableView::scrollToNearestSelectedRow(ScrollPosition position, bool animated) {
    if (selected_.empty()) {
        return;
    }
    // Takes the selected row with the lowest path, whatever the current scroll position.
    scrollToRow(*std::min_element(selected_.begin(), selected_.end()), position, animated);
}

// ---- Updates ----

void TableView::beginUpdates() {
    // Nested calls add to the same batch, so only the outermost one starts with empty records.
    if (updateDepth_++ == 0) {
        pendingUpdate_.clear();
        pendingRowAnimations_.clear();
        pendingAnimation_ = RowAnimation::Automatic;
    }
}

std::optional<TableView::Error> TableView::endUpdates() {
    // An endUpdates() without a matching beginUpdates() is ignored, which keeps the depth from
    // going below zero.
    if (updateDepth_ == 0) {
        return std::nullopt;
    }
    if (--updateDepth_ > 0) {
        return std::nullopt;
    }
    // Copied out because applying it calls the data source and delegate, and a batch begun from
    // there clears pendingUpdate_.
    const CollectionUpdate update = pendingUpdate_;
    pendingUpdate_.clear();
    return applyUpdate(update, {});
}

std::optional<TableView::Error>
TableView::performBatchUpdates(const std::function<void()>& updates,
                               std::function<void(bool)> completion) {
    beginUpdates();
    if (updates) {
        updates();
    }
    // A nested call returns no error even if its changes turn out not to fit, as they are checked
    // when the outermost batch ends.
    if (--updateDepth_ > 0) {
        // Nested in an outer batch: its completion comes with the outer one.
        if (completion) {
            pendingCompletions_.push_back(std::move(completion));
        }
        return std::nullopt;
    }
    const CollectionUpdate update = pendingUpdate_;
    pendingUpdate_.clear();
    return applyUpdate(update, std::move(completion));
}

// Outside a batch the change is applied at once, so the data source must already hold the new data
// when a method such as insertRows() is called. Inside a batch it is just noted, and the outermost
// end reports an error.
std::optional<TableView::Error>
TableView::record(const std::function<void(CollectionUpdate&)>& change) {
    if (updateDepth_ > 0) {
        change(pendingUpdate_);
        return std::nullopt;
    }
    CollectionUpdate update;
    change(update);
    return applyUpdate(update, {});
}

std::optional<TableView::Error> TableView::insertSections(const std::vector<int>& sections,
                                                          RowAnimation animation) {
    // One animation serves the whole batch, and the last call sets it: deleteRows() with Left
    // followed by insertRows() with Fade makes both fade.
    pendingAnimation_ = animation;
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.insertSection(s);
        }
    });
}

std::optional<TableView::Error> TableView::deleteSections(const std::vector<int>& sections,
                                                          RowAnimation animation) {
    pendingAnimation_ = animation;
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.deleteSection(s);
        }
    });
}

std::optional<TableView::Error> TableView::reloadSections(const std::vector<int>& sections,
                                                          RowAnimation animation) {
    pendingAnimation_ = animation;
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.reloadSection(s);
        }
    });
}

std::optional<TableView::Error> TableView::moveSection(int section, int newSection) {
    // Moves carry no animation of their own. A move on its own uses Automatic, which applyUpdate()
    // puts back after each batch.
    return record([&](CollectionUpdate& u) { u.moveSection(section, newSection); });
}

std::optional<TableView::Error> TableView::insertRows(const std::vector<IndexPath>& indexPaths,
                                                      RowAnimation animation) {
    pendingAnimation_ = animation;
    for (const auto& path : indexPaths) {
        pendingRowAnimations_.emplace_back(path, animation);
    }
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.insertItem(path);
        }
    });
}

std::optional<TableView::Error> TableView::deleteRows(const std::vector<IndexPath>& indexPaths,
                                                      RowAnimation animation) {
    pendingAnimation_ = animation;
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.deleteItem(path);
        }
    });
}

std::optional<TableView::Error> TableView::reloadRows(const std::vector<IndexPath>& indexPaths,
                                                      RowAnimation animation) {
    pendingAnimation_ = animation;
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.reloadItem(path);
        }
    });
}

std::optional<TableView::Error> TableView::moveRow(const IndexPath& indexPath,
                                                   const IndexPath& newIndexPath) {
    return record([&](CollectionUpdate& u) { u.moveItem(indexPath, newIndexPath); });
}

bool TableView::isAnimatingUpdates() const {
    return runningAnimations_ > 0;
}

// Takes the table from the old rows to the new ones. The order matters: resolve the changes
// against both sets of counts, renumber the stored paths and views, rebuild the geometry, obtain
// the missing cells, and only then move things. By now the data source must answer for the state
// after the batch.
std::optional<TableView::Error> TableView::applyUpdate(const CollectionUpdate& update,
                                                       std::function<void(bool)> completion) {
    layoutVisible(); // the table is current with the data before the batch
    const RowAnimation animation = pendingAnimation_;
    pendingAnimation_ = RowAnimation::Automatic;
    pendingRowAnimations_.clear();
    std::vector<std::function<void(bool)>> completions;
    // Swapped out so that these completions run for this batch and a batch started from a callback
    // begins with an empty list.
    completions.swap(pendingCompletions_);
    if (completion) {
        completions.push_back(std::move(completion));
    }
    // Expires when the table is destroyed, which lets a late animation callback notice that it
    // must not touch the table.
    const std::weak_ptr<int> alive = lifetime_;
    const UpdateCompletions finishLater(completions, alive, this);

    std::vector<int> after;
    if (auto* ds = source()) {
        const int sections = std::max(0, ds->numberOfSections(this));
        after.resize(sections);
        for (int s = 0; s < sections; ++s) {
            after[s] = std::max(0, ds->numberOfRows(this, s));
        }
    }
    const auto result = update.resolve(counts_, after);
    // Changes that cannot be resolved lead to a full reload, which brings the table back in line
    // with the data source at the price of the selection and the animation. Completions get false.
    if (!result.ok()) {
        qWarning().noquote() << "TableView:" << result.error->message;
        reloadData();
        finishLater(false);
        return result.error;
    }
    const CollectionUpdate::Plan& plan = *result.plan;

    // Where everything was, and which cells leave.
    const TableViewGeometry before = geometry_;
    std::map<IndexPath, QPointer<TableViewCell>> moved;
    std::vector<TableViewCell*> leaving;
    // Cells are filed under their rows' new paths. If row 1 of the visible rows 0, 1 and 2 is
    // deleted, the cell of row 2 moves to key 1 and the cell of row 1 is leaving. The delegate
    // hears now that it is no longer displayed, though it stays on screen until its animation
    // ends.
    for (const auto& [oldPath, cell] : visible_) {
        if (!cell) {
            continue;
        }
        const IndexPath newPath = plan.newPath(oldPath);
        if (newPath.isValid()) {
            moved[newPath] = cell;
        } else {
            del().didEndDisplayingCell(this, cell, oldPath);
            leaving.push_back(cell);
        }
    }
    visible_ = std::move(moved);
    remapSelection(plan);
    if (confirmingRow_.isValid()) {
        confirmingRow_ = plan.newPath(confirmingRow_);
    }
    // Header and footer views follow their sections; those of deleted sections go.
    for (auto* cache : {&headers_, &footers_}) {
        std::map<int, Supplementary> remapped;
        for (auto& [section, entry] : *cache) {
            // A negative entry in sectionMap marks a section that is gone. A section that stays
            // keeps its cached view, so its title is not asked for again.
            const int to = section < int(plan.sectionMap.size()) ? plan.sectionMap[section] : -1;
            if (to >= 0) {
                remapped[to] = entry;
            } else if (entry.view) {
                entry.view->removeFromSuperview();
            }
        }
        *cache = std::move(remapped);
    }
    // Follows the renumbering of the header and footer caches, because rebuildGeometry() looks
    // them up by the new section numbers and adds entries for new sections.
    counts_ = after;
    rebuildGeometry();

    // Every row in view after the batch gets its cell; new rows and rows that slid into view
    // start where they come from.
    const bool animate = animation != RowAnimation::None && View::areAnimationsEnabled();
    const QRectF visible = bounds();
    const qreal width = visible.width();
    const auto resolveAnimation = [](RowAnimation a) {
        return a == RowAnimation::Automatic ? RowAnimation::Fade : a;
    };
    const RowAnimation kind = resolveAnimation(animation);
    struct Arrival {
        QPointer<TableViewCell> cell;
        QRectF to;
        bool fadeIn = false;
    };
    std::vector<Arrival> arrivals;
    laying_ = true; // cells are placed below, not by a nested layout
    for (const IndexPath& path : geometry_.rowsIn(visible.top(), visible.bottom())) {
        const QRectF to = rowFrame(path);
        auto it = visible_.find(path);
        // This row already had a cell, which goes from where it is now to its new frame.
        if (it != visible_.end() && it->second) {
            arrivals.push_back({it->second, to, false});
            continue;
        }
        TableViewCell* cell = obtainCell(path);
        const IndexPath oldPath = plan.oldPath(path);
        QRectF from = to;
        bool fadeIn = false;
        // A row that existed out of view starts from its old place. With rows 44 high and rows 0
        // to 9 in view, deleting row 0 brings in old row 10 as row 9, and its cell travels from
        // 440 to 396.
        if (oldPath.isValid()) {
            const auto span = before.row(oldPath);
            from = QRectF(0, span.top, width, span.height);
        } else {
            // A new row has no old place, so the animation decides: from the side at full width,
            // from one row height above or below while fading in, or fading in on the spot.
            switch (kind) {
            case RowAnimation::Right:
                from.translate(width, 0);
                break;
            case RowAnimation::Left:
                from.translate(-width, 0);
                break;
            case RowAnimation::Top:
                from.translate(0, -to.height());
                fadeIn = true;
                break;
            case RowAnimation::Bottom:
                from.translate(0, to.height());
                fadeIn = true;
                break;
            default:
                fadeIn = true;
                break;
            }
        }
        // obtainCell() has already put the cell at its final frame, so without animation nothing
        // has to be moved back.
        if (animate) {
            cell->setFrame(from);
            if (fadeIn) {
                cell->setAlpha(0);
            }
        }
        arrivals.push_back({cell, to, fadeIn});
    }
    laying_ = false;

    for (TableViewCell* cell : leaving) {
        cell->setZPosition(kDisappearingZ);
        disappearing_.push_back(cell);
    }
    if (!animate) {
        for (auto& arrival : arrivals) {
            if (arrival.cell) {
                arrival.cell->setFrame(arrival.to);
                arrival.cell->setAlpha(1);
            }
        }
        for (auto& cell : disappearing_) {
            // A data source that keeps its cells may have given a leaving cell to another row
            // during this update; hiding it would leave that row empty.
            if (cell && !visible_.count(indexPathForCell(cell))) {
                enqueueCell(cell);
            }
        }
        disappearing_.clear();
        layoutVisible();
        finishLater(true);
        return std::nullopt;
    }

    // While this is above zero, layoutVisible() neither places nor recycles cells, so scrolling
    // does not disturb the animation.
    ++runningAnimations_;
    // The cells are held by QPointer because they may be destroyed before the animation ends.
    std::vector<QPointer<TableViewCell>> gone(leaving.begin(), leaving.end());
    View::animate(
        kUpdateAnimationSeconds, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            for (auto& arrival : arrivals) {
                if (arrival.cell) {
                    arrival.cell->setFrame(arrival.to);
                    arrival.cell->setAlpha(1);
                }
            }
            for (const auto& cell : gone) {
                if (!cell) {
                    continue;
                }
                QRectF frame = cell->frame();
                // Leaving rows go out towards the side where new rows of the same kind come in.
                // Top and Bottom fade along the way, and the default fades without moving.
                switch (kind) {
                case RowAnimation::Right:
                    frame.translate(width, 0);
                    break;
                case RowAnimation::Left:
                    frame.translate(-width, 0);
                    break;
                case RowAnimation::Top:
                    frame.translate(0, -frame.height());
                    cell->setAlpha(0);
                    break;
                case RowAnimation::Bottom:
                    frame.translate(0, frame.height());
                    cell->setAlpha(0);
                    break;
                default:
                    cell->setAlpha(0);
                    break;
                }
                cell->setFrame(frame);
            }
        },
        [this, gone, finishLater, alive](bool finished) {
            // Must be the first test, since the other steps use members of the table.
            if (alive.expired()) {
                return;
            }
            for (const auto& cell : gone) {
                // During the animation the cell may have been handed out for another row; it must
                // then stay visible and out of the pool.
                const bool reused = cell && indexPathForCell(cell).isValid();
                if (cell && !reused) {
                    enqueueCell(cell);
                }
                disappearing_.erase(std::remove(disappearing_.begin(), disappearing_.end(), cell),
                                    disappearing_.end());
            }
            // With overlapping updates only the last one to finish lays out, which recycles and
            // places what was held back meanwhile.
            if (--runningAnimations_ == 0) {
                layoutVisible();
            }
            finishLater(finished);
        });
    return std::nullopt;
}

void TableView::remapSelection(const CollectionUpdate::Plan& plan) {
    // Keeps the selection on the same rows after their numbers change.
    selected_ = plan.newPaths(selected_);
}

// ---- Editing ----

bool TableView::isEditingActive() const {
    return editing_;
}

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) {
        return;
    }
    // Must come before editing_ changes: hideDeleteConfirmation() reads it to decide whether a
    // swipe outside edit mode has ended and the delegate should be told.
    hideDeleteConfirmation(animated);
    editing_ = editing;
    // Entering or leaving edit mode starts with nothing selected.
    for (const auto& path : selected_) {
        if (auto* cell = cellForRow(path)) {
            cell->setSelected(false, false);
        }
    }
    selected_.clear();
    for (const auto& [path, cell] : visible_) {
        if (!cell) {
            continue;
        }
        cell->setShowsSelectionCircle(editing_ && allowsMultipleDuringEditing_);
        // Comes before configureCell(), which would otherwise find the difference itself and
        // switch the cell without animation.
        cell->setEditing(editing, animated);
        configureCell(cell, path);
    }
}

SwipeGestureRecognizer* TableView::swipeToDeleteRecognizer() const {
    return swipe_;
}

void TableView::handleSwipe(SwipeGestureRecognizer* swipe) {
    if (swipe->state() != GestureRecognizer::State::Ended || editing_) {
        return;
    }
    const IndexPath path = indexPathForRowAtPoint(swipe->locationInView(this));
    if (!path.isValid()) {
        return;
    }
    // The recogniser answers every allowed direction; the touches tell which one it was.
    const Touch* touch = anyTouch(swipe->touches());
    bool toLeft = true;
    if (touch) {
        // A touch that went from x 200 to x 180 is a swipe to the left. With no touch to look at,
        // left is assumed.
        toLeft = touch->locationInView(this).x() < touch->previousLocationInView(this).x();
    }
    if (!toLeft) {
        if (confirmingRow_ == path) {
            hideDeleteConfirmation(true);
        }
        return;
    }
    auto* ds = source();
    if (!ds || !ds->canEditRow(this, path) ||
        del().editingStyleForRow(this, path) != TableViewCell::EditingStyle::Delete) {
        return;
    }
    // Pairs with didEndEditingRow(), sent when the button is put away or the deletion is confirmed
    // outside edit mode.
    del().willBeginEditingRow(this, path);
    showDeleteConfirmation(path, true);
}

// One row at a time can ask for confirmation, so an earlier one is put away first. The path is
// kept even if the row has no cell now; configureCell() shows the button when the row gets one.
void TableView::showDeleteConfirmation(const IndexPath& path, bool animated) {
    if (confirmingRow_ == path) {
        return;
    }
    hideDeleteConfirmation(animated);
    confirmingRow_ = path;
    if (auto* cell = cellForRow(path)) {
        cell->setShowingDeleteConfirmation(true, animated,
                                           del().titleForDeleteConfirmationButton(this, path));
    }
}

void TableView::hideDeleteConfirmation(bool animated) {
    if (!confirmingRow_.isValid()) {
        return;
    }
    const IndexPath path = confirmingRow_;
    // Cleared before the cell and the delegate are called, so a nested call, for example from a
    // reload, returns at once and the delegate is not told twice.
    confirmingRow_ = IndexPath();
    if (auto* cell = cellForRow(path)) {
        cell->setShowingDeleteConfirmation(false, animated, QString());
    }
    if (!editing_) {
        del().didEndEditingRow(this, path);
    }
}

void TableView::cellEditControlTapped(TableViewCell* cell) {
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid()) {
        return;
    }
    // With a selection circle the control stands for a tap on the row, so the usual delegate
    // questions apply. Otherwise a delete control switches the confirmation button on and off,
    // while an insert control commits right away.
    if (cell->showsSelectionCircle()) {
        selectRowFromTouch(path);
        return;
    }
    switch (cell->editingStyle()) {
    case TableViewCell::EditingStyle::Delete:
        if (confirmingRow_ == path) {
            hideDeleteConfirmation(true);
        } else {
            showDeleteConfirmation(path, true);
        }
        break;
    case TableViewCell::EditingStyle::Insert:
        if (auto* ds = source()) {
            ds->commitEditingStyle(this, TableViewCell::EditingStyle::Insert, path);
        }
        break;
    case TableViewCell::EditingStyle::None:
        break;
    }
}

void TableView::cellDeleteConfirmed(TableViewCell* cell) {
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid()) {
        return;
    }
    // Committing may delete the row and its cell, so the pointer is checked again afterwards.
    QPointer<TableViewCell> guard(cell);
    // Cleared before the commit. A data source that calls reloadData() there would otherwise have
    // the end of editing reported by hideDeleteConfirmation() and again below.
    confirmingRow_ = IndexPath();
    if (auto* ds = source()) {
        ds->commitEditingStyle(this, TableViewCell::EditingStyle::Delete, path);
    }
    // A data source that kept the row leaves it showing: put it back.
    if (guard && indexPathForCell(guard).isValid() && guard->showingDeleteConfirmation()) {
        guard->setShowingDeleteConfirmation(false, true, QString());
    }
    if (!editing_) {
        // The path is the one the row had before the commit; after a deletion another row may have
        // that number.
        del().didEndEditingRow(this, path);
    }
}

void TableView::cellAccessoryTapped(TableViewCell* cell) {
    const IndexPath path = indexPathForCell(cell);
    if (path.isValid()) {
        del().accessoryButtonTapped(this, path);
    }
}

// ---- Selection ----

void TableView::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    if (!allows) {
        // Goes through a copy, because deselectRow() erases from selected_.
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            deselectRow(path, false);
        }
    }
}

void TableView::setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
}

void TableView::setAllowsSelectionDuringEditing(bool allows) {
    allowsSelectionDuringEditing_ = allows;
}

void TableView::setAllowsMultipleSelectionDuringEditing(bool allows) {
    allowsMultipleDuringEditing_ = allows;
    for (const auto& [path, cell] : visible_) {
        if (cell) {
            cell->setShowsSelectionCircle(editing_ && allows);
        }
    }
}

IndexPath TableView::indexPathForSelectedRow() const {
    // With several rows selected this is the front of the list, to which selectRow() appends.
    return selected_.empty() ? IndexPath() : selected_.front();
}

// Selects from code: the delegate's will and did calls belong to selectRowFromTouch(). An invalid
// path clears the selection, and a row that does not exist changes nothing.
void TableView::selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position) {
    layoutVisible();
    const bool multiple = editing_ ? allowsMultipleDuringEditing_ : allowsMultipleSelection_;
    if (!indexPath.isValid()) {
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            deselectRow(path, animated);
        }
        return;
    }
    if (!geometry_.contains(indexPath)) {
        return;
    }
    if (!multiple) {
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            if (path != indexPath) {
                deselectRow(path, animated);
            }
        }
    }
    // Recorded before scrolling, so a cell obtained on the way is already marked by
    // configureCell(). The call on the cell below serves rows that have one now.
    if (!containsPath(selected_, indexPath)) {
        selected_.push_back(indexPath);
    }
    if (position != ScrollPosition::None) {
        scrollToRow(indexPath, position, animated);
    }
    if (auto* cell = cellForRow(indexPath)) {
        cell->setSelected(true, animated);
    }
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto* cell = cellForRow(indexPath)) {
        cell->setSelected(false, animated);
    }
}

// With multiple selection a tap on a selected row deselects it. The delegate may answer with
// another path to redirect the tap, or with an invalid one to refuse it. With row 2 selected, a
// tap on row 5 asks about 5, deselects and reports 2, then selects and reports 5.
void TableView::selectRowFromTouch(const IndexPath& path) {
    const bool multiple = editing_ ? allowsMultipleDuringEditing_ : allowsMultipleSelection_;
    if (multiple && containsPath(selected_, path)) {
        const IndexPath target = del().willDeselectRow(this, path);
        if (target.isValid()) {
            deselectRow(target, false);
            del().didDeselectRow(this, target);
        }
        return;
    }
    const IndexPath target = del().willSelectRow(this, path);
    // Tested before other rows are deselected, so a refused tap leaves the selection as it was.
    if (!target.isValid()) {
        return;
    }
    if (!multiple) {
        for (const auto& other : std::vector<IndexPath>(selected_)) {
            if (other == target) {
                continue;
            }
            const IndexPath leaving = del().willDeselectRow(this, other);
            if (leaving.isValid()) {
                deselectRow(leaving, false);
                del().didDeselectRow(this, leaving);
            }
        }
    }
    selectRow(target, false, ScrollPosition::None);
    del().didSelectRow(this, target);
}

// ---- Touches ----

TableViewCell* TableView::cellForTouch(const Touch* touch) const {
    // Climbs from the touched view to a cell that is a direct child of this table. A cell of a
    // table nested inside a row is passed over, since its superview is the other table.
    for (QGraphicsItem* item = touch && touch->view() ? touch->view() : nullptr; item;
         item = item->parentItem()) {
        auto* cell = dynamic_cast<TableViewCell*>(View::fromItem(item));
        if (cell && cell->superview() == this) {
            return cell;
        }
    }
    return nullptr;
}

void TableView::touchesBegan(const TouchSet& touches, Event* event) {
    Touch* touch = anyTouch(touches);
    // One press is followed at a time; a second finger does not replace the row already pressed.
    if (touches.size() != 1 || !touch || pressedRow_.isValid()) {
        return;
    }
    if (confirmingRow_.isValid()) {
        // A touch anywhere else puts the delete button away and does nothing more.
        hideDeleteConfirmation(true);
        return;
    }
    TableViewCell* cell = cellForTouch(touch);
    const IndexPath path = cell ? indexPathForCell(cell) : IndexPath();
    if (!path.isValid()) {
        return;
    }
    const bool selectable = editing_
                                ? (allowsSelectionDuringEditing_ || allowsMultipleDuringEditing_)
                                : allowsSelection_;
    if (!selectable) {
        return;
    }
    // Recorded before the delegate is asked about highlighting, so a row that may not highlight
    // can still be selected when the finger lifts.
    pressedRow_ = path;
    pressedCell_ = cell;
    if (del().shouldHighlightRow(this, path)) {
        cell->setHighlighted(true, false);
        del().didHighlightRow(this, path);
    }
}

void TableView::touchesMoved(const TouchSet&, Event*) {}

void TableView::unhighlightPressed() {
    // The delegate hears of an unhighlight only if the cell was highlighted, which matches the
    // call made in touchesBegan().
    if (pressedCell_ && pressedCell_->isHighlighted()) {
        pressedCell_->setHighlighted(false, false);
        del().didUnhighlightRow(this, pressedRow_);
    }
    pressedCell_ = nullptr;
    pressedRow_ = IndexPath();
}

void TableView::touchesEnded(const TouchSet& touches, Event*) {
    if (!pressedRow_.isValid()) {
        return;
    }
    QPointer<TableViewCell> cell = pressedCell_;
    // Looked up again from the cell, because an update during the press may have renumbered the
    // row. The cell is copied first, as unhighlightPressed() clears pressedCell_.
    const IndexPath path = cell ? indexPathForCell(cell) : IndexPath();
    unhighlightPressed();
    if (path.isValid()) {
        selectRowFromTouch(path);
    }
}

void TableView::touchesCancelled(const TouchSet&, Event*) {
    unhighlightPressed();
}

// ---- Reordering ----

void TableView::reorderBegan(TableViewCell* cell, const Touch* touch) {
    const IndexPath path = indexPathForCell(cell);
    // A drag needs a settled table: it does not start during another drag or while update
    // animations run.
    if (!path.isValid() || reorder_ || runningAnimations_ > 0) {
        return;
    }
    hideDeleteConfirmation(false);
    // The last value is where the finger holds the cell. A touch at 130 on a cell starting at 110
    // gives 20, and subtracting it later keeps that spot under the finger.
    reorder_ = Reorder{cell, path, path, touch->locationInView(this).y() - cell->frame().top()};
    cell->setZPosition(kReorderZ);
    cell->setAlpha(0.9);
    cell->setShadowOpacity(0.3);
    cell->setShadowOffset(QSizeF(0, 2));
}

void TableView::reorderMoved(const Touch* touch) {
    if (!reorder_ || !reorder_->cell) {
        return;
    }
    TableViewCell* cell = reorder_->cell;
    const qreal height = cell->frame().height();
    const qreal rowsTop = geometry_.tableHeader().bottom();
    const qreal rowsBottom = geometry_.tableFooter().top;
    qreal top = touch->locationInView(this).y() - reorder_->grabOffset;
    // Keeps the row between the table's header and footer views. With rows from 0 to 440 and a
    // height of 44, top stays within 0 to 396. The inner max() keeps the upper limit from falling
    // below the lower one.
    top = std::clamp(top, rowsTop, std::max(rowsTop, rowsBottom - height));
    cell->setFrame(QRectF(0, top, bounds().width(), height));

    // The row under the dragged row's centre, in the numbering after the move.
    const qreal y = top + height / 2;
    // During the drag geometry_ keeps the order from before it, so the rows looked up here are the
    // old ones.
    const IndexPath source = reorder_->source;
    IndexPath proposed = geometry_.rowAt(y);
    // The centre is not over a row. Above the end of the section's header the place is row 0,
    // otherwise the end of the section. With 4 rows that is index 4, or 3 in the dragged row's own
    // section, which loses one first.
    if (!proposed.isValid()) {
        int section = geometry_.sectionAt(y);
        if (section < 0) {
            section = y < rowsTop + 1 ? 0 : int(counts_.size()) - 1;
        }
        const auto header = geometry_.header(section);
        const int count = counts_[section] - (section == source.section() ? 1 : 0);
        proposed = y < header.bottom() ? IndexPath(section, 0) : IndexPath(section, count);
    } else if (proposed.section() != source.section() &&
               y > geometry_.row(proposed).top + geometry_.row(proposed).height / 2) {
        // In another section no row is taken out, so the lower half of a row means the place after
        // it: below the middle of row 2 gives 3.
        proposed = IndexPath(proposed.section(), proposed.row() + 1);
    }
    const IndexPath target = del().targetIndexPathForMove(this, source, proposed);
    // The highest row index allowed after the move, or -1 for an unknown section. A target beyond
    // it is ignored and the last good one stays.
    const int targetCount =
        target.section() >= 0 && target.section() < int(counts_.size())
            ? counts_[target.section()] - (target.section() == source.section() ? 1 : 0)
            : -1;
    if (!target.isValid() || target.row() > targetCount) {
        return;
    }
    if (target != reorder_->current) {
        reorder_->current = target;
        shiftCellsForReorder();
    }
}

// Rows are numbered as if the lifted one were gone, then compared with the drop place. Dragging
// row 1 to 3 with height 44, rows 2 and 3 become 1 and 2 and move up by 44. Row 4 becomes 3, so
// its -44 and +44 cancel out and the gap opens just above it.
void TableView::shiftCellsForReorder() {
    const IndexPath source = reorder_->source;
    const IndexPath target = reorder_->current;
    const qreal height = geometry_.row(source).height;
    View::animate(kReorderShiftSeconds, [&] {
        for (const auto& [path, cell] : visible_) {
            if (!cell || cell == reorder_->cell) {
                continue;
            }
            // Rows after the lifted one close its gap; rows from the drop place on open one.
            qreal shift = 0;
            IndexPath afterRemoval = path;
            if (path > source) {
                shift -= height;
                if (path.section() == source.section()) {
                    afterRemoval = IndexPath(path.section(), path.row() - 1);
                }
            }
            if (afterRemoval >= target) {
                shift += height;
            }
            // Starts from the row's own frame, not the current one, so repeated shifts do not add
            // up.
            cell->setFrame(rowFrame(path).translated(0, shift));
        }
    });
}

void TableView::reorderEnded(bool cancelled) {
    if (!reorder_) {
        return;
    }
    QPointer<TableViewCell> cell = reorder_->cell;
    const IndexPath from = reorder_->source;
    // A cancelled drag counts as a drop at the start: the data source is not called and the cells
    // glide back.
    const IndexPath to = cancelled ? from : reorder_->current;
    // Ended before the data source is called, so a layout from there treats the cell like the
    // others.
    reorder_.reset();
    if (cell) {
        cell->setShadowOpacity(0);
        cell->setAlpha(1);
    }
    if (from != to) {
        if (auto* ds = source()) {
            ds->moveRow(this, from, to);
        }
        CollectionUpdate update;
        update.moveItem(from, to);
        std::vector<int> after = counts_;
        // Moving from a section of 3 rows to one of 2 gives 2 and 3; within one section the two
        // steps cancel out.
        --after[from.section()];
        ++after[to.section()];
        const auto result = update.resolve(counts_, after);
        if (result.ok()) {
            // The cells already stand where the drag left them, so the state is renumbered here
            // without applyUpdate() and its row animations.
            std::map<IndexPath, QPointer<TableViewCell>> moved;
            for (const auto& [path, visibleCell] : visible_) {
                const IndexPath newPath = result.plan->newPath(path);
                if (newPath.isValid()) {
                    moved[newPath] = visibleCell;
                }
            }
            visible_ = std::move(moved);
            remapSelection(*result.plan);
            counts_ = after;
            rebuildGeometry();
        }
    }
    View::animate(
        kReorderShiftSeconds,
        [&] {
            for (const auto& [path, visibleCell] : visible_) {
                if (visibleCell) {
                    visibleCell->setFrame(rowFrame(path));
                }
            }
        },
        [this, cell, alive = std::weak_ptr<int>(lifetime_)](bool) {
            if (alive.expired()) {
                return;
            }
            if (cell) {
                // Lowered only at the end, so the dropped row glides over its neighbours.
                cell->setZPosition(0);
            }
            layoutVisible();
        });
    // Rows may have new numbers now, and settings such as the full-width line at the end of a
    // group depend on them.
    for (const auto& [path, visibleCell] : visible_) {
        if (visibleCell) {
            configureCell(visibleCell, path);
        }
    }
}

} // namespace platform
