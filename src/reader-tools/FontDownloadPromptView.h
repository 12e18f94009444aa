#pragma once
// The banner over a book that asks for a font not downloaded yet: a dark button whose title
// invites the reader to fetch the fonts, with a close button in its top-right corner. The
// font downloads set its title and handle both taps. Main thread only.

#include "platform/views/Button.h"

#include <QtCore/QPointer>

class FontDownloadPromptView : public platform::Button {
    Q_OBJECT

public:
    // The title the font downloads give it, with the size of the fonts to fetch.
    static constexpr char kPromptTitleFormat[] = "为了提高阅读质量，需要下载字体文件 %1 ，点击继续";
    static constexpr char kCloseImage[] = "Btn_Bar_Close";
    static constexpr qreal kBackgroundAlpha = 0.8;
    static constexpr qreal kCornerRadius = 5;
    // The close button's square; its picture sits in the top-right corner of it.
    static constexpr qreal kCloseButtonSide = 52;
    static constexpr qreal kCloseImageInset = 36;

    explicit FontDownloadPromptView(const QRectF& frame = QRectF());

    // The banner's title with the size text of the fonts to fetch ("27.31MB").
    static QString promptTitleWithSize(const QString& size);

    platform::Button* closeButton() const { return closeButton_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Button> closeButton_;
};
