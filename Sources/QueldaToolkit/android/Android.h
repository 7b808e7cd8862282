#pragma once

// Registers the Android page; its manager is created on first use and its
// discovery runs only while the page is on screen.
void registerAndroid();
