#pragma once

#include <QWidget>

class IPhoneManager;
class IPhoneView;
class QLabel;
class QVBoxLayout;
class SymbolLabel;

// The backups card's content: a row per backup this computer keeps (reveal it, or
// move it to the Trash after the page's confirmation), or why there is none.
class IPhoneBackupsCard : public QWidget {
    Q_OBJECT
public:
    explicit IPhoneBackupsCard(IPhoneView& page, QWidget* parent = nullptr);

    void refresh();

private:
    IPhoneView& m_page;
    IPhoneManager& m_manager;
    SymbolLabel* m_locked;
    QLabel* m_none;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QLabel* m_caption;
};
