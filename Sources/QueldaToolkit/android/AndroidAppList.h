#pragma once

#include <QRect>
#include <QWidget>

class AndroidManager;
class AndroidView;
class QLineEdit;
class QListView;
class QStringListModel;

// The application tab: the user's own applications on the phone, filtered by what
// the user types, each with its uninstall button (the page asks first), and the
// button that installs APK files.
class AndroidAppList : public QWidget {
    Q_OBJECT
public:
    AndroidAppList(AndroidManager& manager, AndroidView& page, QWidget* parent = nullptr);

    // A package passes the filter when it holds the filter's text, case ignored the
    // way the user's language ignores it; an empty filter passes everything.
    static bool matches(const QString& package, const QString& filter);
    // Where a row draws its uninstall button.
    static QRect uninstallButtonRect(const QRect& row);

    QLineEdit* filter() const { return m_filter; }
    QListView* list() const { return m_list; }

private:
    void showPackages();

    AndroidManager& m_manager;
    AndroidView& m_page;
    QLineEdit* m_filter;
    QStringListModel* m_model;
    QListView* m_list;
};
