#pragma once
// The enterprise edition's reading button of a book's action bar: "立即阅读" over the team's
// name, with the card badge, plain or accented like the card button.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class TeamReadButton : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kDefaultTitle[] = "立即阅读";
    static constexpr char kDefaultTeamName[] = "团队专享";

    explicit TeamReadButton(const QRectF& frame = QRectF());

    unsigned color() const { return color_; }
    // 0 plain, 1 accent; other values are kept and change nothing on screen.
    void setColor(unsigned color);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString teamName() const { return teamName_; }
    void setTeamName(const QString& teamName);

    platform::Label* titleLb() const { return titleLb_; }
    platform::Label* teamNameLb() const { return teamNameLb_; }
    platform::ImageView* vipImg() const { return vipImg_; }

    void layoutSubviews() override;

private:
    unsigned color_ = 0;
    QString title_;
    QString teamName_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::Label> teamNameLb_;
    QPointer<platform::ImageView> vipImg_;
};
