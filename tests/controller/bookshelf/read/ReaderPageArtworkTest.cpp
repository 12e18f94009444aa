#include "src/controller/bookshelf/read/RXEpubSlideView.h"

#include "platform/views/Image.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

namespace readerpageartworktest {

namespace {

// The texture themes tile these behind the text; the seventh lays the vignette over its page;
// the sliding page carries the shadow.
TEST(ReaderPageArtworkTest, EveryPictureThePagesNameIsInThePackage) {
    for (int n = 0; n <= 8; ++n) {
        const QString name = QStringLiteral("reader_bg_pattern_images.bundle/wl%1").arg(n);
        const platform::Image texture = platform::Image::named(name);
        ASSERT_FALSE(texture.isNull()) << name.toStdString();
        EXPECT_GT(texture.size().width(), 0);
    }
    EXPECT_FALSE(
        platform::Image::named(QStringLiteral("reader_bg_pattern_images.bundle/wl_mask")).isNull());
    const platform::Image shadow =
        platform::Image::named(QString::fromLatin1(RXEpubSlideView::kRightShadowImage));
    ASSERT_FALSE(shadow.isNull());
    EXPECT_EQ(shadow.size().width(), RXEpubSlideView::kShadowWidth);
}

} // namespace

} // namespace readerpageartworktest
