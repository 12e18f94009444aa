#pragma once
// The style section of the reader's settings sheet. Its full form has three rows: the font
// size "-" and "+" with the simplified/traditional toggle; the day themes 1 to 3 with a "more
// colours" button; and a full-width button to the layout options. Its bare form is only the
// "-" / "+" pair, which the PDF reader uses as its zoom control and connects itself.

#include "platform/views/Button.h"
#include "reader-tools/ThemeOptionBtn.h"
#include "reader-tools/UnSimplifiedModeBtn.h"
#include "reader-tools/VNSimpleBtn.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>

#include <atomic>
#include <memory>
#include <vector>

class ReadStyleSection : public ReaderBaseView {
    Q_OBJECT

public:
    static constexpr char kDecreaseFontImageName[] = "Reader_Btn_FontSize_Down";
    static constexpr char kIncreaseFontImageName[] = "Reader_Btn_FontSize_Up";
    static constexpr char kMoreColorImageName[] = "Reader_Btn_MoreColor";
    static constexpr char kMoreColorTitle[] = "更多";
    static constexpr char kAdjustLayoutTitle[] = "调整文字排版间距";
    // The font size levels of the EPUB reader.
    static constexpr double kDefaultMaxFontSizelv = 7;
    static constexpr double kDefaultMinFontSizelv = -2;
    // The day themes the section offers.
    static constexpr qint64 kSectionThemes[] = {1, 2, 3};

    // The height the caller gives the section: 150 / 180 with theme buttons, 44 / 48 without
    // (phone / tablet).
    static qreal height(bool hasThemeBtns);

    // The bare form.
    explicit ReadStyleSection(const QRectF& frame = QRectF());
    ReadStyleSection(const QRectF& frame, bool hasThemeBtns);

    bool hasThemeBtns() const { return hasThemeBtns_; }
    VNSimpleBtn* decreaseFontBtn() const { return decreaseFontBtn_; }
    VNSimpleBtn* increaseFontBtn() const { return increaseFontBtn_; }
    // The full form's parts; nullptr (empty) in the bare form.
    UnSimplifiedModeBtn* unsimplifiedBtn() const { return unsimplifiedBtn_; }
    VNSimpleBtn* moreColorBtn() const { return moreColorBtn_; }
    platform::Button* adjustLayoutBtn() const { return adjustLayoutBtn_; }
    // Themes 1, 2, 3, then "more colours".
    const std::vector<QPointer<ThemeOptionBtn>>& themeBtns() const { return themeBtns_; }
    ThemeOptionBtn* selectedThemeBtn() const { return selectedThemeBtn_; }

    // Plain stores: call updateFontSizeBtnEnable() after changing them from outside.
    double kMaxFontSizelv() const { return kMaxFontSizelv_; }
    void setKMaxFontSizelv(double level) { kMaxFontSizelv_ = level; }
    double kMinFontSizelv() const { return kMinFontSizelv_; }
    void setKMinFontSizelv(double level) { kMinFontSizelv_ = level; }
    double curFontSizeLv() const { return curFontSizeLv_->load(); }
    void setCurFontSizeLv(double level) { curFontSizeLv_->store(level); }
    // "-" enabled above the smallest level, "+" below the largest.
    void updateFontSizeBtnEnable();

    bool hideLines() const { return hideLines_; }
    // Redraws only on a change.
    void setHideLines(bool hideLines);

    // The full form's handlers (the bare form's owner connects its own).
    void ontapThemeBtn(ThemeOptionBtn* button);
    void ontapDecreaseBtn();
    void ontapIncreaseBtn();

protected:
    // Marks the theme button of the theme in force once the bindings have been applied.
    void willMoveToWindow(platform::View* newWindow) override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void setupFontButtons();
    void setupThemeButtons();
    // Moves the level by `delta` when that stays within range; then stores it in the
    // background and refreshes the buttons.
    void stepFontSize(double delta);
    void layoutFullForm(qreal w, qreal h);

    bool hasThemeBtns_;
    bool hideLines_ = false;
    QPointer<VNSimpleBtn> decreaseFontBtn_;
    QPointer<VNSimpleBtn> increaseFontBtn_;
    QPointer<UnSimplifiedModeBtn> unsimplifiedBtn_;
    QPointer<ThemeOptionBtn> moreColorBtn_;
    QPointer<platform::Button> adjustLayoutBtn_;
    std::vector<QPointer<ThemeOptionBtn>> themeBtns_;
    QPointer<ThemeOptionBtn> selectedThemeBtn_;
    double kMaxFontSizelv_ = kDefaultMaxFontSizelv;
    double kMinFontSizelv_ = kDefaultMinFontSizelv;
    // Shared with the background step, which reads the level when it runs, also after the
    // sheet is gone.
    std::shared_ptr<std::atomic<double>> curFontSizeLv_;
};
