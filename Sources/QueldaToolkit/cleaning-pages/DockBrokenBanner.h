#pragma once

#include <QWidget>

class DockBannerModel;
class QLabel;

// The banner on the invalid-data page that lists Dock tiles whose application is
// gone and removes them on request: an orange row while removable tiles remain,
// else the green result of the last removal. Reads the Dock each time it comes on
// screen.
class DockBrokenBanner : public QWidget {
    Q_OBJECT
public:
    explicit DockBrokenBanner(QWidget* parent = nullptr);

    DockBannerModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    DockBannerModel* m_model;
    QWidget* m_row;
    QLabel* m_title;
    QLabel* m_labels;
    QLabel* m_external;
    QWidget* m_doneRow;
    QLabel* m_doneText;
};
