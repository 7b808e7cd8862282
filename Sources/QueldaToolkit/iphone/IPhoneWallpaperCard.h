#pragma once

#include "DesktopWallpapers.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QFileDialog;

// The wallpaper card's content: what AirDrop is for here, and three ways to pick
// the picture to send: files chosen by the user, the desktop picture, or today's
// daily picture.
class IPhoneWallpaperCard : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<void(const QStringList& paths)>;

    // `unavailable` says why nothing can be sent from this machine; when it is not
    // empty the three ways are shown disabled, with it as the reason.
    IPhoneWallpaperCard(DesktopWallpapers source, Send send, const QString& unavailable = {},
                        QWidget* parent = nullptr);

    // The open panel of "选择图片…" while it is shown.
    QFileDialog* picker() const { return m_picker; }

private:
    void pick();

    DesktopWallpapers m_source;
    Send m_send;
    QFileDialog* m_picker = nullptr;
};
