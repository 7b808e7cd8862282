#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The "扫描位置" editor of one folder list of the scan settings: the folders as
// removable chips that wrap onto further lines, and a button that adds folders
// through the folder picker. It edits only the list it is bound to; the page reads
// that list when it starts a scan.
class FolderChips : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<QStringList()>;
    using Setter = std::function<void(const QStringList&)>;
    // Shows the picker; absent when it was cancelled.
    using Picker = std::function<std::optional<QStringList>(QWidget* parent)>;

    FolderChips(Getter get, Setter set, QWidget* parent = nullptr);

    // Replaces the folder picker (tests).
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    // The list with the chosen folders appended in the picker's order, each only
    // when the list does not hold it yet.
    static QStringList appended(QStringList folders, const QStringList& chosen);
    // The list without any entry equal to the folder, the others in their order.
    static QStringList removed(QStringList folders, const QString& folder);

    // The multiple-folder picker of the desktop.
    static std::optional<QStringList> pickFolders(QWidget* parent);

public slots:
    // Runs the picker and appends what was chosen.
    void pick();
    // Shows the bound list again (call when it changed elsewhere).
    void refresh();

private:
    QWidget* makeChip(const QString& folder);

    Getter m_get;
    Setter m_set;
    Picker m_picker;
    QLabel* m_caption;
    QWidget* m_strip;
};
