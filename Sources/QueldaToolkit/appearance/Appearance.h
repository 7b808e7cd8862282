#pragma once

// Registers the appearance page and the wallpaper manager's start-up step.
void registerAppearance();
