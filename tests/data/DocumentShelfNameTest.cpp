// An imported PDF has one name on the shelf: its own title when it has one (read when the
// shelf loads it, before any cover is drawn), else its file name; the name sort uses it.

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/DocumentPDFProvider.h"
#include "src/util/ChineseSort.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <map>

namespace documentshelfnametest {

using namespace datatest;

namespace {

const QString kShelfNamePin = QStringLiteral("u");

// A PDF reader stand-in: each file has the title the test gave it ("" for none).
class ShelfNameTitledPDFs : public DocumentPDFProvider {
public:
    class Opened : public OpenedPDF {
    public:
        explicit Opened(QString title)
            : title_(std::move(title)) {}
        QString title() const override { return title_; }
        QString author() const override { return QString(); }
        QImage coverImageWithCoverSize(const QSizeF&) override { return {}; }

    private:
        QString title_;
    };
    std::unique_ptr<OpenedPDF> open(const QString& path) const override {
        const auto found = titles.find(QFileInfo(path).fileName());
        return found == titles.end() ? nullptr : std::make_unique<Opened>(found->second);
    }
    std::map<QString, QString> titles;
};

qint64 importShelfNamePDF(const QString& name) {
    const QString path = platform::Paths::documents() + u'/' + name;
    QDir().mkpath(platform::Paths::documents());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%%EOF\n");
    file.close();
    const qint64 id = manager().addDocumentToShelf(QUrl::fromLocalFile(path));
    // Put on the user's shelf as the shelf screen does with a document it finds.
    EXPECT_TRUE(manager().updateUserDocument(id, kShelfNamePin));
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO bookshelf (item_type, item_id, seq, user_pin) "
                                    "VALUES (1, ?, ?, ?)"),
                     {id, double(id), kShelfNamePin}));
    return id;
}

// The user's shelf as the shelf screen reads it: repaired, read and filled.
RXDBManager::BookshelfItems loadedShelfNameShelf() {
    manager().initBookshelfTableData(kShelfNamePin);
    RXDBManager::BookshelfItems items = manager().bookshelfItemsWithUserPin(kShelfNamePin);
    manager().fetchBookshelfDetialItems(items, kShelfNamePin);
    return items;
}

TEST(DocumentShelfName, APDFIsNamedByItsTitleEverywhereAndSortedByIt) {
    auto pdfs = std::make_shared<ShelfNameTitledPDFs>();
    pdfs->titles = {{QStringLiteral("zebra.pdf"), QStringLiteral("Alpha report")},
                    {QStringLiteral("beta.pdf"), QString()}};
    DocumentPDFProvider::install(pdfs);
    ASSERT_GT(importShelfNamePDF(QStringLiteral("zebra.pdf")), 0);
    ASSERT_GT(importShelfNamePDF(QStringLiteral("beta.pdf")), 0);
    // An earlier launch kept the file name as the entry's name.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE bookshelf SET display_name=file_path FROM document "
                                    "WHERE bookshelf.item_id=document.id AND item_type=1")));

    const RXDBManager::BookshelfItems items = loadedShelfNameShelf();
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
        ASSERT_NE(item->book(), nullptr);
        EXPECT_EQ(item->displayName(), item->book()->title()) << "one name for the grid and list";
    }
    QStringList sorted;
    for (const auto& item : ChineseSort::sortByPinyinWithBookshelfItems(items)) {
        sorted << item->displayName();
    }
    EXPECT_EQ(sorted, QStringList({QStringLiteral("Alpha report"), QStringLiteral("beta.pdf")}));
    EXPECT_EQ(text(QStringLiteral("SELECT display_name FROM bookshelf WHERE item_id=(SELECT id "
                                  "FROM document WHERE file_path='zebra.pdf')")),
              QStringLiteral("Alpha report"))
        << "the next launch starts with the title";
    DocumentPDFProvider::install(nullptr);
}

TEST(DocumentShelfName, ANameKeptBeforeTheTitleWasKnownFollowsIt) {
    DocumentPDFProvider::install(nullptr);
    ASSERT_GT(importShelfNamePDF(QStringLiteral("later.pdf")), 0);
    const RXDBManager::BookshelfItems items = loadedShelfNameShelf();
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items.front();
    EXPECT_EQ(item->displayName(), QStringLiteral("later.pdf"));
    // Drawing the cover reads the title later.
    item->book()->doc()->setBookName(QStringLiteral("Later title"));
    EXPECT_EQ(item->displayName(), QStringLiteral("Later title"));
    EXPECT_EQ(item->book()->title(), QStringLiteral("Later title"));
}

} // namespace

} // namespace documentshelfnametest
