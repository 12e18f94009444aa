/*
 * Stores small one-coloured pictures and looks them up again in memory and on disk, the two levels
 * of the cache. A read from disk also fills the memory level, so tests that mean to reach the disk
 * call clearMemory() first. Limits on count and on pixel bytes apply to memory and drop the least
 * recently used picture. Disk queries answer later through the event loop, which the tests pump,
 * while a memory hit answers inside the call. The tests use separate namespaces, so the files of
 * one do not show up in the counts of another.
 */
#include "platform/components/ImageCache.h"

#include "platform/core/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace imagecachetest {

namespace {

using platform::Image;
using platform::ImageCache;

// At scale 1 a side of 4 points is 4 pixels, which keeps the byte counts in the cost tests easy to
// work out.
Image picture(const QColor& color, int side = 4) {
    return Image::filled(color, QSizeF(side, side));
}

// One corner pixel is enough, since the pictures compared this way are filled with a single
// colour.
QColor colorOf(const Image& image) {
    return image.qimage().pixelColor(0, 0);
}

TEST(ImageCacheTest, StoresInMemoryAndOnDiskUnderItsNamespace) {
    ImageCache cache(QStringLiteral("covers"));
    EXPECT_EQ(cache.diskCachePath(),
              QDir(platform::Paths::caches()).filePath(QStringLiteral("ImageCache/covers")));
    cache.storeImage(picture(Qt::red), QStringLiteral("http://h/a.png"));
    EXPECT_EQ(colorOf(cache.imageFromMemoryCache(QStringLiteral("http://h/a.png"))),
              QColor(Qt::red));
    EXPECT_TRUE(cache.diskImageExists(QStringLiteral("http://h/a.png")));
    EXPECT_TRUE(
        cache.cachePathForKey(QStringLiteral("http://h/a.png")).startsWith(cache.diskCachePath()));

    // Another cache of the same namespace finds it on disk and keeps it in memory after.
    ImageCache again(QStringLiteral("covers"));
    // Memory belongs to the cache object and the folder to the namespace, so a second object
    // starts with an empty memory but sees the stored file.
    EXPECT_TRUE(again.imageFromMemoryCache(QStringLiteral("http://h/a.png")).isNull());
    EXPECT_EQ(colorOf(again.imageFromDiskCache(QStringLiteral("http://h/a.png"))), QColor(Qt::red));
    EXPECT_EQ(again.memoryCount(), 1);

    // Other namespaces do not see it.
    ImageCache other(QStringLiteral("avatars"));
    EXPECT_TRUE(other.imageFromDiskCache(QStringLiteral("http://h/a.png")).isNull());
}

TEST(ImageCacheTest, NamespaceThatIsNotAFolderNameFallsBackToDefault) {
    // Joined to the cache folder as they stand, "../escape" and ".." would climb out of it and
    // "a/b" would make a nested folder.
    for (const QString& bad : {QStringLiteral("../escape"), QStringLiteral(""),
                               QStringLiteral(".."), QStringLiteral("a/b")}) {
        ImageCache cache(bad);
        EXPECT_EQ(cache.nameSpace(), QStringLiteral("default")) << bad.toStdString();
        EXPECT_TRUE(platform::Paths::isInside(platform::Paths::caches(), cache.diskCachePath()));
    }
}

TEST(ImageCacheTest, MemoryOnlyStoreAndIgnoredInput) {
    ImageCache cache(QStringLiteral("memory"));
    // The third argument set to false keeps the picture off the disk.
    cache.storeImage(picture(Qt::blue), QStringLiteral("k"), false);
    EXPECT_FALSE(cache.diskImageExists(QStringLiteral("k")));
    EXPECT_FALSE(cache.imageFromMemoryCache(QStringLiteral("k")).isNull());
    // A null picture and a null key are both ignored without an error, so the count below is still
    // the 1 from "k".
    cache.storeImage(Image(), QStringLiteral("null"));
    cache.storeImage(picture(Qt::blue), QString());
    EXPECT_EQ(cache.memoryCount(), 1);
    EXPECT_EQ(cache.diskCount(), 0);
}

TEST(ImageCacheTest, CountLimitDropsLeastRecentlyUsed) {
    ImageCache cache(QStringLiteral("count"));
    cache.setMaxMemoryCount(2);
    cache.storeImage(picture(Qt::red), QStringLiteral("a"), false);
    cache.storeImage(picture(Qt::green), QStringLiteral("b"), false);
    cache.imageFromMemoryCache(QStringLiteral("a")); // a is now the most recent
    cache.storeImage(picture(Qt::blue), QStringLiteral("c"), false);
    // These lookups count as uses too. Asking for c last makes it the most recent, which is why c
    // and not a survives when the limit falls to 1 below.
    EXPECT_FALSE(cache.imageFromMemoryCache(QStringLiteral("a")).isNull());
    EXPECT_TRUE(cache.imageFromMemoryCache(QStringLiteral("b")).isNull());
    EXPECT_FALSE(cache.imageFromMemoryCache(QStringLiteral("c")).isNull());
    EXPECT_EQ(cache.memoryCount(), 2);

    // Lowering the limit trims at once.
    cache.setMaxMemoryCount(1);
    EXPECT_EQ(cache.memoryCount(), 1);
    EXPECT_FALSE(cache.imageFromMemoryCache(QStringLiteral("c")).isNull());
}

TEST(ImageCacheTest, CostLimitCountsPixelBytes) {
    ImageCache cache(QStringLiteral("cost"));
    const Image small = picture(Qt::red, 10); // 400 bytes at 32 bits per pixel
    const qint64 one = small.qimage().sizeInBytes();
    // The limit is 800 bytes, room for two pictures of 400. The third would make 1,200, so a, the
    // oldest, is dropped and b and c stay.
    cache.setMaxMemoryCost(one * 2);
    cache.storeImage(small, QStringLiteral("a"), false);
    cache.storeImage(small, QStringLiteral("b"), false);
    EXPECT_EQ(cache.memoryCost(), one * 2);
    cache.storeImage(small, QStringLiteral("c"), false);
    EXPECT_EQ(cache.memoryCount(), 2);
    EXPECT_TRUE(cache.imageFromMemoryCache(QStringLiteral("a")).isNull());

    // A picture larger than the whole limit still stays as the only one.
    cache.storeImage(picture(Qt::red, 40), QStringLiteral("big"), false);
    // The big picture takes 40 * 40 * 4 = 6,400 bytes against a limit of 800. The others are
    // dropped for it, but the newest picture is kept even though it breaks the limit alone.
    EXPECT_EQ(cache.memoryCount(), 1);
    EXPECT_FALSE(cache.imageFromMemoryCache(QStringLiteral("big")).isNull());

    // Storing under the same key replaces without counting twice.
    cache.setMaxMemoryCost(0);
    cache.storeImage(small, QStringLiteral("big"), false);
    // The 6,400 bytes of the old picture must be taken off before the 400 of the new one are
    // added; otherwise this would read 6,800.
    EXPECT_EQ(cache.memoryCost(), one);
}

TEST(ImageCacheTest, TheSharedCacheKeepsABoundedAmountOfPixels) {
    ImageCache& shared = ImageCache::sharedImageCache();
    // The shared cache outlives this test, so its limit is remembered here and put back at the
    // end. The checks in between are EXPECTs, which do not return early and so cannot skip that.
    const qint64 before = shared.maxMemoryCost();
    ASSERT_EQ(before, ImageCache::kSharedMemoryCost);
    // Covers of a long list: far more than the bound, as 1,000 covers at 3x would be.
    shared.setMaxMemoryCost(40 * 40 * 4 * 10);
    // The bound holds ten pictures of 6,400 bytes, 64,000 in all, and fifty are stored. They stay
    // in memory only, so clearMemory() below leaves nothing of them behind.
    for (int i = 0; i < 50; ++i) {
        shared.storeImage(picture(Qt::blue, 40), QStringLiteral("cover-%1").arg(i), false);
    }
    EXPECT_LE(shared.memoryCost(), 40 * 40 * 4 * 10);
    EXPECT_FALSE(shared.imageFromMemoryCache(QStringLiteral("cover-49")).isNull());
    shared.setMaxMemoryCost(before);
    shared.clearMemory();
}

TEST(ImageCacheTest, RemoveAndClear) {
    ImageCache cache(QStringLiteral("remove"));
    cache.storeImage(picture(Qt::red), QStringLiteral("a"));
    cache.storeImage(picture(Qt::green), QStringLiteral("b"));
    EXPECT_EQ(cache.diskCount(), 2);
    EXPECT_GT(cache.diskSize(), 0);

    // With false only the copy in memory goes; the call without that argument below deletes the
    // file as well.
    cache.removeImage(QStringLiteral("a"), false);
    EXPECT_TRUE(cache.imageFromMemoryCache(QStringLiteral("a")).isNull());
    EXPECT_TRUE(cache.diskImageExists(QStringLiteral("a")));
    cache.removeImage(QStringLiteral("a"));
    EXPECT_FALSE(cache.diskImageExists(QStringLiteral("a")));
    EXPECT_EQ(cache.diskCount(), 1);

    cache.clearMemory();
    EXPECT_EQ(cache.memoryCount(), 0);
    EXPECT_EQ(cache.memoryCost(), 0);
    // Clearing memory leaves the files alone, so b can still be read back.
    EXPECT_FALSE(cache.imageFromDiskCache(QStringLiteral("b")).isNull());
    cache.clearDisk();
    EXPECT_EQ(cache.diskCount(), 0);
    EXPECT_EQ(cache.diskSize(), 0);
    // The folder comes back on the next store.
    cache.storeImage(picture(Qt::red), QStringLiteral("c"));
    EXPECT_TRUE(cache.diskImageExists(QStringLiteral("c")));
}

TEST(ImageCacheTest, StoresTheGivenBytesAndReadsScaleFromKey) {
    ImageCache cache(QStringLiteral("bytes"));
    // The encoded bytes are passed beside the picture. Comparing the file with them shows they are
    // written unchanged, not encoded anew from the pixels.
    const QByteArray jpeg = picture(Qt::red, 8).jpegData(0.9);
    cache.storeImage(picture(Qt::red, 8), QStringLiteral("http://h/p@2x.jpg"), true, jpeg);
    QFile file(cache.cachePathForKey(QStringLiteral("http://h/p@2x.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), jpeg);
    cache.clearMemory();
    const Image read = cache.imageFromDiskCache(QStringLiteral("http://h/p@2x.jpg"));
    // The "@2x" in the key gives scale 2, so 8 x 8 pixels measure 4 x 4 points.
    EXPECT_EQ(read.scale(), 2);
    EXPECT_EQ(read.size(), QSizeF(4, 4));
}

TEST(ImageCacheTest, UnreadableDiskFileAnswersNothing) {
    ImageCache cache(QStringLiteral("broken"));
    cache.storeImage(picture(Qt::red), QStringLiteral("k"));
    // Without this the picture would still be in memory, and the damaged file might not be read at
    // all.
    cache.clearMemory();
    QFile file(cache.cachePathForKey(QStringLiteral("k")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a picture");
    // QFile buffers what is written, so the file is closed before the cache reads it.
    file.close();
    EXPECT_TRUE(cache.imageFromDiskCache(QStringLiteral("k")).isNull());
}

TEST(ImageCacheTest, DiskQueryAnswersOnTheMainThread) {
    ImageCache cache(QStringLiteral("query"));
    cache.storeImage(picture(Qt::red), QStringLiteral("k"));
    cache.clearMemory();

    struct Answer {
        bool done = false;
        Image image;
        QThread* thread = nullptr;
    };
    Answer found;
    Answer missing;
    // The callback keeps a reference to the Answer it is given, so that Answer must outlive the
    // query.
    const auto recordInto = [](Answer& answer) {
        return [&answer](const Image& image) { answer = {true, image, QThread::currentThread()}; };
    };
    cache.queryDiskCache(QStringLiteral("k"), recordInto(found));
    cache.queryDiskCache(QStringLiteral("absent"), recordInto(missing));
    EXPECT_FALSE(found.done); // a disk read never answers inside the call
    ASSERT_TRUE(testsupport::waitUntil([&] { return found.done && missing.done; }));
    EXPECT_EQ(colorOf(found.image), QColor(Qt::red));
    EXPECT_TRUE(missing.image.isNull());
    // The test itself runs on the main thread, so its own current thread is the one to compare
    // with.
    EXPECT_EQ(found.thread, QThread::currentThread());
    EXPECT_EQ(missing.thread, QThread::currentThread());

    // From memory the answer comes at once.
    Answer inMemory;
    // The first query put k into memory when it answered, so no disk read is needed this time.
    cache.queryDiskCache(QStringLiteral("k"), recordInto(inMemory));
    EXPECT_TRUE(inMemory.done);
}

TEST(ImageCacheTest, APictureRemovedWhileAQueryReadsItStaysOutOfMemory) {
    ImageCache cache(QStringLiteral("removed"));
    for (const bool clearing : {false, true}) {
        SCOPED_TRACE(clearing ? "cleared" : "removed");
        // Stored anew in each round, so the second starts from the same state as the first: the
        // file on disk and nothing in memory.
        cache.storeImage(picture(Qt::red), QStringLiteral("k"));
        cache.clearMemory();
        Image answered;
        bool done = false;
        cache.queryDiskCache(QStringLiteral("k"), [&](const Image& image) {
            answered = image;
            done = true;
        });
        // The file stays, so the query's read finds it whether it ran before or after.
        if (clearing) {
            cache.clearMemory();
        } else {
            cache.removeImage(QStringLiteral("k"), false);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        EXPECT_EQ(colorOf(answered), QColor(Qt::red)) << "the caller still gets what was read";
        // A read that was under way must not put back a picture dropped in the meantime; otherwise
        // a removal could be undone by an older query.
        EXPECT_TRUE(cache.imageFromMemoryCache(QStringLiteral("k")).isNull());
        EXPECT_EQ(cache.memoryCount(), 0);
    }
}

TEST(ImageCacheTest, QueryOfACacheDestroyedMeanwhileIsDropped) {
    // Declared outside the block, so a callback that did arrive after the cache is gone would
    // still write to a living variable.
    bool answered = false;
    {
        ImageCache cache(QStringLiteral("shortlived"));
        cache.storeImage(picture(Qt::red), QStringLiteral("k"));
        cache.clearMemory();
        cache.queryDiskCache(QStringLiteral("k"), [&answered](const Image&) { answered = true; });
    }
    // The condition never holds, so events are pumped for the whole time limit and a late answer
    // would get its chance to arrive.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(answered);
}

TEST(ImageCacheTest, ScaleComesFromTheKeysSuffix) {
    // The suffix counts before an extension, before an extension with a query, and at the very end
    // of the key. Only 2 and 3 are shown to be taken; "@4x" and keys without a suffix give 1.
    const struct {
        const char* key;
        qreal scale;
    } cases[] = {
        {"http://h/a@2x.png", 2}, {"http://h/a@3x.jpg?x=1", 3}, {"http://h/a@3x", 3},
        {"http://h/a.png", 1},    {"http://h/a@4x.png", 1},     {"plain key", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageCache::scaleForKey(QString::fromUtf8(c.key)), c.scale) << c.key;
}

} // namespace

} // namespace imagecachetest
