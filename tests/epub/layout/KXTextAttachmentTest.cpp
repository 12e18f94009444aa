/*
 * Checks how an attachment is built from an element and an options map: the kind a tag gives, the
 * size a picture is laid out at, where its address leads and which links it takes over. Small
 * helpers write real picture files, make an element and fill the options; a test then calls
 * textAttachmentWithElement and reads the result. Sizes come in two steps, an original size from
 * the file or the declaration and a display size fitted into the maximum. Many tests share one
 * pictures folder, so a file name used in one can matter to another.
 */
#include "epub/layout/KXTextAttachment.h"

#include "epub/layout/KXHTMLElement.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace kxtextattachmenttest {

namespace {

// A picture file of the given pixel size in a fresh folder; its path.
QString writePicture(const QString& folder, const QString& name, QSize size) {
    // mkpath makes missing parents too and succeeds when the folder is already there, so several
    // pictures can go into one folder. Saving an image makes no folders itself.
    QDir().mkpath(folder);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    image.fill(Qt::green);
    const QString path = folder + QLatin1Char('/') + name;
    // This is an EXPECT because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The path comes back even when saving failed.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Callers often pass the result as a temporary, which is gone once the attachment is made. Their
// checks can therefore rest only on what the attachment took over from the element.
std::shared_ptr<KXHTMLElement> element(const QString& tag, const QVariantMap& attributes) {
    auto made = std::make_shared<KXHTMLElement>();
    made->setTagName(tag);
    made->setTextScale(1);
    made->setAttributes(attributes);
    return made;
}

QVariantMap options(QSizeF maxSize, const QUrl& base = {}) {
    QVariantMap map{{KXTextAttachment::kMaxImageSizeOption, maxSize}};
    // Without a base the key is left out of the map, rather than set to an empty address.
    if (!base.isEmpty()) {
        map.insert(KXTextAttachment::kBaseURLDocumentOption, base);
    }
    return map;
}

// Tests use the name gone.png for a missing file, so none of them may write a picture of that name
// here.
QString picturesFolder() {
    return platform::Paths::documents() + QStringLiteral("/book");
}

} // namespace

// A tag that stands for no attachment gives no object at all, as "p" shows, rather than one of
// some default kind.
TEST(KXTextAttachment, KindFollowsTheTag) {
    const struct {
        const char* tag;
        std::optional<qint32> kind;
    } cases[] = {
        {"img", KXTextAttachment::Image},     {"image", KXTextAttachment::Image},
        {"video", KXTextAttachment::Video},   {"iframe", KXTextAttachment::IFrame},
        {"object", KXTextAttachment::Object}, {"p", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto made = KXTextAttachment::textAttachmentWithElement(
            *element(QString::fromLatin1(c.tag), {}), {});
        // Stops the test when an attachment is there but not wanted, or the reverse, so the kind
        // read below is known to have a value.
        ASSERT_EQ(bool(made), c.kind.has_value());
        if (made) {
            EXPECT_EQ(made->contentType(), *c.kind);
            EXPECT_EQ(made->supportEnlarge(), *c.kind == KXTextAttachment::Image);
        }
    }
}

// The original size is the file's size, halved when the picture is too wide: 800 by 600 against a
// maximum width of 600 becomes 400 by 300, while 600 by 400 fits and stays. A missing file counts
// as 12 by 12, and with a maximum of 0 it is halved to 6 by 6.
TEST(KXTextAttachment, SizesPicturesFromFileDeclarationAndMaximum) {
    const platform::DeviceProfile::Override phone(QStringLiteral("phone"));
    writePicture(picturesFolder(), QStringLiteral("wide.png"), {800, 600});
    writePicture(picturesFolder(), QStringLiteral("photo.png"), {600, 400});
    // The chapter file is not written, as its address serves only to resolve sources: "wide.png"
    // beside chapter.xhtml becomes wide.png in the pictures folder.
    const QUrl base = QUrl::fromLocalFile(picturesFolder() + QStringLiteral("/chapter.xhtml"));
    // A declared 1200 by 600 is scaled by 600 / 1200 = 0.5 to 600 by 300. A declared width of 300
    // on a 600 by 400 picture gives the height 300 * 400 / 600 = 200. A remote picture has no size
    // yet, so its original size is empty and its display size is 1 by 1.
    const struct {
        const char* name;
        QVariantMap attributes;
        QSizeF maxSize;
        QSizeF original;
        QSizeF display;
    } cases[] = {
        {"missing file, no maximum", {{"src", "gone.png"}}, {0, 0}, {6, 6}, {6, 6}},
        {"wide file halved on a dense screen",
         {{"src", "wide.png"}},
         {600, 900},
         {400, 300},
         {400, 300}},
        {"declared size fitted into the maximum",
         {{"src", "gone.png"}, {"width", "1200"}, {"height", "600"}},
         {600, 900},
         {1200, 600},
         {600, 300}},
        {"declared width keeps the picture's aspect",
         {{"src", "photo.png"}, {"width", "300"}},
         {600, 900},
         {600, 400},
         {300, 200}},
        {"remote picture", {{"src", "http://example.com/a.png"}}, {600, 900}, {0, 0}, {1, 1}},
        {"percent width ignores the declaration",
         {{"src", "photo.png"}, {"width", "50%"}},
         {600, 900},
         {600, 400},
         {600, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = KXTextAttachment::textAttachmentWithElement(
            *element(QStringLiteral("img"), c.attributes), options(c.maxSize, base));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->originalSize(), c.original);
        EXPECT_EQ(made->displaySize(), c.display);
    }
}

// The content of a file decides how its size is read, not its suffix. A file that starts as a PNG
// but ends before its size counts as missing and gets 12 by 12.
TEST(KXTextAttachment, PicturesAreSizedFromTheirHeadersWhateverTheirNames) {
    const platform::DeviceProfile::Override phone(QStringLiteral("phone"));
    QDir().mkpath(picturesFolder());
    // A JPEG named as a PNG, a PNG named as a JPEG, and a PNG cut short after its signature.
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // The format is passed explicitly, otherwise save would choose it from the suffix and the name
    // would match the content after all.
    ASSERT_TRUE(photo.save(picturesFolder() + QStringLiteral("/jpeg.png"), "JPEG"));
    ASSERT_TRUE(photo.save(picturesFolder() + QStringLiteral("/png.jpg"), "PNG"));
    QFile cut(picturesFolder() + QStringLiteral("/cut.png"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes, at which a plain string would end.
    // The 16 bytes are the 8 of the signature, the 4 of the chunk length and the 4 of the chunk
    // name; width and height would come next.
    cut.write("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Closing flushes the bytes to disk before the attachment opens the file by its name.
    cut.close();
    const QUrl base = QUrl::fromLocalFile(picturesFolder() + QStringLiteral("/chapter.xhtml"));
    const struct {
        const char* source;
        QSizeF original;
    } cases[] = {{"jpeg.png", {300, 200}}, {"png.jpg", {300, 200}}, {"cut.png", {12, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto made = KXTextAttachment::textAttachmentWithElement(
            *element(QStringLiteral("img"), {{"src", QString::fromLatin1(c.source)}}),
            options({600, 900}, base));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->originalSize(), c.original);
    }
}

TEST(KXTextAttachment, MissingPictureIsTwelvePointsWhenItFits) {
    const platform::DeviceProfile::Override phone(QStringLiteral("phone"));
    const auto made = KXTextAttachment::textAttachmentWithElement(
        *element(QStringLiteral("img"), {{"src", "gone.png"}}),
        options({600, 900}, QUrl::fromLocalFile(picturesFolder() + QStringLiteral("/c.xhtml"))));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->originalSize(), QSizeF(12, 12));
    EXPECT_EQ(made->displaySize(), QSizeF(12, 12));
}

TEST(KXTextAttachment, VideoKeepsItsDeclaredSizeAndNoLinkFlags) {
    auto video = element(QStringLiteral("video"),
                         {{"src", "movie.mp4"}, {"width", "320"}, {"height", "240"}});
    // Both link marks are set on the element so that their absence from the attachment shows they
    // were dropped, not that they were missing from the start.
    video->setIsRXFootnoteLink(true);
    video->setLink(QUrl(QStringLiteral("http://example.com")));
    const auto made = KXTextAttachment::textAttachmentWithElement(*video, options({600, 900}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->contentType(), KXTextAttachment::Video);
    EXPECT_EQ(made->displaySize(), QSizeF(320, 240));
    EXPECT_FALSE(made->isRXFootnoteLink());
    EXPECT_TRUE(made->hyperLinkURL().isEmpty());
}

// A picture inside its own address has no file to go back to, so the attachment holds the decoded
// image and leaves contentURL empty. The 4 by 2 picture is not enlarged towards the maximum.
TEST(KXTextAttachment, DataURLPictureIsDecodedAndWrittenBack) {
    QImage image(QSize(4, 2), QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString source =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const auto made = KXTextAttachment::textAttachmentWithElement(
        *element(QStringLiteral("img"), {{"src", source}}), options({600, 900}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->contents().size(), QSize(4, 2));
    EXPECT_EQ(made->displaySize(), QSizeF(4, 2));
    EXPECT_TRUE(made->contentURL().isEmpty());
    const std::optional<QString> written = made->dataURLRepresentation();
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->startsWith(QStringLiteral("data:image/png;base64,")));

    // An address without the base64 mark still gives an attachment, but one with no image, so
    // there is nothing to write back as a data address either.
    const auto withoutBase64 = KXTextAttachment::textAttachmentWithElement(
        *element(QStringLiteral("img"), {{"src", "data:image/png,xyz"}}), options({600, 900}));
    ASSERT_TRUE(withoutBase64);
    EXPECT_TRUE(withoutBase64->contents().isNull());
    EXPECT_FALSE(withoutBase64->dataURLRepresentation());
}

// For a footnote only the file name of the source counts: "../any/dir/icon_note.png" becomes
// icon_note.png in the bundle. For audio not even the name counts, as play.png gives
// icon_audiobooks.png.
TEST(KXTextAttachment, FootnoteAndAudioLinksUseTheAppIcons) {
    const QString bundle = platform::Paths::temporary() + QStringLiteral("/bundle");
    writePicture(bundle, QStringLiteral("icon_note.png"), {20, 20});
    writePicture(bundle, QStringLiteral("icon_audiobooks.png"), {24, 24});
    // Set before either attachment is made, because the addresses expected below lie in this
    // folder.
    qputenv("ZOZURU_BUNDLE", bundle.toUtf8());
    const QUrl base = QUrl::fromLocalFile(picturesFolder() + QStringLiteral("/c.xhtml"));

    auto footnote = element(QStringLiteral("img"), {{"src", "../any/dir/icon_note.png"}});
    footnote->setIsRXFootnoteLink(true);
    const auto note =
        KXTextAttachment::textAttachmentWithElement(*footnote, options({600, 900}, base));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->contentURL(), QUrl::fromLocalFile(bundle + QStringLiteral("/icon_note.png")));
    EXPECT_TRUE(note->isRXFootnoteLink());

    auto audio = element(QStringLiteral("img"), {{"src", "play.png"}});
    audio->setIsRXAudioControlLink(true);
    const auto play =
        KXTextAttachment::textAttachmentWithElement(*audio, options({600, 900}, base));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->contentURL(),
              QUrl::fromLocalFile(bundle + QStringLiteral("/icon_audiobooks.png")));
    EXPECT_TRUE(play->isRXAudioControl());

    // Without a base URL a name is looked up in the package, never outside it.
    const auto outside = KXTextAttachment::textAttachmentWithElement(
        *element(QStringLiteral("img"), {{"src", "../../etc/passwd"}}), options({600, 900}));
    ASSERT_TRUE(outside);
    // The check rules out a file address only; it does not ask for an empty one.
    EXPECT_FALSE(outside->contentURL().isLocalFile());
}

// Ascent and descent add up to the height for the four named alignments, here 20: Baseline and
// Bottom give 20 and 0, Top 0 and 20, Center 10 and 10. With a and d at 0, Baseline and Bottom
// cannot be told apart. An unknown alignment such as 9 gives 0 for both.
TEST(KXTextAttachment, VerticalMetricsFollowTheAlignment) {
    KXTextAttachment attachment;
    attachment.setOriginalSize({10, 20});
    const double h = 20;
    const double a = 0;
    const double d = 0;
    const struct {
        qint32 alignment;
        double ascent;
        double descent;
    } cases[] = {
        {KXTextAttachment::Baseline, h, 0},
        {KXTextAttachment::Top, a, h - a},
        {KXTextAttachment::Center, (a + d) / 2 - d + h / 2, (a + d) / 2 - a + h / 2},
        {KXTextAttachment::Bottom, h - d, d},
        {9, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        attachment.setVerticalAlignment(c.alignment);
        EXPECT_EQ(attachment.ascentForLayout(), c.ascent);
        EXPECT_EQ(attachment.descentForLayout(), c.descent);
    }
}

// An attachment that has only an address loads its picture from there on request. It has no data
// address to offer, since that needs an image held by the attachment itself.
TEST(KXTextAttachment, ContentsAreReadFromTheFileEachTime) {
    const QString path = writePicture(picturesFolder(), QStringLiteral("p.png"), {5, 7});
    KXTextAttachment attachment;
    attachment.setContentURL(QUrl::fromLocalFile(path));
    EXPECT_EQ(attachment.contents().size(), QSize(5, 7));
    EXPECT_FALSE(attachment.dataURLRepresentation());
    // The address stays as it was; the change of kind alone makes contents come back null, so the
    // image read before was not kept for reuse.
    attachment.setContentType(KXTextAttachment::Video);
    EXPECT_TRUE(attachment.contents().isNull());
}

// With a document root in the options, a source is followed only if it ends up inside that folder.
// From text/chapter.xhtml, "../images/inside.png" stays in the book while "../../outside.png"
// climbs one folder too far.
TEST(KXTextAttachment, SourcesLeavingTheBookNameNothing) {
    const QString book = picturesFolder();
    writePicture(book + QStringLiteral("/images"), QStringLiteral("inside.png"), {40, 30});
    // This file has to exist and have the same size as the inner one. A source that wrongly
    // reached it would then show up as 40 by 30 instead of passing for a missing file.
    writePicture(platform::Paths::documents(), QStringLiteral("outside.png"), {40, 30});
    QVariantMap confined =
        options({600, 900}, QUrl::fromLocalFile(book + QStringLiteral("/text/chapter.xhtml")));
    confined.insert(KXTextAttachment::kDocumentRootOption, book);
    const struct {
        const char* source;
        bool found;
    } cases[] = {
        {"../images/inside.png", true},
        {"../../outside.png", false},
        {"/etc/hostname", false},
        {"file:///etc/hostname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto made = KXTextAttachment::textAttachmentWithElement(
            *element(QStringLiteral("img"),
                     {{QStringLiteral("src"), QString::fromLatin1(c.source)}}),
            confined);
        // A refused source still gives an attachment, just one that points to no file.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->contentURL().isLocalFile(), c.found);
        EXPECT_EQ(made->originalSize() == QSizeF(40, 30), c.found);
    }
    // A "file:" address reaches a picture outside the book only when no book confines it.
    const QString outside =
        QUrl::fromLocalFile(platform::Paths::documents() + QStringLiteral("/outside.png"))
            .toString();
    const auto img = element(QStringLiteral("img"), {{QStringLiteral("src"), outside}});
    EXPECT_TRUE(
        KXTextAttachment::textAttachmentWithElement(*img, confined)->contentURL().isEmpty());
    // With the root gone and the same element and base, the same address is now followed, so the
    // root alone made the difference.
    confined.remove(KXTextAttachment::kDocumentRootOption);
    EXPECT_EQ(KXTextAttachment::textAttachmentWithElement(*img, confined)->originalSize(),
              QSizeF(40, 30));
}

} // namespace kxtextattachmenttest
