#pragma once
// The section title of the team page's cards: a centred bold title between the two ornaments
// "sign_left" and "sign_right", which stay 16 points (24 on a tablet) away from the text
// whatever its length. A card places it 24 points below its top, as wide as the card and
// teamReadTimeTitleViewHeight high (placeIn does that).

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

class TeamReadTimeTitleView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kLeftImageName[] = "sign_left";
    static constexpr char kRightImageName[] = "sign_right";
    static constexpr double kOrnamentWidth = 31;
    static constexpr double kOrnamentHeight = 11;
    static constexpr double kOrnamentTopOffset = 2.5;
    static constexpr double kTopInCell = 24;

    explicit TeamReadTimeTitleView(const QRectF& frame = QRectF());
    ~TeamReadTimeTitleView() override;

    // 16, the height a card gives the view.
    static double teamReadTimeTitleViewHeight();
    // The gap between the text and each ornament: 16, 24 on a tablet.
    static double ornamentGap();

    // Sets the title and sizes the label to fit it.
    void setTitleLabText(const QString& text);

    // Frames the view in a card of `width`: top 24, full width, the title view's height.
    void placeInWidth(double width);

    platform::Label* titleLab() const { return titleLab_; }
    platform::ImageView* leftImageView() const { return leftImageView_; }
    platform::ImageView* rightImageView() const { return rightImageView_; }

protected:
    void layoutSubviews() override;

private:
    static constexpr double kTitleHeight = 16;
    static constexpr double kTitleFontSize = 16;
    static inline const QColor kTitleColor{32, 32, 32};

    QPointer<platform::Label> titleLab_;
    QPointer<platform::ImageView> leftImageView_;
    QPointer<platform::ImageView> rightImageView_;
};
