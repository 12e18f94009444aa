#pragma once
// A row of the option dialog's item table, 70 points high: a 50 x 50 picture at the left and,
// to its right, a title, two short sub-lines side by side and a third below them, all filled
// from one dictionary ("imageURL", "title", "subTitleA", "subTitleB", "subTitleC").

#include "platform/views/TableViewCell.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

class ItemsCell : public platform::TableViewCell {
    Q_OBJECT

public:
    // The picture shown until (or instead of) the one at "imageURL".
    static constexpr char kPlaceholderImage[] = "QVToastView.bundle/toast_itemPlaceholder@2x.png";

    explicit ItemsCell(CellStyle style = CellStyle::Default,
                       const QString& reuseIdentifier = QString());
    ~ItemsCell() override;

    // Fills and lays out the row; a missing key or a null value counts as no value.
    void setupWithDic(const QVariantMap& dictionary);

    platform::ImageView* imgView() const { return imgView_; }
    platform::Label* titleLable() const { return titleLable_; }
    platform::Label* subTitleA() const { return subTitleA_; }
    platform::Label* subTitleB() const { return subTitleB_; }
    platform::Label* subTitleC() const { return subTitleC_; }

private:
    QPointer<platform::ImageView> imgView_;
    QPointer<platform::Label> titleLable_;
    QPointer<platform::Label> subTitleA_;
    QPointer<platform::Label> subTitleB_;
    QPointer<platform::Label> subTitleC_;
};
