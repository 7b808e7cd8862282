#pragma once

#include "BingImage.h"

#include <QWidget>

#include <functional>
#include <optional>

class Card;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SegmentedPicker;
class Switch;
class TileGrid;
class WallpaperManager;
class WallpaperPreview;

// The appearance page: where chosen pictures go, the current picture with drops,
// choosing a picture or a rotation folder, the daily online image, the system look
// and the Dock. The wallpaper settings follow the application's settings live; the
// look and Dock controls show the system's values as they were when the page was
// built.
class AppearanceView : public QWidget {
    Q_OBJECT
public:
    // What the file panels answer: a picture (folder = false) or a folder; nothing
    // when the user cancelled. Replaceable in tests.
    using Chooser = std::function<std::optional<QString>(QWidget* parent, bool folder)>;

    explicit AppearanceView(WallpaperManager& manager, QWidget* parent = nullptr);
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* wallpaperCard();
    QWidget* bingCard();
    QWidget* lookCard();
    QWidget* dockCard();
    void pickImage();
    void pickFolder();
    void resetDock();
    // Sets the Dock's controls from what its keys read now, writing nothing.
    void showDock();
    void refreshSettings();
    void refreshModel();
    void rebuildBing();
    void writeSetting(const char* key, const QVariant& value);

    WallpaperManager& m_w;
    Chooser m_chooser;

    WallpaperPreview* m_preview = nullptr;
    SegmentedPicker* m_target = nullptr;
    QLabel* m_targetFallback = nullptr;
    QPushButton* m_reveal = nullptr;
    Switch* m_rotate = nullptr;
    QPushButton* m_folder = nullptr;
    QComboBox* m_minutes = nullptr;
    QPushButton* m_restore = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_messageText = nullptr;

    Switch* m_bingDaily = nullptr;
    QWidget* m_bingLoading = nullptr;
    TileGrid* m_bingGrid = nullptr;
    QPushButton* m_bingRetry = nullptr;
    QVBoxLayout* m_bingBox = nullptr;
    QList<QAbstractButton*> m_bingCells;
    QList<BingImage> m_bingShown;

    QList<QAbstractButton*> m_swatches;
    std::optional<int> m_accent;

    QSlider* m_dockSize = nullptr;
    Switch* m_magnify = nullptr;
    QSlider* m_largeSize = nullptr;
    SegmentedPicker* m_position = nullptr;
    SegmentedPicker* m_effect = nullptr;
    Switch* m_autohide = nullptr;
    Switch* m_instant = nullptr;
    Switch* m_recents = nullptr;
    // Why the instant pop-up and the magnified size do nothing here (empty: they act).
    QString m_instantWhy;
    QString m_largeSizeWhy;
};
