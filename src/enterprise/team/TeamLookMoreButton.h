#pragma once
// The "查看更多排行" link button at the foot of the team page's ranking and column cards:
// 13-point text in the link blue, no button styling, 150 by 36 points.

#include <QtCore/QSizeF>

namespace platform {
class Button;
} // namespace platform

class TeamLookMoreButton {
public:
    static constexpr char kTitle[] = "查看更多排行";
    static constexpr QSizeF kSize{150, 36};

    // A new button, not yet in a view.
    static platform::Button* make();
};
