#pragma once

#include <QByteArray>
#include <QString>

namespace examora::pages {

// The two frames a question page is built in: the practice frame (practice window, outline, record browser,
// notes and feedback windows) and the exam frame (its selection scripts also keep the chosen letters).
enum class FrameVariant { Practice, Exam };

// "file:///" followed by the program folder as the system spells it (trailing separator kept, blanks and other
// characters as they are), except "%", "#", "?", "\"" and "&", which would cut or change the address and are
// percent-encoded as QUrl::fromLocalFile encodes them. A folder that already starts with "/" gets "file://" only,
// so the URL has three slashes, not four.
QString baseFolderUrl(const QString& programFolder);

// Document type, base element, html and head with the variant's scripts (and the practice frame's styles).
QString frameHead(FrameVariant variant, const QString& programFolder);
QString bodyOpening();
QString bodyClosing();

// The whole page: head + body opening + body + body closing, joined without separators.
QString pageText(FrameVariant variant, const QString& programFolder, const QString& body);

// Splits at CR LF, CR or LF and joins the lines with CR LF, with a CR LF after the last line.
QString normalizeLineEnds(const QString& text);

// The bytes handed to the engine: GB18030, which equals GBK for every GBK character and keeps the others.
QByteArray encodePage(const QString& text);
QString decodePage(const QByteArray& bytes);

// The page as the engine receives it: built, normalised and encoded.
QByteArray pageBytes(FrameVariant variant, const QString& programFolder, const QString& body);

// Mime type that makes the engine decode with GB18030 whatever the page's own charset label says.
inline constexpr const char* kPageMimeType = "text/html;charset=GB18030";

}  // namespace examora::pages
