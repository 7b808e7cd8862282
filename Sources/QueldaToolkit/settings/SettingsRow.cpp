#include "SettingsRow.h"

#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace SettingsRow {

QWidget* control(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(Style::label(label, Style::Text::body, row), 0, Qt::AlignLeft | Qt::AlignVCenter);
    control->setParent(row);
    // A value text takes the rest of the row, so a long one wraps over the width
    // left of it instead of in a narrow column; a control keeps its own size.
    if (qobject_cast<QLabel*>(control)) {
        layout->addWidget(control, 1);
    } else {
        layout->addStretch(1);
        layout->addWidget(control);
    }
    return row;
}

QWidget* value(const QString& label, const QString& value, QWidget* parent)
{
    auto* text = Style::label(value, Style::Text::body, nullptr, true);
    text->setObjectName(QStringLiteral("value"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return control(label, text, parent);
}

} // namespace SettingsRow
