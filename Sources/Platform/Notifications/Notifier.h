#pragma once

#include <QString>

#include <functional>

// Posts local notifications to the desktop's notification service. Texts are shown
// as plain text: markup characters are escaped before they leave the program.
namespace Notifier {

struct Notice {
    QString identifier; // a notice with the same identifier replaces the earlier one
    QString title;
    QString body;
    bool sound = false;
};

using Sink = std::function<void(const Notice&)>;

// Delivers a notice (main thread); a refused or unreachable service drops it.
void post(const Notice& notice);
// Replaces the delivery for tests; an empty sink restores the desktop service.
void setSink(Sink sink);
// A notice's identifier that is new every time.
QString uniqueIdentifier();
// The body as the service receives it: &, < and > escaped.
QString escapeMarkup(const QString& text);

} // namespace Notifier
