/*
 * Arranges a collection view's sections in lines that wrap across the scroll direction, with
 * optional headers and footers. prepareLayout() does the measuring and stores the frames in
 * sections_ and the total in contentSize_; the query methods only read those, so they answer from
 * the last preparation and find nothing before the first. Setters change a value and invalidate
 * the layout. Where the delegate is a FlowLayoutDelegate, its answers for a section or item go
 * before the layout's own values.
 */
#include "platform/views/FlowLayout.h"

#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayoutDelegate.h"

#include <algorithm>

namespace platform {

namespace {

// Rounding slack when deciding whether one more item fits a line.
constexpr qreal kFitSlack = 1e-6;
// Headers and footers draw above the items, as the platform's do.
constexpr int kSupplementaryZ = 10;

} // namespace

FlowLayout::FlowLayout(QObject* parent)
    : CollectionViewLayout(parent) {}

FlowLayout::~FlowLayout() = default;

void FlowLayout::setItemSize(const QSizeF& size) {
    itemSize_ = size;
    invalidateLayout();
}

void FlowLayout::setMinimumLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    invalidateLayout();
}

void FlowLayout::setMinimumInteritemSpacing(qreal spacing) {
    interitemSpacing_ = spacing;
    invalidateLayout();
}

void FlowLayout::setSectionInset(const EdgeInsets& inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void FlowLayout::setHeaderReferenceSize(const QSizeF& size) {
    headerSize_ = size;
    invalidateLayout();
}

void FlowLayout::setFooterReferenceSize(const QSizeF& size) {
    footerSize_ = size;
    invalidateLayout();
}

void FlowLayout::setScrollDirection(ScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}

// Null without a view, without a delegate, or with a delegate that does not implement
// FlowLayoutDelegate; the layout's own values then apply throughout.
FlowLayoutDelegate* FlowLayout::flowDelegate() const {
    CollectionView* view = collectionView();
    return view ? dynamic_cast<FlowLayoutDelegate*>(view->delegate()) : nullptr;
}

// Works in two axes: main runs along scrolling and cross runs across it, and rectAt() turns them
// back into x and y, so the same steps serve both directions. Each section first has its items
// broken into lines and then placed, because the spacing in a line depends on how many items ended
// up in it. `main` is the running edge, carried on from section to section.
void FlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = QSizeF();
    CollectionView* view = collectionView();
    if (!view) {
        return;
    }
    const bool vertical = direction_ == ScrollDirection::Vertical;
    const QSizeF size = view->bounds().size();
    preparedSize_ = size;
    const EdgeInsets viewInset = view->contentInset();
    // Across the scroll direction the content is as wide (or tall) as the view inside its
    // insets.
    const qreal crossExtent =
        std::max<qreal>(0, vertical ? size.width() - viewInset.left - viewInset.right
                                    : size.height() - viewInset.top - viewInset.bottom);
    const auto mainOf = [vertical](const QSizeF& s) { return vertical ? s.height() : s.width(); };
    const auto crossOf = [vertical](const QSizeF& s) { return vertical ? s.width() : s.height(); };
    const auto rectAt = [vertical](qreal cross, qreal main, qreal crossSize, qreal mainSize) {
        return vertical ? QRectF(cross, main, crossSize, mainSize)
                        : QRectF(main, cross, mainSize, crossSize);
    };

    FlowLayoutDelegate* d = flowDelegate();
    qreal main = 0;
    const int sectionCount = view->numberOfSections();
    sections_.resize(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section& section = sections_[s];
        const EdgeInsets inset =
            d ? d->insetForSection(view, this, s).value_or(sectionInset_) : sectionInset_;
        const qreal lineSpacing =
            d ? d->minimumLineSpacingForSection(view, this, s).value_or(lineSpacing_)
              : lineSpacing_;
        const qreal interSpacing =
            d ? d->minimumInteritemSpacingForSection(view, this, s).value_or(interitemSpacing_)
              : interitemSpacing_;
        const QSizeF headerSize =
            d ? d->referenceSizeForHeader(view, this, s).value_or(headerSize_) : headerSize_;
        const QSizeF footerSize =
            d ? d->referenceSizeForFooter(view, this, s).value_or(footerSize_) : footerSize_;
        const qreal leadMain = vertical ? inset.top : inset.left;
        const qreal trailMain = vertical ? inset.bottom : inset.right;
        const qreal leadCross = vertical ? inset.left : inset.top;
        const qreal trailCross = vertical ? inset.right : inset.bottom;

        const qreal sectionStart = main;
        // Only the main part of the size counts: the header spans the full cross extent, outside
        // the section inset. At 0 there is neither a header nor room for one.
        if (mainOf(headerSize) > 0) {
            section.header = rectAt(0, main, crossExtent, mainOf(headerSize));
            main += mainOf(headerSize);
        }
        main += leadMain;

        // Items into lines: as many as fit across, at least one.
        const int count = view->numberOfItems(s);
        section.items.reserve(count);
        std::vector<QSizeF> sizes(count, itemSize_);
        if (d) {
            for (int i = 0; i < count; ++i) {
                if (auto answered = d->sizeForItem(view, this, IndexPath(s, i))) {
                    sizes[i] = *answered;
                }
            }
        }
        const qreal available = std::max<qreal>(0, crossExtent - leadCross - trailCross);
        {
            Line line;
            qreal used = 0;
            for (int i = 0; i < count; ++i) {
                const qreal cross = crossOf(sizes[i]);
                const qreal needed = line.count == 0 ? cross : used + interSpacing + cross;
                // With 300 available, items 90 wide and spacing 10, three items need 290 and a
                // fourth would need 390, so it opens a new line. The count check gives an item
                // wider than the space a line to itself, with no empty line before it.
                if (line.count > 0 && needed > available + kFitSlack) {
                    section.lines.push_back(line);
                    line = Line{i, 0, 0, 0};
                    used = 0;
                }
                used = line.count == 0 ? cross : used + interSpacing + cross;
                ++line.count;
                line.extent = std::max(line.extent, mainOf(sizes[i]));
            }
            if (line.count > 0) {
                section.lines.push_back(line);
            }
        }
        // Spacing of the latest line with several items; -1 until there is one.
        qreal previousSpacing = -1;
        for (std::size_t li = 0; li < section.lines.size(); ++li) {
            Line& line = section.lines[li];
            line.start = main;
            qreal total = 0;
            for (int i = line.first; i < line.first + line.count; ++i) {
                total += crossOf(sizes[i]);
            }
            const bool last = li + 1 == section.lines.size();
            qreal spacing = interSpacing;
            if (!last && line.count > 1) {
                // Full lines spread to both edges: three 90-wide items in 300 get (300 - 270) / 2
                // = 15 between them, where the minimum was 10.
                spacing = (available - total) / (line.count - 1);
            } else if (last && previousSpacing >= 0 && line.count > 1 &&
                       total + previousSpacing * (line.count - 1) <= available + kFitSlack) {
                // The last line takes over the spacing from above, so that items of equal size
                // stand in the same columns: two 90-wide items with 15 between them need 195 of
                // 300. If they would not fit, or no earlier line had several items, the minimum
                // spacing stays.
                spacing = previousSpacing;
            }
            qreal cross = leadCross;
            if (line.count > 1) {
                previousSpacing = spacing;
            } else if (!last) {
                // An item alone in a full line (the next did not fit beside it) has its spare
                // room on both sides: it stands in the middle, as the platform places it.
                cross += std::max<qreal>(0, (available - total) / 2);
            }
            for (int i = line.first; i < line.first + line.count; ++i) {
                LayoutAttributes attributes = LayoutAttributes::forCell(IndexPath(s, i));
                const qreal offset = (line.extent - mainOf(sizes[i])) / 2;
                attributes.setFrame(
                    rectAt(cross, main + offset, crossOf(sizes[i]), mainOf(sizes[i])));
                section.items.push_back(attributes);
                cross += crossOf(sizes[i]) + spacing;
            }
            main += line.extent;
            if (!last) {
                main += lineSpacing;
            }
        }
        main += trailMain;
        if (mainOf(footerSize) > 0) {
            section.footer = rectAt(0, main, crossExtent, mainOf(footerSize));
            main += mainOf(footerSize);
        }
        // Covers header, insets, lines and footer, so sections follow each other without gaps and
        // a query can skip a whole section by this one rectangle.
        section.frame = rectAt(0, sectionStart, crossExtent, main - sectionStart);
    }
    contentSize_ = vertical ? QSizeF(crossExtent, main) : QSizeF(main, crossExtent);
}

QSizeF FlowLayout::collectionViewContentSize() const {
    return contentSize_;
}

QRectF FlowLayout::sectionFrame(int section) const {
    return section >= 0 && section < int(sections_.size()) ? sections_[section].frame : QRectF();
}

// Answers come section by section, in the order header, items, footer. Section frames and then a
// search over the lines narrow things down before single item frames are tested.
std::vector<LayoutAttributes>
FlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    std::vector<LayoutAttributes> result;
    const bool vertical = direction_ == ScrollDirection::Vertical;
    const qreal rectStart = vertical ? rect.top() : rect.left();
    const qreal rectEnd = vertical ? rect.bottom() : rect.right();
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& section = sections_[s];
        if (!section.frame.intersects(rect)) {
            continue;
        }
        if (!section.header.isEmpty() && section.header.intersects(rect)) {
            if (auto header = layoutAttributesForSupplementaryView(
                    QString::fromLatin1(kElementKindSectionHeader), IndexPath(s, 0))) {
                result.push_back(*header);
            }
        }
        // The first line that reaches into the rectangle, then on while lines start in it.
        const auto first = std::partition_point(
            section.lines.begin(), section.lines.end(),
            [rectStart](const Line& line) { return line.start + line.extent <= rectStart; });
        // The search relies on line ends not decreasing from one line to the next. A line ending
        // exactly at the rectangle's start is left out: with lines at 0 to 50 and 60 to 110 and a
        // start of 50, this begins at the second.
        for (auto line = first; line != section.lines.end() && line->start < rectEnd; ++line) {
            for (int i = line->first; i < line->first + line->count; ++i) {
                // A line is as deep as its largest item, so a smaller item in it, or one off to
                // the side, can still miss the rectangle.
                if (section.items[i].frame().intersects(rect)) {
                    result.push_back(section.items[i]);
                }
            }
        }
        if (!section.footer.isEmpty() && section.footer.intersects(rect)) {
            if (auto footer = layoutAttributesForSupplementaryView(
                    QString::fromLatin1(kElementKindSectionFooter), IndexPath(s, 0))) {
                result.push_back(*footer);
            }
        }
    }
    return result;
}

std::optional<LayoutAttributes>
FlowLayout::layoutAttributesForItem(const IndexPath& indexPath) const {
    if (indexPath.section() < 0 || indexPath.section() >= int(sections_.size())) {
        return std::nullopt;
    }
    const auto& items = sections_[indexPath.section()].items;
    if (indexPath.item() < 0 || indexPath.item() >= int(items.size())) {
        return std::nullopt;
    }
    return items[indexPath.item()];
}

std::optional<LayoutAttributes>
FlowLayout::layoutAttributesForSupplementaryView(const QString& kind,
                                                 const IndexPath& indexPath) const {
    if (indexPath.section() < 0 || indexPath.section() >= int(sections_.size())) {
        return std::nullopt;
    }
    const Section& section = sections_[indexPath.section()];
    QRectF frame;
    if (kind == QLatin1String(kElementKindSectionHeader)) {
        frame = section.header;
    } else if (kind == QLatin1String(kElementKindSectionFooter)) {
        frame = section.footer;
    }
    // A kind other than header or footer leaves the frame empty and ends here too, like a section
    // without that view.
    if (frame.isEmpty()) {
        return std::nullopt;
    }
    // A section has at most one header and one footer, so the item number asked for is ignored and
    // the answer carries item 0.
    LayoutAttributes attributes =
        LayoutAttributes::forSupplementaryView(kind, IndexPath(indexPath.section(), 0));
    attributes.setFrame(frame);
    attributes.setZIndex(kSupplementaryZ);
    return attributes;
}

// Only the size across scrolling is compared, since that decides where lines break; a change of
// origin, as in scrolling, or of length along the scroll direction answers false. The reference is
// the size seen by the last prepareLayout() that had a view.
bool FlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const {
    return direction_ == ScrollDirection::Vertical ? newBounds.width() != preparedSize_.width()
                                                   : newBounds.height() != preparedSize_.height();
}

} // namespace platform
