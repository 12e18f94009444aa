#pragma once
// Post HTML from the community server is shown in a page: this keeps only the markup a post
// needs (paragraphs, line breaks, bold, coloured font and links to site paths or web
// addresses) and turns everything else into its text, so that no script, frame, picture,
// handler attribute or other scheme in a post can act.

#include <QtCore/QString>

class HTMLSanitizer {
public:
    // Longer input is cut to this many UTF-16 units first, which bounds the work per post.
    static constexpr qsizetype kMaxInputLength = 256 * 1024;

    // `html` with p, br, b, font (its color only) and a (an href that is a relative path or an
    // http or https address) kept; other elements leave their text, script and style leave
    // nothing; text is written escaped.
    static QString sanitizedHTML(const QString& html);
    // Whether `href` may stay on a kept link.
    static bool isAllowedLinkTarget(const QString& href);
};
