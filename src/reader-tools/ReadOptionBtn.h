#pragma once
// An option button of the reader's bottom bar: a picture at the top with a short title under
// it, both in the button's tint. The catalogue, settings, notes and more buttons are made by
// the functions below; the theme and text block buttons of the settings derive from it.

#include "platform/views/Label.h"
#include "reader-tools/VNSimpleBtn.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

class ReadOptionBtn : public VNSimpleBtn {
    Q_OBJECT

public:
    // The size an option button is made in: 48 x 42 on a phone, 60 x 52 on a tablet.
    static QSizeF fittingSize();
    // The title's system font size: 10 on a phone, 12 on a tablet.
    static qreal titleFontSize();
    // From the picture's bottom to the top of the title's glyphs: 4 on a phone, 8 on a tablet.
    static qreal titleGap();

    // A button with `image` (none for a null picture) and a one-line centred `title` as wide as
    // the frame.
    ReadOptionBtn(const QRectF& frame, const QString& title,
                  const platform::Image& image = platform::Image());

    platform::Label* label() const { return label_; }

    // The picture as the base button tints it, then the title in `color`.
    void setTintColor(const QColor& color) override;

protected:
    // The picture at the top, centred across; the title under it across the whole width.
    void layoutSubviews() override;

private:
    qreal pictureBottom() const;
    // The picture at the top, centred across; the title's glyphs titleGap() under it.
    void placeParts();

    QPointer<platform::Label> label_;
};

// The bottom bar's option buttons, each at (0, 0) in fittingSize(); the caller owns the button
// until it joins a view and connects it.
inline constexpr char kReadOptionTOCTitle[] = "目录";
inline constexpr char kReadOptionNoteTitle[] = "笔记";
inline constexpr char kReadOptionMoreTitle[] = "更多";
inline constexpr char kReadOptionTOCImageName[] = "Reader_Btn_TOC";
inline constexpr char kReadOptionSettingImageName[] = "Reader_Btn_Setting";
inline constexpr char kReadOptionNoteImageName[] = "Reader_Btn_Note";
inline constexpr char kReadOptionMoreImageName[] = "Reader_Btn_More";

// The catalogue button.
std::unique_ptr<ReadOptionBtn> ReadOptionBtnTOC();
// The settings button with the screen's own title.
std::unique_ptr<ReadOptionBtn> ReadOptionBtnSetting(const QString& title);
// The notes button.
std::unique_ptr<ReadOptionBtn> ReadOptionBtnNote();
// The more button.
std::unique_ptr<ReadOptionBtn> ReadOptionBtnMore();
