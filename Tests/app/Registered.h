#pragma once

#include "AppLifecycle.h"
#include "HomeFigures.h"
#include "MenuBarSections.h"
#include "PageRegistry.h"
#include "SettingsSections.h"

#include <initializer_list>

// Registers the given subsystems for one test, as the application does at start,
// and forgets every registration when the test ends.
struct Registered {
    Registered(std::initializer_list<void (*)()> registrations)
    {
        forget();
        for (void (*add)() : registrations)
            add();
    }
    ~Registered() { forget(); }

    static void forget()
    {
        PageRegistry::clear();
        AppLifecycle::clear();
        HomeFigureSources::clear();
        SettingsSections::clear();
        MenuBarSections::clear();
    }
};
