#include "SettingsPanes.h"

namespace {

struct State {
    QStringList opened;
    std::function<bool(const QString&)> presenter;
    std::function<void(const QString&)> fallback;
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
    if (state().presenter && state().presenter(url))
        return;
    if (state().fallback)
        state().fallback(url);
}

QStringList opened()
{
    return state().opened;
}
void clear()
{
    state().opened.clear();
}

void setPresenter(std::function<bool(const QString&)> presenter)
{
    state().presenter = std::move(presenter);
}

void setFallbackPresenter(std::function<void(const QString&)> presenter)
{
    state().fallback = std::move(presenter);
}

} // namespace SettingsPanes
