#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QMimeData;

// A dashed target that takes files dragged onto it, with a button that picks them
// instead. Texts come in already localised.
class DropZone : public QWidget {
    Q_OBJECT
public:
    using Drop = std::function<void(const QStringList& paths)>;
    // Runs a file picker; an empty list means cancelled.
    using Pick = std::function<QStringList()>;

    DropZone(const QString& title, const QString& icon, const QString& hint, const QString& button, Drop drop,
             Pick pick, QWidget* parent = nullptr);

    // True while a drag that carries files hovers over the zone.
    bool targeted() const { return m_targeted; }

    // The local files a drag carries, in the order given.
    static QStringList filePaths(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTargeted(bool targeted);
    void updateIcon();

    QString m_icon;
    Drop m_drop;
    Pick m_pick;
    QLabel* m_iconLabel;
    bool m_targeted = false;
};
