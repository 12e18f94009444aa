/*
 * Checks which image file a name leads to by writing plain coloured images into a temporary
 * folder, looking names up and reading one pixel back. The folder reaches the lookup through an
 * environment variable, so an ImageBundle has to exist before the first lookup. The team flag in
 * the shared AppManager decides whether "ToB_" files are preferred; it outlives a single lookup,
 * so the order of flag changes and lookups matters.
 */
#include "src/app/ToB_ThemeImage.h"

#include "src/app/AppManager.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <gtest/gtest.h>

namespace tobthemeimagetest {

namespace {

// The folder and its images are removed when this goes out of scope, so results are compared while
// it lives.
class ImageBundle {
public:
    ImageBundle() { qputenv("ZOZURU_BUNDLE", folder_.path().toUtf8()); }
    void write(const QString& name, const QColor& colour) const {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(colour);
        // The format is taken from the name's suffix, so names need their ".png".
        image.save(folder_.filePath(name));
    }

private:
    QTemporaryDir folder_;
};

QColor colourOf(const platform::Image& image) {
    // An image not found gives an invalid colour, which equals none of the colours written, so the
    // comparison fails instead of reading a pixel that is not there.
    return image.isNull() ? QColor() : image.qimage().pixelColor(0, 0);
}

} // namespace

TEST(ToB_ThemeImage, EnterpriseVariantsWhenPresent) {
    const ImageBundle bundle;
    bundle.write(QStringLiteral("TabBar_Me@2x.png"), Qt::red);
    bundle.write(QStringLiteral("ToB_TabBar_Me@2x.png"), Qt::blue);
    bundle.write(QStringLiteral("Search.png"), Qt::green);

    EXPECT_EQ(colourOf(ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("TabBar_Me"))),
              QColor(Qt::red));
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    EXPECT_EQ(colourOf(ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("TabBar_Me"))),
              QColor(Qt::blue));
    // No "ToB_" image: the plain one.
    EXPECT_EQ(colourOf(ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("Search"))),
              QColor(Qt::green));
    EXPECT_TRUE(ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("Missing")).isNull());
    EXPECT_TRUE(ToB_ThemeImage::tob_themeImageNamed(QString()).isNull());
}

TEST(ToB_ThemeImage, TemplateImages) {
    const ImageBundle bundle;
    bundle.write(QStringLiteral("Back.png"), Qt::black);
    const platform::Image image = ToB_ThemeImage::force_TemplateImageNamed(QStringLiteral("Back"));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(ToB_ThemeImage::isTemplateImage(image));
    // The same file looked up the plain way is no template: the mark comes from the call, not from
    // the file.
    EXPECT_FALSE(ToB_ThemeImage::isTemplateImage(
        ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("Back"))));
    EXPECT_TRUE(ToB_ThemeImage::force_TemplateImageNamed(QStringLiteral("Missing")).isNull());
}

TEST(ToB_ThemeImage, ScaledFilesKeepTheirScaleAndTemplatesTakeTheTint) {
    const ImageBundle bundle;
    bundle.write(QStringLiteral("Star@2x.png"), Qt::black);
    bundle.write(QStringLiteral("ToB_Star@3x.png"), Qt::black);
    AppManager::sharedManager().setCurrentIsTeamVesion(false);
    const platform::Image plain = ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("Star"));
    EXPECT_EQ(plain.scale(), 2);
    // Two pixels at scale 2 make one point.
    EXPECT_EQ(plain.size(), QSizeF(1, 1));
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    // The prefix is settled before the scale: the "ToB_" file wins although only the plain one
    // exists at 2x.
    EXPECT_EQ(ToB_ThemeImage::tob_themeImageNamed(QStringLiteral("Star")).scale(), 3);
    AppManager::sharedManager().setCurrentIsTeamVesion(false);

    const platform::Image shape = ToB_ThemeImage::force_TemplateImageNamed(QStringLiteral("Star"));
    EXPECT_EQ(shape.scale(), 2);
    // The black pixel comes out red, so the tint replaces the file's own colour.
    EXPECT_EQ(shape.tinted(QColor(Qt::red)).qimage().pixelColor(0, 0), QColor(Qt::red));
}

} // namespace tobthemeimagetest
