/*
 * Checks the folder layout below the test home and the joins that turn given names into paths
 * which must stay under a base folder. safeJoin takes a single name, safeJoinRelative a path of
 * several parts, and both return an empty optional when they refuse. The link tests build real
 * folders and links, because the text of a path cannot show where a link leads.
 */
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace pathstest {

using platform::Paths;

TEST(Paths, SandboxFoldersLieUnderTheTestHome) {
    const QString home = Paths::home();
    // The expected home is in cleaned form, so a trailing slash in the variable, as in /tmp/h/,
    // does not end up doubled in the folders below.
    EXPECT_EQ(home, QDir::cleanPath(qEnvironmentVariable("ZOZURU_HOME")));
    EXPECT_EQ(Paths::documents(), home + "/Documents");
    EXPECT_EQ(Paths::applicationSupportRoot(), home + "/Library/Application Support/Root");
    EXPECT_EQ(Paths::privateDocuments(), home + "/Library/PrivateDocuments");
    EXPECT_EQ(Paths::caches(), home + "/Library/Caches");
    EXPECT_EQ(Paths::preferences(), home + "/Library/Preferences");
}

TEST(Paths, SafeJoinKeepsOneNameOrRefuses) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"book.epub", true}, {"读书 笔记+%20.pdf", true},
        {"..", false},       {".", false},
        {"", false},         {"../x", false},
        {"a/b", false},      {"/etc", false},
        {"..a", true},
    };
    // A name may begin with dots: ..a passes, while the whole names . and .. are refused. A slash
    // is refused even in a/b, which would stay inside.
    for (const auto& c : cases) {
        const auto joined = Paths::safeJoin("/base", QString::fromUtf8(c.name));
        EXPECT_EQ(joined.has_value(), c.accepted) << c.name;
        if (joined) {
            EXPECT_EQ(*joined, "/base/" + QString::fromUtf8(c.name));
        }
    }
    // Put together from QString parts because fromUtf8 on a plain literal would stop at the null
    // character.
    EXPECT_FALSE(Paths::safeJoin("/base", QString("a") + QChar(u'\0') + "b"));
}

TEST(Paths, SafeJoinRelativeStaysInside) {
    const QString base = Paths::home() + "/unpack";
    ASSERT_TRUE(Paths::ensureDirectory(base));
    const struct {
        const char* relative;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"OEBPS/content.opf", "/OEBPS/content.opf"},
        {"a//b/./c.xhtml", "/a/b/c.xhtml"},
        {"../evil", nullptr},
        {"a/../../evil", nullptr},
        {"a/../b", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
    };
    // Empty parts and single dots are dropped, so a//b/./c.xhtml becomes a/b/c.xhtml, but .. is
    // refused even where it would cancel out, as in a/../b.
    for (const auto& c : cases) {
        const auto joined = Paths::safeJoinRelative(base, c.relative);
        if (c.expected) {
            ASSERT_TRUE(joined) << c.relative;
            EXPECT_EQ(*joined, base + c.expected);
        } else {
            EXPECT_FALSE(joined) << c.relative;
        }
    }
}

TEST(Paths, SafeJoinRelativeRefusesALinkLeadingOut) {
    const QString base = Paths::home() + "/unpack";
    const QString outside = Paths::home() + "/outside";
    ASSERT_TRUE(Paths::ensureDirectory(base));
    ASSERT_TRUE(Paths::ensureDirectory(outside));
    // QFile::link fails when the link name is taken, so this needs a home without links left from
    // an earlier run.
    ASSERT_TRUE(QFile::link(outside, base + "/link"));
    EXPECT_FALSE(Paths::safeJoinRelative(base, "link/file"));
    EXPECT_FALSE(Paths::isInside(base, base + "/link/deeper/file"));
    // Neither real nor the file in it has been created; a path need not exist to be accepted.
    EXPECT_TRUE(Paths::safeJoinRelative(base, "real/file"));
}

TEST(Paths, SafeJoinRefusesANameThatIsALinkLeadingOut) {
    const QString base = Paths::home() + "/names";
    const QString outside = Paths::home() + "/elsewhere";
    ASSERT_TRUE(Paths::ensureDirectory(base));
    ASSERT_TRUE(Paths::ensureDirectory(outside));
    ASSERT_TRUE(QFile::link(outside, base + "/to-folder"));
    // The target does not exist, yet the link must be refused: writing through it would create a
    // file outside the base.
    ASSERT_TRUE(QFile::link(outside + "/not-yet", base + "/dangling"));
    ASSERT_TRUE(QFile::link(base + "/inner", base + "/to-inner"));
    EXPECT_FALSE(Paths::safeJoin(base, "to-folder"));
    EXPECT_FALSE(Paths::safeJoin(base, "dangling"));
    EXPECT_FALSE(Paths::safeJoinRelative(base, "dangling"));
    // A link that stays inside is accepted, and the result is the link's own path, not that of its
    // target.
    EXPECT_EQ(Paths::safeJoin(base, "to-inner"), base + "/to-inner");
    EXPECT_EQ(Paths::safeJoin(base, "plain"), base + "/plain");
}

} // namespace pathstest
