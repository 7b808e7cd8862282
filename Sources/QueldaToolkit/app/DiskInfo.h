#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class ProgressLine;
class QTimer;

// The free-space figure at the foot of the sidebar column: the home folder's
// volume, read when shown and every 10 seconds, with a button that opens the Trash.
class DiskInfo : public QWidget {
    Q_OBJECT
public:
    struct Capacity {
        qint64 free = 0;
        qint64 total = 1;
    };
    // Reads the home volume; a failed read gives 0 free of 1 byte.
    using Reader = std::function<Capacity()>;
    static Capacity readHomeVolume();

    explicit DiskInfo(Reader reader = readHomeVolume, QWidget* parent = nullptr);

    qint64 free() const { return m_free; }
    qint64 total() const { return m_total; }
    QString figureText() const;
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Reader m_reader;
    qint64 m_free = 0;
    qint64 m_total = 1;
    ProgressLine* m_bar;
    QLabel* m_figure;
    QTimer* m_timer;
};
