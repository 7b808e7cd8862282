#pragma once

#include "DesktopWallpapers.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class AndroidManager;
class QAbstractButton;
class QLabel;
class QSlider;
class SegmentedPicker;

// The theme and wallpaper tab of the Android page: three ways to send a picture to
// the phone as its wallpaper, and the phone's night mode, accent colour, font size,
// display size and animation speed. Every control shows the look the phone last
// reported and every choice goes straight to the manager, which reads the look
// again; a control never keeps a choice the phone has not confirmed.
class AndroidLookView : public QWidget {
    Q_OBJECT
public:
    AndroidLookView(AndroidManager& manager, DesktopWallpapers wallpapers, QWidget* parent = nullptr);

    struct Accent {
        std::optional<QString> palette; // six upper-case hex digits; none follows the wallpaper
        QString label;
        QColor swatch;
    };
    static const QList<Accent>& accents();

    // The display-size choices as tenths of the physical density: small, the
    // phone's own, large, larger.
    static constexpr int densityTenths[] = {9, 10, 11, 12};
    // The choice nearest to the density in effect; the smaller on a tie.
    static int densityIndex(int density, int physicalDensity);
    // The density a choice sends, its fraction dropped; none for the phone's own.
    static std::optional<int> densityFor(int index, int physicalDensity);

    // The font size the slider shows.
    double font() const { return m_font; }

    // Asks for a picture to send.
    void pickImage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWallpaperCard();
    QWidget* buildThemeCard();
    QWidget* row(const QString& label, QWidget* content, QWidget* parent);
    void lookChanged();
    void showFont(double font);
    void refresh();

    AndroidManager& m_manager;
    DesktopWallpapers m_wallpapers;
    double m_font = 1.0;
    // The font scale of the look last seen: the slider follows only its changes.
    std::optional<double> m_seenFontScale;

    QWidget* m_wallpaperButtons;
    QWidget* m_loading;
    QWidget* m_controls;
    SegmentedPicker* m_night;
    QWidget* m_accentRow;
    QLabel* m_accentNote;
    QList<QAbstractButton*> m_swatches;
    QSlider* m_fontSlider;
    QLabel* m_fontValue;
    QWidget* m_densityRow;
    SegmentedPicker* m_density;
    SegmentedPicker* m_animation;
};
