#include "epub/layout/KXTableColumnMeasures.h"

#include "platform/text/Font.h"

#include <algorithm>
#include <numeric>

namespace {

// Share of an em an average character takes: a full em for ideographs and full-width forms,
// about half for Latin and the other alphabetic scripts.
constexpr double kWideShare = 1.0;
constexpr double kNarrowShare = 0.5;

bool isWide(char32_t u) {
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
           (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || u >= 0x20000;
}

bool isHyphen(char32_t u) {
    return u == U'-' || u == 0x2010;
}

bool endsLine(char32_t u) {
    return u == U'\n' || u == 0x2028 || u == 0x2029;
}

// A cell's widest word and widest line, across the fonts of its pieces.
std::pair<double, double> measure(const std::vector<KXTableColumnMeasures::Piece>& pieces) {
    double word = 0;
    double line = 0;
    double widestWord = 0;
    double widestLine = 0;
    for (const KXTableColumnMeasures::Piece& piece : pieces) {
        if (piece.font == nullptr) {
            continue;
        }
        const platform::Font& font = *piece.font;
        const double size = font.pointSize();
        const QStringView text = piece.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            if (endsLine(c)) {
                widestWord = std::max(widestWord, word);
                widestLine = std::max(widestLine, line);
                word = 0;
                line = 0;
                continue;
            }
            const bool wide = isWide(c);
            const std::uint32_t glyph = font.glyphForCodePoint(c);
            const double advance =
                glyph != 0 ? font.advanceOfGlyph(glyph) : (wide ? kWideShare : kNarrowShare) * size;
            line += advance;
            if (wide) {
                // A line may break on either side of an ideograph: it is a word of its own.
                widestWord = std::max({widestWord, word, advance});
                word = 0;
            } else if (QChar::isSpace(c)) {
                widestWord = std::max(widestWord, word);
                word = 0;
            } else {
                word += advance;
                // A line may break after a hyphen, except before a number ("1801-1802").
                const bool beforeNumber = i + 1 < text.size() && text[i + 1].isDigit();
                if (isHyphen(c) && !beforeNumber) {
                    widestWord = std::max(widestWord, word);
                    word = 0;
                }
            }
        }
    }
    return {std::max(widestWord, word), std::max(widestLine, line)};
}

// Adds to `values[first, first + span)` what `need` asks above their sum, in proportion to
// `weights` (evenly when these are all zero).
void spread(std::vector<double>& values, const std::vector<double>& weights, int first, int span,
            double need) {
    const auto begin = values.begin() + first;
    const double have = std::accumulate(begin, begin + span, 0.0);
    if (need <= have) {
        return;
    }
    const double weight =
        std::accumulate(weights.begin() + first, weights.begin() + first + span, 0.0);
    for (int c = first; c < first + span; ++c) {
        const double share = weight > 0 ? weights[size_t(c)] / weight : 1.0 / span;
        values[size_t(c)] += (need - have) * share;
    }
}

} // namespace

void KXTableColumnMeasures::grow(int columns) {
    if (size_t(columns) > minimum_.size()) {
        minimum_.resize(size_t(columns), 0);
        maximum_.resize(size_t(columns), 0);
    }
}

void KXTableColumnMeasures::addCell(int column, QStringView text, const platform::Font* font,
                                    bool keepsLines, double edges) {
    addCell(column, 1, {Piece{text, font}}, keepsLines, edges);
}

void KXTableColumnMeasures::addCell(int column, int span, const std::vector<Piece>& pieces,
                                    bool keepsLines, double edges) {
    const bool measured = std::any_of(pieces.begin(), pieces.end(),
                                      [](const Piece& piece) { return piece.font != nullptr; });
    if (column < 0 || span < 1 || !measured) {
        return;
    }
    auto [widestWord, widestLine] = measure(pieces);
    if (keepsLines) {
        widestWord = widestLine;
    }
    widestWord += std::max(edges, 0.0);
    widestLine += std::max(edges, 0.0);
    if (span > 1) {
        spanning_.push_back(Spanning{column, span, widestWord, widestLine});
        return;
    }
    grow(column + 1);
    minimum_[size_t(column)] = std::max(minimum_[size_t(column)], widestWord);
    maximum_[size_t(column)] = std::max(maximum_[size_t(column)], widestLine);
}

void KXTableColumnMeasures::addGivenWidth(int column, double width, bool isFraction) {
    if (column < 0 || width <= 0) {
        return;
    }
    if (size_t(column) >= given_.size()) {
        given_.resize(size_t(column) + 1, 0);
        givenIsFraction_.resize(size_t(column) + 1, false);
    }
    if (given_[size_t(column)] <= 0) {
        given_[size_t(column)] = width;
        givenIsFraction_[size_t(column)] = isFraction;
    }
}

std::vector<double> KXTableColumnMeasures::widths(int count, double width, double inset) const {
    if (count <= 0 || width <= 0) {
        return {};
    }
    // Columns only spanning cells reach count as empty ones.
    const bool spansReach =
        std::any_of(spanning_.begin(), spanning_.end(),
                    [count](const Spanning& cell) { return cell.column + cell.span >= count; });
    if (size_t(count) > minimum_.size() && !spansReach) {
        return {};
    }
    std::vector<double> low(size_t(count), 0);
    std::vector<double> high(size_t(count), 0);
    for (size_t c = 0; c < size_t(count); ++c) {
        low[c] = (c < minimum_.size() ? minimum_[c] : 0) + inset;
        high[c] = std::max(c < maximum_.size() ? maximum_[c] : 0, 0.0) + inset;
    }
    // Spanning cells: what the columns they span do not give them already is shared out.
    for (const Spanning& cell : spanning_) {
        const int span = std::min(cell.span, count - cell.column);
        if (span < 1) {
            continue;
        }
        spread(low, high, cell.column, span, cell.minimum + inset);
        spread(high, high, cell.column, span, cell.maximum + inset);
    }
    // Given widths: such a column takes its width, or its widest word when that is wider.
    std::vector<bool> fixed(size_t(count), false);
    for (size_t c = 0; c < std::min(given_.size(), size_t(count)); ++c) {
        if (given_[c] > 0) {
            const double given = givenIsFraction_[c] ? given_[c] * width : given_[c];
            low[c] = std::max(low[c], given);
            high[c] = low[c];
            fixed[c] = true;
        }
    }
    for (size_t c = 0; c < size_t(count); ++c) {
        high[c] = std::max(high[c], low[c]);
    }
    const double lowSum = std::accumulate(low.begin(), low.end(), 0.0);
    const double highSum = std::accumulate(high.begin(), high.end(), 0.0);
    std::vector<double> result(size_t(count), 0);
    if (highSum <= width) {
        // Everything fits on one line: the room left goes to the columns by their size, to
        // those without a given width when there are any.
        const bool anyFree = std::find(fixed.begin(), fixed.end(), false) != fixed.end();
        double stretchable = 0;
        for (size_t c = 0; c < result.size(); ++c) {
            stretchable += (!anyFree || !fixed[c]) ? high[c] : 0;
        }
        for (size_t c = 0; c < result.size(); ++c) {
            const bool stretches = (!anyFree || !fixed[c]) && stretchable > 0;
            result[c] = high[c] + (stretches ? (width - highSum) * high[c] / stretchable : 0);
        }
    } else if (lowSum >= width) {
        for (size_t c = 0; c < result.size(); ++c) {
            result[c] = low[c] * width / lowSum;
        }
    } else {
        const double share = (width - lowSum) / (highSum - lowSum);
        for (size_t c = 0; c < result.size(); ++c) {
            result[c] = low[c] + (high[c] - low[c]) * share;
        }
    }
    return result;
}
