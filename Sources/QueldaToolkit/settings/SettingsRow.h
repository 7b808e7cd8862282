#pragma once

#include <QString>

class QWidget;

// Rows of the settings form: a label at the left and, at the right, a value text
// or a control.
namespace SettingsRow {

// A labelled value; the value label is named "value" for lookups.
QWidget* value(const QString& label, const QString& value, QWidget* parent = nullptr);
// A labelled control; the row takes ownership of it.
QWidget* control(const QString& label, QWidget* control, QWidget* parent = nullptr);

} // namespace SettingsRow
