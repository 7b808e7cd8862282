#pragma once

#include "DisplayControl.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class KeepAwake;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SerialQueue;
class Switch;
class WhyCaption;
class WindowSnap;

// The utilities page: keep-awake, the quick toggles with the button that turns the
// displays off, brightness and volume per display, and the window-snapping switch
// with its key table. Each time it appears it reads the toggles and the displays
// again; the tools behind the toggles run one after another on a worker.
class UtilitiesView : public QWidget {
    Q_OBJECT
public:
    // The page over the shared models.
    UtilitiesView();
    UtilitiesView(KeepAwake& awake, DisplayControl& displays, WindowSnap& snap, SerialQueue& tools,
                  QWidget* parent = nullptr);

    // The queue the page's tools run on, shared by every instance of the page.
    static SerialQueue& sharedTools();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct DisplayRow {
        quint32 id = 0;
        QSlider* brightness = nullptr;
        QString unavailable;
    };

    QWidget* buildKeepAwake();
    QWidget* buildToggles();
    QWidget* buildDisplays();
    QWidget* buildSnapping();
    void syncKeepAwake();
    void syncSnapSwitch();
    void syncDisplays();
    QWidget* displayBlock(const DisplayControl::Display& display);
    void readToggles();
    void writeToggle(int index, bool on);

    KeepAwake& m_awake;
    DisplayControl& m_displays;
    WindowSnap& m_snap;
    SerialQueue& m_tools;

    QWidget* m_idleRow = nullptr;
    QWidget* m_activeRow = nullptr;
    QLabel* m_activeText = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_firstChoice = nullptr; // "30 分钟"
    QList<QPushButton*> m_choices;
    QLabel* m_awakeUnavailable = nullptr;
    QCheckBox* m_keepDisplay = nullptr;
    QLabel* m_keepDisplayText = nullptr;

    QLabel* m_sleepFailure = nullptr;
    QList<Switch*> m_toggles;      // in the order of QuickToggles::all()
    WhyCaption* m_togglesWhy = nullptr;
    QHash<QString, bool> m_states; // shown state by toggle id
    QHash<QString, int> m_pendingWrites;

    QVBoxLayout* m_displayBlocks = nullptr;
    QLabel* m_noDisplays = nullptr;
    QList<DisplayRow> m_displayRows;

    Switch* m_snapSwitch = nullptr;
    // Draw the symbols again in the colours of the current palette; those of the
    // display blocks go with the blocks.
    std::vector<std::function<void()>> m_tints;
    std::vector<std::function<void()>> m_displayTints;
};
