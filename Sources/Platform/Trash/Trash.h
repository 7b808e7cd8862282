#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The freedesktop.org Trash: moving an item writes "<name>.trashinfo" beside it in
// the Trash and picks a name that is free in both folders. Safe to call from any
// thread and from several at once.
//
// An item on another volume than the home folder goes to that volume's Trash:
// "$topdir/.Trash/$uid" when the administrator made "$topdir/.Trash" a real folder
// with the sticky bit, else "$topdir/.Trash-$uid". Other users can write to a
// volume's top folder, so a Trash folder there is used only when it is a real folder
// (never a symbolic link) owned by us and closed to everyone else; every step inside
// it goes through folders opened without following links.
namespace Trash {

// The user's home Trash ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash).
QString homeTrash();

// Creates the home Trash and its folders where missing, private to the user.
// Returns 0 or the errno of the step that failed.
int makeHomeTrash();

// Moves path to the Trash of its volume. Returns 0 on success, else the errno of
// the step that failed (EACCES / EPERM when the item or its folder is not ours to
// move, ENOTSUP when the item's volume has no Trash we may use).
// On success *trashedPath (when given) receives the item's new location.
int moveToTrash(const QString& path, QString* trashedPath = nullptr);

// This user's Trash folder on the volume mounted at topdir, created when missing
// (see above). Returns 0 and the folder in *path, or ENOTSUP.
int volumeTrash(const QString& topdir, QString* path);

// The "[Trash Info]" text written beside a trashed item: its original path and the deletion time.
QByteArray infoText(const QString& originalPath, const QDateTime& when);

// The n-th name tried for an item in the Trash (n ≥ 1): the name itself, then
// "name 2", "name 3" … with the number before the extension of a file or a bundle
// ("Slack 2.app", "notes 2.txt") and at the end of any other name
// ("com.tinyspeck.slackmacgap 2", ".bashrc 2").
QString numberedName(const QString& name, bool isDirectory, int n);

// rename() relative to two open folders that never replaces what stands at the
// target: EEXIST instead.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to);

// A name taken in an item's Trash for another process to move the item there (the
// administrator step): the info file is written and files/<name> was free. The
// Trash's folders stay open for as long as the slot lives.
class Slot {
public:
    Slot() = default;
    ~Slot();
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // files/ as the kernel reached it: a path without symbolic links.
    QString filesPath() const { return m_filesPath; }
    QString name() const { return m_name; }
    // Where a file lives: its volume's device number and its inode there.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
    };
    // The item as it stood when the name was taken.
    Identity item() const { return {m_device, m_inode}; }
    // files/ as the slot holds it open; an empty identity when it is not open.
    Identity files() const;
    // The item now stands at files/<name>.
    bool arrived() const;
    // Gives the name back (removes its info file); for an item that did not arrive.
    void release();
    // Writes a file's bytes as files/<name>, for an item that comes back as its
    // contents rather than by a move (an administrator step hands it back that way),
    // with the permission bits `mode` (those of the original: a file only its owner
    // could read stays so). Returns 0 or the errno of the step that failed.
    int put(const QByteArray& bytes, mode_t mode = 0644);

private:
    friend int reserve(const QString& path, Slot* slot, bool homeTrash);
    int m_files = -1;
    int m_info = -1;
    QString m_filesPath;
    QString m_name;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// Takes a name for path in the Trash of its volume, as moveToTrash would, without
// moving the item; with homeTrash, in the home Trash wherever the item lies (an
// administrator's move crosses volumes where a rename cannot). Returns 0 or the
// errno of the step that failed.
int reserve(const QString& path, Slot* slot, bool homeTrash = false);

} // namespace Trash
