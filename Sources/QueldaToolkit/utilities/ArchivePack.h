#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// ZIP archives written in this process through libarchive, for archives with a
// password: the password reaches no other program, so it is never in a process's
// arguments, where every account on the machine can read it.
namespace ArchivePack {

struct Result {
    bool ok = false;
    QString error; // why not, naming the file it was about
};

// Writes `names` (entries of `folder`) and everything below them into a new ZIP at
// `zipPath`, as the zip tool does with -r -y: folders with their content, links
// stored as links, names as the file system's bytes. macOS's metadata (".DS_Store",
// "__MACOSX", the "._" companions below a folder) is left out. Every entry is
// encrypted with `passphrase` the traditional way, which Windows, macOS and every
// unzip open. On failure the partial file is removed.
Result zip(const QString& folder, const QStringList& names, const QString& zipPath, const QByteArray& passphrase);

} // namespace ArchivePack
