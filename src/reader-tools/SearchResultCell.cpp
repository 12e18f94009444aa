/*
 * Builds a result row and works out its height ahead of display from the same styled text.
 * digestText turns a digest and keyword into text with fixed line heights and coloured matches;
 * setDigest shows it, and cellHeightWithFTSearchResult measures it on a temporary label.
 * layoutSubviews places title and digest from the same device metrics, so a change to font, inset
 * or line height must keep measuring and layout in agreement.
 */
#include "reader-tools/SearchResultCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/IcuBridge.h"
#include "platform/views/Label.h"
#include "reader-tools/FTSearchKit.h"
#include "reader-tools/ReaderCellColors.h"
#include "util/QEBConstants.h"

#include <unicode/regex.h>

#include <algorithm>
#include <cmath>

namespace {

// The space the digest's line height leaves under its last line, which the row does not need.
qreal digestBottomMargin(const SearchResultCell::Metrics& m) {
    // This is 8 on both devices: 24 - 16 on a phone, 26 - 18 on a tablet.
    return m.digestLineHeight - m.digestFontSize;
}

platform::StyledText digestText(const QString& digest, const QString& keyWord) {
    platform::StyledText text(digest);
    const SearchResultCell::Metrics m = SearchResultCell::metrics();
    // Lines exactly the digest's line height: taller ones where the font's own is shorter,
    // pulled together where it is taller.
    text.minimumLineHeight = m.digestLineHeight;
    // Never positive: with a 24 point line height, a font line of 20 gives 0 and one of 27 gives
    // -3.
    text.lineSpacing = std::min<qreal>(
        0, m.digestLineHeight - platform::fontLineHeight(platform::systemFont(m.digestFontSize)));
    if (digest.isEmpty() || keyWord.isEmpty()) {
        return text;
    }
    const FTSearchKit::Expression expression = FTSearchKit::regularExpressionWithKeyWord(keyWord);
    // A keyword that yields no expression leaves the digest plain, as an empty one does.
    if (!expression) {
        return text;
    }
    // ICU's matcher refers to its input instead of copying it, so source must outlive matcher;
    // declared first, it is destroyed last.
    const icu::UnicodeString source = platform::IcuBridge::toIcu(digest);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(expression->matcher(source, status));
    if (U_FAILURE(status)) {
        return text;
    }
    QTextCharFormat keyWordFormat;
    keyWordFormat.setForeground(QEBConstants::themeMainColor());
    while (matcher->find()) {
        // ICU's offsets count UTF-16 units, as QString's do, so they serve as format positions
        // without conversion.
        const int start = matcher->start(status);
        text.addFormat(start, matcher->end(status) - start, keyWordFormat);
    }
    return text;
}

} // namespace

SearchResultCell::Metrics SearchResultCell::metrics() {
    return platform::DeviceProfile::current().isPad() ? kPadMetrics : kPhoneMetrics;
}

SearchResultCell::SearchResultCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    const Metrics m = metrics();
    textLabel()->setFont(platform::systemFont(m.titleFontSize));
    textLabel()->setBackgroundColor(Qt::transparent);
    digestLabel_ = labelForDigest();
    contentView()->addSubview(digestLabel_);
    setSeparatorLineInset(m.inset);
    setSeparatorLineTailInset(m.inset);
    // Comes after digestLabel_ is made, because updateUI sets that label's colour.
    updateUI();
}

SearchResultCell::~SearchResultCell() = default;

platform::Label* SearchResultCell::labelForDigest() {
    auto* label = new platform::Label();
    label->setFont(platform::systemFont(metrics().digestFontSize));
    label->setNumberOfLines(0);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

qreal SearchResultCell::cellHeightWithFTSearchResult(const QString& digest, qreal width) {
    if (digest.isEmpty()) {
        return 0;
    }
    const Metrics m = metrics();
    const std::unique_ptr<platform::Label> label(labelForDigest());
    // Measured without the keyword, since colouring matches does not change how the lines break.
    label->setAttributedText(digestText(digest, QString()));
    const qreal fitted = label->sizeThatFits(QSizeF(width - 2 * m.inset, 0)).height();
    // Two digest lines on a phone: 42 + 10 + 48 - 8 = 92.
    return std::round(m.heightBase + m.heightExtra + fitted - digestBottomMargin(m));
}

void SearchResultCell::setDigest(const QString& digest, const QString& highlightWord) {
    digestLabel_->setAttributedText(digestText(digest, highlightWord));
    // A reused row may get a digest with a different number of lines, and the label's height is
    // worked out in layoutSubviews.
    setNeedsLayout();
}

void SearchResultCell::updateUI() {
    ReaderCellColors::colourRow(*this, true);
    textLabel()->setTextColor(ReaderCellColors::color(ReaderManager::ReaderColorKeySecondaryText));
    digestLabel_->setTextColor(ReaderCellColors::color(ReaderManager::ReaderColorKeyText));
}

void SearchResultCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const Metrics m = metrics();
    const qreal width = bounds().width() - 2 * m.inset;
    const qreal titleHeight = std::ceil(platform::fontLineHeight(textLabel()->font()));
    textLabel()->setFrame(QRectF(m.inset, m.titleTop, width, titleHeight));
    const qreal digestHeight = digestLabel_->sizeThatFits(QSizeF(width, 0)).height();
    digestLabel_->setFrame(QRectF(m.inset, m.digestTop, width, digestHeight));
}
