#pragma once

#include "CleanItem.h"
#include "CleanListView.h"
#include "Page.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

class FolderChips;
class Prefs;
class ScanModel;
class SegmentedPicker;

// One of the five list pages (installed applications, junk and caches, data of
// removed applications, old screenshots, duplicate files): the review list over the
// page's model with the parts its description names above it. All five are built
// from the one table in describe(); what a page scans is decided by Scanners.
class ListPage : public QWidget {
    Q_OBJECT
public:
    // A choice above the list over one of the scan settings.
    struct Choice {
        QString objectName;
        QString label;
        QList<QPair<QString, qint64>> options;
        int width = 0;
        std::function<qint64(const Prefs&)> get;
        std::function<void(Prefs&, qint64)> set;
        void (Prefs::*changed)() = nullptr;
    };

    // The folders the page's scans walk, shown as chips over one of the settings'
    // folder lists.
    struct Folders {
        std::function<QStringList(const Prefs&)> get;
        std::function<void(Prefs&, const QStringList&)> set;
        void (Prefs::*changed)() = nullptr;
    };

    struct Description {
        // The review list's texts and whether it shows thumbnails; the page adds
        // the header and the scan action.
        CleanListView::Options list;
        bool dockBanner = false; // the banner of broken Dock tiles, above the folders
        std::optional<Folders> folders;
        std::optional<Choice> choice;
        // A new choice after a scan scans again with it.
        bool rescanOnChoice = false;
        // Puts the items in the order the choice asks for; empty where the scan's
        // order stands.
        std::function<QList<CleanItem>(QList<CleanItem> items, qint64 choice)> order;
    };

    // The description of a list page, with its texts in the interface language.
    static Description describe(Page page);

    ListPage(Page page, ScanModel& model, Prefs& prefs, QWidget* parent = nullptr);

    Page page() const { return m_page; }
    CleanListView& list() const { return *m_list; }
    // The folder chips; nullptr on a page without folders.
    FolderChips* chips() const { return m_chips; }

public slots:
    // Binds the model's scanner to the settings of now when the page's scans read
    // them, then scans.
    void scan();

private:
    void choiceChanged();
    // Publishes the items in the chosen order; an unchanged order publishes
    // nothing, so the list keeps its open rows.
    void reorder();

    Page m_page;
    ScanModel& m_model;
    Prefs& m_prefs;
    Description m_description;
    CleanListView* m_list = nullptr;
    FolderChips* m_chips = nullptr;
    SegmentedPicker* m_picker = nullptr;
};
