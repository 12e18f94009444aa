#pragma once
// One statistic box of the reading-impressions card: a small title, a count with its unit
// ("112条", the unit smaller), an up or down sign and the size of the change in per cent. Its
// border lines follow its place in the row of three, so boxes edge to edge share one line.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

class TeamReadBookSenseView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kCountKey[] = "count";
    static constexpr char kPercentageKey[] = "percentage";
    static constexpr char kCountFormat[] = "%ld条";
    static constexpr char kPercentageFormat[] = "%.2f%%";
    static constexpr char kUpImageName[] = "sign_up";
    static constexpr char kDownImageName[] = "sign_down";
    static constexpr double kCountFontSize = 22;
    static constexpr double kUnitFontSize = 12;

    enum Position : qint32 { Left = 0, Middle = 1, Right = 2 };

    TeamReadBookSenseView(const QRectF& frame, const QString& title);
    ~TeamReadBookSenseView() override;

    static double teamReadBookSenseViewHeight() { return 88; }

    qint32 positionType() const { return positionType_; }
    // The top and bottom lines always; the left line for every place, the right line only
    // for the right box. Other values change nothing.
    void setPositionType(qint32 position);
    // Count, sign and percentage of a box entry.
    void setDataInfo(const QVariantMap& entry);

    platform::Label* titleLab() const { return titleLab_; }
    platform::Label* contentLab() const { return contentLab_; }
    platform::Label* percentageLab() const { return percentageLab_; }
    platform::ImageView* imageView() const { return imageView_; }
    platform::View* topLineView() const { return topLineView_; }
    platform::View* bottomLineView() const { return bottomLineView_; }
    platform::View* leftLineView() const { return leftLineView_; }
    platform::View* rightLineView() const { return rightLineView_; }

protected:
    void layoutSubviews() override;

private:
    qint32 positionType_ = Left;
    QPointer<platform::Label> titleLab_;
    QPointer<platform::Label> contentLab_;
    QPointer<platform::Label> percentageLab_;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::View> topLineView_;
    QPointer<platform::View> bottomLineView_;
    QPointer<platform::View> leftLineView_;
    QPointer<platform::View> rightLineView_;
};
