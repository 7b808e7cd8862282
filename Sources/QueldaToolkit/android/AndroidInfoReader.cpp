// The selected phone's overview figures: one shell script, parsed section by section.
#include "AndroidManager.h"

#include "AdbText.h"

#include <cmath>
#include <limits>

namespace {

using AdbText::integer;
using AdbText::trimBlanks;

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Kibibytes as bytes, when the product fits.
std::optional<qint64> kibibytes(const QString& word)
{
    // The range is checked before multiplying, since signed overflow is undefined. The largest
    // count that passes is 9007199254740991.
    const auto k = integer(word);
    if (!k || *k > std::numeric_limits<qint64>::max() / 1024 || *k < std::numeric_limits<qint64>::min() / 1024)
        return std::nullopt;
    return *k * 1024;
}

// Lowers everything first, then raises the first character of each word: "XIAOMI" becomes
// "Xiaomi".
QString capitalized(const QString& text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

} // namespace

// The order here is what parseInfo() relies on: four property lines, then battery, storage and
// screen size, divided by "===". An unset property still prints an empty line, so the ones after
// it keep their positions.
QString AndroidManager::infoScript()
{
    return QStringLiteral("getprop ro.product.marketname; getprop ro.product.brand; getprop ro.product.model; "
                          "getprop ro.build.version.release; echo ===; dumpsys battery; echo ===; "
                          "df -k /data | tail -1; echo ===; wm size");
}

// Finds the first line that starts with the key and a colon once blanks are trimmed, so "level"
// matches "  level: 85" and gives "85", but not a line with the word further in. A key without a
// value gives an empty string, a missing key gives nullopt.
std::optional<QString> AndroidManager::prop(const QString& key, const QString& text)
{
    const QString prefix = key + u':';
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = trimBlanks(line);
        if (trimmed.startsWith(prefix))
            return trimBlanks(QStringView(trimmed).mid(prefix.size()));
    }
    return std::nullopt;
}

AndroidInfo AndroidManager::parseInfo(const QString& output)
{
    AndroidInfo info;
    const QStringList sections = output.split(QStringLiteral("==="));

    // Splitting even an empty text gives one part, so the first section is there without a check.
    // Later sections are checked, and a missing one leaves its fields at their defaults.
    const QStringList header = sections[0].split(u'\n');
    auto line = [&](qsizetype i) { return i < header.size() ? trimBlanks(header[i]) : QString(); };
    const QString marketName = line(0), brand = line(1), model = line(2);
    info.android = line(3);
    // The market name wins when the phone has one. Otherwise brand "google" and model "Pixel 8"
    // give "Google Pixel 8"; the model keeps its own case.
    if (!marketName.isEmpty()) {
        info.name = marketName;
    } else {
        QStringList parts;
        if (!brand.isEmpty())
            parts.append(capitalized(brand));
        if (!model.isEmpty())
            parts.append(model);
        info.name = parts.join(u' ');
    }

    if (sections.size() >= 2) {
        const QString& battery = sections[1];
        if (const auto level = prop(QStringLiteral("level"), battery)) {
            if (const auto n = integer(*level);
                n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
                info.battery = int(*n);
        }
        // Android reports 2 for charging. A missing status line compares unequal and counts as not
        // charging.
        info.charging = prop(QStringLiteral("status"), battery) == QStringLiteral("2");
        // The battery service reports tenths of a degree: 312 becomes 31.2.
        if (const auto t = prop(QStringLiteral("temperature"), battery)) {
            if (const auto n = number(*t))
                info.temperature = *n / 10;
        }
    }

    if (sections.size() >= 3) {
        // The columns of df are device, total, used and available, so words 1 and 3 are taken.
        // Both must parse, or neither is stored, which keeps total and free from the same reading.
        const QStringList w = sections[2].simplified().split(u' ', Qt::SkipEmptyParts);
        if (w.size() >= 4) {
            const auto total = kibibytes(w[1]);
            const auto free = kibibytes(w[3]);
            if (total && free) {
                info.storageTotal = *total;
                info.storageFree = *free;
            }
        }
    }

    if (sections.size() >= 4) {
        const QStringList lines = sections[3].split(u'\n', Qt::SkipEmptyParts);
        // Read from the end because wm prints the physical size first and an override, if set,
        // after it; the last one is in effect. "Override size: 1080x2340" gives "1080x2340".
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            if (it->contains(QLatin1String("size:"))) {
                info.resolution = trimBlanks(QStringView(*it).mid(it->lastIndexOf(u':') + 1));
                break;
            }
        }
    }
    return info;
}

void AndroidManager::loadInfo()
{
    // Copied into the callback, since m_serial may have changed by the time the answer arrives.
    const std::optional<QString> phone = m_serial;
    adbRun(
        {QStringLiteral("shell"), infoScript()}, true,
        [this, phone](const Output& out) {
            // A reading of the phone that was selected when it started; a late answer
            // must not put one phone's figures under another's name.
            if (m_serial != phone)
                return;
            // The phone said nothing (gone, or the command never finished): keep what
            // the overview shows rather than blanking it.
            if ((out.status != 0 || out.timedOut) && out.data.isEmpty())
                return;
            // Output that came with a failure status or a timeout also gets this far and is parsed
            // as far as it goes. If the run was stopped, its text is shown as a message and the
            // earlier figures stay.
            if (!out.stopped.isEmpty()) {
                setMessage(Message{false, out.stopped});
                return;
            }
            setInfo(parseInfo(out.text()));
        },
        m_services.queryLimit);
}
