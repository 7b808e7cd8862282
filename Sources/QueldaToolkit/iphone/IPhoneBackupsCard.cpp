/*
 * Shows the manager's backup list as rows and keeps them in step with it. The constructor builds
 * the fixed labels once; refresh then picks which of them show and rebuilds the rows from scratch,
 * both at the start and whenever the manager signals a change to the list or to its readability.
 * The card never alters a backup itself: a row's delete button passes its backup to the page. Rows
 * hold copies of what they need, so they don't depend on the manager's list staying the same.
 */
#include "IPhoneBackupsCard.h"

#include "ByteCount.h"
#include "FS.h"
#include "FileActions.h"
#include "IPhoneManager.h"
#include "IPhoneView.h"
#include "Localization.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* backupRow(IPhoneView& page, const IPhoneBackup& backup, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("backupRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    icon->setPixmap(
        Symbols::pixmap(QStringLiteral("iphone"), 18, Style::secondary(row->palette()), row->devicePixelRatioF()));
    icon->setFixedWidth(20);
    line->addWidget(icon);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel* device = Style::label(backup.device, Style::Text::callout, row, false, QFont::Medium);
    device->setObjectName(QStringLiteral("backupDevice"));
    // The name comes from a file inside the backup. Left to detect the format by itself, a QLabel
    // would render a name that looks like HTML as markup.
    device->setTextFormat(Qt::PlainText);
    text->addWidget(device);
    QLabel* detail = Style::label(backup.detail(), Style::Text::caption, row, true);
    detail->setObjectName(QStringLiteral("backupDetail"));
    detail->setTextFormat(Qt::PlainText);
    text->addWidget(detail);
    line->addLayout(text, 1);

    QLabel* size = Style::label(ByteCount::file(backup.size), Style::Text::body, row);
    size->setObjectName(QStringLiteral("backupSize"));
    line->addWidget(size);

    auto* reveal = new QPushButton(L("在访达中显示"), row);
    QObject::connect(reveal, &QPushButton::clicked, row, [path = backup.url] { FileActions::reveal(path); });
    line->addWidget(reveal);
    auto* remove = new QPushButton(L("删除…"), row);
    remove->setObjectName(QStringLiteral("deleteBackup"));
    // The lambda copies the backup but holds the page by reference, so the page must outlive the
    // row. With `row` as the context object, the connection ends when refresh deletes the row.
    QObject::connect(remove, &QPushButton::clicked, row, [&page, backup] { page.confirmBackup(backup); });
    line->addWidget(remove);
    return row;
}

} // namespace

IPhoneBackupsCard::IPhoneBackupsCard(IPhoneView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_manager(page.manager())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_locked = new SymbolLabel(this);
    m_locked->setObjectName(QStringLiteral("backupsLocked"));
    m_locked->set(QStringLiteral("lock"), L("读取备份需要“完全磁盘访问权限”，请在“设置”页开启后重新打开应用。"),
                  Style::tint(Style::Tint::orange));
    column->addWidget(m_locked);
    m_none = Style::label(L("这台 Mac 上没有 iPhone 备份。"), Style::Text::callout, this, true);
    m_none->setObjectName(QStringLiteral("noBackups"));
    column->addWidget(m_none);
    // Backup tools may write elsewhere: the card names the one folder it reads, so
    // "no backups" is never taken for more than it says.
    QLabel* folder = Style::label(L("只列出这个文件夹里的备份：{0}", FS::tilde(IPhoneManager::backupDir())),
                                  Style::Text::caption, this, true);
    folder->setObjectName(QStringLiteral("backupsFolder"));
    folder->setTextFormat(Qt::PlainText);
    folder->setWordWrap(true);
    column->addWidget(folder);
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addWidget(m_rows);
    m_caption =
        Style::label(L("旧手机的备份、很久以前的备份往往占几十 GB。删除前确认已有更新的备份（iCloud 或本机）。"),
                     Style::Text::caption, this, true);
    m_caption->setObjectName(QStringLiteral("backupsCaption"));
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);

    // The list and its readability are published one after the other, and either can change which
    // labels show, so both lead to a full refresh.
    connect(&m_manager, &IPhoneManager::backupsChanged, this, &IPhoneBackupsCard::refresh);
    connect(&m_manager, &IPhoneManager::backupsReadableChanged, this, &IPhoneBackupsCard::refresh);
    // Shows what the manager already holds; no load is started here.
    refresh();
}

void IPhoneBackupsCard::refresh()
{
    const bool readable = m_manager.backupsReadable();
    const auto& backups = m_manager.backups();
    // Exactly one of three states shows: the lock notice, the "none" label, or the rows with their
    // caption. An unreadable folder wins over the list, so if access is lost while old entries
    // remain, only the notice appears and no rows are built.
    m_locked->setVisible(!readable);
    m_none->setVisible(readable && backups.isEmpty());
    const bool list = readable && !backups.isEmpty();
    m_rows->setVisible(list);
    m_caption->setVisible(list);
    // takeAt only detaches an item from the layout. The widget still belongs to m_rows and would
    // stay on screen, so the widget and its layout item are both deleted.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (list) {
        for (const IPhoneBackup& b : backups)
            m_rowsLayout->addWidget(backupRow(m_page, b, m_rows));
    }
}
