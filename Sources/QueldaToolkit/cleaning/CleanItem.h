#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

// A text that may be absent, in the room of one text: a null string stands for
// absent, so a present text is never null (a null one given is kept as an empty
// one). Used as std::optional<QString> is; a million cleaning items carry four of
// them, mostly absent, and each is 8 bytes smaller than std::optional<QString>.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    template <typename T>
    requires std::is_constructible_v<QString, T&&> &&(!std::is_same_v<std::remove_cvref_t<T>, OptionalText>)
        OptionalText(T&& text)
        : m_text(std::forward<T>(text))
    {
        if (m_text.isNull())
            m_text = QStringLiteral("");
    }
    OptionalText(const std::optional<QString>& text)
        : OptionalText(text ? OptionalText(*text) : OptionalText())
    {
    }

    bool has_value() const { return !m_text.isNull(); }
    explicit operator bool() const { return has_value(); }
    const QString& operator*() const { return m_text; }
    const QString* operator->() const { return &m_text; }
    QString value_or(const QString& fallback) const { return has_value() ? m_text : fallback; }
    void reset() { m_text = QString(); }

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && a.m_text == b.m_text;
    }
    friend bool operator==(const OptionalText& a, const QString& b) { return a.has_value() && a.m_text == b; }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }

private:
    QString m_text;
};

// The grade of what removing a cleaning candidate costs. Compared only for equality.
enum class Risk { safe, caution, system };

// How an item leaves the machine: to the Trash (through the file manager, or the
// administrator batch when it has an administrator reason), or through the
// package manager that installed it, which the item's url names: a Flatpak
// application's deployment folder (<installation>/app/<id>/<arch>/<branch>) of
// the user's or of the system-wide installation, or a Debian package's desktop
// entry.
enum class Remover : quint8 { trash, flatpakUser, flatpakSystem, package };

// One cleaning candidate a scanner found. A plain value; its identity is its path.
struct CleanItem {
    QString url; // absolute path, fixed after creation
    QString title;
    QString detail;  // empty: the row shows the "~" form of the path
    qint64 size = 0; // bytes freed by removing it (leftovers included)
    std::optional<QDateTime> date;
    OptionalText group;       // absent: the group with the empty title
    QStringList related;      // further paths removed with the item
    OptionalText blocked;     // present: can be neither selected nor removed
    OptionalText adminReason; // present: removed through Finder as administrator
    OptionalText impact;
    Risk risk = Risk::safe;
    bool preselected = false; // beside the risk: a million items are 8 bytes smaller each
    Remover remover = Remover::trash; // in the same padding

    const QString& id() const { return url; }
    QString groupTitle() const { return group.value_or(QString()); }
};

Q_DECLARE_METATYPE(CleanItem)
