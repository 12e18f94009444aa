#pragma once
// How wide a table's columns want to be, estimated from their text while the table is built:
// per column the widest word (below it a word would split) and the widest paragraph set on
// one line (above it a column only adds blank room). The frame sets every row of the table
// on the widths these give, so columns line up from row to row and follow their content.

#include <QtCore/QStringView>

namespace platform {
class Font;
}

#include <utility>
#include <vector>

class KXTableColumnMeasures {
public:
    KXTableColumnMeasures() = default;
    // Measures known already: per column the widest word and the widest line, in points.
    KXTableColumnMeasures(std::vector<double> minimum, std::vector<double> maximum)
        : minimum_(std::move(minimum))
        , maximum_(std::move(maximum)) {}

    // Takes the text of a cell in one column, set in `font` (its advances; characters it
    // lacks count at an average share of its size); without a font nothing is measured. A cell
    // whose lines are kept whole (white-space: nowrap) asks for its widest line as its least;
    // `edges` (the cell's own padding and borders) come on top of its text.
    void addCell(int column, QStringView text, const platform::Font* font, bool keepsLines = false,
                 double edges = 0);

    // Column widths that fill `width`, each with `inset` of room around its text: every
    // column its widest paragraph when all fit; else every column its widest word and the
    // rest shared in proportion to what each would still take; when even the words do not
    // fit, the words' widths scaled down. Empty when the table has fewer than `count`
    // columns measured.
    std::vector<double> widths(int count, double width, double inset) const;

    // The table's column count (the widest row, spans included), known once it closes.
    int columnCount() const { return columnCount_; }
    void setColumnCount(int count) { columnCount_ = count; }

    const std::vector<double>& minimum() const { return minimum_; }
    const std::vector<double>& maximum() const { return maximum_; }

private:
    std::vector<double> minimum_;
    std::vector<double> maximum_;
    int columnCount_ = 0;
};
