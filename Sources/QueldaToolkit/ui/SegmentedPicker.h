#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QButtonGroup;

// A labelled row of mutually exclusive options, each standing for one value: the
// sort, age and size choices in the page headers. Its colours follow the palette.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QString, qint64>;

    SegmentedPicker(const QString& label, const QList<Option>& options, int width, QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    // Checks the option of the value (none when no option has it); emits nothing.
    void setValue(qint64 value);
    // Chooses the option at the index as a click would.
    void choose(int index);
    // Disables one option with a tooltip saying why (an empty text enables it).
    void setOptionDisabled(qint64 value, const QString& why);

signals:
    // The user chose another option.
    void chosen(qint64 value);

private:
    QList<Option> m_options;
    QButtonGroup* m_group;
    qint64 m_value = 0;
};
