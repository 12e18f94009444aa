#pragma once
// The header of the end-of-book page: the prompt ("阅读结束" or "试读结束"), the reading-data
// summary under it and up to two wide buttons below. The buttons exist only once asked for;
// layout places the ones that exist.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class Button;
class Label;
} // namespace platform

// The look of the end page's wide buttons: 0 filled in the theme colour with a light title,
// any other type a border in the theme colour with a title of that colour.
void setReadEndbuttonType(platform::Button& button, qint64 type);

class ReadEndHeaderView : public platform::View {
    Q_OBJECT

public:
    explicit ReadEndHeaderView(const QRectF& frame = QRectF());
    ~ReadEndHeaderView() override;

    // The height of a header with `count` buttons on the current device.
    static qreal heightWithBtnCount(qint64 count);

    static constexpr char kFilledImage[] = "Btn_Red_S44";
    static constexpr char kBorderImage[] = "Border_Btn_Red_S44";

    platform::Label* readEndPrompt() const { return readEndPrompt_; }
    platform::Label* readingDataSummary() const { return readingDataSummary_; }
    // Made and added on first access.
    platform::Button* buyBookBtn();
    platform::Button* shareBookBtn();
    // Whether the buttons were made, without making them.
    bool hasBuyBookBtn() const { return !buyBookBtn_.isNull(); }
    bool hasShareBookBtn() const { return !shareBookBtn_.isNull(); }

protected:
    void layoutSubviews() override;

private:
    // A system button added to the header; its title is set by the page.
    platform::Button* makeButton();

    QPointer<platform::Label> readEndPrompt_;
    QPointer<platform::Label> readingDataSummary_;
    QPointer<platform::Button> buyBookBtn_;
    QPointer<platform::Button> shareBookBtn_;
};
