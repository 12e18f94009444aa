#pragma once
// The app's private storage root ("Library/Application Support/Root", kept out of backups)
// with its book and font folders, and files in it seeded from the app package on first use.

#include <QtCore/QString>

class QVFileManager {
public:
    static constexpr char kBooksFolder[] = "Books";
    static constexpr char kFontsFolder[] = "fonts";
    static constexpr char kFontTempFolder[] = "fonttemp";
    // The extended attribute that keeps a folder out of backups (user namespace on Linux).
    static constexpr char kBackupExclusionAttribute[] = "user.com.apple.MobileBackup";

    // Creates the root when it is missing (marking its parent folder as excluded from backups)
    // and then each missing sub-folder. Errors other than for the root are ignored.
    static void createLocalStorageDirectory();
    // The path of "name.extension" in the root; a missing file is first copied from the
    // package (a failed copy is ignored). Empty for a name that would leave the root.
    static QString filePathWithName(const QString& name, const QString& extension);
    // The package's "name.extension"; empty when the package has none.
    static QString bundleFilePathName(const QString& name, const QString& extension);
};
