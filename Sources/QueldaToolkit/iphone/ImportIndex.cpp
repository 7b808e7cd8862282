/*
 * Records which files a folder holds, by name and size, to tell whether a photo was imported
 * before. Names are stored and looked up through unnumbered, so a copy saved under a numbered name
 * still matches.
 */
#include "ImportIndex.h"

#include "DirWalker.h"

ImportIndex ImportIndex::read(const QString& folder)
{
    ImportIndex index;
    DirWalker::walk(
        folder,
        [&](const DirWalker::Entry& e) {
            if (e.isFile()) {
                // A file whose details cannot be read is left out and so counts as not imported.
                if (const struct stat* st = e.stat())
                    index.add(e.qname(), qint64(st->st_size));
            }
            return DirWalker::Action::Continue;
        },
        1);
    return index;
}

void ImportIndex::add(const QString& name, qint64 size)
{
    // One name can have several sizes, as different photos may share it.
    m_sizes[unnumbered(name)].insert(size);
}

bool ImportIndex::contains(const QString& name, qint64 size) const
{
    // Downloads are saved under the last component of the device's name.
    const QString saved = name.mid(name.lastIndexOf(u'/') + 1);
    const auto it = m_sizes.constFind(unnumbered(saved));
    return it != m_sizes.constEnd() && it->contains(size);
}

// For "IMG_1 2.JPG" end is 7 and digits stops at 6, giving "IMG_1.JPG"; "IMG_1 1.JPG" and "IMG_1
// 02.JPG" stay as they are.
QString ImportIndex::unnumbered(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype end = dot > 0 ? dot : name.size();
    // " N" right before the extension, N ≥ 2 without leading zeros.
    qsizetype digits = end;
    while (digits > 0 && name[digits - 1].isDigit() && name[digits - 1].unicode() < 128)
        --digits;
    if (digits == end || digits < 2 || name[digits - 1] != u' ' || name[digits] == u'0')
        return name;
    bool ok = false;
    const int n = QStringView(name).mid(digits, end - digits).toInt(&ok);
    if (!ok || n < 2)
        return name;
    return name.left(digits - 1) + name.mid(end);
}
