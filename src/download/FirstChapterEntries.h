#pragma once
// The entries of an EPUB archive that the first page of its first chapter needs: the container,
// the package document, the style sheets, faces and navigation documents the package lists,
// its documents (small beside the pictures, and read whole to tell its alternate style sheets
// apart), the first spine item and the files that item names (its pictures). Unpacked before
// the rest, they let the reader open the book while the rest (the other pictures, sounds and
// files) unpacks.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace FirstChapterEntries {

// The names of those entries as the archive writes them ("OEBPS/chapter1.xhtml"), read from
// the archive at `zip` (a minizip unzFile); none when it has no container or package document
// naming a spine item.
std::optional<QSet<QString>> of(void* zip);

} // namespace FirstChapterEntries
