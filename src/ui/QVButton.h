#pragma once
// The kit's numbered button styles (0 to 24): each type sets the title font and colours, state
// pictures from "QVButton.bundle" and a background and border look for the normal,
// highlighted, disabled and selected states. Some types add parts of their own: a switch
// (8), a row of segment titles with a sliding red underline (16), a two-line title with a tick
// (18 and 24), a dashed outline (21) and a red bottom line while selected (22).

#include "platform/views/Button.h"
#include "platform/views/ShapeLayer.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace platform {
class Switch;
} // namespace platform

class QVButton;

class QVButtonDelegate {
public:
    virtual ~QVButtonDelegate() = default;
    // A segment of a type-16 row was tapped.
    virtual void segmentButtonDidSelectIndex(QVButton* button, long index) = 0;
};

class QVButton : public platform::Button {
    Q_OBJECT

public:
    static constexpr int kSwitchTag = 949948;
    static constexpr int kSegmentTagBase = 10000;

    explicit QVButton(const QRectF& frame = QRectF());
    ~QVButton() override;

    static std::unique_ptr<QVButton> buttonWithQVType(long type);

    long baseType() const { return baseType_; }
    void setBaseType(long type);

    // Index 0..3 sets "#252525", "#686868", "#F15353" or "#FFFFFF" as the title colour of
    // `state`; any other index changes nothing.
    void setQVTitleColor(long index, unsigned state);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;
    // The frame change, then the type's own follow-up (segments, dashes, bottom line).
    void setFrame(const QRectF& frame);

    using platform::Button::setTitle;
    // The two-line title of type 18; other types ignore it.
    void setTitle(const QString& title, const QString& subTitle);
    // Accepted and ignored.
    void setQVLeftSubTitle(const QString& text);
    void setQVRightSubTitle(const QString& text);

    // ---- Segment row (type 16) ----
    void setSegmentButtonTitles(const QStringList& titles);
    void setSegmentButtonSpacing(double spacing);
    void setSegmentButtonTitlesFont(double size);
    void setSegmentButtonSelectedIndex(long index);
    long segmentButtonCurrentIndex() const { return index_; }
    // A title replaces the one at `index`; none (a null text) removes that segment.
    void updateTitle(const QString& title, long index);

    void addDashLayer();
    void addBottomLine();
    void resetUI();
    void setupUI_Normal();
    void setupUI_Hlighted();
    void setupUI_Disabled();
    void setupUI_Selected();
    void switchAction(platform::Switch* sender);
    using platform::Button::setBackgroundImage;
    // Loads the state pictures named in imagesDic() and sets them as the type uses them.
    void setBackgroundImage();
    // "normal", "highlighted", "disabled" or "selected"; nothing for other states.
    static std::optional<QString> keyForState(unsigned state);

    QRectF titleRectForContentRect(const QRectF& contentRect) const override;
    QRectF imageRectForContentRect(const QRectF& contentRect) const override;

    QVButtonDelegate* delegate() const { return delegate_; }
    void setDelegate(QVButtonDelegate* delegate) { delegate_ = delegate; }
    const QMap<QString, QString>& imagesDic() const { return imagesDic_; }
    void setImagesDic(const QMap<QString, QString>& images) { imagesDic_ = images; }
    const QStringList& titles() const { return titles_; }
    platform::ShapeLayer* dashLayer() const { return dashLayer_; }
    platform::View* bottomLine() const { return bottomLine_; }
    platform::Label* subTitleLabel() const { return subTitleLabel_; }
    long index() const { return index_; }
    double spacing() const { return spacing_; }
    double kPButtonTitleFontSize() const { return titleFontSize_; }
    // The segment buttons, in order.
    std::vector<platform::Button*> segmentButtons() const;

protected:
    void layoutSubviews() override;

private:
    // One state's look: background, border colour, border width and corner radius; what is
    // not given stays.
    void applyLook(const char* background, const char* border = nullptr,
                   std::optional<double> borderWidth = std::nullopt,
                   std::optional<double> radius = std::nullopt);
    void followFrame();
    void creatLables();
    void layoutLables();
    void changeIndexAnimation();
    void buttonAction(platform::Button* segment);
    void removeSegments();
    long indexInRange() const;
    void takeOffDashLayer();
    // u of the two-line layout: where a title and subtitle of the wider width start.
    double tickOffset(double width) const;
    double titleWidth() const;
    double subTitleWidth() const;

    long baseType_ = 0;
    QVButtonDelegate* delegate_ = nullptr;
    QMap<QString, QString> imagesDic_;
    QStringList titles_;
    QPointer<platform::ShapeLayer> dashLayer_;
    QPointer<platform::View> bottomLine_;
    QPointer<platform::Label> subTitleLabel_;
    long index_ = 0;
    double spacing_ = 24;
    double titleFontSize_ = 15;
    QSizeF laidOutSize_;
};
