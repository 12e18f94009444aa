/*
 * Shows the items, supplementary views and decorations a layout places, with views for just the
 * part in view and reuse of those that scroll away. Scrolling, reloads and layout changes lead to
 * layoutElements, which compares the attributes the layout answers for the bounds with the views
 * in visible_, pools what left and makes what came. Batched changes go through applyUpdate
 * instead: it reads the new counts, turns old positions into new ones with a plan and animates
 * between them. The laying_ flag keeps callbacks from starting a nested pass, and
 * runningAnimations_ holds back recycling until the last animation ends. In idle turns after a
 * pass, elements one screen ahead of the scroll are built and drawn into prepared_, from which
 * makeView takes them first.
 */
#include "platform/views/CollectionView.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/views/ReusableViews.h"
#include "platform/views/ScratchImage.h"
#include "platform/views/Screen.h"
#include "platform/views/UpdateCompletions.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// One shared delegate with the base class behaviour, so del() can hand out a reference and its
// callers need no null check.
CollectionViewDelegate& defaultDelegate() {
    static CollectionViewDelegate delegate;
    return delegate;
}

// Elements that leave in an animation slide under the others.
constexpr qreal kDisappearingZ = -1;
// Cells kept per identifier beyond which extra ones are let go.
constexpr std::size_t kMaximumKeptPerIdentifier = 64;
// Cells made ahead in one idle turn: each takes a millisecond or more, and a turn of the event
// loop between frames has only a few.
constexpr int kPreparedPerTurn = 2;

// Cells larger than this on the device are not drawn ahead.
constexpr qreal kMostPixelsDrawnAhead = 1024 * 1024;

// Draws `view` once off screen as the screen would, on the device pixels it stands on as the
// content lies now: its labels lay out their text and keep its picture, its pictures are cut to
// the device, fonts it needs are loaded, all before the frame that shows it.
void drawAhead(View& view) {
    const qreal scale = Screen::mainScreen().scale();
    // The limit is in device pixels, not points: at scale 2 a view of 512 by 512 points is 1024 by
    // 1024 pixels and is still drawn, while one of 600 by 512 gives 1,228,800 pixels and is
    // skipped.
    const QSizeF pixels = view.bounds().size() * scale;
    if (pixels.isEmpty() || pixels.width() * pixels.height() > kMostPixelsDrawnAhead) {
        return;
    }
    // Only the fraction of the device position matters for how edges and glyphs fall on pixels. A
    // left edge at 10.25 points on scale 2 lies at pixel 20.5, so the phase is 0.5; floor keeps it
    // from 0 up to 1 for negative positions too.
    const QPointF at = view.convertPointToView(view.bounds().topLeft(), nullptr) * scale;
    const QPointF phase(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    // The extra pixel each way leaves room for the shift by the phase, which is less than one
    // pixel.
    ScratchImage scratch(
        QSize(int(std::ceil(pixels.width())) + 1, int(std::ceil(pixels.height())) + 1));
    QPainter painter(&scratch.image());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    // The translation comes before the scale so that the phase counts in device pixels; after it,
    // the phase would be multiplied by the scale.
    painter.translate(phase);
    painter.scale(scale, scale);
    view.render(painter);
}

// The kind a view of the element is kept under for reuse: none for cells.
template <class Key>
QString reuseKind(const Key& key) {
    // The empty kind is what dequeueReusableCell and reusableCellCount use for the pools of cells,
    // so the two sides have to agree.
    return LayoutAttributes::Category(std::get<0>(key)) == LayoutAttributes::Category::Cell
               ? QString()
               : std::get<1>(key);
}

bool containsPath(const std::vector<IndexPath>& paths, const IndexPath& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

CollectionView::CollectionView(const QRectF& frame, CollectionViewLayout* layout)
    : ScrollView(frame) {
    setBackgroundColor(QColor(0, 0, 0));
    setCollectionViewLayout(layout, false);
}

CollectionView::~CollectionView() = default;

// The identity of an element on screen: the same path may have a cell and several supplementary
// views, so category and kind are part of the key. Attributes with equal keys share one view.
CollectionView::Key CollectionView::keyOf(const LayoutAttributes& attributes) {
    return {int(attributes.category()), attributes.elementKind(), attributes.indexPath()};
}

// ---- Layout object ----

void CollectionView::setCollectionViewLayout(CollectionViewLayout* layout, bool animated) {
    // Setting the layout already in use has to stop here, because further down the old layout is
    // handed to deleteLater.
    if (layout == layout_) {
        return;
    }
    // Prepared views were sized and placed by the old layout, so they go back to the pool before
    // it is replaced.
    dropPreparedCells();
    CollectionViewLayout* old = layout_;
    layout_ = layout;
    if (layout) {
        layout->setParent(this);
        layout->setCollectionView(this);
        layout->invalidateLayout();
    }
    if (old) {
        // The old layout is detached first and destroyed once control is back in the event loop,
        // so a call still running in it can finish.
        old->setCollectionView(nullptr);
        old->deleteLater();
    }
    if (!animated || visible_.empty()) {
        layoutElements();
        return;
    }
    // The new layout has to be prepared before the animation block asks it for attributes. Raising
    // the counter then stops layoutElements from recycling or repositioning the views while they
    // travel.
    prepareLayoutIfNeeded();
    ++runningAnimations_;
    View::animate(
        kUpdateAnimationSeconds,
        [this] {
            for (auto& [key, view] : visible_) {
                // An element the new layout does not know stays where it is until the animation
                // ends; the layout pass after it then puts its view in the pool.
                if (auto attributes = attributesFor(key); attributes && view) {
                    applyAttributes(view, *attributes);
                }
            }
        },
        [this, alive = std::weak_ptr<int>(lifetime_)](bool) {
            // The collection may have been destroyed during the animation. The weak token tells
            // without touching any member, so this test has to come first.
            if (alive.expired()) {
                return;
            }
            // Animations can overlap; the one that ends last brings the counter to zero and runs
            // the pass the others held back.
            if (--runningAnimations_ == 0) {
                layoutElements();
            }
        });
}

// Only marks the view, so several invalidations before the next layout pass cost one pass.
void CollectionView::layoutDidInvalidate() {
    setNeedsLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
    if (!layout_) {
        return;
    }
    // The content size is read only after a prepare, as that is when the layout's answer can have
    // changed.
    if (layout_->needsPrepare()) {
        layout_->prepareIfNeeded();
        setContentSize(layout_->collectionViewContentSize());
    }
}

// ---- Data source and delegate ----

CollectionViewDataSource* CollectionView::source() const {
    return dataSource_.get();
}

CollectionViewDataSource* CollectionView::dataSource() const {
    return source();
}

// A new source means new data, so this reloads at once, which also empties the selection.
void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    dataSource_.reset(dataSource);
    reloadData();
}

CollectionViewDelegate* CollectionView::delegate() const {
    return delegate_.get();
}

CollectionViewDelegate& CollectionView::del() const {
    auto* d = delegate();
    return d ? *d : defaultDelegate();
}

// The scroll view part keeps the same delegate for its own calls. The layout is invalidated so
// that it prepares again under the new delegate.
void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    delegate_.reset(delegate);
    ScrollView::setDelegate(delegate);
    if (layout_) {
        layout_->invalidateLayout();
    }
}

// ---- Reuse ----

void CollectionView::registerClass(const QString& reuseIdentifier, CellFactory factory) {
    cellFactories_[reuseIdentifier] = std::move(factory);
}

void CollectionView::registerSupplementaryClass(const QString& kind, const QString& reuseIdentifier,
                                                SupplementaryFactory factory) {
    supplementaryFactories_[{kind, reuseIdentifier}] = std::move(factory);
}

// Takes a cell from the pool of this identifier, or builds one with the registered factory.
// Without a usable factory the answer is null; if the data source passes that on, obtainView puts
// a bare cell in its place.
CollectionViewCell* CollectionView::dequeueReusableCell(const QString& reuseIdentifier,
                                                        const IndexPath&) {
    if (auto* cell = takeReusable<CollectionViewCell>(reusable_[{QString(), reuseIdentifier}])) {
        return cell;
    }
    const auto factory = cellFactories_.find(reuseIdentifier);
    if (factory == cellFactories_.end() || !factory->second) {
        qWarning() << "CollectionView: no cell class registered for" << reuseIdentifier;
        return nullptr;
    }
    CollectionViewCell* cell = factory->second();
    if (cell) {
        // keepForReuse picks the pool by this identifier, so a cell without it would be filed
        // where the next dequeue does not look.
        cell->setReuseIdentifier(reuseIdentifier);
    }
    return cell;
}

CollectionReusableView*
CollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                 const QString& reuseIdentifier, const IndexPath&) {
    if (auto* view = takeReusable<CollectionReusableView>(reusable_[{kind, reuseIdentifier}])) {
        return view;
    }
    const auto factory = supplementaryFactories_.find({kind, reuseIdentifier});
    if (factory == supplementaryFactories_.end() || !factory->second) {
        qWarning() << "CollectionView: no view class registered for" << kind << reuseIdentifier;
        return nullptr;
    }
    CollectionReusableView* view = factory->second();
    if (view) {
        view->setReuseIdentifier(reuseIdentifier);
    }
    return view;
}

// Counts cells only: their pools have an empty kind, and those of supplementary and decoration
// views are filed under their element kind.
int CollectionView::reusableCellCount() const {
    int count = 0;
    for (const auto& [key, pool] : reusable_) {
        if (key.first.isEmpty()) {
            count += liveReusableCount(pool);
        }
    }
    return count;
}

// Ends the display of an element: the delegate hears of it, then the view goes to the pool. It
// does not touch visible_, so the caller has to drop the entry itself. Views that were prepared
// but never shown go straight to keepForReuse, which sends no such message.
void CollectionView::enqueue(const Key& key, CollectionReusableView* view) {
    if (!view) {
        return;
    }
    const auto category = LayoutAttributes::Category(std::get<0>(key));
    const IndexPath& path = std::get<2>(key);
    if (category == LayoutAttributes::Category::Cell) {
        auto* cell = qobject_cast<CollectionViewCell*>(view);
        if (cell) {
            // A cell recycled under the finger gives up its press here; otherwise lifting the
            // finger could select whatever item the cell shows by then.
            if (pressedCell_ == cell) {
                pressedCell_ = nullptr;
                pressedItem_ = IndexPath();
            }
            del().didEndDisplayingCell(this, cell, path);
        }
    } else if (category == LayoutAttributes::Category::SupplementaryView) {
        del().didEndDisplayingSupplementaryView(this, view, std::get<1>(key), path);
    }
    keepForReuse(reuseKind(key), view);
}

// The view stays a subview and is only hidden, which lets obtainView reuse it without adding it
// again.
void CollectionView::keepForReuse(const QString& kind, CollectionReusableView* view) {
    view->setHidden(true);
    auto& pool = reusable_[{kind, view->reuseIdentifier()}];
    // A view filed twice could be handed out for two elements at once.
    if (std::find(pool.begin(), pool.end(), view) == pool.end()) {
        pool.push_back(view);
    }
    // With 64 kept, a 65th pushes out the one at the front, which was filed first. The entry may
    // already be null if its view was destroyed elsewhere, hence the test before deleteLater.
    if (pool.size() > kMaximumKeptPerIdentifier) {
        if (pool.front()) {
            pool.front()->deleteLater();
        }
        pool.erase(pool.begin());
    }
}

// ---- Data ----

void CollectionView::reloadData() {
    // The flag and the layout request outlive the direct call below: if a pass is running or there
    // is no layout, layoutElements returns at once and the reload is done by a later pass.
    needsReload_ = true;
    selected_.clear();
    setNeedsLayout();
    layoutElements();
}

// Negative counts are taken as zero, and without a data source there are no sections. These cached
// counts, not the data source, are what the rest of the class works from, so they stay at the old
// data until a reload or a valid batch replaces them.
void CollectionView::reloadCounts() {
    counts_.clear();
    if (auto* ds = source()) {
        const int sections = std::max(0, ds->numberOfSections(this));
        counts_.resize(sections);
        for (int s = 0; s < sections; ++s) {
            counts_[s] = std::max(0, ds->numberOfItems(this, s));
        }
    }
}

// A pending reload is done first, so the caller gets the counts of the new data. During that
// reload the flag is already down, so a question from the layout reads counts_ directly.
int CollectionView::numberOfSections() const {
    if (needsReload_) {
        const_cast<CollectionView*>(this)->layoutElements();
    }
    return int(counts_.size());
}

int CollectionView::numberOfItems(int section) const {
    if (needsReload_) {
        const_cast<CollectionView*>(this)->layoutElements();
    }
    return section >= 0 && section < int(counts_.size()) ? counts_[section] : 0;
}

// ---- Layout of the elements in view ----

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutElements();
}

// Keeps the direction of the last move as a unit step along the stronger axis, for preparing
// ahead. A move of (3, -5) gives (0, -1), a tie such as (4, 4) counts as vertical, and no movement
// leaves the earlier direction in place.
void CollectionView::contentOffsetDidChange() {
    const QPointF moved = contentOffset() - lastOffset_;
    lastOffset_ = contentOffset();
    if (moved.y() != 0 && std::abs(moved.y()) >= std::abs(moved.x())) {
        scrollDirection_ = QPointF(0, moved.y() > 0 ? 1 : -1);
    } else if (moved.x() != 0) {
        scrollDirection_ = QPointF(moved.x() > 0 ? 1 : -1, 0);
    }
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
        layout_->invalidateLayout();
    }
    layoutElements();
}

std::optional<LayoutAttributes> CollectionView::attributesFor(const Key& key) const {
    if (!layout_) {
        return std::nullopt;
    }
    const auto category = LayoutAttributes::Category(std::get<0>(key));
    switch (category) {
    case LayoutAttributes::Category::Cell:
        return layout_->layoutAttributesForItem(std::get<2>(key));
    case LayoutAttributes::Category::SupplementaryView:
        return layout_->layoutAttributesForSupplementaryView(std::get<1>(key), std::get<2>(key));
    case LayoutAttributes::Category::DecorationView:
        return layout_->layoutAttributesForDecorationView(std::get<1>(key), std::get<2>(key));
    }
    return std::nullopt;
}

// One pass that brings the views in line with the layout: reload if asked, prepare, pool what is
// no longer wanted, then place or make what is. It can be called at any time and returns at once
// without a layout.
void CollectionView::layoutElements() {
    // The data source, the delegate and the layout are called during the pass and may ask for
    // something that leads back here; a nested pass would change visible_ while it is being
    // walked.
    if (laying_ || !layout_) {
        return;
    }
    laying_ = true;
    if (needsReload_) {
        needsReload_ = false;
        dropPreparedCells();
        // The old views are given up while counts_ still describes the old data; the new counts
        // are read only after that.
        for (auto& [key, view] : visible_) {
            enqueue(key, view);
        }
        visible_.clear();
        pressedCell_ = nullptr;
        pressedItem_ = IndexPath();
        reloadCounts();
        // Set after the counts are read, so that the prepare below works from the new data.
        layout_->needsPrepare_ = true;
    }
    if (layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
        layout_->needsPrepare_ = true;
    }
    prepareLayoutIfNeeded();

    const std::vector<LayoutAttributes> wanted =
        layout_->layoutAttributesForElementsInRect(bounds());
    std::set<Key> keys;
    for (const auto& attributes : wanted) {
        keys.insert(keyOf(attributes));
    }
    // While an animation runs, views outside the wanted set may still be on their way out or in,
    // so nothing is pooled. The animation's completion runs this pass again.
    if (runningAnimations_ == 0) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (!it->second) {
                it = visible_.erase(it);
            } else if (!keys.count(it->first)) {
                enqueue(it->first, it->second);
                it = visible_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& attributes : wanted) {
        const Key key = keyOf(attributes);
        auto it = visible_.find(key);
        if (it != visible_.end() && it->second) {
            // Applying attributes now would overwrite the values being animated; elements without
            // a view are still made, even during an animation.
            if (runningAnimations_ == 0) {
                applyAttributes(it->second, attributes);
            }
            continue;
        }
        // makeView may erase entries from visible_ when the data source hands out a view already
        // in use, so the result is stored by key and not through the iterator. An element without
        // a view is not stored, so the next pass asks for it again.
        if (CollectionReusableView* view = makeView(attributes)) {
            visible_[key] = view;
        }
    }
    laying_ = false;
    schedulePreparation();
}

// ---- Prefetching ----

void CollectionView::setPrefetchingEnabled(bool enabled) {
    prefetching_ = enabled;
    if (enabled) {
        schedulePreparation();
    } else {
        dropPreparedCells();
    }
}

// Supplementary views are prepared as well, and views may have been destroyed since, so the size
// of the map would be too high.
int CollectionView::preparedCellCount() const {
    return int(std::count_if(prepared_.begin(), prepared_.end(), [](const auto& entry) {
        return !entry.second.isNull() && LayoutAttributes::Category(std::get<0>(entry.first)) ==
                                             LayoutAttributes::Category::Cell;
    }));
}

// At most one turn is queued at a time: the flag goes up here and comes down when
// prepareCellsAhead starts.
void CollectionView::schedulePreparation() {
    if (!prefetching_ || preparationScheduled_) {
        return;
    }
    preparationScheduled_ = true;
    // The collection may be gone by the time the queue gets to the block; the guarded pointer is
    // then null.
    const QPointer<CollectionView> self(this);
    DispatchQueue::main()->async([self] {
        if (self) {
            self->prepareCellsAhead();
        }
    });
}

void CollectionView::prepareCellsAhead() {
    // Cleared before the early returns, so that a turn which finds nothing to do does not block
    // later ones.
    preparationScheduled_ = false;
    // Before the first scroll there is no side to prepare. Inside a batch or with a reload
    // pending, the data source may already hold data that counts_ and the layout do not know, so
    // paths could name the wrong items.
    if (!prefetching_ || scrollDirection_.isNull() || !layout_ || laying_ || needsReload_ ||
        batchDepth_ > 0 || !source()) {
        return;
    }
    prepareLayoutIfNeeded();
    const QRectF shown = bounds();
    // One whole screen further on: with bounds at y 1000, 800 high, and a downward scroll, this is
    // the stretch from 1800 to 2600.
    const QRectF ahead = shown.translated(scrollDirection_.x() * shown.width(),
                                          scrollDirection_.y() * shown.height());
    // Cells the scroll has turned away from go back to the pool, never having shown.
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        // The attributes are asked for again, as the layout may have changed since the cell was
        // made. An element it no longer knows goes to the pool like one that is too far away.
        const auto attributes = it->second ? attributesFor(it->first) : std::nullopt;
        if (attributes && attributes->frame().intersects(ahead | shown)) {
            ++it;
            continue;
        }
        if (it->second) {
            keepForReuse(reuseKind(it->first), it->second);
        }
        it = prepared_.erase(it);
    }
    int made = 0;
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect(ahead)) {
        if (attributes.category() == LayoutAttributes::Category::DecorationView ||
            attributes.frame().intersects(shown)) {
            continue;
        }
        const Key key = keyOf(attributes);
        if (visible_.count(key) > 0 || prepared_.count(key) > 0) {
            continue;
        }
        // Tested before making another, so a further turn is queued only when something is left to
        // do. Five elements take three turns, of two, two and one.
        if (made == kPreparedPerTurn) {
            schedulePreparation();
            return;
        }
        CollectionReusableView* view = obtainView(attributes);
        if (!view) {
            continue;
        }
        applyAttributes(view, attributes);
        // Hiding has to follow applyAttributes, which sets the hidden flag from the attributes.
        // Layout and drawing come last, when the view has its final size and place.
        view->setHidden(true);
        view->layoutIfNeeded();
        drawAhead(*view);
        prepared_[key] = view;
        ++made;
    }
}

// Has to run before anything that changes what paths or positions mean, as prepared_ is keyed by
// path and its views are already filled for that item.
void CollectionView::dropPreparedCells() {
    for (auto& [key, view] : prepared_) {
        if (view) {
            keepForReuse(reuseKind(key), view);
        }
    }
    prepared_.clear();
}

// Gives a view for the element, already shown and announced to the delegate. A prepared one is
// used without asking the data source again; it was filled when it was made.
CollectionReusableView* CollectionView::makeView(const LayoutAttributes& attributes) {
    if (attributes.category() != LayoutAttributes::Category::DecorationView) {
        const auto found = prepared_.find(keyOf(attributes));
        if (found != prepared_.end()) {
            // Copied before the erase, which destroys the entry it came from.
            const QPointer<CollectionReusableView> view = found->second;
            prepared_.erase(found);
            // The view may have been destroyed or moved to another parent since it was prepared; a
            // fresh one is then obtained.
            if (view && view->superview() == this) {
                return showView(view, attributes);
            }
        }
    }
    CollectionReusableView* view = obtainView(attributes);
    return view ? showView(view, attributes) : nullptr;
}

// Gets a view without showing it or telling the delegate. On return the view is a subview of the
// collection and is in none of visible_, prepared_ and the pools, so the caller alone decides
// where it is filed.
CollectionReusableView* CollectionView::obtainView(const LayoutAttributes& attributes) {
    auto* ds = source();
    const IndexPath& path = attributes.indexPath();
    CollectionReusableView* view = nullptr;
    switch (attributes.category()) {
    case LayoutAttributes::Category::Cell: {
        CollectionViewCell* cell = ds ? ds->cellForItem(this, path) : nullptr;
        if (!cell) {
            qWarning() << "CollectionView: the data source gave no cell for" << path;
            // A bare cell stands in, so the item still has a view and the pass goes on.
            cell = new CollectionViewCell();
        }
        view = cell;
        break;
    }
    case LayoutAttributes::Category::SupplementaryView:
        view = ds ? ds->viewForSupplementaryElement(this, attributes.elementKind(), path) : nullptr;
        break;
    case LayoutAttributes::Category::DecorationView: {
        // Decoration views come from the layout, not the data source, and are looked up under an
        // empty identifier. The loop passes over entries whose view was destroyed while pooled.
        auto& pool = reusable_[{attributes.elementKind(), QString()}];
        while (!view && !pool.empty()) {
            view = pool.back();
            pool.pop_back();
        }
        if (!view) {
            view = layout_->makeDecorationView(attributes.elementKind());
        }
        break;
    }
    }
    if (!view) {
        return nullptr;
    }
    // A data source that keeps its views may hand out one that shows another element.
    for (auto it = visible_.begin(); it != visible_.end(); ++it) {
        if (it->second == view) {
            visible_.erase(it);
            break;
        }
    }
    for (auto it = prepared_.begin(); it != prepared_.end(); ++it) {
        if (it->second == view) {
            prepared_.erase(it);
            break;
        }
    }
    // Left in a pool, a view now on screen could be dequeued for a second element. All the pools
    // are searched, so it does not matter which identifier it was filed under.
    for (auto& [poolKey, pool] : reusable_) {
        pool.erase(std::remove(pool.begin(), pool.end(), view), pool.end());
    }
    if (view->superview() != this) {
        addSubview(view);
    }
    return view;
}

CollectionReusableView* CollectionView::showView(CollectionReusableView* view,
                                                 const LayoutAttributes& attributes) {
    const IndexPath& path = attributes.indexPath();
    view->setHidden(false);
    applyAttributes(view, attributes);
    if (auto* cell = qobject_cast<CollectionViewCell*>(view)) {
        // Pooled cells keep the selected state of their last item, so it is set from selected_
        // here, before the delegate is told and can adjust the cell.
        const bool selected = containsPath(selected_, path);
        if (cell->isSelected() != selected) {
            cell->setSelected(selected);
        }
        del().willDisplayCell(this, cell, path);
    } else if (attributes.category() == LayoutAttributes::Category::SupplementaryView) {
        del().willDisplaySupplementaryView(this, view, attributes.elementKind(), path);
    }
    return view;
}

// Sets only those of size, centre, transform and alpha that differ, so a pass over unmoved views
// changes none of them. Inside an animation block these setters are what gets animated. The origin
// of the bounds is kept.
void CollectionView::applyAttributes(CollectionReusableView* view,
                                     const LayoutAttributes& attributes) {
    QRectF b = view->bounds();
    if (b.size() != attributes.size()) {
        b.setSize(attributes.size());
        view->setBounds(b);
    }
    if (view->center() != attributes.center()) {
        view->setCenter(attributes.center());
    }
    if (view->transform3D() != attributes.transform3D()) {
        view->setTransform3D(attributes.transform3D());
    }
    if (view->alpha() != attributes.alpha()) {
        view->setAlpha(attributes.alpha());
    }
    view->setHidden(attributes.isHidden());
    view->setZPosition(attributes.zIndex());
    // Kept so that a later batch can start the view's animation from where it was last placed.
    view->attributes_ = attributes;
    view->applyLayoutAttributes(attributes);
}

QPointF CollectionView::adjustedTargetContentOffset(const QPointF& proposed,
                                                    const QPointF& velocity) {
    return layout_ ? layout_->targetContentOffsetForProposedContentOffset(proposed, velocity)
                   : proposed;
}

// ---- Batch updates ----

std::optional<CollectionView::Error>
CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                    std::function<void(bool)> completion) {
    ++batchDepth_;
    if (updates) {
        updates();
    }
    if (completion) {
        pendingCompletions_.push_back(std::move(completion));
    }
    if (--batchDepth_ > 0) {
        return std::nullopt;
    }
    // The pending state is emptied before the update is applied, so a batch started from a
    // callback begins with nothing left over from this one.
    const CollectionUpdate update = pendingUpdate_;
    pendingUpdate_.clear();
    std::vector<std::function<void(bool)>> completions;
    completions.swap(pendingCompletions_);
    return applyUpdate(update, std::move(completions));
}

// Inside a batch the change is only noted. Outside one it is applied at once as a batch of its
// own, so the data source must already hold the new data when the call is made.
std::optional<CollectionView::Error>
CollectionView::record(const std::function<void(CollectionUpdate&)>& change) {
    if (batchDepth_ > 0) {
        change(pendingUpdate_);
        return std::nullopt;
    }
    CollectionUpdate update;
    change(update);
    return applyUpdate(update, {});
}

std::optional<CollectionView::Error>
CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.insertItem(path);
        }
    });
}

std::optional<CollectionView::Error>
CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.deleteItem(path);
        }
    });
}

// The plan gives a reloaded item no new path, so its old cell leaves and the data source is asked
// for another; the item also loses its selection.
std::optional<CollectionView::Error>
CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
    return record([&](CollectionUpdate& u) {
        for (const auto& path : indexPaths) {
            u.reloadItem(path);
        }
    });
}

std::optional<CollectionView::Error> CollectionView::moveItem(const IndexPath& indexPath,
                                                              const IndexPath& newIndexPath) {
    return record([&](CollectionUpdate& u) { u.moveItem(indexPath, newIndexPath); });
}

std::optional<CollectionView::Error>
CollectionView::insertSections(const std::vector<int>& sections) {
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.insertSection(s);
        }
    });
}

std::optional<CollectionView::Error>
CollectionView::deleteSections(const std::vector<int>& sections) {
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.deleteSection(s);
        }
    });
}

// Reloading a section replaces its supplementary views along with its cells, as the plan maps the
// section to -1.
std::optional<CollectionView::Error>
CollectionView::reloadSections(const std::vector<int>& sections) {
    return record([&](CollectionUpdate& u) {
        for (const int s : sections) {
            u.reloadSection(s);
        }
    });
}

std::optional<CollectionView::Error> CollectionView::moveSection(int section, int newSection) {
    return record([&](CollectionUpdate& u) { u.moveSection(section, newSection); });
}

// Carries the collection from the data before the batch to the data after it. The order matters:
// old positions are taken while the old layout is still prepared, then keys, counts and layout are
// switched over, and only then are views made and animated. The data source must already be at the
// new state.
std::optional<CollectionView::Error>
CollectionView::applyUpdate(const CollectionUpdate& update,
                            std::vector<std::function<void(bool)>> completions) {
    const std::weak_ptr<int> alive = lifetime_;
    const UpdateCompletions finishLater(completions, alive, this);
    if (!layout_) {
        finishLater(false);
        return std::nullopt;
    }
    layoutElements(); // the collection shows the data before the batch
    // These views are keyed by paths from before the batch, which may name other items afterwards.
    dropPreparedCells();

    // The new counts stay in a local until the plan holds, because resolve needs the old ones in
    // counts_ beside them.
    std::vector<int> after;
    if (auto* ds = source()) {
        const int sections = std::max(0, ds->numberOfSections(this));
        after.resize(sections);
        for (int s = 0; s < sections; ++s) {
            after[s] = std::max(0, ds->numberOfItems(this, s));
        }
    }
    const auto result = update.resolve(counts_, after);
    // For instance, one deletion from a section of 5 items must leave 4; if the data source still
    // says 5, the batch is refused. Everything is then reloaded, which also clears the selection,
    // and the completions are told false.
    if (!result.ok()) {
        qWarning().noquote() << "CollectionView:" << result.error->message;
        reloadData();
        finishLater(false);
        return result.error;
    }
    const CollectionUpdate::Plan& plan = *result.plan;

    // Where elements were: those in view as shown, and those up to a screen away from the
    // layout, for the items that slide into view.
    const QRectF visible = bounds();
    std::map<Key, LayoutAttributes> before;
    // The rectangle grows by its own size on each side: bounds of 400 by 800 become 1200 by 2400
    // around the same centre.
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect(visible.adjusted(
             -visible.width(), -visible.height(), visible.width(), visible.height()))) {
        before[keyOf(attributes)] = attributes;
    }
    // For elements in view, the attributes last given to the view replace the layout's answer.
    for (const auto& [key, view] : visible_) {
        if (view) {
            before[key] = view->layoutAttributes();
        }
    }

    // Old keys to new keys; what has no new key leaves.
    const auto mapKey = [&plan](const Key& key) -> std::optional<Key> {
        const auto category = LayoutAttributes::Category(std::get<0>(key));
        const IndexPath& path = std::get<2>(key);
        if (category == LayoutAttributes::Category::Cell) {
            const IndexPath to = plan.newPath(path);
            if (!to.isValid()) {
                return std::nullopt;
            }
            return Key{std::get<0>(key), std::get<1>(key), to};
        }
        // Supplementary and decoration views follow their section and keep their item number. If
        // section 0 is deleted and section 1 becomes 0, the header of section 1 moves to section 0
        // with its view, and that of section 0 leaves.
        const int section = path.section() >= 0 && path.section() < int(plan.sectionMap.size())
                                ? plan.sectionMap[path.section()]
                                : -1;
        if (section < 0) {
            return std::nullopt;
        }
        return Key{std::get<0>(key), std::get<1>(key), IndexPath(section, path.item())};
    };
    std::map<Key, QPointer<CollectionReusableView>> moved;
    std::vector<std::pair<Key, QPointer<CollectionReusableView>>> leaving;
    for (const auto& [key, view] : visible_) {
        if (!view) {
            continue;
        }
        if (auto to = mapKey(key)) {
            moved[*to] = view;
        } else {
            leaving.emplace_back(key, view);
        }
    }
    // Selected items follow their new paths; deleted and reloaded ones drop out without a call to
    // the delegate.
    selected_ = plan.newPaths(selected_);
    // The press is ended while its path still means what the delegate knew; after the switch the
    // same path could be another item.
    if (pressedItem_.isValid()) {
        unhighlightPressed();
    }
    visible_ = std::move(moved);
    // The new counts have to be in place before the prepare, since the layout can ask the
    // collection for them. The plan is given to the layout only once it has its new positions.
    counts_ = after;
    layout_->needsPrepare_ = true;
    prepareLayoutIfNeeded();
    layout_->prepareForCollectionViewUpdates(plan);
    // The content may have shrunk under the view.
    const QPointF clamped(
        std::clamp(contentOffset().x(), minimumContentOffset().x(), maximumContentOffset().x()),
        std::clamp(contentOffset().y(), minimumContentOffset().y(), maximumContentOffset().y()));
    // If content of 2000 shrinks to 1500 in a view 800 high without insets, an offset of 1200
    // comes back to 700. The flag keeps the offset change from running a layout pass that would
    // recycle views about to be animated. During a drag the offset is left to the drag.
    if (clamped != contentOffset() && !isDragging()) {
        laying_ = true;
        setContentOffset(clamped);
        laying_ = false;
    }

    // Where everything goes, and where newcomers start.
    struct Move {
        QPointer<CollectionReusableView> view;
        LayoutAttributes to;
    };
    std::vector<Move> moves;
    const bool animate = View::areAnimationsEnabled();
    // Making views calls the data source and the delegate, and a layout pass started from there
    // would disturb visible_ and the moves being collected.
    laying_ = true;
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect(bounds())) {
        const Key key = keyOf(attributes);
        auto it = visible_.find(key);
        if (it != visible_.end() && it->second) {
            // A view that stays starts from where it is now, so no starting attributes are needed.
            moves.push_back({it->second, attributes});
            continue;
        }
        CollectionReusableView* view = makeView(attributes);
        if (!view) {
            continue;
        }
        visible_[key] = view;
        // Its key before the batch, when it had one.
        std::optional<LayoutAttributes> start;
        if (attributes.category() == LayoutAttributes::Category::Cell) {
            // An item that existed before slides in from its old place, if that was within a
            // screen of the view. An inserted one starts where the layout says. Whatever has no
            // start by then fades in at its final place.
            const IndexPath from = plan.oldPath(attributes.indexPath());
            if (from.isValid()) {
                const auto found = before.find(Key{std::get<0>(key), QString(), from});
                if (found != before.end()) {
                    start = found->second;
                }
            } else {
                start = layout_->initialLayoutAttributesForAppearingItem(attributes.indexPath());
            }
        }
        if (!start) {
            start = attributes;
            start->setAlpha(0);
        }
        // makeView has already put the view at its destination, so it is set back to the start
        // before the animation; without animation it can stay.
        if (animate) {
            applyAttributes(view, *start);
        }
        moves.push_back({view, attributes});
    }
    // Elements that moved out of view go to their new places, then away.
    for (auto& [key, view] : visible_) {
        if (!view) {
            continue;
        }
        // Not among the moves means the layout no longer has the element within the bounds. Its
        // view stays in visible_ for now, and the layout pass after the animation pools it.
        const bool placed = std::any_of(moves.begin(), moves.end(),
                                        [&view](const Move& m) { return m.view == view; });
        if (!placed) {
            if (auto attributes = attributesFor(key)) {
                moves.push_back({view, *attributes});
            }
        }
    }
    laying_ = false;

    std::vector<std::pair<QPointer<CollectionReusableView>, LayoutAttributes>> exits;
    for (auto& [key, view] : leaving) {
        std::optional<LayoutAttributes> end;
        if (LayoutAttributes::Category(std::get<0>(key)) == LayoutAttributes::Category::Cell) {
            // The layout is asked with the old path, as the item has no new one. If it has no
            // answer, the view fades out where it was last placed.
            end = layout_->finalLayoutAttributesForDisappearingItem(std::get<2>(key));
        }
        if (!end) {
            end = view->layoutAttributes();
            end->setAlpha(0);
        }
        view->setZPosition(kDisappearingZ);
        exits.emplace_back(view, *end);
    }
    // Pools the leaving views once they are out of sight, under their old keys, so the delegate
    // hears the paths it knew. The list is captured by value because this can run after the
    // function has returned.
    const auto settle = [this, leaving](bool) {
        for (auto& [key, view] : leaving) {
            // The data source may have handed a leaving view out again for a new element; pooling
            // it would hide something in view.
            const bool reused =
                std::any_of(visible_.begin(), visible_.end(),
                            [&view](const auto& entry) { return entry.second == view; });
            if (view && !reused) {
                enqueue(key, view);
            }
        }
    };
    if (!animate) {
        for (auto& move : moves) {
            if (move.view) {
                applyAttributes(move.view, move.to);
            }
        }
        // Leaving views are pooled and the layout is told the update is over before the closing
        // pass, and the completions run last, when the collection has settled.
        settle(true);
        layout_->finalizeCollectionViewUpdates();
        layoutElements();
        finishLater(true);
        return std::nullopt;
    }
    // Raised before the animation starts, so a layout pass during it leaves the moving views
    // alone; the completion takes it down again.
    ++runningAnimations_;
    View::animate(
        kUpdateAnimationSeconds, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            // The block holds moves and exits by reference, so it depends on View::animate running
            // it before returning.
            for (auto& move : moves) {
                if (move.view) {
                    applyAttributes(move.view, move.to);
                }
            }
            for (auto& [view, end] : exits) {
                if (view) {
                    applyAttributes(view, end);
                    // applyAttributes has just set the z position from the attributes, so it must
                    // be put back under the others.
                    view->setZPosition(kDisappearingZ);
                }
            }
        },
        [this, settle, finishLater, alive](bool finished) {
            if (alive.expired()) {
                return;
            }
            settle(finished);
            // When batches overlap, the layout's update is closed and the final pass run once, by
            // the last to end.
            if (--runningAnimations_ == 0) {
                if (layout_) {
                    layout_->finalizeCollectionViewUpdates();
                }
                layoutElements();
            }
            // Kept last, after the views have settled; nothing of the collection is used after
            // this call.
            finishLater(finished);
        });
    return std::nullopt;
}

// ---- Lookup ----

IndexPath CollectionView::indexPathForItemAtPoint(const QPointF& point) const {
    const_cast<CollectionView*>(this)->layoutElements();
    if (!layout_) {
        return {};
    }
    // A rectangle without size intersects nothing in Qt, so the point gets a tiny extent for the
    // query; the exact test is on the point itself.
    const QRectF probe(point, QSizeF(1e-3, 1e-3));
    IndexPath found;
    int z = INT_MIN;
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect(probe)) {
        // The highest z index wins, and on a tie the later one. Frames contain their edges, so a
        // point at y 100 between cells from 0 to 100 and 100 to 200 hits both, and the one the
        // layout lists last is taken.
        if (attributes.category() == LayoutAttributes::Category::Cell && !attributes.isHidden() &&
            attributes.frame().contains(point) && attributes.zIndex() >= z) {
            found = attributes.indexPath();
            z = attributes.zIndex();
        }
    }
    return found;
}

// Looks through the elements in visible_, so a cell that is pooled, prepared or leaving in an
// animation has no path.
IndexPath CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (const auto& [key, view] : visible_) {
        if (view == cell &&
            LayoutAttributes::Category(std::get<0>(key)) == LayoutAttributes::Category::Cell) {
            return std::get<2>(key);
        }
    }
    return {};
}

// Null for an item that is out of view, even when a cell for it has been prepared. During an
// animation it can still find a cell beyond the bounds.
CollectionViewCell* CollectionView::cellForItem(const IndexPath& indexPath) const {
    const auto it = visible_.find(Key{int(LayoutAttributes::Category::Cell), QString(), indexPath});
    return it != visible_.end() ? qobject_cast<CollectionViewCell*>(it->second.data()) : nullptr;
}

// The cells come in the order of their keys, not of their places on screen.
std::vector<CollectionViewCell*> CollectionView::visibleCells() const {
    std::vector<CollectionViewCell*> cells;
    for (const auto& [key, view] : visible_) {
        if (auto* cell = qobject_cast<CollectionViewCell*>(view.data());
            cell &&
            LayoutAttributes::Category(std::get<0>(key)) == LayoutAttributes::Category::Cell) {
            cells.push_back(cell);
        }
    }
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [key, view] : visible_) {
        if (view &&
            LayoutAttributes::Category(std::get<0>(key)) == LayoutAttributes::Category::Cell) {
            paths.push_back(std::get<2>(key));
        }
    }
    return paths;
}

CollectionReusableView* CollectionView::supplementaryView(const QString& kind,
                                                          const IndexPath& indexPath) const {
    const auto it =
        visible_.find(Key{int(LayoutAttributes::Category::SupplementaryView), kind, indexPath});
    return it != visible_.end() ? it->second.data() : nullptr;
}

std::vector<CollectionReusableView*>
CollectionView::visibleSupplementaryViews(const QString& kind) const {
    std::vector<CollectionReusableView*> views;
    for (const auto& [key, view] : visible_) {
        if (view &&
            LayoutAttributes::Category(std::get<0>(key)) ==
                LayoutAttributes::Category::SupplementaryView &&
            std::get<1>(key) == kind) {
            views.push_back(view);
        }
    }
    return views;
}

// Answers from the layout, not from the views, so it also works for items out of view. The pass
// before it makes sure a pending reload or invalidation has been dealt with.
std::optional<LayoutAttributes>
CollectionView::layoutAttributesForItem(const IndexPath& indexPath) const {
    const_cast<CollectionView*>(this)->layoutElements();
    return layout_ ? layout_->layoutAttributesForItem(indexPath) : std::nullopt;
}

std::optional<LayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElement(const QString& kind,
                                                        const IndexPath& indexPath) const {
    const_cast<CollectionView*>(this)->layoutElements();
    return layout_ ? layout_->layoutAttributesForSupplementaryView(kind, indexPath) : std::nullopt;
}

// Each axis is handled alone, and one without a position flag keeps its offset. If several flags
// of one axis are set, top goes before centre before bottom, and left before centre before right.
// An item without attributes is ignored.
void CollectionView::scrollToItem(const IndexPath& indexPath, unsigned position, bool animated) {
    const auto attributes = layoutAttributesForItem(indexPath);
    if (!attributes) {
        return;
    }
    const QRectF item = attributes->frame();
    const QSizeF size = bounds().size();
    const EdgeInsets inset = contentInset();
    QPointF target = contentOffset();
    if (position & ScrollPositionTop) {
        target.setY(item.top() - inset.top);
    } else if (position & ScrollPositionCenteredVertically) {
        // Centres in the part the insets leave free. With a height of 800, a top inset of 100 and
        // an item centred at 1000, the offset is 1000 - 350 - 100 = 550; the free part then runs
        // from 650 to 1350, with 1000 in its middle.
        target.setY(item.center().y() - (size.height() - inset.top - inset.bottom) / 2 - inset.top);
    } else if (position & ScrollPositionBottom) {
        // The item ends just above the bottom inset: a bottom edge at 1000, a height of 800 and an
        // inset of 50 give 250, so the view ends at 1050.
        target.setY(item.bottom() - size.height() + inset.bottom);
    }
    if (position & ScrollPositionLeft) {
        target.setX(item.left() - inset.left);
    } else if (position & ScrollPositionCenteredHorizontally) {
        target.setX(item.center().x() - (size.width() - inset.left - inset.right) / 2 - inset.left);
    } else if (position & ScrollPositionRight) {
        target.setX(item.right() - size.width() + inset.right);
    }
    if ((position &
         (ScrollPositionTop | ScrollPositionCenteredVertically | ScrollPositionBottom |
          ScrollPositionLeft | ScrollPositionCenteredHorizontally | ScrollPositionRight)) == 0) {
        // Without a position the scroll view is asked to bring the item into view instead.
        scrollRectToVisible(item, animated);
        return;
    }
    // Items near either end may not be able to reach the asked position; the offset then stops at
    // the limit.
    target.setX(std::clamp(target.x(), minimumContentOffset().x(), maximumContentOffset().x()));
    target.setY(std::clamp(target.y(), minimumContentOffset().y(), maximumContentOffset().y()));
    setContentOffset(target, animated);
}

// ---- Selection ----

void CollectionView::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    if (!allows) {
        // Walks a copy, since deselectItem erases from selected_ during the loop.
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            deselectItem(path, false);
        }
    }
}

void CollectionView::setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
    // New picks are added at the end of selected_, so the last one is the latest.
    if (!allows && selected_.size() > 1) {
        // Only the latest pick stays selected.
        const std::vector<IndexPath> older(selected_.begin(), selected_.end() - 1);
        for (const auto& path : older) {
            deselectItem(path, false);
        }
    }
}

// Selects from code, without any call to the delegate; selectFromTouch adds those. An invalid path
// clears the selection and one beyond the data is ignored. The layout pass comes first so that
// counts_ is up to date for that check.
void CollectionView::selectItem(const IndexPath& indexPath, bool animated, unsigned position) {
    layoutElements();
    if (!indexPath.isValid()) {
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            deselectItem(path, animated);
        }
        return;
    }
    if (indexPath.section() >= int(counts_.size()) ||
        indexPath.item() >= counts_[indexPath.section()]) {
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const auto& path : std::vector<IndexPath>(selected_)) {
            if (path != indexPath) {
                deselectItem(path, animated);
            }
        }
    }
    if (!containsPath(selected_, indexPath)) {
        selected_.push_back(indexPath);
    }
    // An item out of view has no cell here; showView sets the selected state when its cell
    // appears.
    if (auto* cell = cellForItem(indexPath)) {
        cell->setSelected(true);
    }
    if (position != ScrollPositionNone) {
        scrollToItem(indexPath, position, animated);
    }
}

// Does nothing for a path that is not selected. The path must not be a reference into selected_,
// because removing shifts the elements while they are compared; the callers here therefore pass
// elements of a copy.
void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto* cell = cellForItem(indexPath)) {
        cell->setSelected(false);
    }
}

// With multiple selection a tap on a selected item deselects it, if the delegate agrees. Otherwise
// a tap selects: with single selection the others go first, each reported to the delegate, and a
// tap on the item already selected is reported as a selection again.
void CollectionView::selectFromTouch(const IndexPath& path) {
    if (allowsMultipleSelection_ && containsPath(selected_, path)) {
        if (del().shouldDeselectItem(this, path)) {
            deselectItem(path, false);
            del().didDeselectItem(this, path);
        }
        return;
    }
    if (!del().shouldSelectItem(this, path)) {
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const auto& other : std::vector<IndexPath>(selected_)) {
            if (other != path) {
                deselectItem(other, false);
                del().didDeselectItem(this, other);
            }
        }
    }
    selectItem(path, false, ScrollPositionNone);
    del().didSelectItem(this, path);
}

// ---- Touches ----

CollectionViewCell* CollectionView::cellForTouch(const Touch* touch) const {
    // Climbs from the touched view to a cell that is a direct child of this collection. Cells of a
    // collection nested in one of ours are passed over, so the climb ends at our own cell.
    for (QGraphicsItem* item = touch && touch->view() ? touch->view() : nullptr; item;
         item = item->parentItem()) {
        auto* cell = qobject_cast<CollectionViewCell*>(View::fromItem(item));
        if (cell && cell->superview() == this) {
            return cell;
        }
    }
    return nullptr;
}

void CollectionView::touchesBegan(const TouchSet& touches, Event*) {
    Touch* touch = anyTouch(touches);
    // A press starts with a single finger and only when none is under way, so a second finger
    // cannot replace the pressed item.
    if (touches.size() != 1 || !touch || pressedItem_.isValid() || !allowsSelection_) {
        return;
    }
    CollectionViewCell* cell = cellForTouch(touch);
    const IndexPath path = cell ? indexPathForCell(cell) : IndexPath();
    if (!path.isValid()) {
        return;
    }
    // Recorded before the delegate is asked about the highlight: a refusal stops the highlight,
    // but lifting the finger still selects.
    pressedItem_ = path;
    pressedCell_ = cell;
    if (del().shouldHighlightItem(this, path)) {
        cell->setHighlighted(true);
        del().didHighlightItem(this, path);
    }
}

// Moving the finger does not end the press; it ends with the touch, on cancellation, or when its
// cell is recycled or the data changes.
void CollectionView::touchesMoved(const TouchSet&, Event*) {}

void CollectionView::unhighlightPressed() {
    // The delegate hears of the end of a highlight only if the cell is highlighted, so a refused
    // highlight is not reported.
    if (pressedCell_ && pressedCell_->isHighlighted()) {
        pressedCell_->setHighlighted(false);
        del().didUnhighlightItem(this, pressedItem_);
    }
    pressedCell_ = nullptr;
    pressedItem_ = IndexPath();
}

void CollectionView::touchesEnded(const TouchSet&, Event*) {
    if (!pressedItem_.isValid()) {
        return;
    }
    QPointer<CollectionViewCell> cell = pressedCell_;
    // The path is asked of the cell again, and before unhighlightPressed forgets it: if the cell
    // no longer shows an item, the path is invalid and nothing is selected. The highlight ends
    // before the selection is reported.
    const IndexPath path = cell ? indexPathForCell(cell) : IndexPath();
    unhighlightPressed();
    if (path.isValid()) {
        selectFromTouch(path);
    }
}

void CollectionView::touchesCancelled(const TouchSet&, Event*) {
    unhighlightPressed();
}

} // namespace platform
