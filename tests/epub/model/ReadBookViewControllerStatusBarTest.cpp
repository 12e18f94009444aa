// The status bar style of the reading screen: it lies over the reader's top bar in the theme's
// colours on both idioms, so dark content on the light themes and light content on the night
// theme, kept when the bars' movement updates the status bar's appearance.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/ReadBookVCContainer.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace readbookviewcontrollerstatusbartest {

using Style = platform::Application::StatusBarStyle;

TEST(ReadBookViewControllerStatusBar, TheThemesStyleOutlivesTheBarsMoving) {
    const struct {
        const char* device;
        qint64 theme;
        Style style;
    } cases[] = {
        {"phone", 1, Style::Default},
        {"phone", ReaderManager::kNightTheme, Style::LightContent},
        {"tablet", 1, Style::Default},
        {"tablet", ReaderManager::kNightTheme, Style::LightContent},
    };
    for (const auto& c : cases) {
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
        ReaderManager::sharedManager().setReaderTheme(c.theme);
        platform::Window window;
        platform::ViewController root;
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        root.view()->setFrame(window.bounds());
        window.addSubview(root.view());
        auto book = std::make_shared<BookModel>();
        book->setBookID(73);
        const QFileInfo file(book->fileFullPath());
        paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()),
                                        {paginationtest::paragraphsHtml(20)});
        QPointer<ReadBookViewController> reader = new ReadBookViewController(book);
        root.presentViewController(new ReadBookVCContainer(reader, &root), false);
        reader->startToLoad();
        ASSERT_TRUE(testsupport::waitUntil([&] { return reader->hasFinishedSetup(); }));
        testsupport::processEvents();
        EXPECT_EQ(reader->preferredStatusBarStyle(), c.style) << c.device << " " << c.theme;

        // The bars come and go; each arrival updates the status bar's appearance.
        for (int tap = 0; tap < 2; ++tap) {
            reader->didPressedMiddle();
            testsupport::testClock().advance(1000);
            testsupport::processEvents();
            EXPECT_EQ(platform::Application::shared().statusBarStyle(), c.style)
                << c.device << " " << c.theme << " tap " << tap;
        }
        root.dismissViewControllerAnimated(false);
        testsupport::processEvents();
        window.setRootViewController(nullptr);
    }
}

} // namespace readbookviewcontrollerstatusbartest
