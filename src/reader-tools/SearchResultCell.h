#pragma once
// One row of the search results: the place's title on the row's title line and, under it, the
// digest of the match over as many lines as it needs, with the keyword in the app's main
// colour. Coloured from the reader's palette.

#include "ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class Label;
}

class SearchResultCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    // Fonts, positions and the height formula of a row, by device.
    struct Metrics {
        qreal titleFontSize;
        qreal titleTop;
        qreal digestFontSize;
        qreal digestLineHeight;
        qreal digestTop;
        // Side inset of title and digest, also the separator's inset.
        qreal inset;
        // The row's height is these two plus the digest's fitted height, less its bottom margin.
        qreal heightBase;
        qreal heightExtra;
    };
    static constexpr Metrics kPhoneMetrics{14, 14, 16, 24, 38, 16, 42, 10};
    static constexpr Metrics kPadMetrics{14, 24, 18, 26, 54, 24, 62, 16};
    static Metrics metrics();

    explicit SearchResultCell(CellStyle style = CellStyle::Default,
                              const QString& reuseIdentifier = QString());
    ~SearchResultCell() override;

    // A multi-line digest label in the digest font.
    static platform::Label* labelForDigest();
    // The row's height for `digest` at `width`; 0 for an empty digest.
    static qreal cellHeightWithFTSearchResult(const QString& digest, qreal width);

    platform::Label* digestLabel() const { return digestLabel_; }
    // The digest in the label's font and colour, every match of the keyword coloured.
    void setDigest(const QString& digest, const QString& highlightWord);
    // Row fill 2, separator 4, digest 5, title 6, selected fill 5 washed.
    void updateUI();

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> digestLabel_;
};
