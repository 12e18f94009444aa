// Notes of other readers on the seeded books, so that the server shows community notes in the
// reading screen, its notes panel, the list of a book's note authors and the reading journeys
// of the community's seeded people (CommunityPeople.h), who have private notes too. Each
// note quotes a passage of the book's excerpt; its place is found in the excerpt the book's
// EPUB is made from (a chapter's heading is its paragraph 0, so the excerpt's paragraphs
// count from 1; the end offset is one past the last character).

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/EpubWriter.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QFile>

namespace storeserver {

namespace {

// 2025-12-01 10:00 in the server's zone; the seeded notes are an hour apart from it.
constexpr qint64 kFirstNoteTime = 1764554400;
constexpr qint64 kNoteSpacing = 3600;

struct SeedReader {
    const char* pin;
    const char* nickName;
    int sex;
    const char* summary;
};

// Readers of the account seed and the community's people (2001 "linqiu", 2002 "chenmo") keep
// their profiles; the others are made here.
constexpr SeedReader kReaders[] = {
    {"phoneuser", nullptr, 0, nullptr},
    {"plainuser", nullptr, 0, nullptr},
    {"lin_reader", "林间读书人", 0, "喜欢在书页边上写字"},
    {"moon_reader", "月下书友", 1, "夜里读书，白天摘抄"},
    {"linqiu", nullptr, 0, nullptr},
    {"chenmo", nullptr, 0, nullptr},
};

struct SeedNote {
    const char* excerpt; // the seed file of the book
    const char* title;   // the book's title in the catalogue
    int reader;          // index in kReaders
    int chapter;         // 0-based
    int paragraph;       // 0-based among the chapter's paragraphs in the excerpt
    const char* quote;
    const char* content;
    bool isPrivate = false;
};

constexpr SeedNote kNotes[] = {
    {"lunyu.txt", "论语", 0, 0, 0, "学而时习之，不亦说乎", "温故知新，常读常新。"},
    {"lunyu.txt", "论语", 2, 0, 0, "有朋自远方来，不亦乐乎", "读书的乐趣，一半在和朋友分享。"},
    {"lunyu.txt", "论语", 3, 0, 3, "吾日三省吾身", "每天睡前想三件事。"},
    {"lunyu.txt", "论语", 1, 1, 4, "学而不思则罔，思而不学则殆", ""},
    {"daodejing.txt", "道德经", 2, 0, 0, "道可道，非常道", "开篇就把话说尽了。"},
    {"daodejing.txt", "道德经", 3, 0, 2, "玄之又玄，众妙之门", "读了三遍还是玄。"},
    {"alice.txt", "Alice's Adventures in Wonderland", 3, 0, 0, "what is the use of a book",
     "没有插图的书，我小时候也不爱看。"},
    {"alice.txt", "Alice's Adventures in Wonderland", 0, 0, 2, "Oh dear! Oh dear! I shall be late!",
     "兔子先生永远在赶时间。"},
    {"pride.txt", "Pride and Prejudice", 2, 0, 0, "It is a truth universally acknowledged",
     "最有名的开头之一。"},
    // The community's people: public notes in two books and private ones.
    {"lunyu.txt", "论语", 4, 0, 0, "学而时习之", "温故知新，常读常新。"},
    {"lunyu.txt", "论语", 4, 0, 0, "有朋自远方来", "朋友远来，是真快乐。"},
    {"lunyu.txt", "论语", 4, 1, 0, "为政以德", "只给自己看的一句。", true},
    {"lunyu.txt", "论语", 4, 1, 0, "居其所而众星共之", "譬如北辰。"},
    {"daodejing.txt", "道德经", 4, 0, 0, "道可道", "开篇就很好。"},
    {"lunyu.txt", "论语", 5, 0, 0, "不亦说乎", "重读一遍。"},
    {"lunyu.txt", "论语", 5, 1, 3, "温故而知新", "还没想好。", true},
};

// Whether the notes were seeded into this data folder (also one made before the notes area).
constexpr char kSeededSetting[] = "seeded_notes";

// Adds the readers and their notes; a note whose book or passage is not found is left out.
// False when the store fails.
bool addNotes(Store& store) {
    std::vector<qint64> readerIds;
    for (const SeedReader& reader : kReaders) {
        const auto user = Sessions::findOrAddUser(store, QString::fromLatin1(reader.pin));
        if (!user || (reader.nickName &&
                      !AccountProfiles::update(store, user->id, QString::fromUtf8(reader.nickName),
                                               reader.sex, QString::fromUtf8(reader.summary)))) {
            return false;
        }
        readerIds.push_back(user->id);
    }
    qint64 time = kFirstNoteTime;
    for (const SeedNote& seed : kNotes) {
        QFile file(QStringLiteral(":/seed/") + QString::fromLatin1(seed.excerpt));
        const qint64 bookId = store.integer(QStringLiteral("SELECT id FROM books WHERE title = ?"),
                                            {QString::fromUtf8(seed.title)});
        if (!file.open(QIODevice::ReadOnly) || bookId <= 0) {
            continue;
        }
        const std::vector<EpubChapter> chapters =
            EpubWriter::chaptersFromText(QString::fromUtf8(file.readAll()));
        const QString quote = QString::fromUtf8(seed.quote);
        if (chapters.size() <= size_t(seed.chapter) ||
            chapters[size_t(seed.chapter)].paragraphs.size() <= seed.paragraph) {
            continue;
        }
        const EpubChapter& chapter = chapters[size_t(seed.chapter)];
        const qsizetype offset = chapter.paragraphs[seed.paragraph].indexOf(quote);
        if (offset < 0) {
            continue;
        }
        NotesRow row;
        row.userId = readerIds.at(size_t(seed.reader));
        row.bookId = bookId;
        row.chapterId = seed.chapter;
        row.chapterItemRef = QStringLiteral("c%1").arg(seed.chapter + 1);
        row.chapterName = chapter.title;
        row.fromParaIndex = row.toParaIndex = seed.paragraph + 1;
        row.fromOffsetInPara = offset;
        row.toOffsetInPara = offset + quote.size();
        row.quoteText = quote;
        row.content = QString::fromUtf8(seed.content);
        row.isPrivate = seed.isPrivate;
        row.writtenAt = row.updatedAt = time;
        time += kNoteSpacing;
        if (!NotesTable::insert(store, row)) {
            return false;
        }
    }
    return true;
}

bool seedNotes(ServerContext& context) {
    Store& store = context.store;
    const QString seeded = QString::fromLatin1(kSeededSetting);
    if (store.integer(QStringLiteral("SELECT value FROM notes_settings WHERE name = ?"), {seeded}) >
        0) {
        return true;
    }
    store.exec(QStringLiteral("BEGIN"));
    if (!addNotes(store) ||
        !store.run(QStringLiteral("INSERT INTO notes_settings (name, value) VALUES (?, 1)"),
                   {seeded})) {
        store.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return store.exec(QStringLiteral("COMMIT"));
}

} // namespace

void registerNotesSeed(ApiRegistry& registry) {
    // A start task rather than a first-start seed, so that a data folder made before the notes
    // area gets the notes too, once.
    registry.addStartTask(seedNotes);
}

} // namespace storeserver
