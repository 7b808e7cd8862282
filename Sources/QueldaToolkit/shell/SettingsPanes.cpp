#include "SettingsPanes.h"

namespace {

struct State {
    QStringList opened;
    std::function<void(const QString&)> presenter;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

namespace SettingsPanes {

QString securityPaneURL(const QString& anchor)
{
    return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor;
}

void open(const QString& url)
{
    state().opened.append(url);
    if (state().presenter)
        state().presenter(url);
}

QStringList opened() { return state().opened; }
void clear() { state().opened.clear(); }

void setPresenter(std::function<void(const QString&)> presenter)
{
    state().presenter = std::move(presenter);
}

} // namespace SettingsPanes
