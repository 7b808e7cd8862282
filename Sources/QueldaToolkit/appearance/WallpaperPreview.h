#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class WallpaperManager;

// The current desktop picture, cropped to fill a rounded frame, decoded at the
// frame's size on a worker. Pictures and image files dropped on it go to the
// manager.
class WallpaperPreview : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperPreview(WallpaperManager& manager, QWidget* parent = nullptr);

    // Decodes the picture again (after the manager reported a change).
    void reload();
    bool hasPicture() const { return !m_image.isNull(); }
    bool dropping() const { return m_dropping; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropping(bool dropping);

    WallpaperManager& m_manager;
    QImage m_image;
    int m_generation = 0;
    bool m_dropping = false;
};
