#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Whether a camera is in use, without looking through every open file of every
// process at each check: the video device nodes (/dev/video*) are watched for opens
// and closes, and the processes' open files are looked through (`look`) only after
// such an event, so a quiet check costs the same at any number of open files.
// A node that is added later is watched from then on. Where the nodes cannot be
// watched (no inotify, a node this user may not read) every check looks.
// Any thread, one check at a time.
class CameraWatch {
public:
    explicit CameraWatch(std::function<bool()> look);
    ~CameraWatch();
    CameraWatch(const CameraWatch&) = delete;
    CameraWatch& operator=(const CameraWatch&) = delete;

    bool inUse();

private:
    void watch();
    void stop();
    void watchNode(const QByteArray& name);
    bool drain();

    std::function<bool()> m_look;
    QString m_folder; // the watched /dev under the system root
    int m_fd = -1;
    int m_folderWatch = -1;
    bool m_folderGone = false;
    QHash<int, QByteArray> m_nodes; // watch → node name
    QSet<QByteArray> m_unwatched;   // nodes whose opens cannot be seen
    std::optional<bool> m_last;
};
