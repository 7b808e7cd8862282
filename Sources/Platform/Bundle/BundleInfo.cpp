#include "BundleInfo.h"

#include "Language.h"
#include "Plist.h"

#include <QFile>
#include <QMutex>

namespace BundleInfo {

namespace {

QMutex mutex;
std::optional<QVariantMap> overridden;

QVariantMap compiledIn()
{
    static const QVariantMap dict = [] {
        QFile f(QStringLiteral(":/bundle/Info.plist"));
        if (!f.open(QIODevice::ReadOnly))
            return QVariantMap();
        const auto parsed = Plist::parse(f.readAll());
        if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
            return QVariantMap();
        return parsed->toMap();
    }();
    return dict;
}

} // namespace

QVariantMap dictionary()
{
    QMutexLocker lock(&mutex);
    if (overridden)
        return *overridden;
    return compiledIn();
}

std::optional<QString> string(const QString& key)
{
    const QVariant v = dictionary().value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QStringList preferredLocalizations()
{
    return Language::english() ? QStringList{QStringLiteral("en"), QStringLiteral("zh-Hans")}
                               : QStringList{QStringLiteral("zh-Hans"), QStringLiteral("en")};
}

void setOverride(const std::optional<QVariantMap>& dictionary)
{
    QMutexLocker lock(&mutex);
    overridden = dictionary;
}

} // namespace BundleInfo
