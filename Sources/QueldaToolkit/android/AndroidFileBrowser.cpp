#include "AndroidFileBrowser.h"

#include "AndroidFileModel.h"
#include "AndroidManager.h"
#include "AndroidView.h"
#include "FS.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PathBytes.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int folderMenuWidth = 380;

// The folder's entries. Local files dropped on it are handed on; a right click
// leaves the selection as it is, because the row's menu decides what it acts on.
// A table rather than a tree: a tree lays out an item for every row of the model on
// the main thread whenever it is reset (a second and tens of megabytes for a folder
// of a million entries), while a table's rows are sections of one fixed height and
// only those on screen are ever asked for.
class FileList : public QTableView {
public:
    std::function<void(const QStringList&)> onDrop;

    explicit FileList(QWidget* parent)
        : QTableView(parent)
    {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        QStringList paths;
        for (const QUrl& url : event->mimeData()->urls()) {
            if (const QString path = PathBytes::fromFileUrl(url); !path.isEmpty())
                paths.append(path);
        }
        event->acceptProposedAction();
        // A drop that names no local file is ignored.
        if (!paths.isEmpty() && onDrop)
            onDrop(paths);
    }
};

// Files and folders alike: "打开" on a selected folder takes the folder rather than
// entering it, as a double click does.
class UploadDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty()
            || !std::all_of(chosen.cbegin(), chosen.cend(), [](const QString& p) { return QFileInfo::exists(p); })) {
            QFileDialog::accept();
            return;
        }
        emit filesSelected(chosen);
        QDialog::accept();
    }
};

// Rows are chosen whole: the focus frame of the one cell that has the focus is not
// drawn, as a list's rows show none.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

AndroidFileBrowser::AndroidFileBrowser(AndroidManager& manager, AndroidView& page, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_page(page)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_back = new QPushButton(Symbols::icon(QStringLiteral("chevron.left")), QString(), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    connect(m_back, &QPushButton::clicked, this, [this] { m_manager.up(); });
    bar->addWidget(m_back);

    m_folder = new QPushButton(this);
    m_folder->setObjectName(QStringLiteral("folderMenu"));
    m_folder->setMaximumWidth(folderMenuWidth);
    m_folderMenu = new QMenu(m_folder);
    m_folder->setMenu(m_folderMenu);
    bar->addWidget(m_folder);

    m_spinner = busyIndicator(this);
    bar->addWidget(m_spinner);
    bar->addStretch();

    m_pull = new QPushButton(L("下载到 Mac"), this);
    m_pull->setObjectName(QStringLiteral("pullButton"));
    connect(m_pull, &QPushButton::clicked, this, [this] { m_manager.pull(m_page.selectedFiles()); });
    bar->addWidget(m_pull);
    m_delete = new QPushButton(L("删除"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    connect(m_delete, &QPushButton::clicked, this, [this] { m_page.confirmDelete(); });
    bar->addWidget(m_delete);
    auto* upload = new QPushButton(L("上传…"), this);
    upload->setObjectName(QStringLiteral("uploadButton"));
    connect(upload, &QPushButton::clicked, this, [this] { pickUpload(); });
    bar->addWidget(upload);
    column->addLayout(bar);

    m_model = new AndroidFileModel(this);
    auto* list = new FileList(this);
    list->onDrop = [this](const QStringList& paths) { dropped(paths); };
    m_list = list;
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setTabKeyNavigation(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setIconSize(QSize(18, 18));
    m_list->setMinimumHeight(360);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every row one height, known without asking the model: a reset to a million
    // rows then only sizes the row header's sections.
    QHeaderView* rows = m_list->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(std::max(m_list->fontMetrics().height(), m_list->iconSize().height()) + 2);
    QHeaderView* header = m_list->horizontalHeader();
    header->hide();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(AndroidFileModel::name, QHeaderView::Stretch);
    header->setSectionResizeMode(AndroidFileModel::size, QHeaderView::Fixed);
    header->setSectionResizeMode(AndroidFileModel::date, QHeaderView::Fixed);
    header->resizeSection(AndroidFileModel::size, 96);
    header->resizeSection(AndroidFileModel::date, 120);
    connect(m_list, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { open(m_model->file(index.row())); });
    connect(m_list, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            return;
        QMenu* menu = contextMenu(index.row(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AndroidFileBrowser::readSelection);
    column->addWidget(m_list, 1);

    // Over the list, so drops still land on it.
    auto* overlay = new QVBoxLayout(m_list->viewport());
    m_empty = Style::label(L("空文件夹"), Style::Text::body, m_list->viewport(), true);
    m_empty->setObjectName(QStringLiteral("emptyFolder"));
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->addWidget(m_empty, 0, Qt::AlignCenter);

    auto* hint = Style::label(
        L("双击打开文件夹 · Ctrl 或 Shift 多选 · 把电脑上的文件拖进列表就传到当前文件夹（拖入 APK 则安装）"),
        Style::Text::caption, this, true);
    hint->setObjectName(QStringLiteral("fileHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    connect(&manager, &AndroidManager::pathChanged, this, &AndroidFileBrowser::showFolder);
    connect(&manager, &AndroidManager::filesChanged, this, &AndroidFileBrowser::showFiles);
    connect(&manager, &AndroidManager::listingChanged, this, &AndroidFileBrowser::showFolder);
    connect(&manager, &AndroidManager::shortcutsChanged, this, &AndroidFileBrowser::showShortcuts);
    connect(&page, &AndroidView::selectionChanged, this, &AndroidFileBrowser::showSelection);
    showShortcuts();
    showFiles();
}

QString AndroidFileBrowser::displayPath(const QString& path)
{
    static const QString storage = QStringLiteral("/sdcard");
    QString rest = path;
    // Only the storage folder itself is left out: a folder below it may well have
    // "/sdcard" inside its own name.
    if (rest == storage || rest.startsWith(storage + u'/'))
        rest = rest.mid(storage.size());
    return L("内部存储") + rest.replace(u'/', QStringLiteral(" › "));
}

void AndroidFileBrowser::showFolder()
{
    const QString text = OutsideText::oneLine(displayPath(m_manager.path()));
    const int room = folderMenuWidth - 40;
    m_folder->setText(m_folder->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    m_folder->setToolTip(OutsideText::toolTip(text));
    m_back->setEnabled(m_manager.path() != u"/sdcard");
    m_spinner->setVisible(m_manager.listing());
    m_empty->setVisible(m_manager.files().isEmpty() && !m_manager.listing());
}

void AndroidFileBrowser::showFiles()
{
    {
        const QSignalBlocker quiet(m_list->selectionModel());
        m_model->setFiles(m_manager.files());
    }
    showSelection();
    showFolder();
}

void AndroidFileBrowser::showShortcuts()
{
    m_folderMenu->clear();
    m_folderMenu->addAction(L("内部存储"), this, [this] { m_manager.list(QStringLiteral("/sdcard")); });
    for (const AndroidShortcut& s : m_manager.shortcuts())
        m_folderMenu->addAction(s.title, this, [this, path = s.path] { m_manager.list(path); });
}

void AndroidFileBrowser::showSelection()
{
    const QSet<QString>& names = m_page.selection();
    m_pull->setEnabled(!names.isEmpty());
    m_delete->setEnabled(!names.isEmpty());
    if (m_syncing)
        return;
    // Neighbouring rows go in as one range: selecting all of a 20,000-entry folder
    // must not make 20,000 ranges.
    QList<int> rows;
    for (const QString& name : names) {
        if (const int row = m_model->rowOf(name); row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_model->index(rows[i], 0), m_model->index(rows[j], AndroidFileModel::columns - 1));
        i = j + 1;
    }
    m_syncing = true;
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void AndroidFileBrowser::readSelection()
{
    if (m_syncing)
        return;
    QSet<QString> names;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        names.insert(m_model->fileName(index.row()));
    m_syncing = true;
    m_page.setSelection(names);
    m_syncing = false;
}

void AndroidFileBrowser::open(const AndroidFile& file)
{
    m_page.setSelection({});
    if (file.isDir)
        m_manager.list(AndroidManager::joinPath(m_manager.path(), file.name));
}

QMenu* AndroidFileBrowser::contextMenu(int row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const AndroidFile file = m_model->file(row);
    // The menu is about a row of this phone: another phone closes it, and a choice
    // that comes after the change anyway does nothing (a file of the same name on
    // the new phone is not the one the user pointed at).
    const std::optional<QString> serial = m_manager.serial();
    connect(&m_manager, &AndroidManager::serialChanged, menu, &QMenu::close);
    if (file.isDir)
        menu->addAction(L("打开"), this, [this, file, serial] {
            if (m_manager.stillSelected(serial))
                open(file);
        });
    menu->addAction(L("下载到 Mac"), this, [this, file, serial] {
        if (!m_manager.stillSelected(serial))
            return;
        m_manager.pull(m_page.selection().contains(file.name) ? m_page.selectedFiles() : QList<AndroidFile>{file});
    });
    menu->addAction(L("删除"), this, [this, file, serial] {
        if (!m_manager.stillSelected(serial))
            return;
        if (!m_page.selection().contains(file.name))
            m_page.setSelection({file.name});
        m_page.confirmDelete();
    });
    return menu;
}

void AndroidFileBrowser::pickUpload()
{
    auto* dialog = new UploadDialog(this, L("上传…"), FS::home());
    dialog->setObjectName(QStringLiteral("uploadDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own dialogs pick either files or folders, never both at once.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& paths) { m_manager.push(paths); });
    dialog->open();
}

void AndroidFileBrowser::dropped(const QStringList& paths)
{
    if (std::all_of(paths.cbegin(), paths.cend(), AndroidManager::isApk))
        m_manager.install(paths);
    else
        m_manager.push(paths);
}
