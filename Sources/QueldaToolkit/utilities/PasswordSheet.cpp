#include "PasswordSheet.h"

#include "Localization.h"
#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordSheet::PasswordSheet(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(L("输入解压密码"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(Style::label(L("输入解压密码"), Style::Text::headline, this));

    m_field = new QLineEdit(text, this);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(L("密码"));
    m_field->setFixedWidth(280);
    column->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L("取消"), this);
    cancel->setAutoDefault(false);
    m_submit = new QPushButton(L("解压"), this);
    m_submit->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_submit);
    column->addLayout(buttons);

    const auto enable = [this] { m_submit->setEnabled(!m_field->text().isEmpty()); };
    enable();
    connect(m_field, &QLineEdit::textChanged, this, enable);
    connect(m_field, &QLineEdit::returnPressed, this, &PasswordSheet::submit);
    connect(m_submit, &QPushButton::clicked, this, &PasswordSheet::submit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString PasswordSheet::text() const
{
    return m_field->text();
}

void PasswordSheet::submit()
{
    // Return reaches both the field and the default button; one submission only.
    if (m_done)
        return;
    m_done = true;
    emit submitted(m_field->text());
    accept();
}
