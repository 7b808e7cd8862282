// The selected phone's look: night mode, accent colour, font scale, display density
// and animation speed, read in one script and changed one command at a time.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Admin.h"
#include "Localization.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// A number the phone printed, or nothing when the text is anything else ("null").
std::optional<double> decimal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A whole number that fits the look's fields; 0 for anything else.
int whole(QStringView text)
{
    const std::optional<qint64> value = AdbText::integer(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return 0;
    return int(*value);
}

// The preset colour of a theme overlay: only an object of text values is an overlay.
std::optional<QString> presetAccent(const QString& section)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(section.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject overlay = doc.object();
    for (auto it = overlay.constBegin(); it != overlay.constEnd(); ++it) {
        if (!it->isString())
            return std::nullopt;
    }
    if (overlay.value(QLatin1String("android.theme.customization.color_source")).toString() != u"preset")
        return std::nullopt;
    const QJsonValue palette = overlay.value(QLatin1String("android.theme.customization.system_palette"));
    return palette.isString() ? std::optional<QString>(palette.toString().toUpper()) : std::nullopt;
}

bool isHexColour(const QString& text)
{
    return text.size() == 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
           });
}

} // namespace

QString AndroidManager::lookScript()
{
    return QStringLiteral("cmd uimode night; echo ===; settings get secure theme_customization_overlay_packages; "
                          "echo ===; settings get system font_scale; echo ===; wm density; echo ===; "
                          "settings get global window_animation_scale; echo ===; getprop ro.build.version.sdk");
}

AndroidLook AndroidManager::parseLook(const QString& answer)
{
    QStringList sections = answer.split(QStringLiteral("==="));
    for (QString& s : sections)
        s = s.trimmed();
    const auto section = [&sections](qsizetype i) { return i < sections.size() ? sections[i] : QString(); };

    AndroidLook look;
    look.night = AdbText::trimBlanks(QStringView(sections[0]).split(u':').last());
    look.accent = presetAccent(section(1));
    look.fontScale = decimal(section(2)).value_or(1.0);

    int physical = 0, override = 0;
    const QString densities = section(3);
    for (const QStringView line : QStringView(densities).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> pieces = line.split(u':', Qt::SkipEmptyParts);
        const int value = pieces.isEmpty() ? 0 : whole(AdbText::trimBlanks(pieces.last()));
        if (line.startsWith(QLatin1String("Physical")))
            physical = value;
        else if (line.startsWith(QLatin1String("Override")))
            override = value;
    }
    look.physicalDensity = physical;
    look.density = override != 0 ? override : physical;

    look.animation = decimal(section(4)).value_or(1.0);
    look.sdk = whole(section(5));
    return look;
}

void AndroidManager::loadLook()
{
    adbRun({QStringLiteral("shell"), lookScript()}, true, [this](const Output& out) {
        // A phone that could not be asked at all says nothing about its look: the
        // defaults would pass for its settings.
        if (out.status != 0 && out.text().trimmed().isEmpty())
            return;
        if (!out.stopped.isEmpty()) {
            setMessage(Message{false, out.stopped});
            return;
        }
        setLook(parseLook(out.text()));
    });
}

void AndroidManager::shell(const QString& command, const QString& done)
{
    adbRun({QStringLiteral("shell"), command}, true, [this, done](const Output& out) {
        setMessage(out.status == 0 ? Message{true, done} : Message{false, L("设置失败：{0}", lastLine(out))});
        loadLook();
    });
}

void AndroidManager::setNight(const QString& mode)
{
    // The word goes into the phone's shell as it is: only the three it knows.
    if (mode != u"no" && mode != u"yes" && mode != u"auto")
        return;
    shell(QStringLiteral("cmd uimode night ") + mode, L("已切换深色模式设置"));
}

void AndroidManager::setAccent(const std::optional<QString>& hex)
{
    if (hex && !isHexColour(*hex))
        return;
    QJsonObject overlay;
    if (hex) {
        overlay.insert(QLatin1String("android.theme.customization.accent_color"), *hex);
        overlay.insert(QLatin1String("android.theme.customization.color_source"), QStringLiteral("preset"));
        overlay.insert(QLatin1String("android.theme.customization.system_palette"), *hex);
        overlay.insert(QLatin1String("android.theme.customization.theme_style"), QStringLiteral("TONAL_SPOT"));
    } else {
        overlay.insert(QLatin1String("android.theme.customization.color_source"), QStringLiteral("home_wallpaper"));
    }
    // A JSON object keeps its keys sorted, and the compact form has no white space.
    const QString json = QString::fromUtf8(QJsonDocument(overlay).toJson(QJsonDocument::Compact));
    shell(QStringLiteral("settings put secure theme_customization_overlay_packages ") + Admin::shellQuote(json),
          L("主题色已更换，手机上会刷新一下"));
}

void AndroidManager::setFontScale(double scale)
{
    shell(QStringLiteral("settings put system font_scale ") + QString::number(scale, 'f', 2), L("字体大小已更改"));
}

void AndroidManager::setDensity(std::optional<int> dpi)
{
    shell(dpi ? QStringLiteral("wm density ") + QString::number(*dpi) : QStringLiteral("wm density reset"),
          L("显示大小已更改"));
}

void AndroidManager::setAnimation(double scale)
{
    const QString v = QString::number(scale, 'f', 1);
    shell(QStringLiteral(
              "settings put global window_animation_scale %1; settings put global transition_animation_scale %1; "
              "settings put global animator_duration_scale %1")
              .arg(v),
          L("动画速度已更改"));
}
