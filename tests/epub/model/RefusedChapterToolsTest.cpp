#include "tests/download/ZipFixture.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace refusedchaptertoolstest {

namespace {

struct ToolRun {
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Each run makes a scratch home of its own: the tools record every book they open under
    // one book id.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZOZURU_HOME"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput())};
}

} // namespace

// A book with a chapter over the conversion ceiling shows that chapter's error page: the page
// tools and the pagination benchmarks then fail, naming the chapter and its size, instead of
// reporting the error page as the book. Under the ceiling the same runs succeed. The ceilings
// here are small; the default one is 1 GiB.
TEST(RefusedChapterTools, ExitNonZeroNamingTheRefusedChapter) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString book = scratch.path() + QStringLiteral("/book.epub");
    const QString body =
        QStringLiteral("<p>A paragraph of the only chapter of the book.</p>").repeated(200);
    ASSERT_TRUE(ziptest::writeZip(book, ziptest::epubBookEntries("Refused", {body}, false)));
    const QString png = scratch.path() + QStringLiteral("/page.png");
    const QString under = QString::number(1024 * 1024);
    const QString over = QStringLiteral("1000");

    struct Case {
        const char* label;
        QString program;
        QStringList arguments;
    };
    std::vector<Case> cases = {
        {"render-page",
         QStringLiteral(ZOZURU_RENDER_PAGE),
         {QStringLiteral("--out"), png, book, QStringLiteral("--ceiling")}},
    };
#if defined(ZOZURU_BENCH_PAGINATE)
    cases.push_back(
        {"bench_paginate",
         QStringLiteral(ZOZURU_BENCH_PAGINATE),
         {QStringLiteral("--jobs"), QStringLiteral("1"), book, QStringLiteral("--ceiling")}});
    cases.push_back(
        {"bench_large_chapter",
         QStringLiteral(ZOZURU_BENCH_LARGE_CHAPTER),
         {QStringLiteral("--bytes"), QStringLiteral("20000"), QStringLiteral("--paragraphs"),
          QStringLiteral("20"), QStringLiteral("--ceiling")}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun shown = runTool(c.program, c.arguments + QStringList{under});
        EXPECT_EQ(shown.exitCode, 0) << shown.errors.toStdString();
        EXPECT_FALSE(shown.errors.contains(QStringLiteral("refused")));

        const ToolRun refused = runTool(c.program, c.arguments + QStringList{over});
        EXPECT_EQ(refused.exitCode, 3);
        EXPECT_TRUE(refused.errors.contains(QStringLiteral("refused: chapter 0 (")) &&
                    refused.errors.contains(QStringLiteral("is too large to show")) &&
                    refused.errors.contains(QStringLiteral("over the ceiling of 1000 bytes")))
            << refused.errors.toStdString();
    }
}

} // namespace refusedchaptertoolstest
