#pragma once
// The layout metrics every screen shares, per device idiom (phone and tablet), the device type
// of the screen mode, the document and font extensions the app handles, and the theme main
// colour of the edition, with the one switch between the personal and enterprise editions.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>

// Posted (no object) on the main queue after reverseIsTeamVersion; observers repaint with
// themeMainColor().
inline constexpr char QEBAppThemeColorChangedNotification[] =
    "_QEBAppThemeColorChangedNotification__";
// Posted after a login completes.
inline constexpr char QVMsgUserLoginSuccess[] = "QVMsgUserLoginSuccess";

class QEBConstants {
public:
    // Sizes in points, phone / tablet.
    static double bookWidthInList();            // 60 / 90
    static double bookHeightInList();           // 80 / 120
    static double bookWidthInShelf();           // 80 / 102; 102 on a 750 x 1334 screen
    static double bookHeightInShelf();          // 108 / 136; 136 on a 750 x 1334 screen
    static double cellMarginBookList();         // 16
    static double cellMargin();                 // 12 / 20
    static double cellHorizontalMargin();       // 10 / 20
    static double singleCellHorizontalMargin(); // 16 / 24
    static double singleCellRHMargin();         // 16 / 24
    static double cellInterval();               // 6 / 8
    static double avatarWidthInList();          // 36 / 45
    static double avatarFontSize();             // 14 / 16
    static double avatarWidthInSingleTweet();   // 36 / 45
    static double avavarLeftMarginInTweet();    // cellMargin
    static double avavarRightMarginInTweet();   // cellMargin
    static double contentLeftMarginInTweet();   // left margin + avatar + right margin
    static double contentRightMarginInTweet();  // singleCellHorizontalMargin
    static double bottomToolbarHeightInTweet(); // 44
    static double timelineMinFontSize();        // 12
    static double labelFontSize();              // 12 / 14
    static double labelFontLineHeight();        // 16 / 18
    static double timelineFontSize();           // 16 / 18
    static double timelineFontLineHeight();     // 24 / 28
    // The application frame's width on a phone; 512 on a tablet, 680 for device type 6.
    static double slidePageWidth();
    static unsigned numOfLineInTimeline(); // 4
    static unsigned pageCount();           // 21 / 30

    // The device type of the screen mode, worked out on the first call and kept.
    static qint32 deviceType();
    // Lets the next deviceType() work the type out again (test cases change the device).
    static void forgetDeviceType();
    // The device type of a screen mode in pixels: 6 large tablet, 4 tablet, 5 3.5-inch phone,
    // 1 4-inch phone, 2 4.7-inch phone, 3 5.5-inch phone, 7 anything else.
    static qint32 deviceTypeForScreenMode(QSize pixels);

    // "epub" or "pdf", in any letter case.
    static bool canHandletDocument(const QString& extension);
    // "ttf" or "otf", in any letter case.
    static bool canHandleFont(const QString& extension);

    // RGB 0, 153, 255 while the enterprise edition is on, else RGB 217, 65, 78. Asked anew on
    // every call.
    static QColor themeMainColor();
    // Switches the edition through the installed app state (the app manager's), then posts
    // QEBAppThemeColorChangedNotification on a later turn of the main queue.
    static void reverseIsTeamVersion();

private:
    static double byIdiom(double phone, double tablet);
    static bool isStandardPhoneScreen();
};
