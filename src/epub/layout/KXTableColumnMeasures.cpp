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

} // namespace

void KXTableColumnMeasures::addCell(int column, QStringView text, const platform::Font* font,
                                    bool keepsLines, double edges) {
    if (column < 0 || font == nullptr) {
        return;
    }
    if (size_t(column) >= minimum_.size()) {
        minimum_.resize(size_t(column) + 1, 0);
        maximum_.resize(size_t(column) + 1, 0);
    }
    const double size = font->pointSize();
    double word = 0;
    double line = 0;
    double widestWord = 0;
    double widestLine = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == U'\n') {
            widestWord = std::max(widestWord, word);
            widestLine = std::max(widestLine, line);
            word = 0;
            line = 0;
            continue;
        }
        const bool wide = isWide(c);
        const std::uint32_t glyph = font->glyphForCodePoint(c);
        const double advance =
            glyph != 0 ? font->advanceOfGlyph(glyph) : (wide ? kWideShare : kNarrowShare) * size;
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
        }
    }
    widestWord = std::max(widestWord, word);
    widestLine = std::max(widestLine, line);
    if (keepsLines) {
        widestWord = widestLine;
    }
    widestWord += std::max(edges, 0.0);
    widestLine += std::max(edges, 0.0);
    minimum_[size_t(column)] = std::max(minimum_[size_t(column)], widestWord);
    maximum_[size_t(column)] = std::max(maximum_[size_t(column)], widestLine);
}

std::vector<double> KXTableColumnMeasures::widths(int count, double width, double inset) const {
    if (count <= 0 || size_t(count) > minimum_.size() || width <= 0) {
        return {};
    }
    std::vector<double> low(minimum_.begin(), minimum_.begin() + count);
    std::vector<double> high(maximum_.begin(), maximum_.begin() + count);
    for (int c = 0; c < count; ++c) {
        low[size_t(c)] += inset;
        high[size_t(c)] = std::max(high[size_t(c)], 0.0) + inset;
    }
    const double lowSum = std::accumulate(low.begin(), low.end(), 0.0);
    const double highSum = std::accumulate(high.begin(), high.end(), 0.0);
    std::vector<double> result(size_t(count), 0);
    if (highSum <= width) {
        // Everything fits on one line: the room left goes to the columns by their size.
        for (size_t c = 0; c < result.size(); ++c) {
            result[c] = high[c] * width / highSum;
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
