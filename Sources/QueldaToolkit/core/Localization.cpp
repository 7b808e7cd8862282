#include "Localization.h"

#include "Language.h"
#include "PreferenceDomain.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <mutex>

namespace Localization {

namespace {

// Each subsystem brings its own English table (":/i18n/<subsystem>_en.qm"); all of
// them are loaded once, on first use, and only read afterwards.
const std::vector<QTranslator*>& translators()
{
    // Kept for the life of the process.
    static auto& list = *new std::vector<QTranslator*>;
    static std::once_flag once;
    std::call_once(once, [] {
        if (Language::current() != Language::Interface::English)
            return;
        const QDir dir(QStringLiteral(":/i18n"));
        for (const QString& file : dir.entryList({QStringLiteral("*_en.qm")}, QDir::Files, QDir::Name)) {
            auto* t = new QTranslator;
            if (t->load(dir.filePath(file)))
                list.push_back(t);
            else
                delete t;
        }
    });
    return list;
}

} // namespace

QString lookup(const QString& key)
{
    const auto& list = translators();
    if (list.empty())
        return key;
    const QByteArray source = key.toUtf8();
    for (const QTranslator* t : list) {
        const QString found = t->translate("QueldaToolkit", source.constData());
        if (!found.isEmpty())
            return found;
    }
    return key;
}

bool installQtTranslations()
{
    if (Language::current() != Language::Interface::Chinese || !QCoreApplication::instance())
        return false;
    // Kept for the life of the process, as the application holds it.
    static auto* qt = new QTranslator;
    static const bool loaded = qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return loaded && QCoreApplication::installTranslator(qt);
}

QString fill(QString text, const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i)
        text.replace(u'{' + QString::number(i) + u'}', arguments[i]);
    return text;
}

} // namespace Localization

namespace AppLanguage {

namespace {
const QString key = QStringLiteral("AppleLanguages");
}

const std::vector<Option>& options()
{
    static const std::vector<Option> list{
        {QString(), L("跟随系统")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
    return list;
}

QString current()
{
    const QVariant stored = Defaults::standard().persistentDomain().value(key);
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        const QVariantList list = stored.toList();
        if (!list.isEmpty() && list.first().typeId() == QMetaType::QString)
            return list.first().toString();
    }
    return QString();
}

void set(const QString& code)
{
    if (code.isEmpty())
        Defaults::standard().remove(key);
    else
        Defaults::standard().set(key, QVariantList{code});
}

} // namespace AppLanguage
