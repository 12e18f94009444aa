#pragma once
// The custom colours section of the reader's sheet: a segment control choosing the page
// background or the text colour above a colour picker. It shows the stored colour of the
// chosen item and, for every colour the user picks, switches the reader to the custom-colour
// theme and stores the colour, so the page re-colours at once. Its own colours are fixed and
// do not follow the reader theme.

#include "platform/views/View.h"
#include "reader-tools/HSVColorPicker.h"
#include "reader-tools/HSVColorPickerDelegate.h"
#include "ui/RXCenterSegmentControl.h"

#include <QtCore/QPointer>

class ReaderCustomColorPicker : public platform::View, public HSVColorPickerDelegate {
    Q_OBJECT

public:
    static constexpr char kBackgroundItemTitle[] = "背景色";
    static constexpr char kTextItemTitle[] = "文字色";
    enum Item : qint64 { ItemBackground = 0, ItemText = 1 };
    static constexpr qreal kSegmentHeight = 44;
    static constexpr qreal kSegmentItemsWidth = 240;
    static inline const QColor kSegmentTintColor{51, 51, 51};
    static inline const QColor kSeparatorColor{191, 191, 191};
    static inline const QColor kBackgroundColor{252, 252, 252};

    // The section's height: the segment row and the picker.
    static qreal height();
    // Where the picker starts: below the segment row, reaching into it by the wheel's frame.
    static qreal pickerTop();

    // The width the reading screen gives the section over `view`: the tablet's and a landscape
    // phone's sheet panel, else the view's width.
    static qreal widthInView(const platform::View* view);
    static constexpr qreal kPanelWidth = 320;

    // The frame's height is replaced by height().
    explicit ReaderCustomColorPicker(const QRectF& frame = QRectF());

    RXCenterSegmentControl* segment() const { return segment_; }
    HSVColorPicker* colorPicker() const { return colorPicker_; }

    // Shows the stored colour of the chosen item in the picker.
    void reloadColorPicker();
    void onSegmentValueChanged(RXCenterSegmentControl* segment);
    // Stores a picked colour as the chosen item's custom colour, in the custom-colour theme.
    void hsvColorPicker(HSVColorPicker* picker, const QColor& didChangeColor) override;

protected:
    // A sheet that widens the section takes the parts along.
    void layoutSubviews() override;

private:
    void readerColorPickerCommonInit();
    QRectF segmentItemsRect() const;

    QPointer<RXCenterSegmentControl> segment_;
    QPointer<HSVColorPicker> colorPicker_;
};
