#include "ReviewParts.h"

#include "Symbols.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

namespace ReviewParts {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    return line;
}

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QPushButton* scanButton(QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(QStringLiteral("magnifyingglass")), QString(), parent);
    button->setObjectName(QStringLiteral("scanButton"));
    button->setDefault(true);
    button->setMinimumHeight(32);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
        " border-radius: 6px; padding: 6px 16px; font-weight: 600; }"
        "QPushButton:disabled { background: rgba(128,128,128,90); }"));
    return button;
}

QPushButton* destructiveButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(QStringLiteral("trash")), title, parent);
    button->setObjectName(QStringLiteral("actionButton"));
    button->setMinimumHeight(32);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #e0342b; font-weight: 600; padding: 6px 14px; }"
        "QPushButton:disabled { color: rgba(128,128,128,160); }"));
    return button;
}

QString plainDetail(const QString& text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace ReviewParts
