#pragma once

#include <QString>

// Why a control over another application's setting does nothing on the running
// desktop, as its tooltip says it: empty when the key has a counterpart there
// (DesktopSettings). Any thread.
namespace DesktopAbsence {

QString reason(const QString& domain, const QString& key);

// The same for a whole feature the desktop lacks ("{0} 没有这项设置"): the
// desktop's name filled in, or the text for a session that names none.
QString desktopLacksIt();

} // namespace DesktopAbsence
