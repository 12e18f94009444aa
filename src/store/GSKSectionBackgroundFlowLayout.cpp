/*
 * Adds a full-width background for each section to the flow layout's own elements. The rect query
 * finds the sections from what the base class reports, and the single-view query answers for the
 * background kind and leaves other kinds to the base. Both take the result from
 * backgroundAttributes, so they agree on a section's frame.
 */
#include "src/store/GSKSectionBackgroundFlowLayout.h"

#include "platform/views/CollectionView.h"

#include <set>

namespace {

// Behind the section's cells (z 0) and its headers and footers.
constexpr int kSectionBackgroundZ = -1;

} // namespace

GSKSectionBackgroundFlowLayout::GSKSectionBackgroundFlowLayout(QObject* parent)
    : platform::FlowLayout(parent) {}

GSKSectionBackgroundFlowLayout::~GSKSectionBackgroundFlowLayout() = default;

std::vector<platform::LayoutAttributes>
GSKSectionBackgroundFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    std::vector<platform::LayoutAttributes> attributes =
        platform::FlowLayout::layoutAttributesForElementsInRect(rect);
    // The set keeps one entry per section: elements of sections 2, 2 and 3 lead to two
    // backgrounds.
    std::set<int> sections;
    for (const platform::LayoutAttributes& element : attributes) {
        sections.insert(element.indexPath().section());
    }
    // The backgrounds are appended in a second loop because push_back during the loop over
    // attributes could invalidate its iterators.
    for (const int section : sections) {
        attributes.push_back(backgroundAttributes(section));
    }
    return attributes;
}

std::optional<platform::LayoutAttributes>
GSKSectionBackgroundFlowLayout::layoutAttributesForSupplementaryView(
    const QString& kind, const platform::IndexPath& indexPath) const {
    if (kind == QLatin1String(kElementKindSectionBackground)) {
        // Only the section counts; the item part of the index path is ignored.
        return backgroundAttributes(indexPath.section());
    }
    return platform::FlowLayout::layoutAttributesForSupplementaryView(kind, indexPath);
}

platform::LayoutAttributes GSKSectionBackgroundFlowLayout::backgroundAttributes(int section) const {
    platform::LayoutAttributes background = platform::LayoutAttributes::forSupplementaryView(
        QString::fromLatin1(kElementKindSectionBackground), platform::IndexPath(section, 0));
    background.setHidden(false);
    background.setZIndex(kSectionBackgroundZ);
    // The early returns below hand out this empty frame: no collection view, no items, or no
    // attributes for the first or last item.
    background.setFrame(QRectF(0, 0, 0, 0));
    platform::CollectionView* view = collectionView();
    const int count = view ? view->numberOfItems(section) : 0;
    if (count <= 0) {
        return background;
    }
    const auto first = layoutAttributesForItem(platform::IndexPath(section, 0));
    const auto last = layoutAttributesForItem(platform::IndexPath(section, count - 1));
    if (!first || !last) {
        return background;
    }
    // The qualified call goes straight to the base class, past this class's override. A section
    // without a footer adds no height.
    const auto footer = platform::FlowLayout::layoutAttributesForSupplementaryView(
        QString::fromLatin1(kElementKindSectionFooter), platform::IndexPath(section, 0));
    const double footerHeight = footer ? footer->frame().height() : 0;
    const double y = first->frame().top() - sectionInset().top;
    const double bottom = last->frame().bottom() + footerHeight + sectionInset().bottom;
    // With insets of 10, items from 60 to 260 and a footer of 30, the background starts at 50,
    // ends at 300 and is 250 high.
    background.setFrame(QRectF(0, y, view->bounds().width(), bottom - y));
    return background;
}
