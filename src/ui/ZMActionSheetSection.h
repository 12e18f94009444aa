#pragma once
// One section of an action sheet: an optional title, an optional message, and either a column
// of full-width buttons or a caller's content view, laid out top to bottom for a width.

#include "platform/views/IndexPath.h"
#include "platform/views/Label.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

class ZMButton;

class ZMActionSheetSection : public ReaderBaseView {
    Q_OBJECT

public:
    // The button styles (the numbers callers pass).
    enum ButtonStyle : qint64 {
        ButtonStyleThemed = 0,
        ButtonStyleCancel = 1,
        ButtonStyleRed = 2,
        ButtonStyleGreen = 3,
        ButtonStyleBlue = 4,
    };
    using PressedBlock = std::function<void(const platform::IndexPath& indexPath)>;

    // One button per title, all in `style`. A null title or message makes no label.
    static ZMActionSheetSection* sectionWithTitle(const QString& title, const QString& message,
                                                  const QStringList& buttonTitles,
                                                  qint64 style = ButtonStyleThemed);
    // The content view below title and message; the section takes it.
    static ZMActionSheetSection* sectionWithTitle(const QString& title, const QString& message,
                                                  platform::View* contentView);
    static ZMActionSheetSection* withView(platform::View* contentView);
    // One button of the cancel style titled with the app's text for "Cancel".
    static ZMActionSheetSection* cancelSection();

    ZMActionSheetSection(const QString& title, const QString& message,
                         const QStringList& buttonTitles, qint64 style);
    ZMActionSheetSection(const QString& title, const QString& message, platform::View* contentView);

    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Label* messageLabel() const { return messageLabel_; }
    const std::vector<ZMButton*>& buttons() const { return buttons_; }
    platform::View* contentView() const { return contentView_; }
    unsigned index() const { return index_; }
    void setIndex(unsigned index) { index_ = index; }
    void setButtonPressedBlock(PressedBlock block) { buttonPressedBlock_ = std::move(block); }

    // An index at or past the last button is ignored.
    void setButtonStyleForButtonAtIndex(qint64 style, qint64 index);
    void setButtonStyle(qint64 style, ZMButton* button);
    ZMButton* makeButtonWithTitle(const QString& title, qint64 style);
    // Clears the background; continuous sections (a popover) also lose corners and shadow.
    void setUpForContinuous(bool continuous);
    // Lays the parts out for `width` and returns the section's new frame, at (0, 0).
    QRectF layoutForWidth(qreal width);

private:
    void makeLabels(const QString& title, const QString& message);
    // Keeps a title or message label in the theme's text colour.
    void bindTextColor(platform::Label* label);
    void buttonPressed(ZMButton* button);

    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Label> messageLabel_;
    std::vector<ZMButton*> buttons_;
    QPointer<platform::View> contentView_;
    unsigned index_ = 0;
    PressedBlock buttonPressedBlock_;
};
