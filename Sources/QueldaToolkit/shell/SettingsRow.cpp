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
    layout->addWidget(Style::label(label, Style::Text::body, row));
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control);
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
