#pragma once
// The attribute keys the typesetter reads from an attributed string.

#include <QtCore/QString>

namespace platform::TextAttributeName {

// A Font.
inline const QString font = QStringLiteral("kCTFontAttributeName");
// A ParagraphStyle.
inline const QString paragraphStyle = QStringLiteral("kCTParagraphStyleAttributeName");
// A number: extra advance in points after each character (negative tightens).
inline const QString kern = QStringLiteral("kCTKernAttributeName");
// A QColor.
inline const QString foregroundColor = QStringLiteral("kCTForegroundColorAttributeName");
// A number: 1 superscript, -1 subscript (drawing offsets are the caller's).
inline const QString superscript = QStringLiteral("kCTSuperscriptAttributeName");
// A RunDelegate: the run is sized by it and draws nothing.
inline const QString runDelegate = QStringLiteral("kCTRunDelegateAttributeName");
// A TextAttachment (the object a run delegate usually stands for).
inline const QString attachment = QStringLiteral("NSAttachmentAttributeName");

} // namespace platform::TextAttributeName
