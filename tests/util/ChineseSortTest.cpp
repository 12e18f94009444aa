/*
 * Checks the path from a single character to a sorted shelf. pinyinInitialOfCharacter gives one
 * letter per character, pinyinKey joins these into an upper-case key, and
 * sortByPinyinWithBookshelfItems leaves the key on the entries and orders them by it. ICU's
 * transliterator serves as an independent reference for the letter table. Entries are held by
 * shared pointers, so a key written during the sort can be read through the input list, whose
 * order stays as it was.
 */
#include "src/util/ChineseSort.h"
#include "src/util/ChineseString.h"
#include "src/util/PinyinInitial.h"

#include <QtCore/QStringList>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <memory>

namespace chinesesorttest {

namespace {

// A shelf entry as the sort reads and writes it.
class ShelfEntry {
public:
    explicit ShelfEntry(QString name)
        : displayName_(std::move(name)) {}
    QString displayName() const { return displayName_; }
    void setDisplayName(QString name) { displayName_ = std::move(name); }
    QString displayNamePinyin() const { return pinyin_; }
    // The sort leaves its key here; no test sets it, so a key read back through displayNamePinyin
    // shows that the sort has run.
    void setDisplayNamePinyin(QString pinyin) { pinyin_ = std::move(pinyin); }

private:
    QString displayName_;
    QString pinyin_;
};

std::vector<std::shared_ptr<ShelfEntry>> entries(const QStringList& names) {
    std::vector<std::shared_ptr<ShelfEntry>> list;
    for (const QString& name : names) {
        list.push_back(std::make_shared<ShelfEntry>(name));
    }
    return list;
}

QStringList namesOf(const std::vector<std::shared_ptr<ShelfEntry>>& list) {
    QStringList names;
    for (const auto& entry : list) {
        names.append(entry->displayName());
    }
    return names;
}

} // namespace

TEST(PinyinInitial, TableSamples) {
    // The table covers 0x4E00 to 0x9FA5; the rows 0x4DFF and 0x9FA6 lie one step outside either
    // end.
    const struct {
        char16_t character;
        char initial;
    } cases[] = {
        {0x4E00, 'y'},
        {0x4E01, 'd'},
        {0x4E02, 'k'},
        {0x4E03, 'q'},
        {0x4E09, 's'},
        {0x4E0D, 'b'},
        {0x4E2D, 'z'},
        {0x4E66, 's'},
        {0x4EBA, 'r'},
        {0x5355, 'd'},
        {0x5F20, 'z'},
        {0x6211, 'w'},
        {0x674E, 'l'},
        {0x6C88, 's'},
        {0x7684, 'd'},
        {0x8BFB, 'd'},
        {0x957F, 'z'},
        {0x963F, 'a'},
        {0x9FA5, 'y'},
        {u'乐', 'l'},
        {u'重', 'z'},
        {u'曾', 'c'},
        {u'解', 'j'},
        {u'仇', 'c'},
        {u'查', 'c'},
        {u'行', 'x'},
        // Outside the table: the low 8 bits.
        {0x9FA6, char(0xA6)},
        {u'a', 'a'},
        {u'Z', 'Z'},
        {u'7', '7'},
        {0x4DFF, char(0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.character));
        EXPECT_EQ(pinyinInitialOfCharacter(c.character), c.initial);
    }
}

TEST(PinyinInitial, TableAgreesWithIcuAndUsesOnlyPinyinInitials) {
    UErrorCode status = U_ZERO_ERROR;
    // Han-Latin gives pinyin with tone marks and Latin-ASCII strips them: 中 becomes zhōng, then
    // zhong, whose first letter can be compared with a plain a to z.
    const std::unique_ptr<icu::Transliterator> toLatin(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status));
    int differences = 0;
    // Visits 0x9FA5 - 0x4E00 + 1 = 20902 characters. The end lies well below 0xFFFF, so the 16-bit
    // counter can step past it without wrapping.
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const char initial = pinyinInitialOfCharacter(c);
        // No Mandarin syllable is spelled with i, u or v at its start, so one of these letters
        // would mean a wrong table entry.
        ASSERT_TRUE(initial >= 'a' && initial <= 'z' && initial != 'i' && initial != 'u' &&
                    initial != 'v')
            << int(c);
        icu::UnicodeString latin(c);
        toLatin->transliterate(latin);
        // An empty transliteration becomes 0, which matches no letter and is therefore counted as
        // a difference.
        const char16_t first = latin.length() > 0 ? latin.charAt(0) : 0;
        // Either case of the reference letter is accepted: for 'z' the second comparison is with
        // 'Z'.
        if (char16_t(initial) != first && char16_t(initial - 'a' + 'A') != first) {
            ++differences;
        }
    }
    // Only the ten unit characters ICU cannot read get letters of the table's own.
    EXPECT_EQ(differences, 10);
}

// Latin letters are raised to upper case, while digits and punctuation pass through. The reading
// does not depend on context: 长 has the letter z in the table, so 长安 gives ZA.
TEST(ChineseSort, KeysOfNames) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"中国Book3", "ZGBOOK3"}, {"三体", "ST"}, {"", ""}, {"a-z", "A-Z"}, {"长安", "ZA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChineseSort::pinyinKey(QString::fromUtf8(c.name)), QString::fromUtf8(c.key));
    }
    // 国 and 广 both start with g, so two different names share the key ZG.
    EXPECT_EQ(ChineseSort::pinyinKey(QStringLiteral("中国")),
              ChineseSort::pinyinKey(QStringLiteral("中广")));
    // Other characters give a stable key of their own.
    EXPECT_EQ(ChineseSort::pinyinKey(QStringLiteral("《书》")),
              ChineseSort::pinyinKey(QStringLiteral("《书》")));
}

TEST(ChineseSort, SortsMixedChineseLatinAndDigitNames) {
    auto shelf = entries({QStringLiteral("张三的书"), QStringLiteral("Zebra"),
                          QStringLiteral("阿Q正传"), QStringLiteral("2001"), QStringLiteral("三体"),
                          QStringLiteral("apple"), QStringLiteral("中国Book3"),
                          QStringLiteral("百年孤独"), QStringLiteral("10个故事")});
    shelf.push_back(std::make_shared<ShelfEntry>(QString()));
    // Comparing keys puts 阿Q正传 (AQZC) after apple (APPLE), since Q follows P, and 张三的书 (ZSDS)
    // after 中国Book3 (ZGBOOK3), since S follows G.
    const auto sorted = ChineseSort::sortByPinyinWithBookshelfItems(shelf);
    // Keys: "" < "10GGS" < "2001" < "APPLE" < "AQZC" < "BNGD" < "ST" < "ZEBRA" < "ZGBOOK3" <
    // "ZSDS".
    EXPECT_EQ(
        namesOf(sorted),
        (QStringList{QStringLiteral(""), QStringLiteral("10个故事"), QStringLiteral("2001"),
                     QStringLiteral("apple"), QStringLiteral("阿Q正传"), QStringLiteral("百年孤独"),
                     QStringLiteral("三体"), QStringLiteral("Zebra"), QStringLiteral("中国Book3"),
                     QStringLiteral("张三的书")}));
    // The entry without a name now has "" as name and key; the input list is untouched.
    EXPECT_FALSE(sorted.front()->displayName().isNull());
    EXPECT_EQ(sorted.front()->displayNamePinyin(), QStringLiteral(""));
    EXPECT_EQ(shelf.front()->displayName(), QStringLiteral("张三的书"));
    EXPECT_EQ(shelf.front()->displayNamePinyin(), QStringLiteral("ZSDS"));
}

// All three names reduce to ZG, the Latin one included, so the input order alone decides and the
// sort has to be stable.
TEST(ChineseSort, EqualKeysKeepTheirOrder) {
    const auto sorted = ChineseSort::sortByPinyinWithBookshelfItems(
        entries({QStringLiteral("中广"), QStringLiteral("中国"), QStringLiteral("ZG")}));
    EXPECT_EQ(namesOf(sorted),
              (QStringList{QStringLiteral("中广"), QStringLiteral("中国"), QStringLiteral("ZG")}));
    EXPECT_TRUE(ChineseSort::sortByPinyinWithBookshelfItems(entries({})).empty());
}

TEST(ChineseString, HoldsTwoTexts) {
    ChineseString pair;
    pair.setString(QStringLiteral("三体"));
    pair.setPinYin(QStringLiteral("ST"));
    EXPECT_EQ(pair.string(), QStringLiteral("三体"));
    EXPECT_EQ(pair.pinYin(), QStringLiteral("ST"));
}

} // namespace chinesesorttest
