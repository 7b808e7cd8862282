/*
 * Holds the state behind the search for similar photos in the photo library and the removal of
 * those selected. A search goes from scan(), which asks for access, to run(), which loads and
 * groups the pictures on a pool thread, and ends in publishResult(). Deletion goes from
 * deleteSelected() to finishDeletion(), which takes the deleted photos out of the groups without
 * searching again. Callbacks and the worker do not touch the members themselves but post to the
 * model through MainThread, holding it by a QPointer.
 */
#include "PhotoLibrarySimilar.h"

#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Published.h"
#include "SimilarScanner.h"

#include <QPointer>
#include <QThreadPool>

// Created at first use and never deleted, so it takes no part in the destruction of statics at
// exit.
PhotoLibrarySimilar& PhotoLibrarySimilar::shared()
{
    static PhotoLibrarySimilar* instance = new PhotoLibrarySimilar;
    return *instance;
}

PhotoLibrarySimilar::PhotoLibrarySimilar(QObject* parent)
    : QObject(parent)
{
}

void PhotoLibrarySimilar::setSelected(const QSet<QString>& ids)
{
    publish(this, m_selected, ids, &PhotoLibrarySimilar::selectedChanged);
}

// Changes a copy and hands it to setSelected(), so single ticks and whole selections are announced
// the same way.
void PhotoLibrarySimilar::setChecked(const QString& id, bool checked)
{
    QSet<QString> ids = m_selected;
    if (checked)
        ids.insert(id);
    else
        ids.remove(id);
    setSelected(ids);
}

void PhotoLibrarySimilar::setScanning(bool value)
{
    publish(this, m_scanning, value, &PhotoLibrarySimilar::scanningChanged);
}

void PhotoLibrarySimilar::setProgress(const QString& value)
{
    publish(this, m_progress, value, &PhotoLibrarySimilar::progressChanged);
}

void PhotoLibrarySimilar::setMessage(const std::optional<QString>& value)
{
    publish(this, m_message, value, &PhotoLibrarySimilar::messageChanged);
}

// Emits at every call, without comparing the new list with the old.
void PhotoLibrarySimilar::setGroups(QList<Group> groups)
{
    m_groups = std::move(groups);
    emit groupsChanged();
}

void PhotoLibrarySimilar::scan(double threshold)
{
    // A second search over the first would publish two results in turn and lose
    // the selection made in between.
    if (m_scanning)
        return;
    // Set before access is requested, so that a second call made while the user is still being
    // asked already stops at the test above.
    setScanning(true);
    const QPointer<PhotoLibrarySimilar> self(this);
    PhotoLibrary::requestAuthorization([self, threshold](PhotoLibrary::AuthorizationStatus status) {
        MainThread::post(self, [status, threshold](PhotoLibrarySimilar* model) {
            if (status == PhotoLibrary::AuthorizationStatus::authorized
                || status == PhotoLibrary::AuthorizationStatus::limited) {
                // Limited access is enough: the search then covers the photos the library hands
                // out.
                model->run(threshold);
            } else {
                // A refusal ends the search but leaves earlier groups and their selection as they
                // were.
                model->setScanning(false);
                model->setMessage(L("需要允许访问照片：系统设置 → 隐私与安全性 → 照片"));
            }
        });
    });
}

// Texts are looked up here, before the work moves to the pool; the worker only fills in the
// numbers. Clearing the message removes what an earlier search or deletion had to say.
void PhotoLibrarySimilar::run(double threshold)
{
    setScanning(true);
    setMessage(std::nullopt);
    const QPointer<PhotoLibrarySimilar> self(this);
    const QString analysing = Localization::lookup(QStringLiteral("正在分析照片 {0}/{1}"));
    const QString missing = L("没有找到照片图库：{0} 不存在或读不出来。", FS::tilde(PhotoLibrary::libraryPath()));
    Pools::tasks().start([self, threshold, analysing, missing] {
        // Without a library there is nothing to search, which is not the same as a
        // library without similar photos.
        if (!PhotoLibrary::exists()) {
            // Goes through publishResult() with no groups, so results of an earlier search
            // disappear and scanning is switched off here too.
            MainThread::post(self, [missing](PhotoLibrarySimilar* model) { model->publishResult({}, missing); });
            return;
        }
        const QList<PhotoLibrary::Asset> assets = PhotoLibrary::fetchAssets(PhotoLibrary::MediaType::image);
        const qsizetype n = assets.size();
        // Works with indexes into assets, from 0 to n - 1; the groups that come back hold the same
        // indexes.
        const QList<QList<qsizetype>> found = SimilarScanner::groupPictures(
            n,
            [&assets](qsizetype i) {
                // Pictures are requested fitted into a square of analysisSide, not at their full
                // size.
                return PhotoLibrary::requestImage(assets[i], QSize(analysisSide, analysisSide),
                                                  PhotoLibrary::ContentMode::aspectFit);
            },
            [&](qsizetype i) {
                // Handed over without waiting: a worker that waits for the main
                // thread would hold up quitting while the main thread waits for it.
                if (i % progressEvery == 0) {
                    // i counts from 0 and the text from 1, so the first picture of 200 reads
                    // 1/200.
                    const QString text = Localization::fill(analysing, {QString::number(i + 1), QString::number(n)});
                    MainThread::post(self, [text](PhotoLibrarySimilar* model) { model->setProgress(text); });
                }
            },
            float(threshold));
        QList<Group> groups;
        for (const QList<qsizetype>& members : found) {
            Group g;
            g.id = QUuid::createUuid();
            // Relies on a group having at least one member. The pointer stays valid because assets
            // is not changed after loading.
            const PhotoLibrary::Asset* keeper = &assets[members.front()];
            for (qsizetype m : members) {
                const PhotoLibrary::Asset& a = assets[m];
                g.assets.append(a);
                // The photo with the most pixels is kept. Widening to qint64 first matters for
                // huge pictures: 60000 × 40000 is 2.4 billion, more than 32 signed bits hold. On a
                // tie the earlier one stays, as with 4000 × 3000 against 3000 × 4000.
                if (qint64(a.pixelWidth) * a.pixelHeight > qint64(keeper->pixelWidth) * keeper->pixelHeight)
                    keeper = &a;
            }
            g.keep = keeper->localIdentifier;
            groups.append(std::move(g));
        }
        MainThread::post(self,
                         [groups = std::move(groups)](PhotoLibrarySimilar* model) { model->publishResult(groups); });
    });
}

// Preselects every photo of a group but its keeper: a group of four starts with three ticked. The
// selection is gathered before the groups are moved away.
void PhotoLibrarySimilar::publishResult(QList<Group> groups, std::optional<QString> message)
{
    m_scanned = true;
    QSet<QString> chosen;
    for (const Group& g : groups)
        for (const PhotoLibrary::Asset& a : g.assets)
            if (a.localIdentifier != g.keep)
                chosen.insert(a.localIdentifier);
    setGroups(std::move(groups));
    setSelected(chosen);
    setMessage(message);
    // Switched off after groups, selection and message are set, so whoever reacts to the end of
    // the search finds the result in place.
    setScanning(false);
    setProgress(QString());
}

void PhotoLibrarySimilar::deleteSelected()
{
    // A copy of the selection as it is now. The user may tick other photos before the answer
    // comes, and finishDeletion() must go by what was really requested.
    const QStringList ids(m_selected.begin(), m_selected.end());
    const QPointer<PhotoLibrarySimilar> self(this);
    PhotoLibrary::deleteAssets(
        ids, [self, ids](bool success, std::optional<PhotoLibrary::Error> error, const QStringList& notFound) {
            MainThread::post(self, [ids, success, error, notFound](PhotoLibrarySimilar* model) {
                model->finishDeletion(ids, success, error, notFound);
            });
        });
}

void PhotoLibrarySimilar::finishDeletion(const QStringList& ids, bool success,
                                         const std::optional<PhotoLibrary::Error>& error, const QStringList& notFound)
{
    // Neither success nor an error, but photos not found: this case has its own text and must be
    // tested before the general failure below. Both failures leave groups and selection alone.
    if (!success && !error && !notFound.isEmpty()) {
        setMessage(L("照片没有删除：选中的 {0} 张照片已不在照片图库里。", Count(notFound.size())));
        return;
    }
    if (!success) {
        setMessage(error ? error->description : L("照片没有删除：照片图库不存在或读不出来。"));
        return;
    }
    const QSet<QString> gone(ids.begin(), ids.end());
    QList<Group> kept;
    for (const Group& g : std::as_const(m_groups)) {
        // Every group is built anew with a fresh id, even one that lost nothing; the keeper is
        // carried over.
        Group rebuilt{QUuid::createUuid(), {}, g.keep};
        for (const PhotoLibrary::Asset& a : g.assets)
            if (!gone.contains(a.localIdentifier))
                rebuilt.assets.append(a);
        // One photo alone is similar to nothing: a group of three that loses two is dropped.
        if (rebuilt.assets.size() >= 2)
            kept.append(std::move(rebuilt));
    }
    setGroups(std::move(kept));
    // Subtracts instead of clearing, so photos ticked while the deletion ran stay selected.
    setSelected(m_selected - gone);
    // Photos the library no longer has leave the list too, but nobody is told they
    // were moved.
    QString message = L("已移到“最近删除”，30 天内可在照片 App 里恢复");
    if (!notFound.isEmpty())
        message += L("；另有 {0} 张照片已不在照片图库里，没有删除", Count(notFound.size()));
    setMessage(message);
}
