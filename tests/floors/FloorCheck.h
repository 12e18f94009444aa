#pragma once
// Reads the includes of the tree's src/ and platform/ and finds those against its floors:
// platform/ includes nothing of src/, and the base folders of src/ include nothing of the
// feature folders (ARCHITECTURE.md, "The tree").

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace floors {

// The folders of src/ that the features build on, and the features themselves.
const QStringList& baseFolders();
const QStringList& featureFolders();

// An include the floors allow although it crosses them: the including file (from the root of
// the tree), the include as written between its quotes or brackets, and why it stays.
struct Exception {
    const char* file;
    const char* include;
    const char* reason;
};

// One include against the floors: where it stands and what it reaches.
struct Breach {
    QString file; // from the root of the tree
    int line = 0; // 1-based
    QString include;
    QString why;

    QString where() const { return file + u':' + QString::number(line); }
};

struct Findings {
    std::vector<Breach> breaches;
    // Exceptions that match no include of the tree any more.
    std::vector<Exception> unusedExceptions;
};

// Every .h and .cpp under `root`/src and `root`/platform. An include is looked for as the
// compiler does: beside the including file, then under the root, then under root/src; one
// found in none of them is a system or library header and is not checked.
Findings check(const QString& root, const std::vector<Exception>& exceptions);

// The folders directly under `root`/src.
QStringList srcFolders(const QString& root);

} // namespace floors
