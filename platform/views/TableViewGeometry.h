#pragma once
// The vertical arrangement of a table: its header, every section's header, rows and footer,
// and its footer, as spans of y in the table's content. Answers which rows a stretch of the
// content shows in logarithmic time, so tables of many thousand rows scroll without walking
// every row.

#include "platform/views/IndexPath.h"

#include <QtCore/QtGlobal>

#include <utility>
#include <vector>

namespace platform {

class TableViewGeometry {
public:
    struct Span {
        qreal top = 0;
        qreal height = 0;
        qreal bottom() const { return top + height; }
        bool contains(qreal y) const { return y >= top && y < top + height; }
        friend bool operator==(const Span&, const Span&) = default;
    };

    struct SectionMetrics {
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        // One height per row.
        std::vector<qreal> rowHeights;
    };

    // Lays the parts out one under the other, from y 0.
    void rebuild(qreal tableHeaderHeight, std::vector<SectionMetrics> sections,
                 qreal tableFooterHeight);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    bool contains(const IndexPath& path) const;

    qreal contentHeight() const { return contentHeight_; }
    Span tableHeader() const { return {0, tableHeaderHeight_}; }
    Span tableFooter() const { return {contentHeight_ - tableFooterHeight_, tableFooterHeight_}; }
    // Header, rows and footer of a section together; empty for an unknown section.
    Span section(int section) const;
    Span header(int section) const;
    Span footer(int section) const;
    Span row(const IndexPath& path) const;

    // The row whose span holds y, or an invalid path over a header, a footer or outside.
    IndexPath rowAt(qreal y) const;
    // The section whose span holds y, or -1.
    int sectionAt(qreal y) const;
    // The sections that overlap [top, bottom): [first, last), empty when none does.
    std::pair<int, int> sectionsIn(qreal top, qreal bottom) const;
    // The rows that overlap [top, bottom), in order.
    std::vector<IndexPath> rowsIn(qreal top, qreal bottom) const;

private:
    struct Section {
        qreal top = 0;
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        // rowTops[i] is row i's top; rowTops[count] the rows' bottom.
        std::vector<qreal> rowTops;
        qreal bottom() const { return rowTops.back() + footerHeight; }
    };

    qreal tableHeaderHeight_ = 0;
    qreal tableFooterHeight_ = 0;
    qreal contentHeight_ = 0;
    std::vector<Section> sections_;
};

} // namespace platform
