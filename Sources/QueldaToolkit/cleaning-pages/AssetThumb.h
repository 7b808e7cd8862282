#pragma once

#include "PhotoLibrary.h"

#include <QPixmap>
#include <QWidget>

// The thumbnail of one photo of the library: a faint square until the picture
// arrives, then the picture filling the square; the picture is asked for (from
// the originals on this machine only) the first time the square is shown. A red
// inner border marks a photo chosen for deletion.
class AssetThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 110;
    // Pixels asked for: twice the side, for sharp pictures on dense screens.
    static constexpr int requestSide = 220;

    explicit AssetThumb(const PhotoLibrary::Asset& asset, QWidget* parent = nullptr);

    const PhotoLibrary::Asset& asset() const { return m_asset; }
    bool hasImage() const { return !m_image.isNull(); }
    void setMarked(bool marked);
    bool marked() const { return m_marked; }

    QSize sizeHint() const override { return {side, side}; }

signals:
    void imageArrived();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PhotoLibrary::Asset m_asset;
    QPixmap m_image;
    bool m_requested = false;
    bool m_marked = false;
};
