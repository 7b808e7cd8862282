#pragma once

#include <QObject>
#include <QStringList>

// The scan settings of the cleaning pages. They live in memory only: every launch
// starts again from the defaults below, and nothing is written to disk. Main thread.
class Prefs : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList invalidRoots READ invalidRoots WRITE setInvalidRoots NOTIFY invalidRootsChanged)
    Q_PROPERTY(QStringList dupRoots READ dupRoots WRITE setDupRoots NOTIFY dupRootsChanged)
    Q_PROPERTY(qint64 dupMinSize READ dupMinSize WRITE setDupMinSize NOTIFY dupMinSizeChanged)
    Q_PROPERTY(int shotDays READ shotDays WRITE setShotDays NOTIFY shotDaysChanged)
    Q_PROPERTY(int appSort READ appSort WRITE setAppSort NOTIFY appSortChanged)
    Q_PROPERTY(QStringList photoRoots READ photoRoots WRITE setPhotoRoots NOTIFY photoRootsChanged)
    Q_PROPERTY(QStringList devRoots READ devRoots WRITE setDevRoots NOTIFY devRootsChanged)
public:
    static constexpr qint64 defaultDupMinSize = 102400;

    // Reads the home folder (and which of the developer folders exist) now.
    explicit Prefs(QObject* parent = nullptr);

    QStringList invalidRoots() const { return m_invalidRoots; }
    QStringList dupRoots() const { return m_dupRoots; }
    qint64 dupMinSize() const { return m_dupMinSize; }
    int shotDays() const { return m_shotDays; }
    int appSort() const { return m_appSort; }
    QStringList photoRoots() const { return m_photoRoots; }
    QStringList devRoots() const { return m_devRoots; }

    void setInvalidRoots(const QStringList& roots);
    void setDupRoots(const QStringList& roots);
    void setDupMinSize(qint64 bytes);
    void setShotDays(int days);
    void setAppSort(int sort);
    void setPhotoRoots(const QStringList& roots);
    void setDevRoots(const QStringList& roots);

signals:
    void invalidRootsChanged();
    void dupRootsChanged();
    void dupMinSizeChanged();
    void shotDaysChanged();
    void appSortChanged();
    void photoRootsChanged();
    void devRootsChanged();

private:
    QStringList m_invalidRoots;
    QStringList m_dupRoots;
    qint64 m_dupMinSize = defaultDupMinSize;
    int m_shotDays = 0;
    int m_appSort = 0;
    QStringList m_photoRoots;
    QStringList m_devRoots;
};
