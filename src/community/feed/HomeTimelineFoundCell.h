#pragma once
// The row of the discover page: one entry's round icon, its title and a one-line description,
// across the main screen's width.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

#include <memory>

class FoundModel;

namespace platform {
class ImageView;
class Label;
} // namespace platform

class HomeTimelineFoundCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineFoundCell";
    // The row height the discover page gives every entry.
    static constexpr double kCellHeight = 62.5;
    static constexpr double kIconSide = 45;
    static constexpr int kTitleGrey = 51;
    static constexpr int kDescGrey = 165;

    // `width` is not used: the row spans the main screen.
    HomeTimelineFoundCell(double width, const QString& identifier);
    ~HomeTimelineFoundCell() override;

    const std::shared_ptr<FoundModel>& foundModel() const { return foundModel_; }
    // Shows the entry's icon, title and description.
    void setFoundModel(const std::shared_ptr<FoundModel>& model);

    platform::ImageView* iconImageView() const { return iconImageView_; }
    platform::Label* cellTitle() const { return cellTitle_; }
    platform::Label* cellDesc() const { return cellDesc_; }

private:
    std::shared_ptr<FoundModel> foundModel_;
    QPointer<platform::ImageView> iconImageView_;
    QPointer<platform::Label> cellTitle_;
    QPointer<platform::Label> cellDesc_;
};
