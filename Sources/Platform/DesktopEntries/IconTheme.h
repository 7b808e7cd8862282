#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// Finds the file of a named icon as the freedesktop icon themes lay them out: in
// the theme, then in each theme it inherits, then in "hicolor", the folder whose
// size fits (an exact size, a scalable folder covering it, else the nearest size
// of the first theme that has the icon at all), then the loose pixmaps folders.
// Themes are searched in $XDG_DATA_HOME/icons, ~/.icons and the icons folder of
// every data folder the desktop entries come from. One finder lists each folder of
// its themes once, when first asked, so a run of lookups costs a few listings;
// a finder belongs to one thread at a time.
class IconTheme {
public:
    // `theme` is the desktop's theme name; an empty one means "default".
    explicit IconTheme(const QString& theme);
    ~IconTheme();
    IconTheme(const IconTheme&) = delete;
    IconTheme& operator=(const IconTheme&) = delete;

    // The file for an icon name (".png", ".svg" or ".xpm"; a name given with one of
    // these extensions is looked up without it) at `size` pixels; empty when no
    // theme has it.
    QString find(const QString& name, int size);

private:
    struct Theme;
    const Theme* theme(const QString& name);
    QString lookup(const Theme& theme, const QString& name, int size);

    QStringList m_bases;
    QStringList m_chain;
    QHash<QString, std::shared_ptr<Theme>> m_themes;
    QHash<QString, QString> m_pixmaps; // icon name → file in the loose pixmaps folders
};
