#pragma once
// The second section of the layout options sheet: the narrow, medium and wide text block
// buttons. A tap on another block stores its type in the reader settings hub at once.

#include "reader-tools/TextBlockOptionBtn.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>

class EpubTextBlockStyle : public ReaderBaseView {
    Q_OBJECT

public:
    static constexpr qint64 kNarrowType = -1;
    static constexpr qint64 kMediumType = 0;
    static constexpr qint64 kWideType = 1;
    static constexpr char kNarrowTitle[] = "窄";
    static constexpr char kMediumTitle[] = "适中";
    static constexpr char kWideTitle[] = "宽";
    static constexpr char kNarrowImageName[] = "Reader_Btn_TextBlock_Small";
    static constexpr char kMediumImageName[] = "Reader_Btn_TextBlock_Medium";
    static constexpr char kWideImageName[] = "Reader_Btn_TextBlock_Large";

    // The frame's height is replaced by the text block buttons' height.
    explicit EpubTextBlockStyle(const QRectF& frame = QRectF());

    TextBlockOptionBtn* small() const { return small_; }
    TextBlockOptionBtn* medium() const { return medium_; }
    TextBlockOptionBtn* large() const { return large_; }

    // Nothing for the block already chosen; otherwise marks the tapped one alone and stores
    // its type.
    void ontapTextBlockOptionBtn(TextBlockOptionBtn* button);

protected:
    // The three buttons spread evenly between the side margins, at the top.
    void layoutSubviews() override;

private:
    void setupBtns();
    TextBlockOptionBtn* makeButton(const char* title, const char* imageName, qint64 type);

    QPointer<TextBlockOptionBtn> small_;
    QPointer<TextBlockOptionBtn> medium_;
    QPointer<TextBlockOptionBtn> large_;
};
