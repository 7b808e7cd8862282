#include "ProfileCodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace ProfileCodec {

namespace {

std::optional<QJsonObject> topObject(const QByteArray& json)
{
    if (json.size() > maxBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Reads the members of one profile object; any failure spoils the reader.
class Members {
public:
    explicit Members(const QJsonValue& value)
        : m_ok(value.isObject())
        , m_object(value.toObject())
    {
    }

    bool ok() const { return m_ok; }

    bool boolean(const char* name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        m_ok = m_ok && v.isBool();
        return v.toBool();
    }
    double real(const char* name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        m_ok = m_ok && v.isDouble() && std::isfinite(v.toDouble());
        return v.toDouble();
    }
    template <typename Enum>
    Enum action(const char* name, std::optional<Enum> (*parse)(const QString&))
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        const auto parsed = v.isString() ? parse(v.toString()) : std::nullopt;
        m_ok = m_ok && parsed.has_value();
        return parsed.value_or(Enum{});
    }

private:
    bool m_ok;
    QJsonObject m_object;
};

bool finite(const MouseProfile& p)
{
    return std::isfinite(p.speed) && std::isfinite(p.scrollSpeed);
}

} // namespace

std::optional<QByteArray> encode(const MouseProfiles& profiles)
{
    QJsonObject top;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        const MouseProfile& p = it.value();
        if (!finite(p))
            return std::nullopt;
        top.insert(it.key(),
                   QJsonObject{
                       {QStringLiteral("enabled"), p.enabled},
                       {QStringLiteral("speed"), p.speed},
                       {QStringLiteral("acceleration"), p.acceleration},
                       {QStringLiteral("reverseScroll"), p.reverseScroll},
                       {QStringLiteral("smoothScroll"), p.smoothScroll},
                       {QStringLiteral("scrollSpeed"), p.scrollSpeed},
                       {QStringLiteral("middle"), ButtonActions::rawValue(p.middle)},
                       {QStringLiteral("back"), ButtonActions::rawValue(p.back)},
                       {QStringLiteral("forward"), ButtonActions::rawValue(p.forward)},
                   });
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> encode(const KeyboardProfiles& profiles)
{
    QJsonObject top;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        top.insert(it.key(),
                   QJsonObject{
                       {QStringLiteral("enabled"), it.value().enabled},
                       {QStringLiteral("swapCommandOption"), it.value().swapCommandOption},
                       {QStringLiteral("capsLock"), CapsLockActions::rawValue(it.value().capsLock)},
                   });
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<MouseProfiles> decodeMouseProfiles(const QByteArray& json)
{
    const auto top = topObject(json);
    if (!top)
        return std::nullopt;
    MouseProfiles out;
    for (auto it = top->begin(); it != top->end(); ++it) {
        Members m(it.value());
        MouseProfile p;
        p.enabled = m.boolean("enabled");
        p.speed = m.real("speed");
        p.acceleration = m.boolean("acceleration");
        p.reverseScroll = m.boolean("reverseScroll");
        p.smoothScroll = m.boolean("smoothScroll");
        p.scrollSpeed = m.real("scrollSpeed");
        p.middle = m.action("middle", ButtonActions::fromRawValue);
        p.back = m.action("back", ButtonActions::fromRawValue);
        p.forward = m.action("forward", ButtonActions::fromRawValue);
        if (!m.ok())
            return std::nullopt;
        out.insert(it.key(), p);
    }
    return out;
}

std::optional<KeyboardProfiles> decodeKeyboardProfiles(const QByteArray& json)
{
    const auto top = topObject(json);
    if (!top)
        return std::nullopt;
    KeyboardProfiles out;
    for (auto it = top->begin(); it != top->end(); ++it) {
        Members m(it.value());
        KeyboardProfile p;
        p.enabled = m.boolean("enabled");
        p.swapCommandOption = m.boolean("swapCommandOption");
        p.capsLock = m.action("capsLock", CapsLockActions::fromRawValue);
        if (!m.ok())
            return std::nullopt;
        out.insert(it.key(), p);
    }
    return out;
}

} // namespace ProfileCodec
