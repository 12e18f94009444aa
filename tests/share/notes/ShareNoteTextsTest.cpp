// The texts a shared note is sent with: the microblog status with its book label and the cut of
// a long own text, the message description and its cut, and cuts that never split a character
// written as two code units.

#include "src/share/ShareNoteKitJob.h"

#include "src/data/BookNoteItem.h"
#include "src/share/ShareTextCut.h"
#include "src/share/StoreMobileSite.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sharenotetextstest {

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The characters repeated here take one UTF-16 code unit apiece, so the count is also the length
// that the limits are measured in.
QString repeated(const char* unit, int count) {
    return utf8(unit).repeated(count);
}

// A character outside the basic plane: two UTF-16 code units.
const QString kWide = QString::fromUcs4(U"\U0001F4D6");

// A pdfPage of 0 stands for a note without a page: the status then names none, even when the
// passage is empty too.
std::shared_ptr<BookNoteItem> note(const QString& own, const QString& passage, qint64 pdfPage = 0) {
    auto item = BookNoteItem::initWithEbookID(7, QStringLiteral("reader"));
    item->setNoteContent(own);
    item->setDigest(passage);
    item->setPdfPage(pdfPage);
    return item;
}

} // namespace

TEST(ShareNoteTexts, TheStatusCarriesTheOwnTextCutAtItsLimitAndTheBookLabel) {
    const QString title = utf8("边城");
    const QString signature = utf8("@Quiva阅读 《边城》");
    struct Case {
        const char* name;
        QString own;
        QString passage;
        qint64 pdfPage;
        QString status;
    };
    // The limit and the cut are different numbers: 130 units pass untouched, but one more brings
    // the text down to 100 and an ellipsis. The signature is added after the cut and does not
    // count towards the limit. In the wide case the text has 99 + 2 + 40 = 141 units, and the cut
    // at 100 falls between the two halves of the pair, so 99 are kept.
    const Case cases[] = {
        {"130 units are sent whole", repeated("字", 130), utf8("原文"), 0,
         repeated("字", 130) + signature},
        {"131 units become 100 and the ellipsis", repeated("字", 131), utf8("原文"), 0,
         repeated("字", 100) + utf8("…") + signature},
        {"no own text: the signature alone", QString(), utf8("原文"), 0, signature},
        {"a PDF note without passage text names its page", QString(), QString(), 12,
         utf8("@Quiva阅读 《边城》第12页")},
        {"a PDF note with passage text does not", utf8("好"), utf8("原文"), 12,
         utf8("好") + signature},
        {"a wide character across the cut is left out whole",
         repeated("字", 99) + kWide + repeated("字", 40), QString(), 0,
         repeated("字", 99) + utf8("…") + signature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareNoteKitJob::sinaStatus(*note(c.own, c.passage, c.pdfPage), title), c.status);
    }
}

TEST(ShareNoteTexts, TheMessageDescriptionJoinsOwnTextAndPassageAndIsCutAt400) {
    struct Case {
        const char* name;
        QString own;
        QString passage;
        QString description;
    };
    // The labels appear once there is own text and count towards the limit. In the joined case
    // they take 4 units apiece and the line break 1, so 4 + 200 + 1 + 4 = 209 units come before
    // the passage. The whole is 409, over 400, and the cut at 320 leaves 320 - 209 = 111 of the
    // passage. In the wide case the cut falls inside the pair at 319 and 320, so 319 stay.
    const Case cases[] = {
        {"passage alone", QString(), utf8("原文"), utf8("原文")},
        {"own text and passage", utf8("心得"), utf8("原文"), utf8("【笔记】心得\n【原文】原文")},
        {"400 units are sent whole", QString(), repeated("文", 400), repeated("文", 400)},
        {"401 units become 320 and the ellipsis", QString(), repeated("文", 401),
         repeated("文", 320) + utf8("…")},
        {"the joined text is what is cut", repeated("记", 200), repeated("文", 200),
         utf8("【笔记】") + repeated("记", 200) + utf8("\n【原文】") + repeated("文", 111) +
             utf8("…")},
        {"a wide character across the cut is left out whole", QString(),
         repeated("文", 319) + kWide + repeated("文", 100), repeated("文", 319) + utf8("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareNoteKitJob::wxDescription(*note(c.own, c.passage)), c.description);
    }
}

TEST(ShareNoteTexts, CutsCountCodeUnitsButKeepPairsWhole) {
    struct Case {
        const char* name;
        QString text;
        qsizetype units;
        QString kept;
    };
    // The cut is an upper bound, as the result may be one unit shorter: "a" and a pair are 3
    // units, a cut at 2 would keep half the pair, and so just "a" is left. No ellipsis is added
    // here; the callers' texts get theirs separately.
    const Case cases[] = {
        {"shorter than the cut", QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {"exactly the cut", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"a pair before the cut counts two", kWide + QStringLiteral("ab"), 3,
         kWide + QStringLiteral("a")},
        {"a pair across the cut goes whole", QStringLiteral("a") + kWide, 2, QStringLiteral("a")},
        {"nothing kept", QStringLiteral("abc"), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareTextCut::prefix(c.text, c.units), c.kept);
    }
}

TEST(ShareNoteTexts, TheNotePageIsOnTheMobileSiteHome) {
    // The expected address is built from home(), so the test holds for whichever host the site is
    // set to.
    EXPECT_EQ(StoreMobileSite::notePage(913),
              StoreMobileSite::home() + QStringLiteral("/ebook_ebookNoteDetail.action?noteId=913"));
}

} // namespace sharenotetextstest
