/*
 * Turns a list of row, header and footer heights into running y positions and answers lookups by
 * binary search over them. A call to rebuild replaces the whole layout, and the const queries read
 * only what it stored, so any height change needs another rebuild. Point queries find the section
 * first and then the row inside it, while range queries walk on from the first match until the
 * range ends. Spans are half-open: a y on a shared edge belongs to the lower part.
 */
#include "platform/views/TableViewGeometry.h"

#include <algorithm>

namespace platform {

void TableViewGeometry::rebuild(qreal tableHeaderHeight, std::vector<SectionMetrics> sections,
                                qreal tableFooterHeight) {
    // Negative heights count as zero here and below, so the tops never decrease; the binary
    // searches need that order.
    tableHeaderHeight_ = std::max<qreal>(0, tableHeaderHeight);
    tableFooterHeight_ = std::max<qreal>(0, tableFooterHeight);
    sections_.clear();
    sections_.reserve(sections.size());
    qreal y = tableHeaderHeight_;
    for (const auto& metrics : sections) {
        Section section;
        section.top = y;
        section.headerHeight = std::max<qreal>(0, metrics.headerHeight);
        section.footerHeight = std::max<qreal>(0, metrics.footerHeight);
        section.rowTops.reserve(metrics.rowHeights.size() + 1);
        y += section.headerHeight;
        for (const qreal height : metrics.rowHeights) {
            section.rowTops.push_back(y);
            y += std::max<qreal>(0, height);
        }
        // This closing entry marks where the rows end. With a table header of 10, a section header
        // of 20, two rows of 44 and a footer of 5, rowTops is 30, 74, 118 and the section ends at
        // 123.
        section.rowTops.push_back(y);
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    contentHeight_ = y + tableFooterHeight_;
}

int TableViewGeometry::numberOfRows(int section) const {
    // One less than the stored tops because of the closing entry; an unknown section has no rows,
    // which also makes contains() refuse its paths.
    return section >= 0 && section < numberOfSections() ? int(sections_[section].rowTops.size()) - 1
                                                        : 0;
}

bool TableViewGeometry::contains(const IndexPath& path) const {
    return path.row() >= 0 && path.row() < numberOfRows(path.section());
}

TableViewGeometry::Span TableViewGeometry::section(int index) const {
    if (index < 0 || index >= numberOfSections()) {
        return {};
    }
    const Section& s = sections_[index];
    return {s.top, s.bottom() - s.top};
}

TableViewGeometry::Span TableViewGeometry::header(int index) const {
    if (index < 0 || index >= numberOfSections()) {
        return {};
    }
    return {sections_[index].top, sections_[index].headerHeight};
}

TableViewGeometry::Span TableViewGeometry::footer(int index) const {
    if (index < 0 || index >= numberOfSections()) {
        return {};
    }
    const Section& s = sections_[index];
    // rowTops.back() exists even in a section without rows, since rebuild adds the closing entry
    // regardless.
    return {s.rowTops.back(), s.footerHeight};
}

TableViewGeometry::Span TableViewGeometry::row(const IndexPath& path) const {
    if (!contains(path)) {
        return {};
    }
    const auto& tops = sections_[path.section()].rowTops;
    return {tops[path.row()], tops[path.row() + 1] - tops[path.row()]};
}

int TableViewGeometry::sectionAt(qreal y) const {
    // The last section whose top is at or above y.
    const auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                                     [](qreal value, const Section& s) { return value < s.top; });
    // y lies above the first section, for instance over the table header, or there are no
    // sections.
    if (it == sections_.begin()) {
        return -1;
    }
    const int index = int(it - sections_.begin()) - 1;
    return y < sections_[index].bottom() ? index : -1;
}

IndexPath TableViewGeometry::rowAt(qreal y) const {
    const int index = sectionAt(y);
    if (index < 0) {
        return {};
    }
    const auto& tops = sections_[index].rowTops;
    if (y < tops.front() || y >= tops.back()) {
        return {};
    }
    // Zero-height rows never hold a point: the last top at or above y is the row.
    const auto it = std::upper_bound(tops.begin(), tops.end(), y);
    // With tops 30, 74, 74, 118 and y 74 the search stops at index 3, giving row 2 and passing
    // over the empty row 1.
    return {index, int(it - tops.begin()) - 1};
}

std::pair<int, int> TableViewGeometry::sectionsIn(qreal top, qreal bottom) const {
    if (bottom <= top) {
        return {0, 0};
    }
    // The first section whose bottom lies below top, up to the first whose top is at bottom.
    const auto first =
        std::upper_bound(sections_.begin(), sections_.end(), top,
                         [](qreal value, const Section& s) { return value < s.bottom(); });
    auto last = first;
    while (last != sections_.end() && last->top < bottom) {
        ++last;
    }
    return {int(first - sections_.begin()), int(last - sections_.begin())};
}

std::vector<IndexPath> TableViewGeometry::rowsIn(qreal top, qreal bottom) const {
    std::vector<IndexPath> rows;
    if (bottom <= top) {
        return rows;
    }
    // The search finds the first section starting below top, so one step back gives the section
    // that may hold top.
    auto first = std::upper_bound(sections_.begin(), sections_.end(), top,
                                  [](qreal value, const Section& s) { return value < s.top; });
    if (first != sections_.begin()) {
        --first;
    }
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        const int sectionIndex = int(it - sections_.begin());
        const auto& tops = it->rowTops;
        const int count = int(tops.size()) - 1;
        // First row whose bottom lies below top.
        int row = int(std::upper_bound(tops.begin() + 1, tops.end(), top) - (tops.begin() + 1));
        for (; row < count && tops[row] < bottom; ++row) {
            // Rows without height show nothing and are left out.
            if (tops[row + 1] > tops[row]) {
                rows.emplace_back(sectionIndex, row);
            }
        }
    }
    return rows;
}

} // namespace platform
