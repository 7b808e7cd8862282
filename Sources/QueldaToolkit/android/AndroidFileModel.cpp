/*
 * Serves one phone folder's listing to the table view. A new listing replaces the old one inside a
 * model reset, and text, icon, font and colour are then worked out cell by cell when the view
 * asks. An icon is found in two steps, from the file's extension to a symbol name and from there
 * to a cache of tinted icons. Names go through OutsideText before they are shown, while the
 * extension lookup uses the name as listed.
 */
#include "AndroidFileModel.h"

#include "ByteCount.h"
#include "OutsideText.h"
#include "Style.h"
#include "Symbols.h"

#include <QGuiApplication>
#include <QPalette>

AndroidFileModel::AndroidFileModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QString AndroidFileModel::symbol(const QString& fileName)
{
    // Built on the first call and shared by later ones. The keys are lower case and carry no dot,
    // so the lookup below has to bring the extension into the same form.
    static const QHash<QString, QString> byExtension = [] {
        QHash<QString, QString> map;
        const QList<QPair<const char*, QStringList>> rows = {
            {"photo", {"jpg", "jpeg", "png", "heic", "webp", "gif"}},
            {"film", {"mp4", "mov", "mkv", "3gp"}},
            {"music.note", {"mp3", "m4a", "aac", "flac", "amr", "wav"}},
            {"shippingbox", {"apk"}},
            {"doc.text", {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt"}},
            {"doc.zipper", {"zip", "rar", "7z"}},
        };
        for (const auto& [symbol, extensions] : rows) {
            for (const QString& e : extensions)
                map.insert(e, QString::fromLatin1(symbol));
        }
        return map;
    }();
    const QString last = fileName.section(u'/', -1);
    // Only what follows the last dot counts: "IMG.1.JPG" gives "jpg" and so "photo". A name
    // without a dot gives an empty extension, which the map doesn't hold, and gets "doc".
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? last.mid(dot + 1).toLower() : QString();
    return byExtension.value(extension, QStringLiteral("doc"));
}

void AndroidFileModel::setFiles(const AndroidListing& files)
{
    // The swap must stay between the two reset calls: row numbers and indexes taken from the old
    // listing mean nothing afterwards.
    beginResetModel();
    m_files = files;
    endResetModel();
}

int AndroidFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

int AndroidFileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Column::columns);
}

QIcon AndroidFileModel::iconFor(const QString& name, bool isDir) const
{
    const QString symbol = isDir ? QStringLiteral("folder.fill") : AndroidFileModel::symbol(name);
    // The symbol alone is enough as the key, because "folder.fill" is not in the extension table:
    // no symbol is needed in both tints.
    auto it = m_icons.constFind(symbol);
    if (it == m_icons.cend()) {
        const QPalette palette = QGuiApplication::palette();
        it =
            m_icons.insert(symbol, Symbols::tinted(symbol, isDir ? Style::accent(palette) : Style::secondary(palette)));
    }
    return *it;
}

QVariant AndroidFileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Column::name: return OutsideText::oneLine(m_files.name(row));
        case Column::size: return m_files.isDir(row) ? QString() : ByteCount::file(m_files.sizeOf(row));
        case Column::date: return m_files.date(row);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == Column::name)
            return iconFor(m_files.name(row), m_files.isDir(row));
        break;
    case Qt::ToolTipRole:
        if (index.column() == Column::name)
            return OutsideText::toolTip(m_files.name(row));
        break;
    case Qt::TextAlignmentRole:
        if (index.column() != Column::name)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::FontRole:
        if (index.column() == Column::date)
            return Style::font(Style::Text::caption);
        break;
    case Qt::ForegroundRole:
        if (index.column() != Column::name)
            return Style::secondary(QGuiApplication::palette());
        break;
    }
    return {};
}
