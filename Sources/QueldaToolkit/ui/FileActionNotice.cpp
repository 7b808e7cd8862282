#include "FileActionNotice.h"

#include "FileActions.h"
#include "Localization.h"
#include "OutsideText.h"
#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

FileActionNotice::FileActionNotice(QWidget* parent)
    : TintedBox(Style::tint(Style::Tint::orange), 0.14, 8, parent)
{
    setObjectName(QStringLiteral("fileActionNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16,
                                    Style::tint(Style::Tint::orange), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_text = Style::label(QString(), Style::Text::callout, this);
    m_text->setWordWrap(true);
    // A read-only line rather than a label: a long path has no place to wrap, and
    // this way it scrolls within the band and is selected and copied as a whole.
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    m_path->setFrame(false);
    m_path->setFont(Style::monospaced(Style::Text::caption));
    m_path->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pathPalette = m_path->palette();
    pathPalette.setColor(QPalette::Base, Qt::transparent);
    pathPalette.setColor(QPalette::Text, Style::secondary(palette()));
    m_path->setPalette(pathPalette);
    texts->addWidget(m_text);
    texts->addWidget(m_path);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(Symbols::tinted(QStringLiteral("xmark"), Style::secondary(palette())));
    close->setToolTip(L("关闭这条提示"));
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    connect(&FileActions::reports(), &FileActions::Reports::failed, this, &FileActionNotice::report);
    hide();
}

QString FileActionNotice::text() const
{
    return m_text->text();
}

QString FileActionNotice::path() const
{
    return m_path->text();
}

void FileActionNotice::report(const QString& what, const QString& path, const QString& reason)
{
    m_text->setText(L("{0}：{1}", what, reason));
    // The whole path, as it is on disk, so it can be copied; only what would break
    // the line or reorder it is made visible.
    m_path->setText(OutsideText::oneLine(path));
    m_path->setCursorPosition(0);
    show();
}
