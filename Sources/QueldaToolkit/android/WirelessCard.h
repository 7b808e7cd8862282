#pragma once

#include "Card.h"
#include "WirelessPhone.h"

#include <vector>

class AndroidManager;
class AndroidView;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The wireless card of the Android page: the search for phones offering wireless
// debugging, one row per phone found with the action that fits it, a hint when
// there are none, and a fold-out form for addresses typed by hand. What the user
// types is the page's view state, so it lasts as long as the page.
class WirelessCard : public Card {
    Q_OBJECT
public:
    // The rows shown at most; the rest of the phones found are only counted.
    static constexpr qsizetype maxRows = 20;

    WirelessCard(AndroidManager& manager, AndroidView& page, QWidget* parent = nullptr);

    void refresh();
    // Pairs a listed phone with the code typed in its row, then empties the row's field.
    void pairDiscovered(const WirelessPhone& phone);

private:
    class Row;
    QWidget* buildManualForm();
    void refreshRows();

    AndroidManager& m_manager;
    AndroidView& m_page;

    QWidget* m_searchIndicator;
    QPushButton* m_search;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    std::vector<Row*> m_rowWidgets;
    QLabel* m_emptyHint;
    QLabel* m_more;
    QWidget* m_tooOld;
    QPushButton* m_downloadNewer;
    QToolButton* m_manualToggle;
    QWidget* m_manual;
    QPushButton* m_pair;
    QPushButton* m_connect;
    QLabel* m_message;
};
