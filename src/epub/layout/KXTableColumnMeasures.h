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
    // A stretch of a cell's text set in one font.
    struct Piece {
        QStringView text;
        const platform::Font* font = nullptr;
    };

    // The least room a cell's text has around it, on both sides together.
    static constexpr double kMinimumCellInset = 6;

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
    // The same for a cell whose text changes font (bold or italic words) and that may span
    // `span` columns from `column`: a spanning cell's needs are shared by the columns it spans
    // where theirs fall short.
    void addCell(int column, int span, const std::vector<Piece>& pieces, bool keepsLines,
                 double edges);
    // A width the cell's style gives its column, in points or (`isFraction`) as a share of
    // the table's width: the column keeps it (or its widest word when that is wider) instead
    // of growing with its text. The first given width of a column holds.
    void addGivenWidth(int column, double width, bool isFraction);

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
    struct Spanning {
        int column = 0;
        int span = 1;
        double minimum = 0;
        double maximum = 0;
    };
    void grow(int columns);

    std::vector<double> minimum_;
    std::vector<double> maximum_;
    // Given widths per column, 0 where none; fractions of the table's width where marked.
    std::vector<double> given_;
    std::vector<bool> givenIsFraction_;
    std::vector<Spanning> spanning_;
    int columnCount_ = 0;
};
