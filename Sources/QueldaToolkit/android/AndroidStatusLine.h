#pragma once

#include <QWidget>

class AndroidManager;
class QLabel;
class SymbolLabel;

// The manager's status under the phone overview: the operation in flight with a
// progress indicator, else the outcome of the last one, else nothing at all.
class AndroidStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit AndroidStatusLine(AndroidManager& manager, QWidget* parent = nullptr);

    void refresh();

private:
    AndroidManager& m_manager;
    QWidget* m_busyRow;
    QLabel* m_busyText;
    SymbolLabel* m_message;
};
