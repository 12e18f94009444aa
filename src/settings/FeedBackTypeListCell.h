#pragma once
// A row of the feedback-type list: the type's title and, when chosen, a theme-coloured check
// mark; the last row's separator runs the full width. Main thread.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

namespace platform {
class ImageView;
}

class FeedBackTypeListCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kFontFamily[] = "HelveticaNeue";
    static constexpr qreal kFontSize = 16;
    static constexpr char kCheckmarkImageName[] = "Icon_List_Checkmark";
    static constexpr qreal kCheckmarkWidth = 13;
    static constexpr qreal kCheckmarkHeight = 16;
    static constexpr qreal kTitleInset = 16;
    static constexpr qreal kCheckmarkRightOffset = 45;
    static constexpr qreal kSeparatorInset = 16;
    static constexpr int kTextGrey = 51;

    // Always made in the value-1 style.
    explicit FeedBackTypeListCell(CellStyle style = CellStyle::Value1,
                                  const QString& reuseIdentifier = QString());

    bool showCheckMark() const { return showCheckMark_; }
    void setShowCheckMark(bool show);
    bool showWholeSeparatorLine() const { return showWholeSeparatorLine_; }
    void setShowWholeSeparatorLine(bool whole);
    platform::ImageView* checkMarkView() const { return checkMark_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> checkMark_;
    bool showCheckMark_ = false;
    bool showWholeSeparatorLine_ = false;
};
