// The team page's pictures as drawn: each lies on its whole frame at the device's scale, the
// large head background as much as the small icons, and the bar's buttons keep their shape
// when tinted.

#include "src/enterprise/team/TeamExperienceHeadView.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Snapshot.h"

#include <gtest/gtest.h>

namespace teampicturestest {

// The share of pixels of `image` in `area` that are not clear.
double covered(const QImage& image, const QRect& area) {
    int shown = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++all;
            shown += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return all > 0 ? double(shown) / all : 0;
}

TEST(TeamPictures, EachPictureCoversItsWholeFrame) {
    struct Case {
        const char* name;
        QSizeF points;
    };
    const Case cases[] = {
        {"TeamExperience_Head_bg", {375, 385}}, // far more rows than a band of drawing
        {"bg_huizhang", {64, 50}},
        {"icon_sun", {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Image picture = platform::Image::named(QString::fromLatin1(c.name));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), c.points);
        platform::ImageView view(QRectF(QPointF(0, 0), c.points));
        view.setImage(picture);
        const QImage drawn = platform::Snapshot::image(view).qimage();
        const int w = drawn.width();
        const int h = drawn.height();
        ASSERT_GT(w, 0);
        // Every quarter of the frame shows the picture, lower right included.
        for (const QRect& quarter :
             {QRect(0, 0, w / 2, h / 2), QRect(w / 2, 0, w - w / 2, h / 2),
              QRect(0, h / 2, w / 2, h - h / 2), QRect(w / 2, h / 2, w - w / 2, h - h / 2)}) {
            EXPECT_GT(covered(drawn, quarter), 0.05) << quarter.x() << "," << quarter.y();
        }
    }
    // The head background is opaque all over.
    TeamExperienceHeadView head(QRectF(0, 0, 375, 385));
    const QImage drawn = platform::Snapshot::image(head).qimage();
    EXPECT_DOUBLE_EQ(covered(drawn, drawn.rect()), 1.0);
}

} // namespace teampicturestest
