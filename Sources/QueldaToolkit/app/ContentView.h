#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class DiskInfo;
class FileActionNotice;
class Sheet;
class PageRouter;
class SidebarView;

// The main window's content: the 210-wide sidebar column (sidebar and free-space
// figure) on the under-page background, a divider, and the page router under the
// band that says when the desktop could not show or open a place. Each time
// it is shown it publishes how to reopen the window and, while onboarding is due,
// presents the onboarding sheet (never two at once).
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppState& state, QWidget* parent = nullptr);

    SidebarView* sidebar() const { return m_sidebar; }
    PageRouter* router() const { return m_router; }
    DiskInfo* diskInfo() const { return m_diskInfo; }
    FileActionNotice* fileNotice() const { return m_fileNotice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void presentOnboarding();

    AppState& m_state;
    SidebarView* m_sidebar;
    DiskInfo* m_diskInfo;
    PageRouter* m_router;
    FileActionNotice* m_fileNotice;
    QPointer<Sheet> m_onboarding;
};
