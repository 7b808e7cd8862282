#pragma once

#include <QString>
#include <QStringView>

// Text that comes from outside (names from phones and cameras, labels in files
// other programs wrote, file names) and is shown on one line. Such text may hold line breaks,
// terminal escapes or bidirectional overrides that would make it look like
// something else: a second row, or "com.apple.x" spelled backwards behind U+202E.
namespace OutsideText {

// The text with every control character (C0, DEL, C1), line and paragraph
// separator, bidirectional formatting character and invisible character (default
// ignorable or format: U+200B, U+2060, U+00AD, tags) written as a visible escape:
// "\n", "\r", "\t", "\x1B", "\u202E", "\U000E0041", and every byte of a file name
// that is not UTF-8 (PathBytes) as "\xE9". Everything else is kept, and so are the
// joiners, selectors and tags inside an emoji sequence and the joiners inside a
// word of a script that needs them (Arabic, the Indic scripts).
QString oneLine(QStringView text);

// The characters in the order a reader sees them on a left-to-right line, once
// the bidirectional algorithm has placed them, with the formatting and every
// other invisible character gone. A check of what a text looks like ("does it start with com.apple.")
// runs on this form.
QString displayOrder(QStringView text);

// True when the text holds a control character (C0, DEL or C1): such a name is no
// name for a file saved here.
bool hasControl(QStringView text);

// The one-line form as a tool tip: tool tips take markup, so the text is escaped
// and shown as it stands ("<b>" stays "<b>").
QString toolTip(QStringView text);

} // namespace OutsideText
