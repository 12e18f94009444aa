#pragma once
// Finds where a chapter's markup can be cut into pieces that convert on their own: before a
// start tag that is a child of the body or of plain section and division containers, right
// after the end of an earlier sibling, with only blank text between. Each piece is converted
// from a document of its own: the chapter's head and body start tag, the start tags of the
// containers open at the cut, then the piece.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>

struct KXHTMLChapterSplit {
    // The tag names of the markers the pieces carry: where a piece's own text starts (after a
    // paragraph whose newline is written, or else one whose newline is still to come), where it
    // ends, and before a container that followed a sibling block.
    static const QByteArray kStartMarker;
    static const QByteArray kPendingStartMarker;
    static const QByteArray kEndMarker;
    static const QByteArray kGapMarker;

    struct Cut {
        qsizetype offset = 0;
        // The documents of the piece that starts at the cut: everything it needs before its
        // own markup.
        QByteArray prologue;
    };
    QList<Cut> cuts;

    // The cuts of `html` into at most `pieces` pieces of at least `minPieceSize` bytes each;
    // nothing when the markup gives no cut or reads in a way the scan does not follow.
    static std::optional<KXHTMLChapterSplit> find(const QByteArray& html, int pieces,
                                                  qsizetype minPieceSize);

    // The markup of piece `index` (0 to cuts.size()).
    QByteArray piece(const QByteArray& html, qsizetype index) const;
};
