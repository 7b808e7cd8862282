/*
 * Offers three buttons that all end in the same send callback with a list of paths. Chosen files
 * come from a file panel, the desktop picture from a direct call, and the daily picture from a
 * callback that may come later. When no picture is found nothing is sent, and this card says
 * nothing about it; telling the user is left to the source functions passed in.
 */
#include "IPhoneWallpaperCard.h"

#include "Localization.h"
#include "Roots.h"
#include "Style.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

IPhoneWallpaperCard::IPhoneWallpaperCard(DesktopWallpapers source, Send send, const QString& unavailable,
                                         QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_send(std::move(send))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* how = Style::label(
        L("用隔空投送把图片发到 iPhone（不用插线）。iPhone 收到后在“照片”里打开它，点分享按钮 › “用作墙纸”，可以设为锁定屏幕或主屏幕。苹果不允许电脑直接修改 iPhone 的壁纸和主题。"),
        Style::Text::callout, this, true);
    how->setWordWrap(true);
    column->addWidget(how);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* choose = new QPushButton(L("选择图片…"), this);
    choose->setObjectName(QStringLiteral("chooseImages"));
    choose->setDefault(true);
    connect(choose, &QPushButton::clicked, this, &IPhoneWallpaperCard::pick);
    row->addWidget(choose);
    auto* desktop = new QPushButton(L("用 Mac 当前的壁纸"), this);
    desktop->setObjectName(QStringLiteral("desktopPicture"));
    connect(desktop, &QPushButton::clicked, this, [this] {
        // A source may be left unset; calling an empty function would throw, so the press does
        // nothing.
        if (!m_source.current)
            return;
        if (const std::optional<QString> path = m_source.current())
            m_send({*path});
    });
    row->addWidget(desktop);
    auto* daily = new QPushButton(L("今日必应壁纸"), this);
    daily->setObjectName(QStringLiteral("dailyPicture"));
    connect(daily, &QPushButton::clicked, this, [this] {
        if (!m_source.todayBing)
            return;
        // The picture may take a while to arrive; it is sent even if the page has gone by then.
        m_source.todayBing([send = m_send](const std::optional<QString>& path) {
            if (path)
                send({*path});
        });
    });
    row->addWidget(daily);
    row->addStretch();
    column->addLayout(row);
    // The reason appears twice: as a tooltip on each button and as a visible line, since a tooltip
    // alone is easily missed.
    if (!unavailable.isEmpty()) {
        for (QPushButton* b : {choose, desktop, daily}) {
            b->setEnabled(false);
            b->setToolTip(unavailable);
        }
        QLabel* why = Style::label(unavailable, Style::Text::callout, this, true);
        why->setObjectName(QStringLiteral("airdropUnavailable"));
        why->setWordWrap(true);
        column->addWidget(why);
    }
}

void IPhoneWallpaperCard::pick()
{
    // m_picker is set while a panel exists, so a second press opens no second one.
    if (m_picker)
        return;
    m_picker = new QFileDialog(this, L("选择图片…"), Roots::userFolder(Roots::UserFolder::pictures));
    m_picker->setObjectName(QStringLiteral("imagePicker"));
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->setFileMode(QFileDialog::ExistingFiles);
    // One filter for every picture type: the names are matched without regard to case.
    m_picker->setNameFilter(L("图片")
                            + QStringLiteral(" (*.jpg *.jpeg *.png *.heic *.heif *.gif *.tif *.tiff *.webp *.bmp)"));
    m_picker->setWindowModality(Qt::ApplicationModal);
    // Emitted when the panel is accepted; cancelling sends nothing.
    connect(m_picker, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        if (!files.isEmpty())
            m_send(files);
    });
    // The panel deletes itself on closing. Clearing the pointer then avoids a dangling one and
    // lets the next press open a new panel.
    connect(m_picker, &QObject::destroyed, this, [this] { m_picker = nullptr; });
    m_picker->open();
}
