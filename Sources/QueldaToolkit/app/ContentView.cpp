#include "ContentView.h"

#include "AppState.h"
#include "DiskInfo.h"
#include "FS.h"
#include "FileActionNotice.h"
#include "Localization.h"
#include "OnboardingView.h"
#include "PageRouter.h"
#include "PreferenceDomain.h"
#include "Sheet.h"
#include "SidebarView.h"
#include "Style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sidebar column's background.
class Column : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Style::underPageBackground(palette())); }
};

// The line between the column and the page, in a faint text colour made opaque.
class ColumnEdge : public QWidget {
public:
    explicit ColumnEdge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Style::over(Style::primary(palette(), 0.12), Style::windowBackground(palette())));
    }
};

} // namespace

ContentView::ContentView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new Column(this);
    column->setFixedWidth(210);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(10, 12, 10, 0);
    columnLayout->setSpacing(2);
    m_sidebar = new SidebarView(state, column);
    m_diskInfo = new DiskInfo(DiskInfo::readHomeVolume, column);
    columnLayout->addWidget(m_sidebar, 1);
    columnLayout->addWidget(m_diskInfo);
    row->addWidget(column);

    row->addWidget(new ColumnEdge(this));

    // The page area: a band saying when the desktop could not show or open a place,
    // above the page that asked.
    auto* pageArea = new QVBoxLayout;
    pageArea->setContentsMargins(0, 0, 0, 0);
    pageArea->setSpacing(0);
    m_fileNotice = new FileActionNotice(this);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->setContentsMargins(16, 10, 16, 0);
    noticeRow->addWidget(m_fileNotice);
    pageArea->addLayout(noticeRow);
    m_router = new PageRouter(state, this);
    m_router->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageArea->addWidget(m_router, 1);
    row->addLayout(pageArea, 1);
    // The notice belongs to the page the request came from.
    connect(&state, &AppState::pageChanged, m_fileNotice, &QWidget::hide);
    // A setting changed on the page did not reach its file: the page says so.
    connect(&PreferenceWriteFailures::shared(), &PreferenceWriteFailures::failed, m_fileNotice,
            [notice = m_fileNotice](const QString& path, int error) {
                notice->report(L("设置没能保存"), path, FS::Error::fromErrno(error).description);
            });
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QPointer<QWidget> window = this->window();
    m_state.openMainWindow = [window] {
        if (window)
            AppState::front(window);
    };
    // Presented once the window itself is on screen, so the sheet sits on it.
    if (!m_onboarding && OnboardingView::isDue())
        QTimer::singleShot(0, this, &ContentView::presentOnboarding);
}

void ContentView::presentOnboarding()
{
    // The window may have been shown again before this ran, and the sheet may be up.
    if (m_onboarding || !OnboardingView::isDue())
        return;
    auto* view = new OnboardingView;
    m_onboarding = Sheet::present(view, this);
    connect(view, &OnboardingView::started, m_onboarding, &Sheet::dismiss);
    // Every way of closing the sheet ends onboarding.
    connect(m_onboarding, &Sheet::finished, this, [] { OnboardingView::markDone(); });
}
