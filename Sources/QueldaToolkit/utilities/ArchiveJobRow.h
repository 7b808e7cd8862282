#pragma once

#include "Extractor.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// One job of the archive queue: its icon, its title, a status line that follows
// the job, and the actions its status allows.
class ArchiveJobRow : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveJobRow(const Extractor::Job& job, QWidget* parent = nullptr);

    const Extractor::Job& job() const { return m_job; }
    void setJob(const Extractor::Job& job);

    // The whole title, as the row shows it when there is room.
    QString title() const;
    // The status text, empty while a progress indicator stands in its place.
    QString statusText() const;
    // The progress shown, 0 to 1; absent while there is no bar (or it is indeterminate).
    std::optional<double> progress() const;
    bool busy() const;

signals:
    void askPassword(const QUuid& id);
    void retry(const QUuid& id, const std::optional<QString>& password);
    void reveal(const QString& path);
    void remove(const QUuid& id);

private:
    void refresh();

    Extractor::Job m_job;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_status;
    QProgressBar* m_bar;
    QProgressBar* m_spinner;
    QPushButton* m_password;
    QPushButton* m_retry;
    QPushButton* m_reveal;
    QToolButton* m_remove;
};
