#pragma once
// A caption row with a leading image and a vertically centred title.

#include "platform/views/ImageView.h"
#include "ui/TitleCell.h"

#include <QtCore/QPointer>

class ImageTitleCell : public TitleCell {
    Q_OBJECT

public:
    static constexpr qreal kTitleGap = 10;

    explicit ImageTitleCell(CellStyle style = CellStyle::Subtitle,
                            const QString& reuseIdentifier = QString());

    QString imageName() const { return imageName_; }
    // Keeps the name and shows the app's picture of that name.
    void setImageName(const QString& name);
    platform::ImageView* leftImageView() const { return leftImageView_; }
    void setLeftImageView(platform::ImageView* view);

protected:
    void layoutSubviews() override;

private:
    QString imageName_;
    QPointer<platform::ImageView> leftImageView_;
};
