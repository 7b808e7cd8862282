#pragma once

#include "PhotoLibrary.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Similar photos in the user's photo library: asks for access, fingerprints the
// library's pictures oldest first, groups similar ones with a keeper each (the most
// pixels, the older on a tie), and moves the photos the user chose to the library's
// recently-deleted album. One instance for the process; every property is read and
// written on the main thread.
class PhotoLibrarySimilar : public QObject {
    Q_OBJECT
public:
    struct Group {
        QUuid id;                          // new whenever a group value is made
        QList<PhotoLibrary::Asset> assets; // oldest first
        QString keep;                      // identifier of the photo to keep
    };

    // Progress is shown before every this many photos.
    static constexpr int progressEvery = 20;
    // The size pictures are asked for to be fingerprinted.
    static constexpr int analysisSide = 512;

    static PhotoLibrarySimilar& shared();
    explicit PhotoLibrarySimilar(QObject* parent = nullptr);

    const QList<Group>& groups() const { return m_groups; }
    bool scanning() const { return m_scanning; }
    QString progress() const { return m_progress; }
    const QSet<QString>& selected() const { return m_selected; }
    std::optional<QString> message() const { return m_message; }
    // A search has finished (with or without a library to search).
    bool scanned() const { return m_scanned; }

    // Ticks or unticks a photo.
    void setSelected(const QSet<QString>& ids);
    void setChecked(const QString& id, bool checked);

public slots:
    // Asks for access and searches with the threshold; ignored while a search runs.
    void scan(double threshold);
    // Moves the selected photos to the recently-deleted album.
    void deleteSelected();

signals:
    void groupsChanged();
    void scanningChanged();
    void progressChanged();
    void selectedChanged();
    void messageChanged();

private:
    void run(double threshold);
    void publishResult(QList<Group> groups, std::optional<QString> message = std::nullopt);
    void finishDeletion(const QStringList& ids, bool success, const std::optional<PhotoLibrary::Error>& error,
                        const QStringList& notFound);
    void setScanning(bool value);
    void setProgress(const QString& value);
    void setMessage(const std::optional<QString>& value);
    void setGroups(QList<Group> groups);

    QList<Group> m_groups;
    bool m_scanning = false;
    QString m_progress;
    QSet<QString> m_selected;
    std::optional<QString> m_message;
    bool m_scanned = false;
};
