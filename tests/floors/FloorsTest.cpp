// The tree keeps its floors: platform/ includes nothing of src/, and the base folders of src/
// include nothing of its feature folders. What a base folder needs of a feature comes in
// through an interface the base folder owns.

#include "tests/floors/FloorCheck.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace floorstest {

namespace {

// Includes that cross the floors on purpose, each with the reason it cannot go: none.
const std::vector<floors::Exception> kExceptions = {};

QString describe(const std::vector<floors::Breach>& breaches) {
    QString text;
    for (const floors::Breach& breach : breaches) {
        text += QStringLiteral("\n  %1: #include %2 (%3)")
                    .arg(breach.where(), breach.include, breach.why);
    }
    return text;
}

// A small tree of files with the given contents, under a temporary folder.
class FixtureTree {
public:
    struct File {
        const char* path;
        const char* contents;
    };

    explicit FixtureTree(std::initializer_list<File> files) {
        for (const File& file : files) {
            const QString path = dir_.filePath(QString::fromUtf8(file.path));
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.path;
            out.write(file.contents);
        }
    }

    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace

TEST(FloorsTest, TheTreeKeepsItsFloors) {
    const floors::Findings findings =
        floors::check(QString::fromUtf8(ZOZURU_SOURCE_DIR), kExceptions);
    EXPECT_TRUE(findings.breaches.empty())
        << "includes against the floors:" << describe(findings.breaches).toStdString();
    for (const floors::Exception& unused : findings.unusedExceptions) {
        ADD_FAILURE() << "an exception no include needs any more: " << unused.file << " includes "
                      << unused.include;
    }
}

TEST(FloorsTest, EveryFolderOfSrcStandsOnAFloor) {
    // A new folder has to be named a base or a feature folder before the check can keep it.
    const QStringList folders = floors::srcFolders(QString::fromUtf8(ZOZURU_SOURCE_DIR));
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders) {
        EXPECT_TRUE(floors::baseFolders().contains(folder) ||
                    floors::featureFolders().contains(folder))
            << "src/" << folder.toStdString() << "/ is neither a base nor a feature folder";
    }
}

TEST(FloorsTest, FindsEachKindOfBreachAndNothingElse) {
    const FixtureTree tree({
        {"src/app/AppManager.h", ""},
        {"src/controller/read/ReaderManager.h", ""},
        {"src/util/Util.h", ""},
        {"src/ui/View.h", ""},
        {"platform/core/Core.h", ""},
        // Breaches: quoted with and without src/, in brackets, through "..", spaced out.
        {"platform/core/Clock.cpp", "#include \"platform/core/Core.h\"\n"
                                    "#include \"src/util/Util.h\"\n"},
        {"platform/views/View.cpp", "#include <ui/View.h>\n"},
        {"src/util/Util.cpp", "#include \"util/Util.h\"\n"
                              "#include \"app/AppManager.h\"\n"},
        {"src/ui/View.cpp", "// #include \"app/AppManager.h\" is a comment\n"
                            "  #  include <src/controller/read/ReaderManager.h>\n"
                            "#include \"../app/AppManager.h\"\n"},
        // Allowed: features over anything, base over base and platform, headers outside the
        // tree (whatever their folder is called), and files directly in src/.
        {"src/app/AppManager.cpp", "#include \"controller/read/ReaderManager.h\"\n"
                                   "#include \"ui/View.h\"\n"},
        {"src/ui/Button.cpp", "#include \"util/Util.h\"\n"
                              "#include \"platform/core/Core.h\"\n"
                              "#include <net/if.h>\n"
                              "#include \"app/Missing.h\"\n"},
        {"src/main.cpp", "#include \"app/AppManager.h\"\n"},
    });
    const floors::Findings findings = floors::check(tree.root(), {});
    const std::vector<std::string> expected = {
        "platform/core/Clock.cpp:2 src/util/Util.h: platform/ includes src/util/",
        "platform/views/View.cpp:1 ui/View.h: platform/ includes src/ui/",
        "src/ui/View.cpp:2 src/controller/read/ReaderManager.h: base folder ui/ includes feature "
        "folder controller/",
        "src/ui/View.cpp:3 ../app/AppManager.h: base folder ui/ includes feature folder app/",
        "src/util/Util.cpp:2 app/AppManager.h: base folder util/ includes feature folder app/",
    };
    std::vector<std::string> found;
    for (const floors::Breach& breach : findings.breaches) {
        const QString line =
            breach.where() + u' ' + breach.include + QStringLiteral(": ") + breach.why;
        found.push_back(line.toStdString());
    }
    EXPECT_EQ(found, expected);
}

TEST(FloorsTest, AnExceptionCoversItsOneIncludeAndMustStillBeNeeded) {
    const FixtureTree tree({
        {"src/app/Edition.h", ""},
        {"src/app/AppManager.h", ""},
        {"src/ui/Cell.cpp", "#include \"app/Edition.h\"\n"
                            "#include \"app/AppManager.h\"\n"},
    });
    const std::vector<floors::Exception> exceptions = {
        {"src/ui/Cell.cpp", "app/Edition.h", "a reason"},
        {"src/ui/Gone.cpp", "app/AppManager.h", "a file that is gone"},
    };
    const floors::Findings findings = floors::check(tree.root(), exceptions);
    ASSERT_EQ(findings.breaches.size(), 1u);
    EXPECT_EQ(findings.breaches.front().where(), QStringLiteral("src/ui/Cell.cpp:2"));
    ASSERT_EQ(findings.unusedExceptions.size(), 1u);
    EXPECT_STREQ(findings.unusedExceptions.front().file, "src/ui/Gone.cpp");
}

} // namespace floorstest
