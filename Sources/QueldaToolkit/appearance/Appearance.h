#pragma once

#include <QStringList>

// Registers the appearance page, the wallpaper manager's start-up step and the
// desktop entries of the wallpaper actions.
void registerAppearance();

// The arguments are a wallpaper action of the file manager's "Open With".
bool isWallpaperRequest(const QStringList& arguments);
// Carries out a wallpaper action another launch handed over; false when the
// arguments are no such request.
bool handleWallpaperRequest(const QStringList& arguments);
