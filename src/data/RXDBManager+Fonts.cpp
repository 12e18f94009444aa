// The reader fonts the device knows: the four seeded downloadable fonts and the user's own,
// shared by all accounts; deleting only marks a row.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReaderFont.h"

#include <vector>

namespace {

const QString kCountPositiveFonts = QStringLiteral("select COUNT(*) from fonts where id > 0");
const QString kSeedFont1 =
    QStringLiteral("insert or replace into fonts (id,file_path,display_name) values "
                   "(\"1\",\"fzlth_gb18030.ttf\",\"方正兰亭黑\")");
const QString kSeedFont2 =
    QStringLiteral("insert or replace into fonts (id,file_path,display_name) values "
                   "(\"2\",\"FZKT_GB18030.TTF\",\"方正楷体\")");
const QString kSeedFont3 =
    QStringLiteral("insert or replace into fonts (id,file_path,display_name) values "
                   "(\"3\",\"FZMWFont.ttf\",\"方正喵呜黑\")");
const QString kCountFontMinusOne = QStringLiteral("select COUNT(*) from fonts where id = -1");
const QString kInsertFontMinusOne = QStringLiteral(
    "insert into fonts (id,file_path,display_name) values (-1,\"FZSS_GBK.ttf\",\"方正仿宋\")");
const QString kFontMinusOneFile = QStringLiteral("FZSS_GBK.ttf");
const QString kFontMinusOneName = QStringLiteral("方正仿宋");
constexpr qint64 kFontMinusOneID = -1;

const QString kSelectLiveFonts = QStringLiteral("select * from fonts where deleted = 0");
const QString kSelectUserFonts = QStringLiteral("select * from fonts where deleted = 0 AND id > 3");
const QString kSelectFontByID = QStringLiteral("select * from fonts where id = ? AND deleted = 0 ");
const QString kUpdateFamilyName = QStringLiteral("UPDATE fonts SET family_name = ? WHERE id = ?");
// A user's font takes the id after the highest one, never below 4: on a table the seeded rows
// have not reached yet the database would give it 0, 1 or 2, ids the seeding takes over.
const QString kInsertUserFont =
    QStringLiteral("INSERT OR REPLACE INTO fonts (id,file_path,family_name) values "
                   "((SELECT MAX(IFNULL(MAX(id),0),3)+1 FROM fonts),?,?)");
// User fonts an earlier version stored under the seeded ids 0 to 3, before the seeded rows
// existed: they move above 3 so that the seeding leaves them and the lists find them.
const QString kSelectMisplacedUserFonts = QStringLiteral(
    "SELECT id FROM fonts WHERE id BETWEEN 0 AND 3 AND display_name IS NULL ORDER BY id");
const QString kMoveUserFont =
    QStringLiteral("UPDATE fonts SET id = (SELECT MAX(MAX(id),3)+1 FROM fonts) WHERE id = ?");
const QString kDeleteFont = QStringLiteral("UPDATE fonts SET deleted = 1 WHERE id = ?");

} // namespace

void RXDBManager::initialDownloadableFonts() {
    inDatabase([](KQDatabase& db) {
        std::vector<qint64> misplaced;
        KQResultSet rows = db.executeQuery(kSelectMisplacedUserFonts);
        while (rows.next()) {
            misplaced.push_back(rows.longLongIntForColumnIndex(0));
        }
        rows.close();
        for (const qint64 id : misplaced) {
            db.executeUpdate(kMoveUserFont, {id});
        }
        // Fewer than three positive rows means the seeded rows are missing or damaged: all
        // three are written anew.
        if (db.longForQuery(kCountPositiveFonts) <= 2) {
            db.beginTransaction();
            db.executeUpdate(kSeedFont1);
            db.executeUpdate(kSeedFont2);
            db.executeUpdate(kSeedFont3);
            db.commit();
        }
        if (db.longForQuery(kCountFontMinusOne) <= 0) {
            db.executeUpdate(kInsertFontMinusOne);
        }
    });
}

RXDBManager::ReaderFonts RXDBManager::allLocalFonts() {
    return parsedRows(kSelectLiveFonts, {}, parseReaderFonts);
}

RXDBManager::ReaderFonts RXDBManager::allUserUploadedFonts() {
    return parsedRows(kSelectUserFonts, {}, parseReaderFonts);
}

std::shared_ptr<ReaderFont> RXDBManager::fontWithFontID(qint64 fontID) {
    auto font = std::make_shared<ReaderFont>();
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kSelectFontByID, {fontID});
        const ReaderFonts found = parseReaderFonts(rows);
        if (!found.empty()) {
            font = found.front();
        } else if (fontID == kFontMinusOneID) {
            // The fallback font is always offered; a deleted row -1 makes the insert fail,
            // and the font is answered all the same.
            db.executeUpdate(kInsertFontMinusOne);
            font->setSid(kFontMinusOneID);
            font->setPath(kFontMinusOneFile);
            font->setName(kFontMinusOneName);
        }
    });
    return font;
}

bool RXDBManager::saveFontFamilyName(const ReaderFont& font) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(kUpdateFamilyName, {font.familyName(), font.sid()});
    });
    return ok;
}

bool RXDBManager::saveFont(const ReaderFont& font) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(kInsertUserFont, {font.path(), font.familyName()});
    });
    return ok;
}

bool RXDBManager::deleteFont(qint64 fontID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) { ok = db.executeUpdate(kDeleteFont, {fontID}); });
    return ok;
}

RXDBManager::ReaderFonts RXDBManager::parseReaderFonts(KQResultSet& rows) {
    ReaderFonts fonts;
    while (rows.next()) {
        auto font = std::make_shared<ReaderFont>();
        font->setName(rows.stringForColumn("display_name"));
        font->setPath(rows.stringForColumn("file_path"));
        font->setSid(rows.longLongIntForColumn("id"));
        font->setFamilyName(rows.stringForColumn("family_name"));
        fonts.push_back(font);
    }
    rows.close();
    return fonts;
}
