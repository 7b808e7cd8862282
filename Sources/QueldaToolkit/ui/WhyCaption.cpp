/*
 * Groups controls by the reason they do nothing and shows one line per reason, or hides itself
 * when there is none.
 */
#include "WhyCaption.h"

#include "Localization.h"
#include "Style.h"

#include <QStringList>

WhyCaption::WhyCaption(QWidget* parent)
    : TextLabel(parent)
{
    setFont(Style::font(Style::Text::caption));
    Style::setTextColor(this, Style::secondary(palette()));
    // Plain text shows markup characters literally and keeps the line breaks from text().
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    hide();
}

void WhyCaption::setItems(const QList<Item>& items)
{
    const QString t = text(items);
    setText(t);
    setVisible(!t.isEmpty());
}

QString WhyCaption::text(const QList<Item>& items)
{
    QStringList reasons;
    QList<QStringList> names;
    for (const Item& item : items) {
        if (item.why.isEmpty())
            continue;
        // Both lists grow together, so one index serves a reason and its names.
        qsizetype at = reasons.indexOf(item.why);
        if (at < 0) {
            at = reasons.size();
            reasons.append(item.why);
            names.append(QStringList());
        }
        if (!item.control.isEmpty() && !names[at].contains(item.control))
            names[at].append(item.control);
    }
    QStringList lines;
    // Items (A, x), (B, y), (C, x) give a line for A and C with x, then B with y.
    for (qsizetype i = 0; i < reasons.size(); ++i)
        lines.append(names[i].isEmpty() ? reasons[i] : L("{0}：{1}", names[i].join(L("、")), reasons[i]));
    return lines.join(u'\n');
}
