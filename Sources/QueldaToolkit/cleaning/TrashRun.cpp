#include "TrashRun.h"

#include "AppRemoval.h"
#include "DockCleaner.h"
#include "FS.h"
#include "Localization.h"
#include "Trash.h"

#include <algorithm>

namespace TrashRun {

namespace {

bool insideHome(const QString& path, const QString& home)
{
    return path.startsWith(home + u'/');
}

QString pathExtension(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

} // namespace

QStringList finderBatch(const QList<CleanItem>& targets)
{
    const QString home = FS::home();
    QStringList batch;
    QSet<QString> named;
    const auto add = [&](const QString& path) {
        if (!named.contains(path) && FS::exists(path)) {
            named.insert(path);
            batch.append(path);
        }
    };
    for (const CleanItem& item : targets) {
        if (!item.adminReason || item.remover != Remover::trash)
            continue;
        add(FS::uninstallTarget(item.url));
        for (const QString& path : item.related) {
            if (!insideHome(path, home))
                add(path);
        }
    }
    return batch;
}

Outcome perform(const QList<CleanItem>& targets, const FinderTrash& finder, bool updateDock)
{
    const QString home = FS::home();
    Outcome out;

    std::optional<QString> finderAnswer;
    const QStringList batch = finderBatch(targets);
    if (!batch.isEmpty())
        finderAnswer = finder(batch);

    // Applications a package manager installed leave through it, after the batch.
    const bool managed = std::any_of(targets.cbegin(), targets.cend(),
                                     [](const CleanItem& item) { return item.remover != Remover::trash; });
    const QHash<QString, QString> notRemoved = managed ? AppRemoval::remove(targets) : QHash<QString, QString>();

    for (const CleanItem& item : targets) {
        if (item.remover != Remover::trash) {
            if (const auto why = notRemoved.constFind(item.url); why != notRemoved.cend()) {
                out.failures.append(L("{0}：{1}", FS::tilde(item.url), *why));
                continue;
            }
        } else if (!item.adminReason) {
            if (const int err = Trash::moveToTrash(item.url)) {
                out.failures.append(FS::describe(FS::Error::fromErrno(err), item.url));
                continue;
            }
        } else if (FS::exists(item.url)) {
            out.failures.append(L("{0}：{1}", FS::tilde(item.url), finderAnswer.value_or(L("访达未能移除"))));
            continue;
        }
        out.removed.insert(item.url);

        // The item's size includes its leftovers, so whatever of them stays behind
        // is not space the user gets back.
        qint64 stayed = 0;
        for (const QString& path : item.related) {
            if (!FS::exists(path))
                continue;
            if (insideHome(path, home)) {
                if (const int err = Trash::moveToTrash(path)) {
                    stayed += FS::size(path);
                    out.failures.append(FS::describe(FS::Error::fromErrno(err), path));
                }
            } else {
                stayed += FS::size(path);
                const QString answer = finderAnswer ? L("（{0}）", *finderAnswer) : QString();
                out.failures.append(L("{0}：系统级残留未能移除{1}", path, answer));
            }
        }
        out.freed += std::max<qint64>(0, item.size - stayed);
    }

    if (updateDock) {
        QSet<QString> apps;
        for (const CleanItem& item : targets) {
            if (out.removed.contains(item.url) && pathExtension(item.url) == QLatin1String("app"))
                apps.insert(item.url);
        }
        if (!apps.isEmpty())
            DockCleaner::remove(apps);
    }
    return out;
}

} // namespace TrashRun
