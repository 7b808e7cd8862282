#include "DesktopEntries.h"

#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace DesktopEntries {

namespace {

constexpr int maxEntries = 5000;

struct Index {
    QHash<QString, QString> byClass;      // StartupWMClass, lower case → icon
    QHash<QString, QString> byId;         // desktop file id, lower case → icon
    QHash<QString, QString> byProgram;    // Exec program's file name → icon
};

QMutex mutex;

QStringList folders()
{
    QStringList list;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !home.startsWith(u'/'))
        home = Roots::inHome(QStringLiteral(".local/share"));
    list.append(home + QStringLiteral("/applications"));
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& dir : dirs) {
        if (dir.startsWith(u'/'))
            list.append(Roots::system(dir + QStringLiteral("/applications")));
    }
    return list;
}

// The program an Exec line starts: its first word that is neither "env" nor a
// variable assignment, quotes removed, as a file name.
QString programOf(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (QChar c : exec) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    for (const QString& w : words) {
        if (w == u"env" || w.contains(u'='))
            continue;
        return QFileInfo(w).fileName();
    }
    return {};
}

// Reads one entry into the index. Desktop file ids found in an earlier folder
// hide every later entry with the same id, also when the earlier one is hidden
// (the user's way of deleting an entry of the system).
void readEntry(const QString& path, const QString& id, Index& index, QSet<QString>& seen)
{
    if (seen.contains(id))
        return;
    seen.insert(id);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.read(64 * 1024);
    bool inMain = false;
    QString icon, wmClass, exec;
    bool application = false, hidden = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "Type")
            application = value == u"Application";
        else if (key == "Icon")
            icon = value;
        else if (key == "StartupWMClass")
            wmClass = value;
        else if (key == "Exec")
            exec = value;
        else if (key == "Hidden")
            hidden = value == u"true";
    }
    if (!application || hidden || icon.isEmpty())
        return;
    // Between different entries the first found wins.
    if (!wmClass.isEmpty() && !index.byClass.contains(wmClass.toLower()))
        index.byClass.insert(wmClass.toLower(), icon);
    index.byId.insert(id.toLower(), icon);
    const QString program = programOf(exec);
    if (!program.isEmpty() && !index.byProgram.contains(program))
        index.byProgram.insert(program, icon);
}

Index build(const QStringList& dirs)
{
    Index index;
    QSet<QString> seen;
    int count = 0;
    for (const QString& dir : dirs) {
        // Entries in subfolders have ids joined with "-" (kde/kate.desktop → kde-kate).
        for (const QString& sub : QStringList{QString()} + QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = sub.isEmpty() ? dir : dir + u'/' + sub;
            for (const QString& name : QDir(path).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
                if (++count > maxEntries)
                    return index;
                QString id = name.chopped(8);
                if (!sub.isEmpty())
                    id = sub + u'-' + id;
                readEntry(path + u'/' + name, id, index, seen);
            }
        }
    }
    return index;
}

} // namespace

QString iconFor(const QString& windowClass, const QString& executable)
{
    static Index index;
    static QStringList builtFor;
    static QList<qint64> stamps;

    const QStringList dirs = folders();
    QList<qint64> now;
    for (const QString& dir : dirs)
        now.append(QFileInfo(dir).lastModified().toMSecsSinceEpoch());

    QMutexLocker locker(&mutex);
    if (dirs != builtFor || now != stamps) {
        index = build(dirs);
        builtFor = dirs;
        stamps = now;
    }
    const QString cls = windowClass.toLower();
    if (!cls.isEmpty()) {
        if (const auto it = index.byClass.constFind(cls); it != index.byClass.cend())
            return *it;
        if (const auto it = index.byId.constFind(cls); it != index.byId.cend())
            return *it;
    }
    const QString program = QFileInfo(executable).fileName();
    return program.isEmpty() ? QString() : index.byProgram.value(program);
}

} // namespace DesktopEntries
