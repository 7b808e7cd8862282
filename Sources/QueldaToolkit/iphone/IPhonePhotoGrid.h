#pragma once

#include "IPhonePhoto.h"

#include <QListView>
#include <QWidget>

class IPhoneManager;
class IPhonePhotoModel;
class IPhoneView;
class QCheckBox;
class QLabel;
class QPushButton;

// The tiles of the photo grid as one list in icon mode: as many columns of 96-point
// tiles as fit, as tall as its rows (the page scrolls, not the list). Only tiles in
// view are drawn, and a tile asks for its thumbnail when it is first drawn.
class PhotoTileView : public QListView {
    Q_OBJECT
public:
    static constexpr int tile = 96;
    static constexpr int gap = 6;

    explicit PhotoTileView(IPhoneManager& manager, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The photos card's content: the tool row (filter, select, import, delete), then
// the loading row, an empty text or the tiles, then where imports go.
class IPhonePhotoGrid : public QWidget {
    Q_OBJECT
public:
    explicit IPhonePhotoGrid(IPhoneView& page, QWidget* parent = nullptr);

    // The photos the grid offers: all of them, or those not imported yet.
    QList<IPhonePhoto> shown() const;
    IPhonePhotoModel* model() const { return m_model; }

    void refresh();

private:
    void toggleAll();
    // The ticked photos, in the device's order, for an operation; then no tick is left.
    QList<IPhonePhoto> takeSelected();

    IPhoneView& m_page;
    IPhoneManager& m_manager;
    QList<IPhonePhoto> m_shown;

    QCheckBox* m_onlyNew;
    QPushButton* m_selectAll;
    QPushButton* m_importSelected;
    QPushButton* m_importAll;
    QPushButton* m_delete;
    QWidget* m_loadingRow;
    QLabel* m_empty;
    PhotoTileView* m_tiles;
    IPhonePhotoModel* m_model;
    QLabel* m_more;
    QLabel* m_footnote;
};
