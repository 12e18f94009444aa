#pragma once
// The phone's points record row: a timeline marker on the left (a line, a ring in the theme
// colour, a line) and, beside it, what the points were earned or spent on with the amount,
// and the day below.

#include "src/commerce/orders/AccountScoreRecordModel.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <optional>

class AccountScoreRecordCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kSpentFormat[] = "兑换%1 -%2积分";
    static constexpr char kEarnedFormat[] = "%1 +%2积分";
    static constexpr qreal kLineX = 19;
    static constexpr qreal kLineWidth = 2;
    static constexpr qreal kLineHeight = 36;
    static constexpr qreal kRingX = 13;
    static constexpr qreal kRingSide = 14;
    static constexpr qreal kRingBorderPixels = 6;
    static constexpr qreal kLabelX = 60;
    static constexpr qreal kLabelTop = 20;
    static constexpr qreal kLabelHeight = 24;
    static constexpr qreal kLabelRightInset = 76;
    static constexpr qreal kFontSize = 14;

    // Always the subtitle style, whatever `style` says.
    explicit AccountScoreRecordCell(CellStyle style = CellStyle::Subtitle,
                                    const QString& reuseIdentifier = QString());

    // Shows `model`; nothing happens for the record already shown.
    void setModel(const AccountScoreRecordModel& model);
    const std::optional<AccountScoreRecordModel>& model() const { return model_; }

    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* createTimeLabel() const { return createTimeLabel_; }
    platform::View* ring() const { return ring_; }

    // The title of a record: what it was spent on and the points taken, or how the points
    // were earned and how many.
    static QString titleOf(const AccountScoreRecordModel& model);

private:
    platform::View* addLine(qreal y);

    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> createTimeLabel_;
    QPointer<platform::View> ring_;
    std::optional<AccountScoreRecordModel> model_;
};
