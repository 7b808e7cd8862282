#pragma once

#include <QString>

#include <functional>

class QFont;
class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

// The pieces the review list and the photo-library review share, so both pages
// look alike: the thin dividers, plain-text labels, the prominent scan button and
// the red destructive button.
namespace ReviewParts {

// Progress texts are cut to this width.
constexpr int progressWidth = 520;
// The narrowest the detail of a confirmation is laid out.
constexpr int confirmationTextWidth = 380;

// A label that shows its text as it is, never as markup.
QLabel* plainLabel(QWidget* parent, const QFont& font);
// The prominent button with the magnifying glass; the caller sets its text.
QPushButton* scanButton(QWidget* parent);
// The destructive button with the trash symbol.
QPushButton* destructiveButton(const QString& title, QWidget* parent);
// A page of a spinning indicator over a progress text (in the secondary colour),
// centred; the label is handed back through `text`.
QWidget* progressPage(QWidget* parent, int spacing, const QFont& font, QLabel*& text);
// The question before a destructive step: the title as headline, the detail as
// plain text, the destructive button and "取消" (the default). `confirmed` runs
// when the destructive button is pressed; the box deletes itself when closed and is
// opened by the caller.
QMessageBox* confirmation(QWidget* parent, const QString& objectName, const QString& title, const QString& detail,
                          const QString& action, std::function<void()> confirmed);
// Outside texts (names, paths, reasons) shown in a dialog's detail: escaped, so
// nothing in them is taken for markup.
QString plainDetail(const QString& text);

} // namespace ReviewParts
