#include "ClipboardList.h"

#include "ClipboardHistory.h"
#include "ClipboardListModel.h"
#include "ClipboardRowDelegate.h"
#include "Localization.h"
#include "PreferenceDomain.h"
#include "Style.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

ClipboardList::ClipboardList(ClipboardHistory& history, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_model(new ClipboardListModel(history, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("clipboardSearch"));
    m_search->setPlaceholderText(L("搜索剪贴板历史"));
    m_search->setClearButtonEnabled(true);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchBox);

    auto* listArea = new QWidget(this);
    auto* grid = new QGridLayout(listArea);
    grid->setContentsMargins(0, 0, 0, 0);
    m_view = new QListView(listArea);
    m_view->setObjectName(QStringLiteral("clipboardRows"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ClipboardRowDelegate(compact ? 2 : 3, m_view->viewport(), m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->viewport()->setAutoFillBackground(false);
    grid->addWidget(m_view, 0, 0);
    m_empty = Style::label(QString(), Style::Text::body, listArea, true);
    m_empty->setObjectName(QStringLiteral("clipboardEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // It spans the list and centres its text itself: placed at its own size hint, a
    // wrapping label picks a narrow width and breaks even a short sentence.
    m_empty->setContentsMargins(20, 0, 20, 0);
    grid->addWidget(m_empty, 0, 0);
    layout->addWidget(listArea, 1);

    if (compact) {
        QLabel* hint = Style::label(L("单击或回车粘贴 · 右键置顶 · Esc 关闭"), Style::Text::caption2, this, true);
        hint->setObjectName(QStringLiteral("clipboardHint"));
        hint->setContentsMargins(6, 6, 6, 6);
        hint->setAlignment(Qt::AlignCenter);
        layout->addWidget(hint);
    }

    connect(m_search, &QLineEdit::textChanged, m_model, &ClipboardListModel::setQuery);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!m_model->rows().isEmpty())
            pick(m_model->rows().front());
    });
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick(m_model->entry(index.row()));
    });
    connect(m_view, &QListView::customContextMenuRequested, this, &ClipboardList::showMenu);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ClipboardList::updateEmpty);
    // The empty text follows the setting, which the page's switch changes.
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &ClipboardList::updateEmpty, Qt::QueuedConnection);
    updateEmpty();
}

QString ClipboardList::emptyText() const
{
    return m_empty->isHidden() ? QString() : m_empty->text();
}

void ClipboardList::updateEmpty()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setText(
        empty ? (ClipboardHistory::enabled() ? L("还没有记录。复制一些内容后会出现在这里。") : L("剪贴板历史未开启"))
              : QString());
    m_empty->setVisible(empty);
}

void ClipboardList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_search->setFocus(Qt::OtherFocusReason);
}

void ClipboardList::keyPressEvent(QKeyEvent* event)
{
    // The search field passes Escape on, so it arrives here wherever the focus is.
    if (event->key() == Qt::Key_Escape) {
        emit exitRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClipboardList::pick(const ClipItem& item)
{
    emit picked(item);
}

QMenu* ClipboardList::menuFor(const ClipItem& entry, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const ClipItem item = entry;
    menu->addAction(L("粘贴"), this, [this, item] { pick(item); });
    menu->addAction(L("只复制"), this, [this, item] { m_history.use(item, false); });
    menu->addAction(item.pinned ? L("取消置顶") : L("置顶"), this, [this, item] { m_history.togglePin(item); });
    menu->addSeparator();
    menu->addAction(L("从历史中删除"), this, [this, item] { m_history.remove(item); });
    return menu;
}

void ClipboardList::showMenu(const QPoint& pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid())
        return;
    QMenu* menu = menuFor(m_model->entry(index.row()), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->viewport()->mapToGlobal(pos));
}
