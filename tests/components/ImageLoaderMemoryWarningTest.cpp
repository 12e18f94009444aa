// The image loader gives back the memory of its pictures when the application is warned that
// memory runs short; the pictures stay on disk.

#include "platform/components/ImageLoader.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::Image;
using platform::ImageCache;
using platform::ImageLoader;

TEST(ImageLoaderMemoryWarning, EmptiesTheMemoryCacheAndKeepsTheDisk) {
    ImageCache cache(QStringLiteral("warning"));
    // The loader is never called; that it exists is enough for it to listen for the warning on
    // behalf of its cache.
    const ImageLoader loader(cache);
    const QString key = QStringLiteral("https://h/cover.png");
    cache.storeImage(Image::filled(Qt::blue, QSizeF(4, 4)), key);
    ASSERT_EQ(cache.memoryCount(), 1);

    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDidReceiveMemoryWarningNotification));
    // Checked with no events pumped in between, so the memory must be emptied before post()
    // returns.
    EXPECT_EQ(cache.memoryCount(), 0);
    EXPECT_TRUE(cache.diskImageExists(key));
    EXPECT_FALSE(cache.imageFromDiskCache(key).isNull());
}

TEST(ImageLoaderMemoryWarning, AGoneLoaderNoLongerListens) {
    ImageCache cache(QStringLiteral("warning-gone"));
    { const ImageLoader loader(cache); }
    // Stored after the loader has gone and in memory only, so the picture would be lost for good
    // if something still reacted to the warning. The count of 1 below shows that nothing does.
    cache.storeImage(Image::filled(Qt::blue, QSizeF(4, 4)), QStringLiteral("k"), false);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDidReceiveMemoryWarningNotification));
    EXPECT_EQ(cache.memoryCount(), 1);
}

} // namespace
