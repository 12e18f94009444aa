// The font storage: the reader fonts behind their signed links and the font packages.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QCryptographicHash>

namespace storeservertest {
namespace {

using ContentFault = testsupport::StoreServer::ContentFault;

// Kept as text because the same bytes go into both the signed text and the link.
constexpr char kExpires[] = "4102444800";
constexpr char kAccessKey[] = "ZOZURUFONTSTORE01";

class FontStorageTest : public StoreServerTest {
protected:
    // The link of a reader font as the README lists it, signed over the parts given.
    static QByteArray readerLink(const QByteArray& file, const QByteArray& expires = kExpires,
                                 const QByteArray& accessKey = kAccessKey,
                                 const QByteArray& signedFile = {}) {
        // The parts are joined by '|' in the order prefix, file, expiry, access key. signedFile
        // replaces the file here only, so a link can name one file and carry the signature of
        // another.
        const QByteArray text = "zozuru-fontstore|" + (signedFile.isEmpty() ? file : signedFile) +
                                '|' + expires + '|' + accessKey;
        // SHA-256 gives 64 hexadecimal digits, of which the link carries the first 32.
        const QByteArray signature =
            QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32);
        return "/fontstore/reader/" + file + "?Expires=" + expires + "&AccessKey=" + accessKey +
               "&Signature=" + signature;
    }

    // Looks at the first four bytes only: version 1.0 or "true" for TrueType outlines, "OTTO" for
    // CFF outlines. The version is built from hex because its leading zero byte would end a C
    // string at once.
    static bool isFont(const QByteArray& bytes) {
        return bytes.startsWith(QByteArray::fromHex("00010000")) || bytes.startsWith("true") ||
               bytes.startsWith("OTTO");
    }
};

TEST_F(FontStorageTest, TheFourReaderFontsComeThroughTheirSignedLinks) {
    const char* const files[] = {"fzlth_gb18030.ttf", "FZKT_GB18030.TTF", "FZMWFont.ttf",
                                 "FZSS_GBK.ttf"};
    for (const char* file : files) {
        const Answer answer = get(readerLink(file));
        // The fonts depend on what the machine has installed, so a 404 means there is nothing to
        // test. The skip leaves the whole test, including the fixed link checked after the loop.
        if (answer.status == 404) {
            GTEST_SKIP() << "no TrueType font installed";
        }
        EXPECT_EQ(answer.status, 200) << file;
        EXPECT_TRUE(isFont(answer.body)) << file;
        // The type stays font/ttf even when the bytes begin with "OTTO".
        EXPECT_EQ(answer.contentType, QByteArray("font/ttf")) << file;
    }
    // The README's link of font 1, as the app keeps it.
    EXPECT_EQ(get("/fontstore/reader/fzlth_gb18030.ttf?Expires=4102444800&AccessKey="
                  "ZOZURUFONTSTORE01&Signature=14a4917e6d960b9f188ce2cc3f12d87c")
                  .status,
              200);
}

TEST_F(FontStorageTest, LinksThatAreNotSignedRightAreRefused) {
    // Apart from the link with no signature and the one signed for another file, the links are
    // signed over their own values, so the access key, the expiry or the file name alone decides.
    // A correct signature for an unknown file gets past the 403 and ends in 404. There is no skip
    // here: the refusals are expected even where no font is installed.
    const struct {
        const char* what;
        QByteArray link;
        int status;
    } cases[] = {
        {"a signature of another file",
         readerLink("FZSS_GBK.ttf", kExpires, kAccessKey, "FZMWFont.ttf"), 403},
        {"another access key", readerLink("FZSS_GBK.ttf", kExpires, "SOMEONEELSE"), 403},
        {"an expired link", readerLink("FZSS_GBK.ttf", "1000"), 403},
        {"no signature", "/fontstore/reader/FZSS_GBK.ttf", 403},
        {"an unknown file", readerLink("other.ttf"), 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get(c.link).status, c.status) << c.what;
    }
}

TEST_F(FontStorageTest, PackagesAreZipsOfAFontAndUnknownNamesAreMissing) {
    const Answer seeded = get("/fontstore/font/SimSun.jps");
    if (seeded.status == 404) {
        GTEST_SKIP() << "no TrueType font installed";
    }
    EXPECT_EQ(seeded.status, 200);
    // The signature of a zip's first local file header. Entry names are stored uncompressed in a
    // zip, which is why the next line can search the raw bytes for one.
    EXPECT_TRUE(seeded.body.startsWith("PK\x03\x04"));
    EXPECT_TRUE(seeded.body.contains("SimSun.ttf")) << "the entry's name";

    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/fontstore/font/NoSuchFont.jps", 404},
        {"/fontstore/font/Sim%20Sun.jps", 404},
        {"/fontstore/font/SimSun.zip", 404},
    };
    // The seeded package was found above, so these 404s come from the name or the extension and
    // not from a missing font.
    for (const auto& c : cases) {
        EXPECT_EQ(get(c.path).status, c.status) << c.path;
    }

    // A dot and a plus are allowed in a package name, and the request has to spell the plus as
    // %2B. The second argument names the entry inside the zip and is taken as given, even with
    // "../" in it, so a client's unpacking can be tried against such a path.
    ASSERT_TRUE(server().addFontPackage(QStringLiteral("My.Font+1"), QStringLiteral("../x")));
    const Answer escaping = get("/fontstore/font/My.Font%2B1.jps");
    EXPECT_EQ(escaping.status, 200);
    EXPECT_TRUE(escaping.body.contains("../x"));
    // The third argument makes a package that downloads with status 200 but is no zip, so a client
    // finds the damage only when it opens the file.
    ASSERT_TRUE(server().addFontPackage(QStringLiteral("Broken"), {}, true));
    const Answer broken = get("/fontstore/font/Broken.jps");
    EXPECT_EQ(broken.status, 200);
    EXPECT_FALSE(broken.body.startsWith("PK"));
    // Package names are checked when the package is added: a path separator or Chinese characters
    // make the call return false.
    EXPECT_FALSE(server().addFontPackage(QStringLiteral("../evil")));
    EXPECT_FALSE(server().addFontPackage(QStringLiteral("名字")));
}

TEST_F(FontStorageTest, FontFilesTakeRangesAndFaultsLikeBooks) {
    const QByteArray link = readerLink("FZKT_GB18030.TTF");
    // Fetched before the fault is queued. It shows whether the font exists at all and gives the
    // bytes to compare with afterwards.
    const Answer whole = get(link);
    if (whole.status == 404) {
        GTEST_SKIP() << "no TrueType font installed";
    }
    ASSERT_TRUE(
        server().queueContentFault(ContentFault(QStringLiteral("not_found"))
                                       .forContent(QStringLiteral("reader/FZKT_GB18030.TTF"))));
    // The order matters: this request uses up the queued fault, and the next one must get the same
    // bytes as before. The fault names the content by its path below /fontstore/, without the
    // query.
    EXPECT_EQ(get(link).status, 404);
    EXPECT_EQ(get(link).body, whole.body) << "once";
}

} // namespace
} // namespace storeservertest
